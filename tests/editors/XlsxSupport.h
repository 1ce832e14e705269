#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "editors/KAVTableModel.h"

#include <malloc.h>

// Shared by the workbook tests: the fixture folder, the expectation peer and one import.
namespace xlsxsupport {

inline QString fixture(const QString &name)
{
    return QStringLiteral(SORVANE_XLSX_FIXTURES "/") + name;
}

// Tables at the cell budget (a million cells) are made and freed many times in a row here.
// Keeping the freed pages in the heap spares the kernel mapping and clearing ~80 MB again
// for each, which was most of these tests' time; what is imported and checked is the same.
inline void keepFreedPages()
{
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

inline bool fixturesReady()
{
    return QFile::exists(fixture(QStringLiteral("ready")));
}

// The peer's tables for one file, one per width ("-" takes the only or first worksheet).
inline QVector<QJsonObject> expected(const QString &file, const QString &sheet, const QList<int> &widths)
{
    QStringList args{QStringLiteral(SORVANE_SOURCE_DIR "/tests/peers/xlsx_expect.py"), file, sheet};
    for (int w : widths)
        args << QString::number(w);
    QProcess p;
    p.start(QStringLiteral(SORVANE_DEBIAN_PYTHON), args);
    p.waitForFinished(300000);
    QVector<QJsonObject> out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("xlsx_expect.py failed: %s", p.readAllStandardError().constData());
        return out;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

struct Outcome
{
    QStringList messages;
    QStringList found;
    int loaded = 0;
};

// loadExcel, then readSheet(sheet) when the workbook has several worksheets and a name is given.
inline Outcome import(KAVTableModel &m, const QString &path, const QString &sheet = QString())
{
    QSignalSpy msg(&m, &KAVTableModel::message);
    QSignalSpy found(&m, &KAVTableModel::findSheets);
    QSignalSpy loaded(&m, &KAVTableModel::loadSuccess);
    m.loadExcel(path);
    if (!found.isEmpty() && !sheet.isEmpty())
        m.readSheet(sheet);
    Outcome o;
    for (const auto &a : msg)
        o.messages << a.at(0).toString();
    for (const auto &a : found)
        o.found << a.at(0).toString();
    o.loaded = loaded.size();
    return o;
}

inline QString colourText(const QColor &c)
{
    return c.isValid() ? c.name(QColor::HexArgb).toUpper() : QString();
}

// Empty when the model holds the peer's table, else the first difference.
inline QString differs(const KAVTableModel &m, const QJsonObject &want)
{
    const int rows = want.value("rows").toInt(), cols = want.value("cols").toInt();
    if (m.rowHeights().size() != rows || m.colWidths().size() != cols)
        return QStringLiteral("size %1 x %2, peer %3 x %4")
            .arg(m.rowHeights().size()).arg(m.colWidths().size()).arg(rows).arg(cols);
    const QJsonArray widths = want.value("widths").toArray();
    for (int c = 0; c < cols; ++c)
        if (m.colWidths().at(c) != widths.at(c).toInt())
            return QStringLiteral("width %1: %2, peer %3").arg(c).arg(m.colWidths().at(c)).arg(widths.at(c).toInt());
    for (int r = 0; r < rows; ++r)
        if (m.rowHeights().at(r) != 14)
            return QStringLiteral("height of row %1").arg(r);
    QHash<qint64, QJsonArray> stored;
    for (const QJsonValue &v : want.value("cells").toArray()) {
        const QJsonArray a = v.toArray();
        stored.insert(qint64(a.at(0).toInt()) * cols + a.at(1).toInt(), a);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const tagCell *cell = m.cell(r, c);
            const auto it = stored.constFind(qint64(r) * cols + c);
            QString text, bg = QStringLiteral("#FF000000");
            int align = 132;
            if (it != stored.constEnd()) {
                text = it->at(2).toString();
                bg = it->at(3).toString();
                align = it->at(4).toInt();
            }
            if (cell->text != text || colourText(cell->backColor) != bg || cell->alignment != align)
                return QStringLiteral("cell %1,%2: \"%3\" %4 %5, peer \"%6\" %7 %8")
                    .arg(r).arg(c).arg(cell->text, colourText(cell->backColor)).arg(cell->alignment)
                    .arg(text, bg).arg(align);
            if (cell->textColor != QColor(255, 0, 0) || cell->font.pixelSize() != 13)
                return QStringLiteral("cell %1,%2 font or text colour").arg(r).arg(c);
        }
    const QJsonArray merges = want.value("merges").toArray();
    if (m.merges().size() != merges.size())
        return QStringLiteral("%1 merges, peer %2").arg(m.merges().size()).arg(merges.size());
    for (int i = 0; i < merges.size(); ++i) {
        const QJsonArray g = merges.at(i).toArray();
        const tagMerge &h = m.merges().at(i);
        if (h.row != g.at(0).toInt() || h.col != g.at(1).toInt() || h.rowSpan != g.at(2).toInt()
            || h.colSpan != g.at(3).toInt())
            return QStringLiteral("merge %1: %2,%3,%4,%5").arg(i).arg(h.row).arg(h.col).arg(h.rowSpan).arg(h.colSpan);
    }
    return QString();
}

} // namespace xlsxsupport
