/*
 * Reads a spreadsheet package, a zip of SpreadsheetML parts, into memory and turns its worksheets
 * into cells the table can import. The constructor takes the whole file under a size limit. load
 * then follows relationships from the package root to the workbook, keeping its worksheets, shared
 * strings and cell formats. readSheet later inflates one sheet part and scans it once or twice, as
 * the caller's extent decides. cellText turns each stored cell into display text with the formats
 * and date system that load found. Every part read opens the package afresh from m_package.
 */
#include "editors/KAVWorkbook.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QIODevice>
#include <QXmlStreamReader>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include <algorithm>
#include <cmath>

namespace {

// Relationship types are matched with endsWith, so these suffixes accept any namespace URI in
// front of them.
const QString kWorksheetType = QStringLiteral("/worksheet");
const QString kOfficeDocumentType = QStringLiteral("/officeDocument");
const QString kSharedStringsType = QStringLiteral("/sharedStrings");
const QString kStylesType = QStringLiteral("/styles");

// The folder of a part ("xl/workbook.xml" → "xl"), "" for the package root.
QString folderOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target as a part name inside the package; "" when it leaves it.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    if (target.isEmpty())
        return QString();
    // Absolute targets start at the package root, relative ones at the source part's folder.
    // Source "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", and "/xl/styles.xml" gives "xl/styles.xml". Target "../../x"
    // cleans to "../x" and is refused.
    QString path = target.startsWith(QLatin1Char('/'))
                       ? target.mid(1)
                       : (folderOf(sourcePart).isEmpty() ? target
                                                         : folderOf(sourcePart) + QLatin1Char('/') + target);
    path = QDir::cleanPath(path);
    if (path.isEmpty() || path == QLatin1String(".") || path == QLatin1String("..")
        || path.startsWith(QLatin1String("../")) || path.startsWith(QLatin1Char('/')))
        return QString();
    return path;
}

QString relsOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty part gives "_rels/.rels",
    // the package's own relationships.
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QLatin1String("_rels/") + file
           + QLatin1String(".rels");
}

QString attr(const QXmlStreamReader &xml, QLatin1String name)
{
    // Attributes are matched by local name: strict and transitional files differ in namespaces.
    const QXmlStreamAttributes attrs = xml.attributes();
    for (const QXmlStreamAttribute &a : attrs)
        if (a.name() == name)
            return a.value().toString();
    return QString();
}

// Tells an absent attribute from an empty one, which attr cannot: both give an empty string there.
bool hasAttr(const QXmlStreamReader &xml, QLatin1String name)
{
    const QXmlStreamAttributes attrs = xml.attributes();
    for (const QXmlStreamAttribute &a : attrs)
        if (a.name() == name)
            return true;
    return false;
}

// A non-negative whole number within int, or -1.
int index(const QStringRef &s)
{
    // toInt fails on empty text, non-digits and values beyond int; all of these give -1, as
    // negative values do.
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

int index(const QString &s)
{
    return index(QStringRef(&s));
}

bool truthy(const QString &s)
{
    return s == QLatin1String("1") || s == QLatin1String("true");
}

// "^(-?\d+)?(\.\d{3,})$" without a regular-expression engine (it runs once per cell).
bool longFraction(const QString &s)
{
    // "3.14159" and ".125" match. "1.25" has too few fraction digits, and "-.5" has no digits
    // after its sign.
    int i = 0;
    const int n = s.size();
    if (i < n && s.at(i) == QLatin1Char('-'))
        ++i;
    const int intStart = i;
    while (i < n && s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9')
        ++i;
    if (s.startsWith(QLatin1Char('-')) && i == intStart)
        return false; // a sign needs digits after it
    if (i >= n || s.at(i) != QLatin1Char('.'))
        return false;
    const int fracStart = ++i;
    while (i < n && s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9')
        ++i;
    return i == n && i - fracStart >= 3;
}

// Text of the <t> elements of a string item (<si> or <is>), phonetic runs left out. The
// reader stands on the item's start; it ends on the item's end.
bool readStringItem(QXmlStreamReader &xml, QString &out, qint64 budget)
{
    // Elements other than <t> and the phonetic ones are entered and counted by depth, so rich-text
    // runs and their properties are walked through. readElementText consumes a <t> through its end
    // tag, leaving depth unchanged. budget is how many characters out may reach in all.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef n = xml.name();
            if (n == QLatin1String("t")) {
                out += xml.readElementText();
                if (out.size() > budget)
                    return false;
            } else if (n == QLatin1String("rPh") || n == QLatin1String("phoneticPr")) {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // False on an XML error or when the document ends before the item closes.
    return !xml.hasError() && depth == 0;
}

QColor argb(const QString &rgb)
{
    // Only eight hex digits are read, as AARRGGBB: "FF00FF00" is opaque green. Six digits, a
    // missing value or non-hex text give an invalid colour.
    if (rgb.size() != 8)
        return QColor();
    bool ok = false;
    const uint v = rgb.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(v) : QColor();
}

} // namespace

KAVWorkbook::KAVWorkbook(QIODevice *device)
{
    // Each early return leaves m_package empty and never runs load.
    if (!device)
        return;
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return;
    if (device->size() > kMaxFileBytes)
        return;
    // A file is read by its size; a sequential device (no size) in pieces up to one byte
    // past the limit, so a small package never costs a buffer of the limit's size.
    if (!device->isSequential()) {
        // A sized device is read from its current position to its end in one call.
        m_package = device->read(device->size() - device->pos());
    } else {
        char chunk[65536];
        for (;;) {
            const qint64 n = device->read(chunk, sizeof chunk);
            if (n <= 0)
                break;
            m_package.append(chunk, int(n));
            if (m_package.size() > kMaxFileBytes)
                break;
        }
    }
    // A sequential device that went past the limit is dropped here.
    if (m_package.size() > kMaxFileBytes) {
        m_package.clear();
        return;
    }
    m_loaded = load();
    // A failed load clears all it had filled, so a workbook that did not load offers no sheets,
    // strings or formats.
    if (!m_loaded) {
        m_package.clear();
        m_sheets.clear();
        m_shared.clear();
        m_formats.clear();
    }
}

KAVWorkbook::~KAVWorkbook() = default;

QStringList KAVWorkbook::sheetNames() const
{
    QStringList names;
    for (const SheetEntry &s : m_sheets)
        names << s.name;
    return names;
}

bool KAVWorkbook::readPart(const QString &name, QByteArray &out) const
{
    // Each call builds a QuaZip over its own buffer of m_package, so parts can be read in any
    // order. Names match case-sensitively, and out is empty after every failure.
    out.clear();
    QBuffer buffer;
    buffer.setData(m_package);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    if (!zip.setCurrentFile(name, QuaZip::csSensitive))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Whatever the archive declares, never inflate more than the limit; room is made for
    // the declared size only as far as the limit allows.
    // (deflate gives at most 1032 bytes for each byte it stores).
    const qint64 declared = std::min(file.usize(), file.csize() * 1032 + 64);
    // A part storing 1000 bytes but declaring 1000000000 reserves only 1032064 bytes, and never
    // more than kMaxPartBytes. The size check in the loop holds whatever the stream really yields.
    out.reserve(int(std::min<qint64>(std::max<qint64>(declared, 0), kMaxPartBytes)));
    char chunk[65536];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        // Checked before appending, so out never grows past kMaxPartBytes.
        if (out.size() + n > kMaxPartBytes) {
            out.clear();
            return false;
        }
        out.append(chunk, int(n));
    }
    file.close();
    if (file.getZipError() != 0) { // a CRC mismatch or a cut stream
        out.clear();
        return false;
    }
    return true;
}

bool KAVWorkbook::hasPart(const QString &name) const
{
    QBuffer buffer;
    buffer.setData(m_package);
    QuaZip zip(&buffer);
    return zip.open(QuaZip::mdUnzip) && zip.setCurrentFile(name, QuaZip::csSensitive);
}

bool KAVWorkbook::readRelationships(const QString &part,
                                    QHash<QString, QPair<QString, QString>> &out) const
{
    QByteArray data;
    // A missing or unreadable relationships part gives false; each caller decides whether that
    // matters.
    if (!readPart(relsOf(part), data))
        return false;
    QXmlStreamReader xml(data);
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            if (attr(xml, QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            const QString id = attr(xml, QLatin1String("Id"));
            const QString target = resolveTarget(part, attr(xml, QLatin1String("Target")));
            // The first entry for each Id wins. An empty Id, or a target that resolves outside the
            // package, drops the entry. Each entry maps the Id to its Type and part name.
            if (!id.isEmpty() && !target.isEmpty() && !out.contains(id))
                out.insert(id, qMakePair(attr(xml, QLatin1String("Type")), target));
        }
    }
    return !xml.hasError();
}

bool KAVWorkbook::load()
{
    if (m_package.isEmpty())
        return false;
    // The package relationships name the workbook part.
    QString workbookPart;
    QHash<QString, QPair<QString, QString>> root;
    // If the root relationships cannot be found, or name no officeDocument, the usual workbook
    // part name is tried. A root relationships part that exists but does not read fails the load.
    if (readRelationships(QString(), root)) {
        for (const auto &rel : qAsConst(root))
            if (rel.first.endsWith(kOfficeDocumentType)) {
                workbookPart = rel.second;
                break;
            }
    } else if (hasPart(QStringLiteral("_rels/.rels"))) {
        return false; // present but unreadable
    }
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");

    QHash<QString, QPair<QString, QString>> rels;
    // The workbook's own relationships must read, as they resolve every sheet id below.
    if (!readRelationships(workbookPart, rels))
        return false;
    if (!readWorkbook(workbookPart))
        return false;
    // Only worksheets are offered; chart sheets and dialog sheets are not.
    QVector<SheetEntry> sheets;
    for (const SheetEntry &s : qAsConst(m_sheets)) {
        // An id missing from the relationships gives an empty pair, so that sheet is dropped along
        // with the non-worksheets.
        const auto rel = rels.value(s.part);
        if (rel.first.endsWith(kWorksheetType) && !rel.second.isEmpty())
            sheets.append({s.name, rel.second});
    }
    m_sheets = sheets;

    QString shared, styles;
    for (const auto &rel : qAsConst(rels)) {
        if (rel.first.endsWith(kSharedStringsType))
            shared = rel.second;
        else if (rel.first.endsWith(kStylesType))
            styles = rel.second;
    }
    // Shared strings and styles are optional: an absent part is skipped, but one that exists and
    // does not read fails the load. Both are in place before readSheet resolves shared indexes and
    // format looks up styles.
    if (!shared.isEmpty() && hasPart(shared) && !readSharedStrings(shared))
        return false;
    if (!styles.isEmpty() && hasPart(styles) && !readStyles(styles))
        return false;
    return true;
}

bool KAVWorkbook::readWorkbook(const QString &part)
{
    QByteArray data;
    if (!readPart(part, data))
        return false;
    QXmlStreamReader xml(data);
    bool inSheets = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef n = xml.name();
            if (n == QLatin1String("workbookPr")) {
                m_date1904 = truthy(attr(xml, QLatin1String("date1904")));
            } else if (n == QLatin1String("sheets")) {
                inSheets = true;
            } else if (inSheets && n == QLatin1String("sheet")) {
                if (m_sheets.size() >= kMaxFormats)
                    return false;
                // The relationship id is kept in `part` until the relationships resolve it.
                m_sheets.append({attr(xml, QLatin1String("name")),
                                 attr(xml, QLatin1String("id"))});
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("sheets")) {
            inSheets = false;
        }
    }
    return !xml.hasError();
}

bool KAVWorkbook::readSharedStrings(const QString &part)
{
    QByteArray data;
    if (!readPart(part, data))
        return false;
    QXmlStreamReader xml(data);
    qint64 chars = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            if (m_shared.size() >= kMaxSharedStrings)
                return false;
            QString s;
            // chars is the running total over all items, so each item gets only what remains:
            // after 900 characters, the next one may take kMaxSharedChars − 900. Entries are
            // indexed by position, as shared-string cell values refer to them.
            if (!readStringItem(xml, s, kMaxSharedChars - chars))
                return false;
            chars += s.size();
            m_shared.append(s);
        }
    }
    return !xml.hasError();
}

bool KAVWorkbook::readStyles(const QString &part)
{
    QByteArray data;
    if (!readPart(part, data))
        return false;
    QXmlStreamReader xml(data);
    QHash<int, QString> codes;
    QVector<QColor> fills;
    struct Xf
    {
        int numFmt = 0, fill = -1;
        QString horizontal, vertical;
    };
    QVector<Xf> xfs;
    QString section; // numFmts, fills or cellXfs
    bool inFill = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef n = xml.name();
            // Entering one of these sets section until its matching end tag. Fill and xf elements
            // elsewhere, such as the cell style records, are passed over.
            if (n == QLatin1String("numFmts") || n == QLatin1String("fills")
                || n == QLatin1String("cellXfs")) {
                section = n.toString();
            } else if (section == QLatin1String("numFmts") && n == QLatin1String("numFmt")) {
                if (codes.size() >= kMaxFormats)
                    return false;
                const int id = index(attr(xml, QLatin1String("numFmtId")));
                if (id >= 0)
                    codes.insert(id, attr(xml, QLatin1String("formatCode")));
            } else if (section == QLatin1String("fills") && n == QLatin1String("fill")) {
                if (fills.size() >= kMaxFormats)
                    return false;
                // Each <fill> appends an invalid colour first, so fills stay indexed by position
                // even when one has no usable colour.
                fills.append(QColor());
                inFill = true;
            } else if (inFill && n == QLatin1String("patternFill")) {
                // A solid fill shows its foreground colour, any other pattern its background.
                const QString pattern = hasAttr(xml, QLatin1String("patternType"))
                                            ? attr(xml, QLatin1String("patternType"))
                                            : QStringLiteral("none");
                const bool solid = pattern == QLatin1String("solid");
                if (pattern == QLatin1String("none")) {
                    xml.skipCurrentElement();
                    continue;
                }
                // Reads the pattern's children up to its end tag, taking only the one colour the
                // pattern shows.
                while (xml.readNextStartElement()) {
                    if ((solid && xml.name() == QLatin1String("fgColor"))
                        || (!solid && xml.name() == QLatin1String("bgColor")))
                        fills.last() = argb(attr(xml, QLatin1String("rgb")));
                    xml.skipCurrentElement();
                }
            } else if (section == QLatin1String("cellXfs") && n == QLatin1String("xf")) {
                if (xfs.size() >= kMaxFormats)
                    return false;
                Xf xf;
                // A missing or bad numFmtId counts as 0. A missing fillId gives -1, which leaves
                // the background invalid.
                xf.numFmt = std::max(0, index(attr(xml, QLatin1String("numFmtId"))));
                xf.fill = index(attr(xml, QLatin1String("fillId")));
                xfs.append(xf);
            } else if (section == QLatin1String("cellXfs") && n == QLatin1String("alignment")
                       && !xfs.isEmpty()) {
                xfs.last().horizontal = attr(xml, QLatin1String("horizontal"));
                xfs.last().vertical = attr(xml, QLatin1String("vertical"));
            }
        } else if (xml.isEndElement()) {
            const QStringRef n = xml.name();
            if (n == QLatin1String("fill"))
                inFill = false;
            else if (n == section)
                section.clear();
        }
    }
    if (xml.hasError())
        return false;
    m_formats.reserve(xfs.size());
    // Formats keep the cellXfs order, which is the style index in a cell's s attribute. A custom
    // code for the xf's number format decides whether it is a date; otherwise the built-in id
    // ranges decide.
    for (const Xf &xf : qAsConst(xfs)) {
        Format f;
        if (xf.fill >= 0 && xf.fill < fills.size())
            f.background = fills.at(xf.fill);
        f.horizontal = xf.horizontal;
        f.vertical = xf.vertical;
        f.date = codes.contains(xf.numFmt) ? isDateFormatCode(codes.value(xf.numFmt))
                                           : isBuiltinDateFormat(xf.numFmt);
        m_formats.append(f);
    }
    return true;
}

KAVWorkbook::Format KAVWorkbook::format(int style) const
{
    // A style outside the list gives a default-constructed Format.
    return style >= 0 && style < m_formats.size() ? m_formats.at(style) : Format();
}

bool KAVWorkbook::parseReference(const QStringRef &ref, int &row, int &col)
{
    int i = 0;
    qint64 c = 0;
    // Column letters count in bijective base 26: "A" is 1, "Z" 26 and "AA" 27, so "AB12" gives
    // column 28, row 12. Only ASCII capitals count as letters. Limits are checked at each step, so
    // nothing overflows.
    while (i < ref.size() && ref.at(i).isUpper() && ref.at(i).unicode() < 128) {
        c = c * 26 + (ref.at(i).unicode() - 'A' + 1);
        if (c > kMaxColumn)
            return false;
        ++i;
    }
    // Both a letter and a digit are needed; markers such as "$" and a row of 0 make the reference
    // fail.
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (int j = i; j < ref.size(); ++j) {
        const ushort u = ref.at(j).unicode();
        if (u < '0' || u > '9')
            return false;
        r = r * 10 + (u - '0');
        if (r > kMaxRow)
            return false;
    }
    if (r < 1)
        return false;
    row = int(r);
    col = int(c);
    return true;
}

bool KAVWorkbook::readSheet(const QString &name, const Extent &extent, Sheet &out) const
{
    out = Sheet();
    if (!m_loaded)
        return false;
    QString part;
    for (const SheetEntry &s : m_sheets)
        if (s.name == name) {
            part = s.part;
            break;
        }
    if (part.isEmpty())
        return false;
    QByteArray data;
    if (!readPart(part, data))
        return false;
    // The first pass finds the extent and the merges and keeps the cells while they are no
    // more than a table can hold; past that, a second pass keeps only what the caller
    // retains, so nothing outside it is stored for long.
    bool overflow = false;
    // The first pass runs with the full limits, so storedCells, maxRow and maxCol cover the whole
    // worksheet.
    if (!scanSheet(data, kMaxRow, kMaxColumn, kMaxKeptCells, out, &overflow))
        return false;
    int keepRows = 0, keepCols = 0;
    // Given the sheet's size, the extent callback says how many rows and columns the caller keeps.
    // Without stored cells or a callback, nothing is kept.
    if (out.storedCells > 0 && extent)
        extent(out.maxRow, out.maxCol, keepRows, keepCols);
    if (keepRows <= 0 || keepCols <= 0) {
        out.cells.clear();
        out.keptMaxRow = out.keptMaxCol = 0;
    } else if (!overflow && keepRows >= out.maxRow && keepCols >= out.maxCol) {
        // All of it is kept.
    } else {
        // Kept in part: a second pass keeps only what the caller retains and finds how
        // far the stored cells inside that part reach.
        Sheet second;
        // Passing the merges in makes the second scan skip them, since scanSheet gathers merges
        // only into an empty list.
        second.merges = out.merges; // read once
        if (!scanSheet(data, keepRows, keepCols, kMaxKeptCells, second, &overflow))
            return false;
        out.cells = std::move(second.cells);
        out.keptMaxRow = second.keptMaxRow;
        out.keptMaxCol = second.keptMaxCol;
    }
    return true;
}

bool KAVWorkbook::scanSheet(const QByteArray &data, int keepRows, int keepCols, int cap, Sheet &out,
                            bool *overflow) const
{
    *overflow = false;
    const bool merges = out.merges.isEmpty();
    QXmlStreamReader xml(data);
    int row = 0;     // the current row
    int lastCol = 0; // the column of the cell before, in this row
    bool inSheetData = false;
    // A worksheet part is a worksheet: any other document (a web page, a chart) is no sheet.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("worksheet"))
        return false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("sheetData")) {
            inSheetData = false;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringRef n = xml.name();
        if (n == QLatin1String("sheetData")) {
            inSheetData = true;
        } else if (inSheetData && n == QLatin1String("row")) {
            lastCol = 0;
            const QXmlStreamAttributes attrs = xml.attributes();
            // A row's r attribute sets its number; otherwise the row follows the one before. A row
            // with a bad number, or past kMaxRow, is skipped with all its cells. lastCol is reset
            // so cells without a reference start at column 1.
            if (attrs.hasAttribute(QLatin1String("r"))) {
                const int r = index(attrs.value(QLatin1String("r")));
                if (r < 1 || r > kMaxRow) {
                    xml.skipCurrentElement();
                    continue;
                }
                row = r;
            } else {
                if (row >= kMaxRow) {
                    xml.skipCurrentElement();
                    continue;
                }
                ++row;
            }
        } else if (inSheetData && n == QLatin1String("c")) {
            const QXmlStreamAttributes attrs = xml.attributes();
            QStringRef ref, t, style;
            bool hasRef = false;
            for (const QXmlStreamAttribute &a : attrs) {
                const QStringRef an = a.name();
                if (an == QLatin1String("r")) {
                    ref = a.value();
                    hasRef = true;
                } else if (an == QLatin1String("t")) {
                    t = a.value();
                } else if (an == QLatin1String("s")) {
                    style = a.value();
                }
            }
            // A cell without r takes the next column of the current row. A cell with r is placed
            // by its reference, even in another row. Cells that cannot be placed are skipped
            // unseen.
            int r = row, c = lastCol + 1;
            if (hasRef) {
                if (!parseReference(ref, r, c)) {
                    xml.skipCurrentElement();
                    continue;
                }
            } else if (row < 1 || c > kMaxColumn) {
                xml.skipCurrentElement();
                continue;
            }
            lastCol = c;
            // Every placed cell counts for the extent, empty or not and kept or not. Only cells
            // inside keepRows × keepCols move keptMaxRow and keptMaxCol, and after an overflow
            // none is stored.
            ++out.storedCells;
            out.maxRow = std::max(out.maxRow, r);
            out.maxCol = std::max(out.maxCol, c);
            if (r > keepRows || c > keepCols) {
                xml.skipCurrentElement();
                continue;
            }
            out.keptMaxRow = std::max(out.keptMaxRow, r);
            out.keptMaxCol = std::max(out.keptMaxCol, c);
            if (*overflow) {
                xml.skipCurrentElement();
                continue;
            }
            Cell cell;
            cell.row = r;
            cell.col = c;
            cell.style = std::max(0, index(style));
            // A missing t gives None; any t not listed gives Str.
            if (t.isEmpty())
                cell.type = CellType::None;
            else if (t == QLatin1String("n"))
                cell.type = CellType::Number;
            else if (t == QLatin1String("s"))
                cell.type = CellType::Shared;
            else if (t == QLatin1String("inlineStr"))
                cell.type = CellType::Inline;
            else if (t == QLatin1String("b"))
                cell.type = CellType::Bool;
            else if (t == QLatin1String("e"))
                cell.type = CellType::Error;
            else if (t == QLatin1String("d"))
                cell.type = CellType::Date;
            else
                cell.type = CellType::Str;
            // <v> holds the value, for formulas the cached one. <is> holds an inline string, read
            // with the whole character budget.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    cell.value = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    QString s;
                    if (!readStringItem(xml, s, kMaxSharedChars))
                        return false;
                    cell.value = s;
                } else {
                    xml.skipCurrentElement(); // formulas: the cached value is used
                }
            }
            if (cell.type == CellType::Shared) {
                const int i = index(cell.value);
                // A shared index outside the table gives empty text.
                cell.value = i >= 0 && i < m_shared.size() ? m_shared.at(i) : QString();
            }
            // Only cells that show something are kept: a text or a background. Empty cells,
            // formatted or not, count for the extent alone (writers store whole blocks of them).
            if (cell.value.isEmpty()
                && !(cell.style < m_formats.size() && m_formats.at(cell.style).background.isValid()))
                continue;
            // At the first cell past cap, the stored cells are freed and overflow is set. The scan
            // goes on so the extents still cover the whole sheet.
            if (out.cells.size() >= cap) {
                // More than a table can hold: the caller's extent decides in a second pass.
                *overflow = true;
                out.cells.clear();
                out.cells.squeeze();
                continue;
            }
            out.cells.append(cell);
        } else if (merges && n == QLatin1String("mergeCell")) {
            const QString ref = attr(xml, QLatin1String("ref"));
            const int colon = ref.indexOf(QLatin1Char(':'));
            Range m;
            // A range needs a colon after at least one character, and references on both sides
            // that parse; anything else is dropped.
            if (colon > 0 && parseReference(ref.leftRef(colon), m.firstRow, m.firstCol)
                && parseReference(ref.midRef(colon + 1), m.lastRow, m.lastCol))
                out.merges.append(m);
        }
    }
    return !xml.hasError();
}

bool KAVWorkbook::isBuiltinDateFormat(int id)
{
    // Built-in number format ids in these ranges count as dates, so 14 does and 0 does not. These
    // ranges are used only when the styles define no code for that id.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
           || (id >= 50 && id <= 58);
}

bool KAVWorkbook::isDateFormatCode(const QString &code)
{
    // Quoted text and escaped, padding and fill characters are skipped, so "\"d\" 0" is no date.
    // Any other d, m, y, h or s makes a date: "yyyy-mm-dd" is one, "0.00" and "General" are not.
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == QLatin1Char('"')) { // quoted text
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i; // an escaped, padding or fill character
        } else if (ch == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            // Elapsed-time brackets count; colours, conditions and locales do not.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Brackets count only when they hold a run of one letter, h, m or s ("[h]", "[mm]");
            // "[Red]" is skipped. An unclosed quote or bracket gives false.
            if (!inner.isEmpty()
                && (inner.count(QLatin1Char('h')) == inner.size()
                    || inner.count(QLatin1Char('m')) == inner.size()
                    || inner.count(QLatin1Char('s')) == inner.size()))
                return true;
            i = end;
        } else {
            const QChar l = ch.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')
                || l == QLatin1Char('h') || l == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

QString KAVWorkbook::serialText(double serial, bool date1904)
{
    // Rounded to the nearest second: writers store day fractions with 15 significant digits.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    // 0.25 gives "06:00:00" with no date; 1.5 gives "1900-01-01 12:00:00" in the 1900 system.
    const qint64 days = seconds / 86400;
    const int ofDay = int(seconds % 86400);
    const QTime time = QTime(0, 0).addSecs(ofDay);
    if (days == 0)
        return time.toString(QStringLiteral("HH:mm:ss"));
    // In the 1900 system, serials above 60 are one day ahead of the calendar, so one day is taken
    // off: 61 gives 1900-03-01. In the 1904 system, serial 1 gives 1904-01-02.
    const QDate date = date1904 ? QDate(1904, 1, 1).addDays(days)
                                : QDate(1899, 12, 31).addDays(days > 60 ? days - 1 : days);
    if (ofDay == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + time.toString(QStringLiteral("HH:mm:ss"));
}

QString KAVWorkbook::cellText(const Cell &cell) const
{
    bool numeric = false;
    const double v = cell.value.toDouble(&numeric);
    const bool finite = numeric && std::isfinite(v);
    switch (cell.type) {
    case CellType::Date:
        // A Date cell may hold ISO text instead of a serial. A date-time at midnight shows only
        // its date, a plain date shows as yyyy-MM-dd, and anything that does not parse shows as
        // stored.
        if (!numeric) {
            // An ISO 8601 date cell.
            QDateTime dt = QDateTime::fromString(cell.value, Qt::ISODate);
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(cell.value, Qt::ISODate);
                return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : cell.value;
            }
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                            : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        Q_FALLTHROUGH();
    case CellType::Number:
    case CellType::None:
        // Serials from 0 up to 2958466 show as dates when the cell is a Date cell or its style's
        // number format is a date.
        if (finite && v >= 0 && v < 2958466.0
            && (cell.type == CellType::Date || format(cell.style).date))
            return serialText(v, m_date1904);
        // Otherwise a Number shows two decimals: "3.5" as "3.50", and non-finite or unparsable
        // values as "0.00". A None cell is rounded only with three or more fraction digits, so
        // "3.14159" shows "3.14" while "3.5" stays.
        if (cell.type == CellType::Number)
            return cell.value.isEmpty() ? QString() : QString::number(finite ? v : 0.0, 'f', 2);
        if (cell.type == CellType::None && finite && longFraction(cell.value))
            return QString::number(v, 'f', 2);
        return cell.value;
    case CellType::Bool:
        if (cell.value.isEmpty())
            return QString();
        // An empty value stays empty; "0" or "false" reads false, and any other value reads true.
        return cell.value == QLatin1String("0") || cell.value == QLatin1String("false")
                   ? QStringLiteral("false")
                   : QStringLiteral("true");
    default:
        // Shared strings were resolved in scanSheet. Inline, plain-string and error cells also
        // show their value as stored.
        return cell.value;
    }
}
