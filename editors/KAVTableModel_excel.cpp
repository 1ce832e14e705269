// The workbook import of KAVTableModel: loadExcel and readSheet.
#include "editors/KAVTableModel.h"
#include "editors/KAVMergeCoverage.h"
#include "editors/KAVWorkbook.h"
#include "model/KAVPaths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

constexpr int kImportRowHeight = 14;
constexpr int kImportMinWidth = 8;

int alignmentOf(const KAVWorkbook::Format &f)
{
    const int h = f.horizontal == QLatin1String("left") ? 1 : f.horizontal == QLatin1String("right") ? 2 : 4;
    const int v = f.vertical == QLatin1String("top")
                      ? 32
                      : (f.vertical.isEmpty() || f.vertical == QLatin1String("bottom")) ? 64 : 128;
    return h | v;
}

} // namespace

void KAVTableModel::releaseWorkbook()
{
    delete m_workbook;
    m_workbook = nullptr;
    m_sheetNames.clear();
}

void KAVTableModel::loadExcel(QString path)
{
    path = KAVPaths::toLocalPath(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        emit message(tr("cannotFindFile"));
        return;
    }
    releaseWorkbook();
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit message(tr("fileUnreadable").arg(name, file.errorString()));
        return;
    }
    // a workbook is a zip archive: a file that is none is no workbook, whatever its name says
    const bool archive = file.peek(4) == QByteArray("PK\x03\x04", 4);
    auto *workbook = new KAVWorkbook(&file);
    file.close();
    // A workbook that did not load, or holds no worksheet, has nothing to import.
    if (!workbook->isLoadPackage() || workbook->sheetNames().isEmpty()) {
        const bool loaded = workbook->isLoadPackage();
        delete workbook;
        emit message((!archive ? tr("notAWorkbook") : !loaded ? tr("workbookDamaged") : tr("workbookNoSheet"))
                         .arg(name));
        return;
    }
    m_workbookName = name;
    m_workbook = workbook;
    m_sheetNames = workbook->sheetNames();
    if (m_sheetNames.size() == 1)
        readSheet(m_sheetNames.constFirst());
    else
        emit findSheets(m_sheetNames.join(QLatin1Char(',')));
}

void KAVTableModel::readSheet(QString sheetName)
{
    if (!m_workbook || !m_sheetNames.contains(sheetName))
        return;

    // How much of the worksheet the table keeps is known from its largest row and column
    // before any cell is made: column width as the import computes it, then the width and
    // height limits, then the cell budget (rows cut from the bottom).
    int width = 0;
    auto extent = [this, &width](int maxRow, int maxCol, int &keepRows, int &keepCols) {
        width = (m_rectWidth - maxCol - 1) / maxCol;
        width = std::min(std::max(width, kImportMinWidth), kMaxExtent - 2);
        keepCols = int(std::min<qint64>(maxCol, (kMaxExtent - m_gridWidth) / (width + m_gridWidth)));
        keepRows = std::min(maxRow, (kMaxExtent - m_gridWidth) / (kImportRowHeight + m_gridWidth));
        keepRows = std::min(keepRows, kMaxCells / std::max(1, keepCols));
    };
    KAVWorkbook::Sheet sheet;
    if (!m_workbook->readSheet(sheetName, extent, sheet)) {
        const QString name = m_workbookName;
        releaseWorkbook();
        emit message(tr("worksheetDamaged").arg(sheetName, name));
        return;
    }
    if (sheet.storedCells == 0)
        return;
    int rows = 0, cols = 0;
    extent(sheet.maxRow, sheet.maxCol, rows, cols);
    if (rows < sheet.maxRow || cols < sheet.maxCol) {
        // A worksheet larger than a table: the table reaches as far as the stored cells
        // inside the part kept, so a stray cell far off costs no dense table of empty cells,
        // and its columns are as wide as that part's count makes them. A merged range
        // reaching past those cells covers only empty ones there and is clipped to them: one
        // range over the whole worksheet would otherwise make the largest table of nothing.
        extent(std::max(1, sheet.keptMaxRow), std::max(1, sheet.keptMaxCol), rows, cols);
    }

    beginResetModel();
    clearTable();
    m_readCut = QSize();
    m_gridWidth = 1;
    m_gridColor = QColor(255, 0, 0);
    m_colWidths.fill(width, cols);
    m_rowHeights.fill(kImportRowHeight, rows);
    m_cells.resize(rows);
    for (auto &row : m_cells) {
        row.resize(cols);
        for (auto &c : row)
            c = newCell();
    }
    for (const KAVWorkbook::Cell &in : qAsConst(sheet.cells)) {
        if (in.row > rows || in.col > cols)
            continue;
        tagCell *c = m_cells[in.row - 1][in.col - 1];
        c->text = m_workbook->cellText(in);
        const KAVWorkbook::Format f = m_workbook->format(in.style);
        c->backColor = f.background;
        c->alignment = alignmentOf(f);
    }
    sheet.cells.clear();
    sheet.cells.squeeze();

    // Merged ranges: reversed ones put right, those reaching past the worksheet's last
    // stored row or column dropped, the rest clipped to the table; single cells and ranges
    // overlapping an earlier one dropped.
    KAVMergeCoverage taken(rows, cols);
    for (const KAVWorkbook::Range &in : qAsConst(sheet.merges)) {
        const int r0 = std::min(in.firstRow, in.lastRow), r1 = std::max(in.firstRow, in.lastRow);
        const int c0 = std::min(in.firstCol, in.lastCol), c1 = std::max(in.firstCol, in.lastCol);
        if (r1 > sheet.maxRow || c1 > sheet.maxCol)
            continue;
        tagMerge m;
        m.row = r0 - 1;
        m.col = c0 - 1;
        if (m.row >= rows || m.col >= cols)
            continue;
        m.rowSpan = std::min(r1, rows) - r0 + 1;
        m.colSpan = std::min(c1, cols) - c0 + 1;
        if (m.rowSpan * qint64(m.colSpan) < 2 || taken.anyIn(m))
            continue;
        taken.cover(m);
        m_merges.append(m);
    }
    // Rows as tall as their texts: those past the height limit at that height are not
    // imported, so the table reads back whole.
    if (m_fitImportedRows)
        rows = keepFittedRows();
    // The table writes back what it holds: rows its document cannot hold go from the bottom.
    rows = fitDocument();
    releaseWorkbook();
    touched();
    endResetModel();
    emit loadSuccess(true);
    // the worksheet and the file it is in are named, as the operator chose them
    if (rows < sheet.maxRow || cols < sheet.maxCol)
        emit message(tr("The worksheet %1 of %2 is larger than a sheet can show; only its first %3 rows and %4 "
                        "columns were imported.")
                         .arg(sheetName, m_workbookName, QString::number(rows), QString::number(cols)));
}
