/*
 * Gives the table tests three tools: a check that returns the first broken rule of a
 * KAVTableModel, a JSON snapshot of the model, and a random edit to drive it. The snapshot has the
 * same shape as the table peer's output. peerStates sends many documents to one run of tabledoc.py
 * and removes the peer's validity flags, so state(m) and peerState(doc) can be compared directly
 * as QJsonObject values.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include "editors/KAVTableModel.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"

// Checks shared by the table tests: the model's invariants and its state as JSON in the
// form the table peer prints, so both can be compared as values.
namespace tablechecks {

// Empty when the model keeps its invariants, else what is wrong.
inline QString invariantFault(const KAVTableModel &m)
{
    // The sizes of the width and height vectors must equal the counts the model reports to views.
    const int rows = m.rowHeights().size(), cols = m.colWidths().size();
    if (m.rowCount() != rows || m.columnCount() != cols)
        return QStringLiteral("counts");
    // Every row must hold a cell for each column and none at column cols. The probes at cell(r,
    // cols) and cell(rows, 0) count a non-null result past the grid as a fault.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!m.cell(r, c))
                return QStringLiteral("cell %1,%2 missing").arg(r).arg(c);
        }
        if (m.cell(r, cols))
            return QStringLiteral("row %1 has too many cells").arg(r);
    }
    if (m.cell(rows, 0))
        return QStringLiteral("too many rows");
    // Keeps one counter per grid cell. Each merge increments every cell it covers, so a second
    // increment means two merges overlap; in a 3x4 grid, cell 1,2 is slot 1*4+2 = 6.
    QVector<quint8> taken(rows * cols, 0);
    for (const tagMerge &g : m.merges()) {
        // Bounds are checked before any marking, so taken is only indexed inside rows*cols.
        if (g.row < 0 || g.col < 0 || g.rowSpan < 1 || g.colSpan < 1 || g.row + g.rowSpan > rows ||
            g.col + g.colSpan > cols)
            return QStringLiteral("merge %1,%2,%3,%4 outside").arg(g.row).arg(g.col).arg(g.rowSpan).arg(g.colSpan);
        for (int r = g.row; r < g.row + g.rowSpan; ++r)
            for (int c = g.col; c < g.col + g.colSpan; ++c) {
                if (taken[r * cols + c]++)
                    return QStringLiteral("merges overlap at %1,%2").arg(r).arg(c);
            }
    }
    // tableSize is called through a cast, since it is reached on a non-const model. The extent
    // limit is checked only when the table has both rows and columns.
    const QSize size = const_cast<KAVTableModel &>(m).tableSize();
    if (rows && cols && (size.width() > KAVTableModel::kMaxExtent || size.height() > KAVTableModel::kMaxExtent))
        return QStringLiteral("beyond the extent limit");
    // The product is computed in qint64 so it cannot overflow int before the comparison.
    if (qint64(rows) * cols > KAVTableModel::kMaxCells)
        return QStringLiteral("beyond the cell budget");
    if (m.documentSize() > KAVSheetTable::maxDocumentBytes)
        return QStringLiteral("a document that would not be read back");
    return QString();
}

// Writes the family, pixel size and three 0/1 flags (weight above 57, non-normal style,
// underline), as in "Arial,13,1,0,0".
inline QString fontText(const QFont &f)
{
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(f.family())
        .arg(f.pixelSize())
        .arg(f.weight() > 57 ? 1 : 0)
        .arg(f.style() != QFont::StyleNormal ? 1 : 0)
        .arg(f.underline() ? 1 : 0);
}

// The model's state in the peer's table form (without the peer's validity flags).
inline QJsonObject state(const KAVTableModel &m)
{
    QJsonArray cols, rows, cells, merges;
    for (int w : m.colWidths())
        cols.append(w);
    for (int h : m.rowHeights())
        rows.append(h);
    for (int r = 0; r < m.rowHeights().size(); ++r) {
        QJsonArray row;
        for (int c = 0; c < m.colWidths().size(); ++c) {
            const tagCell *cell = m.cell(r, c);
            // Cells are used without a null check, so the model must hold a full grid.
            row.append(QJsonObject{{"Font", fontText(cell->font)},
                                   {"Text", cell->text},
                                   {"FColor", cell->textColor.name()},
                                   {"align", cell->alignment},
                                   {"BColor", cell->backColor.name()}});
        }
        cells.append(row);
    }
    for (const tagMerge &g : m.merges())
        merges.append(QJsonArray{g.row, g.col, g.rowSpan, g.colSpan});
    const QSize size = const_cast<KAVTableModel &>(m).tableSize();
    return QJsonObject{{"colWidths", cols},      {"rowHeights", rows},
                       {"gridColor", m.gridColor().name()}, {"cells", cells},
                       {"merges", merges},       {"tableSize", QJsonArray{size.width(), size.height()}}};
}

// The peer's reading of a table, its validity flags dropped.
inline QJsonObject withoutValidity(QJsonObject o)
{
    // The peer adds validGrid to the table and validF and validB to each cell. The by-value copy
    // is edited and then returned.
    o.remove("validGrid");
    QJsonArray cells;
    for (const QJsonValue &row : o.value("cells").toArray()) {
        QJsonArray r;
        for (const QJsonValue &cell : row.toArray()) {
            QJsonObject c = cell.toObject();
            c.remove("validF");
            c.remove("validB");
            r.append(c);
        }
        cells.append(r);
    }
    o.insert("cells", cells);
    return o;
}

// The peer's readings of many documents from one start of the peer; ok is false unless it
// read them all.
inline QVector<QJsonObject> peerStates(const QList<QByteArray> &documents, bool *ok)
{
    QByteArray input;
    // Each document is framed by its decimal byte length and a newline, as in "5\nhello", so
    // documents that contain newlines still split cleanly.
    for (const QByteArray &d : documents)
        input += QByteArray::number(d.size()) + '\n' + d;
    const QJsonArray out = QJsonDocument::fromJson(testsupport::runPeer("tabledoc.py", {"states"}, input, ok)).array();
    QVector<QJsonObject> states;
    for (const QJsonValue &v : out)
        states << withoutValidity(v.toObject());
    // A count that differs from the number of documents marks failure, even when runPeer left ok
    // true.
    if (states.size() != documents.size())
        *ok = false;
    return states;
}

inline QJsonObject peerState(const QByteArray &document, bool *ok)
{
    const QVector<QJsonObject> states = peerStates({document}, ok);
    // value(0) returns an empty object when the peer gave no state.
    return states.value(0);
}

// One random edit of the kinds the editor makes, indexes sometimes off the table.
inline void randomEdit(KAVTableModel &m, QRandomGenerator &rng)
{
    const int rows = m.rowCount(), cols = m.columnCount();
    // For n = 3, bounded(6) - 2 gives -2 to 3, so negative indexes and one past the end both
    // occur.
    auto any = [&rng](int n) { return int(rng.bounded(n + 3)) - 2; }; // -2 .. n
    // Merging has two cases, so it is twice as likely as the other edits. Only draw 10 reaches the
    // default, and it starts a new sheet in 1 of 20 of those draws.
    switch (rng.bounded(11)) {
    case 0: m.addRow(any(rows), int(rng.bounded(4))); break;
    case 1: m.addColumn(any(cols), int(rng.bounded(4))); break;
    case 2: m.deleteRow(any(rows), int(rng.bounded(5))); break;
    case 3: m.deleteColumn(any(cols), int(rng.bounded(5))); break;
    case 4:
    case 5: {
        if (rows == 0 || cols == 0)
            break;
        const int r = int(rng.bounded(rows)), c = int(rng.bounded(cols));
        // The block is clamped to the table edge and spans at most 4 rows by 3 columns.
        const int r2 = std::min(rows - 1, r + int(rng.bounded(4))), c2 = std::min(cols - 1, c + int(rng.bounded(3)));
        QModelIndexList list;
        for (int y = r; y <= r2; ++y)
            for (int x = c; x <= c2; ++x)
                list << m.index(y, x);
        m.mergeCells(list);
        break;
    }
    case 6:
        if (rows && cols)
            m.splitCells({m.index(int(rng.bounded(rows)), int(rng.bounded(cols)))});
        break;
    // Sizes start at -5, so zero and negative widths reach the setter.
    case 7: m.setColWidth(any(cols), int(rng.bounded(50)) - 5); break;
    case 8: m.setRowHeight(any(rows), int(rng.bounded(40)) - 5); break;
    case 9:
        if (rows && cols)
            m.setData(m.index(int(rng.bounded(rows)), int(rng.bounded(cols))),
                      QStringLiteral("t%1").arg(rng.bounded(1000)), Qt::EditRole);
        break;
    default:
        if (rng.bounded(20) == 0)
            m.newSheet(int(rng.bounded(8)), int(rng.bounded(6)));
        break;
    }
}

} // namespace tablechecks
