/*
 * Serves a grid of cell records to Qt views and keeps the table within three limits: kMaxExtent
 * pixels in each direction, kMaxCells cells, and KAVSheetTable::maxDocumentBytes of saved JSON.
 * Cells are heap tagCell records owned through row vectors in m_cells; m_colWidths and
 * m_rowHeights give the line sizes and the row and column counts, and m_merges holds the merge
 * blocks. Every growing edit is first measured with rowsThatFit, columnsThatFit or the cached
 * documentBound. Structural edits carry merges along with followInsert and followRemove.
 * documentData writes the table, and setDocumentData reads it back, trimming what breaks a limit
 * and recording the cut in m_readCut.
 */
#include "editors/KAVTableModel.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <vector>

#include "editors/KAVMergeCoverage.h"
#include "model/KAVInfo.h"
namespace {

// Height of every row that newSheet and addRow create.
constexpr int kRowHeight = 14;
// Width of the column that addRow inserts when the table has no column.
constexpr int kFirstColumnWidth = 40;
// Width addColumn uses when there is no column to copy a width from.
constexpr int kOtherColumnWidth = 80;
constexpr int kWrapAnywhere = 0x2000;

// Every default cell shares this one font object (implicit sharing), so a large table of
// default cells costs its records and nothing more.
const QFont &defaultCellFont()
{
    // Built once on first use; each default cell and each default font read by fontFromText copies
    // this object.
    static const QFont font = [] {
        QFont f(QStringLiteral("tlei"));
        f.setPixelSize(13);
        f.setStyleStrategy(QFont::NoAntialias);
        return f;
    }();
    return font;
}

// Default text colour of a cell and default grid colour.
const QColor &red()
{
    static const QColor c(255, 0, 0);
    return c;
}

// Default background colour of a cell.
const QColor &black()
{
    static const QColor c(0, 0, 0);
    return c;
}

// Example: -5 gives 0, and any value above kMaxExtent gives kMaxExtent; the qint64 argument lets
// callers pass sums that would overflow int.
int clampedSize(qint64 v)
{
    return int(std::max<qint64>(0, std::min<qint64>(v, KAVTableModel::kMaxExtent)));
}

// A size from a document: negative or not a number reads 0, and no size exceeds the limit.
int sizeFromText(const QString &part)
{
    // Base 10 only, so "12a" or "" fail and read 0, while "-3" parses and is then clamped to 0.
    bool ok = false;
    const qint64 v = part.toLongLong(&ok, 10);
    return ok ? clampedSize(v) : 0;
}

// How many lines, taken from the start, keep the running extent within the limit.
int linesWithinExtent(const QVector<int> &sizes, int gridWidth)
{
    // The run starts with the grid line before the first line, and each line adds its size plus
    // the grid line after it; the index of the first line that takes the run past the limit is the
    // count kept.
    qint64 run = gridWidth;
    for (int i = 0; i < sizes.size(); ++i) {
        run += qint64(sizes.at(i)) + gridWidth;
        if (run > KAVTableModel::kMaxExtent)
            return i;
    }
    return sizes.size();
}

// Parts are, in order: family, pixel size, and bold, italic and underline flags, where only "1"
// sets a flag.
QFont fontFromText(const QString &text)
{
    // Missing parts take "tlei", 13 pixels and 0; the writer always writes five.
    const QStringList parts = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    // A missing part reads as an empty string, so its flag reads as off and its size falls back to
    // 13.
    auto part = [&parts](int i) { return i < parts.size() ? parts.at(i) : QString(); };
    const QString family = parts.isEmpty() ? QStringLiteral("tlei") : parts.at(0);
    bool ok = false;
    int pixel = part(1).toInt(&ok, 10);
    if (!ok || pixel < 1)
        pixel = 13;
    // Text matching the default font returns the shared object, so reading a table full of default
    // cells stores no separate fonts.
    if (family == QLatin1String("tlei") && pixel == 13 && part(2) != QLatin1String("1") &&
        part(3) != QLatin1String("1") && part(4) != QLatin1String("1"))
        return defaultCellFont();
    QFont font(family);
    font.setPixelSize(pixel);
    // 75 and 50 are Qt 5's bold and normal weights.
    font.setWeight(part(2) == QLatin1String("1") ? 75 : 50);
    font.setItalic(part(3) == QLatin1String("1"));
    font.setUnderline(part(4) == QLatin1String("1"));
    // Every cell font drops antialiasing, as the shared default font does.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Joined, not filled into a pattern: a family name may hold "%1" or "%0".
QString fontText(const QFont &font)
{
    // The weight is written as a 0 or 1 flag, so weights other than 50 and 75 do not survive a
    // save; any non-normal style, oblique included, is written as italic.
    return QStringList{font.family(), QString::number(font.pixelSize()),
                       QString::number(font.weight() > 57 ? 1 : 0),
                       QString::number(font.style() != QFont::StyleNormal ? 1 : 0),
                       QString::number(font.underline() ? 1 : 0)}
        .join(QLatin1Char(','));
}

// The line sizes as the document writes them: numbers joined by ",".
QString joinedSizes(const QVector<int> &v)
{
    // Example: {40, 80} gives "40,80", and an empty vector gives "".
    QStringList parts;
    parts.reserve(v.size());
    for (int x : v)
        parts << QString::number(x);
    return parts.join(QLatin1Char(','));
}

QString mergeText(const tagMerge &m)
{
    // Order is row, column, row span, column span; a block at row 2, column 0, three rows by one
    // column reads "2,0,3,1".
    return QStringLiteral("%1,%2,%3,%4").arg(m.row).arg(m.col).arg(m.rowSpan).arg(m.colSpan);
}

// Bytes the JSON writer gives a string's characters, quotes left out: two for a quote, a
// backslash and the control characters with a short escape, six for the other control
// characters and for a lone surrogate, UTF-8 for the rest.
qint64 jsonTextBytes(const QString &s)
{
    // Example: a, a quote, then é counts 1 + 2 + 2 = 5 bytes; a surrogate pair counts 4 as one
    // UTF-8 character.
    qint64 n = 0;
    const ushort *u = s.utf16();
    const int length = s.size();
    for (int i = 0; i < length; ++i) {
        const ushort c = u[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
                n += 2;
            else
                n += c < 0x20 ? 6 : 1;
        } else if (c < 0x800) {
            n += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(u[i + 1])) {
            n += 4;
            ++i;
        } else {
            n += QChar::isSurrogate(c) ? 6 : 3;
        }
    }
    return n;
}

qint64 decimalBytes(qint64 v)
{
    // The sign is counted: -12 gives 3.
    return QByteArray::number(v).size();
}

// A cell as the indented document writes it, its line end and comma included: 157 bytes
// of keys, quotes, colours, indentation and line ends, then the font text, the text and
// the alignment.
qint64 cellBytes(const tagCell *c)
{
    // The 7 is the font text's three one-digit flags plus its four commas; the colours are always
    // written as seven-character names, so they are part of the fixed count.
    return 157 + jsonTextBytes(c->font.family()) + decimalBytes(c->font.pixelSize()) + 7 + jsonTextBytes(c->text)
           + decimalBytes(c->alignment);
}

qint64 defaultCellBytes()
{
    // Measured once from a freshly made cell, and used as the cost of every cell that new rows or
    // columns add.
    static const qint64 bytes = [] {
        const tagCell cell;
        return cellBytes(&cell);
    }();
    return bytes;
}

// A merge as the document writes it, line end and comma included; its bound holds every
// number at its largest.
constexpr qint64 kMergeBytesBound = 41 + 4 * 5 + 3;
// A line size at its largest, with its comma.
constexpr qint64 kLineBytesBound = 6;

// Where a block of lines [pos, pos + count) inserted before line `at` leaves a merge's
// lines (start, span): lines before it move it, lines inside it grow it.
void followInsert(int &start, int &span, int at, int count)
{
    // Example: a merge over rows 2 to 4 (start 2, span 3). Inserting two rows at 1 or at 2 moves
    // it to start 4; inserting at 3 grows it to span 5; inserting at 5 leaves it as it is.
    if (at <= start)
        start += count;
    else if (at < start + span)
        span += count;
}

// Lines [at, at + count) removed: lines before the merge move it back, lines inside it
// shrink it.
void followRemove(int &start, int &span, int at, int count)
{
    // Example: a merge over rows 2 to 4 (start 2, span 3) with rows 1 and 2 removed gives inside 1
    // and before 1, so start 1 and span 2: the old rows 3 and 4, renumbered.
    const int end = start + span;
    const int cutFrom = std::max(start, at);
    const int cutTo = std::min(end, at + count);
    const int inside = std::max(0, cutTo - cutFrom);
    const int before = std::max(0, std::min(start, at + count) - at);
    start -= before;
    span -= inside;
}

} // namespace

// Sheet items make their tables through the model's maker; every program that links the
// library keeps this registration (the library's link options name it).
extern "C" const int sorvaneSheetTables = [] {
    // Runs while static objects are initialised, so the maker is set before any sheet item asks
    // for a table.
    KAVSheetTable::setMaker([](QObject *parent) { return new KAVTableModel(parent); });
    return 1;
}();

// New cells have red text on a black background in the shared default font.
tagCell::tagCell() : textColor(red()), backColor(black()), font(defaultCellFont()) {}

KAVTableModel *KAVTableModel::of(const KAVInfo *item)
{
    // A null item gives null; otherwise the item's sheet table is cast without a check, relying on
    // the maker above to make every sheet table.
    return item ? static_cast<KAVTableModel *>(item->sheetTable()) : nullptr;
}

KAVTableModel::KAVTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_gridColor(red()), m_defaultFont(QStringLiteral("tlei"))
{
    // m_defaultFont is the header font that headerData returns.
    m_defaultFont.setPixelSize(m_defaultPixelSize);
}

KAVTableModel::~KAVTableModel()
{
    releaseWorkbook();
    clearTable();
}

tagCell *KAVTableModel::newCell() const
{
    return new tagCell;
}

void KAVTableModel::clearTable()
{
    // The model owns the cells through raw pointers, so each must be deleted before the vectors
    // are cleared.
    for (auto &row : m_cells)
        qDeleteAll(row);
    m_cells.clear();
    m_colWidths.clear();
    m_rowHeights.clear();
    m_merges.clear();
}

// ---- item model -----------------------------------------------------------------

int KAVTableModel::rowCount(const QModelIndex &parent) const
{
    // The row count comes from m_rowHeights, so every edit keeps m_cells the same length.
    return parent.isValid() ? 0 : m_rowHeights.size();
}

int KAVTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_colWidths.size();
}

const tagCell *KAVTableModel::cell(int row, int col) const
{
    // Checks both vectors, so an index past the cells gives null and data and setData refuse it.
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cells.at(row).size())
        return nullptr;
    return m_cells.at(row).at(col);
}

QVariant KAVTableModel::data(const QModelIndex &index, int role) const
{
    const tagCell *c = cell(index.row(), index.column());
    if (!c)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c->text;
    case Qt::FontRole:
        return c->font;
    case Qt::TextAlignmentRole:
        return c->alignment;
    case Qt::BackgroundRole:
        return c->backColor;
    case Qt::ForegroundRole:
        return c->textColor;
    default:
        return QVariant();
    }
}

bool KAVTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An index from another model is refused, even if its row and column are in range.
    if (!cell(index.row(), index.column()) || index.model() != this)
        return false;
    tagCell *c = m_cells[index.row()][index.column()];
    // The bound and the byte count are taken before the edit, so the growth is measured against
    // the table as it was.
    const qint64 bound = documentBound();
    // A full copy of the cell, restored if the edit is refused.
    const tagCell before = *c;
    const qint64 was = cellBytes(c);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        c->text = value.toString();
        break;
    case Qt::FontRole:
        // A value that is not a font gives a default QFont, not the shared default cell font.
        c->font = value.canConvert<QFont>() ? value.value<QFont>() : QFont();
        c->font.setStyleStrategy(QFont::NoAntialias);
        break;
    case Qt::TextAlignmentRole:
        c->alignment = value.toInt();
        break;
    case Qt::BackgroundRole:
        // Colours arrive as names; a name QColor cannot read gives an invalid colour.
        c->backColor = QColor(value.toString());
        break;
    case Qt::ForegroundRole:
        c->textColor = QColor(value.toString());
        break;
    default:
        break;
    }
    // A cell that grows past what the table can save and read back keeps what it held.
    const qint64 growth = cellBytes(c) - was;
    // Only growth is checked: an edit that keeps or shrinks the cell's size always goes through.
    if (growth > 0 && !roomFor(bound, growth)) {
        *c = before;
        return false;
    }
    touched();
    // Updated by adding the growth rather than measuring again; setting m_boundSeen after
    // touched() marks this bound as current for documentBound.
    m_bound = bound + growth;
    m_boundSeen = m_changes;
    emit dataChanged(index, index, {role});
    return true;
}

QVariant KAVTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // Rows are numbered from 1.
        if (orientation == Qt::Vertical)
            return QString::number(section + 1);
        // Columns 0 to 25 read "A" to "Z".
        if (section < 26)
            return QString(QChar('A' + section));
        // Two letters from 26 on, so 26 reads "BA": the labels stored tables were made with.
        return QString(QChar('A' + section / 26)) + QChar('A' + section % 26);
    case Qt::FontRole:
        return m_defaultFont;
    case Qt::TextAlignmentRole:
        return orientation == Qt::Vertical ? QVariant(132) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags KAVTableModel::flags(const QModelIndex &index) const
{
    // The root of the table is no cell.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> KAVTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},
            {Qt::BackgroundRole, "backColor"},
            {Qt::ForegroundRole, "textColor"},
            {Qt::TextAlignmentRole, "alignment"},
            {Qt::FontRole, "font"}};
}

// ---- plain members ----------------------------------------------------------------

void KAVTableModel::setGridColor(const QColor &color)
{
    m_gridColor = color;
    touched();
}

void KAVTableModel::setRectWidth(int width)
{
    // Setting the first width on a table without lines makes a sheet of 5 rows and 3 columns sized
    // from that width.
    m_rectWidth = width;
    if (m_rowHeights.isEmpty() && m_colWidths.isEmpty())
        newSheet(5, 3);
}

void KAVTableModel::setRectHeight(int height)
{
    m_rectHeight = height;
}

QSize KAVTableModel::tableSize() const
{
    if (m_rowHeights.isEmpty() || m_colWidths.isEmpty())
        return QSize();
    // Example: columns 40 and 80 with grid width 1 give 1 + 41 + 81 = 123 pixels.
    qint64 w = m_gridWidth, h = m_gridWidth;
    for (int v : m_colWidths)
        w += v + m_gridWidth;
    for (int v : m_rowHeights)
        h += v + m_gridWidth;
    return QSize(int(std::min<qint64>(w, INT_MAX)), int(std::min<qint64>(h, INT_MAX)));
}

QRect KAVTableModel::cellRect(const tagMerge &block) const
{
    // pos counts the leading grid line and every line before the block with its grid line; extent
    // counts only the grid lines inside the block. Example: columns 40 and 80, grid 1, block at
    // column 0 spanning 2 gives x 1 and width 121.
    auto span = [this](const QVector<int> &sizes, int first, int count, int *pos, int *extent) {
        qint64 p = m_gridWidth, e = 0;
        // first and count are clamped to the vector, so a block past its end gives a zero extent,
        // not a read out of range.
        const int from = std::max(0, std::min(first, sizes.size()));
        for (int i = 0; i < from; ++i)
            p += sizes.at(i) + m_gridWidth;
        const int to = std::max(from, std::min(sizes.size(), first + count));
        for (int i = from; i < to; ++i)
            e += sizes.at(i) + (i > from ? m_gridWidth : 0);
        *pos = int(p);
        *extent = int(e);
    };
    int x, y, w, h;
    span(m_colWidths, block.col, block.colSpan, &x, &w);
    span(m_rowHeights, block.row, block.rowSpan, &y, &h);
    return QRect(x, y, w, h);
}

tagMerge *KAVTableModel::mergeAt(int row, int col)
{
    // Linear search; merges never overlap, so the first match is the only one.
    for (tagMerge &m : m_merges) {
        if (m.contains(row, col))
            return &m;
    }
    return nullptr;
}

int KAVTableModel::textHeight(int row) const
{
    // A merge is measured once, at its top-left cell and across the summed widths of its columns;
    // the cells it covers are skipped.
    const int cols = m_colWidths.size();
    const QVector<tagCell *> &cells = m_cells.at(row);
    int highest = 0;
    for (int c = 0; c < cols; ++c) {
        int width = m_colWidths.at(c);
        if (const tagMerge *m = const_cast<KAVTableModel *>(this)->mergeAt(row, c)) {
            if (m->row != row || m->col != c)
                continue;
            width = 0;
            for (int i = m->col; i < std::min(cols, m->col + m->colSpan); ++i)
                width += m_colWidths.at(i);
        }
        const tagCell *cellHere = cells.at(c);
        const QFontMetrics metrics(cellHere->font);
        // The box height is capped at kMaxExtent, so the height of very long text stays bounded.
        const QRect box = metrics.boundingRect(QRect(0, 0, width, kMaxExtent), kWrapAnywhere, cellHere->text);
        highest = std::max(highest, box.height());
    }
    // One pixel is added to the tallest text, and the result is kept within the limit.
    return clampedSize(highest + 1);
}

qint64 KAVTableModel::extentOf(const QVector<int> &sizes) const
{
    // The same sum as tableSize, but uncapped and with a leading grid line even when the list is
    // empty.
    qint64 run = m_gridWidth;
    for (int v : sizes)
        run += qint64(v) + m_gridWidth;
    return run;
}

int KAVTableModel::autoRowHeight(int row)
{
    if (row < 0 || row >= m_rowHeights.size())
        return 0;
    qint64 extent = extentOf(m_rowHeights);
    // The extent is passed in because fitRow needs the whole running height to work out its room.
    fitRow(row, extent);
    return m_rowHeights.at(row);
}

bool KAVTableModel::fitRow(int row, qint64 &extent)
{
    const QVector<tagCell *> &cells = m_cells.at(row);
    // Rows whose every cell has empty text keep their height and count as fitted.
    if (m_colWidths.isEmpty() || std::all_of(cells.begin(), cells.end(), [](tagCell *c) { return c->text.isEmpty(); }))
        return true;
    // What the reader keeps is what the running height allows: the row grows no further.
    const int old = m_rowHeights.at(row);
    // room is what the limit leaves once the other rows are counted. Example: if the others leave
    // 30 pixels and the text needs 50, a row of 14 becomes 30, the extent grows by 16, and the
    // result is false.
    const qint64 room = kMaxExtent - (extent - old);
    const int wanted = textHeight(row);
    // Taking the larger of room and old means a table already over the limit does not force the
    // row shorter than it is, unless its text needs less.
    m_rowHeights[row] = int(std::min<qint64>(wanted, std::max<qint64>(room, old)));
    extent += m_rowHeights.at(row) - old;
    touched();
    return m_rowHeights.at(row) >= wanted;
}

int KAVTableModel::fitRowHeights()
{
    int shortRows = 0;
    // One running extent is shared across the loop, so each row's room includes what earlier rows
    // grew by.
    qint64 extent = extentOf(m_rowHeights);
    for (int r = 0; r < m_rowHeights.size(); ++r) {
        if (!fitRow(r, extent))
            ++shortRows;
    }
    if (shortRows > 0)
        emit message(tr("%1 rows could not be made as tall as their text needs: a sheet's table may be at most %2 pixels high. Make the columns wider or the text smaller.")
                         .arg(shortRows)
                         .arg(kMaxExtent));
    return shortRows;
}

// ---- slots --------------------------------------------------------------------------

int KAVTableModel::rowsThatFit(int height) const
{
    // The result is the smallest of three counts: rows that fit the pixel extent, rows that fit
    // the cell budget, and rows whose default cells fit the document size.
    qint64 used = m_gridWidth;
    for (int h : m_rowHeights)
        used += h + m_gridWidth;
    qint64 n = (kMaxExtent - used) / (height + m_gridWidth);
    const int cols = std::max(1, m_colWidths.size());
    // A table without columns is counted as one column, so this never divides by zero.
    n = std::min<qint64>(n, kMaxCells / cols - m_rowHeights.size());
    // New rows are rows of default cells.
    const qint64 room = KAVSheetTable::maxDocumentBytes - measuredSize(true);
    // Each new row costs one default cell per column plus one height entry.
    n = std::min<qint64>(n, room / (qint64(m_colWidths.size()) * defaultCellBytes() + kLineBytesBound));
    return int(std::max<qint64>(0, n));
}

int KAVTableModel::columnsThatFit(int width) const
{
    qint64 used = m_gridWidth;
    for (int w : m_colWidths)
        used += w + m_gridWidth;
    // Mirrors rowsThatFit, with rows and columns swapped.
    qint64 n = (kMaxExtent - used) / (qint64(width) + m_gridWidth);
    const int rows = std::max(1, m_rowHeights.size());
    n = std::min<qint64>(n, kMaxCells / rows - m_colWidths.size());
    const qint64 room = KAVSheetTable::maxDocumentBytes - measuredSize(true);
    n = std::min<qint64>(n, room / (qint64(m_rowHeights.size()) * defaultCellBytes() + kLineBytesBound));
    return int(std::max<qint64>(0, n));
}

// With bound false the result is the exact size documentData writes. With bound true, each line
// size and each merge is counted at its largest, so the result is an upper bound that does not
// depend on the sizes' values.
qint64 KAVTableModel::measuredSize(bool bound) const
{
    // The document without cells and merges, written; then what each adds to it.
    QJsonObject skeleton;
    skeleton.insert(QStringLiteral("colWidths"), bound ? QString() : joinedSizes(m_colWidths));
    skeleton.insert(QStringLiteral("rowHeights"), bound ? QString() : joinedSizes(m_rowHeights));
    skeleton.insert(QStringLiteral("gridColor"), m_gridColor.name());
    skeleton.insert(QStringLiteral("cells"), QJsonArray());
    skeleton.insert(QStringLiteral("merges"), QJsonArray());
    // The indented skeleton, with empty size strings when bound is true, gives the fixed part of
    // the document.
    qint64 n = QJsonDocument(skeleton).toJson().size();
    if (bound)
        n += kLineBytesBound * (qint64(m_colWidths.size()) + m_rowHeights.size());
    qint64 cells = 0;
    for (const auto &row : m_cells) {
        for (const tagCell *c : row)
            n += cellBytes(c);
        cells += row.size();
    }
    // The last cell and the last merge have no comma.
    if (cells > 0)
        n -= 1;
    for (const tagMerge &m : m_merges)
        n += bound ? kMergeBytesBound : 41 + mergeText(m).size();
    // In bound mode the comma stays counted, which keeps the estimate on the high side.
    if (!m_merges.isEmpty() && !bound)
        n -= 1;
    return n;
}

qint64 KAVTableModel::documentSize() const
{
    return measuredSize(false);
}

qint64 KAVTableModel::documentBound() const
{
    // The cache is recomputed only when m_changes has moved since it was last taken.
    if (m_boundSeen != m_changes) {
        m_bound = measuredSize(true);
        m_boundSeen = m_changes;
    }
    return m_bound;
}

bool KAVTableModel::roomFor(qint64 bound, qint64 more)
{
    // Refusal posts a message with the limit in MiB (bytes shifted right by 20).
    if (bound + more <= KAVSheetTable::maxDocumentBytes)
        return true;
    emit message(tr("This change was not made: a sheet's table may take at most %1 MiB when saved.")
                     .arg(KAVSheetTable::maxDocumentBytes >> 20));
    return false;
}

int KAVTableModel::fitDocument()
{
    const int rows = m_rowHeights.size();
    // The exact size is used here, not the bound, so only real overflow drops rows.
    qint64 over = measuredSize(false) - KAVSheetTable::maxDocumentBytes;
    int keep = rows;
    // Rows are dropped from the bottom, each one subtracting its cells' bytes, until the remainder
    // fits or no row is left.
    while (keep > 0 && over > 0) {
        --keep;
        for (const tagCell *c : qAsConst(m_cells.at(keep)))
            over -= cellBytes(c);
    }
    if (keep == rows)
        return rows;
    cutRows(keep);
    return keep;
}

void KAVTableModel::cutRows(int keep)
{
    // A keep at or above the row count changes nothing.
    const int rows = m_rowHeights.size();
    if (keep >= rows)
        return;
    for (int r = keep; r < rows; ++r)
        qDeleteAll(m_cells.at(r));
    m_cells.resize(keep);
    m_rowHeights.resize(keep);
    // Merges below the cut go, merges across it end there; one cut down to a cell goes.
    for (int i = m_merges.size() - 1; i >= 0; --i) {
        tagMerge &m = m_merges[i];
        if (m.row >= keep) {
            m_merges.remove(i);
        } else if (m.row + m.rowSpan > keep) {
            m.rowSpan = keep - m.row;
            if (m.rowSpan * m.colSpan < 2)
                m_merges.remove(i);
        }
    }
}

int KAVTableModel::keepFittedRows()
{
    // Works row by row from the top: each non-empty row takes its text height, and the first row
    // that would take the table past the limit is cut, along with everything below it.
    qint64 extent = m_gridWidth;
    int keep = 0;
    for (; keep < m_rowHeights.size(); ++keep) {
        const QVector<tagCell *> &cells = m_cells.at(keep);
        const bool empty = std::all_of(cells.begin(), cells.end(), [](tagCell *c) { return c->text.isEmpty(); });
        // Empty rows, and rows of a table without columns, keep their stored height.
        const int height = empty || m_colWidths.isEmpty() ? m_rowHeights.at(keep) : textHeight(keep);
        if (extent + height + m_gridWidth > kMaxExtent)
            break;
        m_rowHeights[keep] = height;
        extent += height + m_gridWidth;
    }
    cutRows(keep);
    return keep;
}

QString KAVTableModel::cutNote() const
{
    // An empty string unless the last read cut the table.
    if (!m_readCut.isValid())
        return QString();
    return tr("A table was larger than a sheet can hold; only its first %1 rows and %2 columns were kept.")
        .arg(m_readCut.height())
        .arg(m_readCut.width());
}

void KAVTableModel::newSheet(int rows, int cols)
{
    // A full reset, because every line and cell is replaced; the grid colour and width go back to
    // their defaults too.
    beginResetModel();
    m_gridColor = red();
    m_gridWidth = 1;
    clearTable();
    // At least one column, or the width below divides by zero.
    cols = std::max(1, cols);
    rows = std::max(0, rows);
    const int askedCols = cols, askedRows = rows;
    // The rect width less the cols + 1 grid lines is shared out evenly. Example: 400 pixels and 3
    // columns give (400 - 4) / 3 = 132.
    int w = (m_rectWidth - cols - 1) / cols;
    // The minimum is the default pixel size, and the cap leaves room for one column between two
    // grid lines.
    w = std::min(std::max(w, m_defaultPixelSize), kMaxExtent - 2);
    // clearTable has run, so only the empty table is measured; the widths are filled before
    // rowsThatFit runs, so the row count is checked against the cells of these columns.
    cols = std::min(cols, columnsThatFit(w));
    m_colWidths.fill(w, cols);
    rows = std::min(rows, rowsThatFit(kRowHeight));
    m_rowHeights.fill(kRowHeight, rows);
    m_cells.resize(rows);
    for (auto &row : m_cells) {
        row.resize(cols);
        for (auto &c : row)
            c = newCell();
    }
    touched();
    endResetModel();
    // The message comes after the reset, so listeners already see the table that was made.
    if (rows < askedRows || cols < askedCols)
        emit message(tr("The sheet was made with %1 rows and %2 columns, as many as a sheet can hold.")
                         .arg(rows)
                         .arg(cols));
}

void KAVTableModel::addRow(int row, int count)
{
    // -1 appends after the last row.
    if (row == -1)
        row = m_rowHeights.size();
    if (row < 0 || row > m_rowHeights.size() || count < 1)
        return;
    // Rows need a column for their cells. When the table is fully empty and not even one row fits,
    // nothing is added, not even the column.
    if (m_colWidths.isEmpty()) {
        if (m_rowHeights.isEmpty() && rowsThatFit(kRowHeight) < 1) {
            emit message(tr("A sheet cannot hold more rows or columns."));
            return;
        }
        insertColumns(0, 1, kFirstColumnWidth);
    }
    const int asked = count;
    // Short by what the limits allow, with a message; nothing changes if not one row fits.
    count = std::min(count, rowsThatFit(kRowHeight));
    if (count < asked)
        emit message(tr("A sheet cannot hold more rows or columns."));
    if (count < 1)
        return;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    QVector<tagCell *> fresh;
    // Empty row vectors are inserted first, then sized to the column count and filled with new
    // cells.
    m_cells.insert(row, count, fresh);
    m_rowHeights.insert(row, count, kRowHeight);
    for (int r = row; r < row + count; ++r) {
        m_cells[r].resize(m_colWidths.size());
        for (auto &c : m_cells[r])
            c = newCell();
    }
    for (tagMerge &m : m_merges)
        followInsert(m.row, m.rowSpan, row, count);
    touched();
    endInsertRows();
}

void KAVTableModel::insertColumns(int col, int count, int width)
{
    // Checks no limits; addRow and addColumn clamp the count before calling.
    beginInsertColumns(QModelIndex(), col, col + count - 1);
    m_colWidths.insert(col, count, width);
    for (auto &row : m_cells) {
        row.insert(col, count, nullptr);
        for (int c = col; c < col + count; ++c)
            row[c] = newCell();
    }
    for (tagMerge &m : m_merges)
        followInsert(m.col, m.colSpan, col, count);
    touched();
    endInsertColumns();
}

void KAVTableModel::addColumn(int col, int count)
{
    // -1 means append; any other column must be within the table or at its end.
    if (count < 1 || col < -1 || col > m_colWidths.size())
        return;
    // An empty table gets a row first, which also gives it its first column.
    if (m_rowHeights.isEmpty())
        addRow(0, 1);
    if (col == -1)
        col = m_colWidths.size();
    if (col > m_colWidths.size())
        return;
    // New columns copy the width of the column they are inserted before, or of the last column
    // when appended.
    int width = kOtherColumnWidth;
    if (col < m_colWidths.size())
        width = m_colWidths.at(col);
    else if (!m_colWidths.isEmpty())
        width = m_colWidths.last();
    const int asked = count;
    count = std::min(count, columnsThatFit(width));
    if (count < asked)
        emit message(tr("A sheet cannot hold more rows or columns."));
    if (count < 1)
        return;
    insertColumns(col, count, width);
}

void KAVTableModel::deleteRow(int row, int count)
{
    const int rows = m_rowHeights.size();
    if (rows == 0)
        return;
    if (row == -1)
        row = rows - 1;
    if (row < 0 || row >= rows || count < 1)
        return;
    count = std::min(count, rows - row);
    // Deleting every row keeps row 0. Example: deleteRow(0, 5) on five rows removes rows 1 to 4,
    // and on a single row it does nothing.
    if (row == 0 && count == rows) {
        row = 1;
        count -= 1;
        if (count < 1)
            return;
    }
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int r = row; r < row + count; ++r)
        qDeleteAll(m_cells.at(r));
    m_cells.remove(row, count);
    m_rowHeights.remove(row, count);
    for (int i = m_merges.size() - 1; i >= 0; --i) {
        tagMerge &m = m_merges[i];
        const int span = m.rowSpan;
        followRemove(m.row, m.rowSpan, row, count);
        // A merge goes when all its rows were removed, or when it shrank to a single cell; a merge
        // that lost no rows is kept as it is.
        if (m.rowSpan < 1 || (m.rowSpan != span && m.rowSpan * m.colSpan < 2))
            m_merges.remove(i);
    }
    touched();
    endRemoveRows();
    if (m_rowHeights.isEmpty() && !m_colWidths.isEmpty()) {
        beginRemoveColumns(QModelIndex(), 0, m_colWidths.size() - 1);
        m_colWidths.clear();
        endRemoveColumns();
    }
}

void KAVTableModel::deleteColumn(int col, int count)
{
    const int cols = m_colWidths.size();
    if (cols == 0)
        return;
    if (col == -1)
        col = cols - 1;
    if (col < 0 || col >= cols || count < 1)
        return;
    count = std::min(count, cols - col);
    // As for rows: deleting every column keeps column 0.
    if (col == 0 && count == cols) {
        col = 1;
        count -= 1;
        if (count < 1)
            return;
    }
    beginRemoveColumns(QModelIndex(), col, col + count - 1);
    for (auto &row : m_cells) {
        for (int c = col; c < col + count; ++c)
            delete row.at(c);
        row.remove(col, count);
    }
    m_colWidths.remove(col, count);
    for (int i = m_merges.size() - 1; i >= 0; --i) {
        tagMerge &m = m_merges[i];
        const int span = m.colSpan;
        followRemove(m.col, m.colSpan, col, count);
        if (m.colSpan < 1 || (m.colSpan != span && m.rowSpan * m.colSpan < 2))
            m_merges.remove(i);
    }
    touched();
    endRemoveColumns();
    if (m_colWidths.isEmpty() && !m_rowHeights.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_rowHeights.size() - 1);
        for (auto &row : m_cells)
            qDeleteAll(row);
        m_cells.clear();
        m_rowHeights.clear();
        endRemoveRows();
    }
}

tagMerge *KAVTableModel::mergeCells(QModelIndexList list)
{
    if (list.isEmpty())
        return nullptr;
    // The block spans the first and last index in the list, not the extremes of every index.
    // Example: first (1, 2) and last (3, 0) give row 1, column 0, three rows by three columns.
    const QModelIndex first = list.first(), last = list.last();
    tagMerge block;
    block.row = std::min(first.row(), last.row());
    block.col = std::min(first.column(), last.column());
    block.rowSpan = std::abs(last.row() - first.row()) + 1;
    block.colSpan = std::abs(last.column() - first.column()) + 1;
    if (block.row < 0 || block.col < 0 || block.row + block.rowSpan > m_rowHeights.size() ||
        block.col + block.colSpan > m_colWidths.size())
        return nullptr;
    // Checked before any merge is removed, so a refused merge leaves the old merges as they were.
    if (!roomFor(documentBound(), kMergeBytesBound))
        return nullptr;
    // Each listed cell drops the one merge that holds it.
    for (const QModelIndex &index : list) {
        for (int i = m_merges.size() - 1; i >= 0; --i) {
            if (m_merges.at(i).contains(index.row(), index.column())) {
                m_merges.remove(i);
                break;
            }
        }
    }
    // Merges never overlap: whatever the list left out of the block goes as well.
    const QRect area(block.col, block.row, block.colSpan, block.rowSpan);
    for (int i = m_merges.size() - 1; i >= 0; --i) {
        const tagMerge &m = m_merges.at(i);
        if (area.intersects(QRect(m.col, m.row, m.colSpan, m.rowSpan)))
            m_merges.remove(i);
    }
    // The block is appended even when it covers a single cell.
    m_merges.append(block);
    touched();
    // Points into m_merges, so it holds only until the list next changes.
    return &m_merges.last();
}

void KAVTableModel::splitCells(QModelIndexList list)
{
    // Removes each merge that holds a listed cell; the cells and sizes are untouched and no model
    // signal is sent.
    for (const QModelIndex &index : list) {
        for (int i = m_merges.size() - 1; i >= 0; --i) {
            if (m_merges.at(i).contains(index.row(), index.column())) {
                m_merges.remove(i);
                break;
            }
        }
    }
    touched();
}

int KAVTableModel::setColWidth(int index, int width)
{
    if (index < 0 || index >= m_colWidths.size())
        return 0;
    // room is what the limit leaves for this column once the others are counted. The width never
    // grows past it, and never needs to drop below its current value.
    const qint64 room = kMaxExtent - (extentOf(m_colWidths) - m_colWidths.at(index));
    m_colWidths[index] = clampedSize(std::min<qint64>(width, std::max<qint64>(room, m_colWidths.at(index))));
    touched();
    // Returns the width actually set, which can be less than asked for.
    return m_colWidths.at(index);
}

int KAVTableModel::setRowHeight(int index, int Height)
{
    if (index < 0 || index >= m_rowHeights.size())
        return 0;
    // Same rule as setColWidth, for rows.
    const qint64 room = kMaxExtent - (extentOf(m_rowHeights) - m_rowHeights.at(index));
    m_rowHeights[index] = clampedSize(std::min<qint64>(Height, std::max<qint64>(room, m_rowHeights.at(index))));
    touched();
    return m_rowHeights.at(index);
}

// ---- the table document ---------------------------------------------------------------

QByteArray KAVTableModel::documentData() const
{
    // Cells are written row by row from m_cells; the reader rebuilds them using the column count
    // from colWidths.
    QJsonArray cells;
    for (const auto &row : m_cells) {
        for (const tagCell *c : row) {
            QJsonObject o;
            o.insert(QStringLiteral("Font"), fontText(c->font));
            o.insert(QStringLiteral("Text"), c->text);
            o.insert(QStringLiteral("FColor"), c->textColor.name());
            o.insert(QStringLiteral("align"), c->alignment);
            o.insert(QStringLiteral("BColor"), c->backColor.name());
            cells.append(o);
        }
    }
    QJsonArray merges;
    for (const tagMerge &m : m_merges)
        merges.append(QJsonObject{{QStringLiteral("m"), mergeText(m)}});
    QJsonObject doc;
    doc.insert(QStringLiteral("colWidths"), joinedSizes(m_colWidths));
    doc.insert(QStringLiteral("rowHeights"), joinedSizes(m_rowHeights));
    doc.insert(QStringLiteral("gridColor"), m_gridColor.name());
    doc.insert(QStringLiteral("cells"), cells);
    doc.insert(QStringLiteral("merges"), merges);
    // toJson writes indented JSON, the layout that cellBytes and measuredSize count.
    return QJsonDocument(doc).toJson();
}

void KAVTableModel::setDocumentData(const QString &data)
{
    // Empty or unparseable text leaves the table as it was, with no reset.
    if (data.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (parsed.isNull() || error.error != QJsonParseError::NoError)
        return;
    // A document that is not an object reads as an empty object and so gives an empty table.
    const QJsonObject doc = parsed.object();

    beginResetModel();
    clearTable();
    m_gridWidth = 1;
    // Cleared so cutNote reports only a cut made by this read.
    m_readCut = QSize();

    auto sizes = [&doc](const char *key) {
        QVector<int> out;
        const QString text = doc.value(QLatin1String(key)).toString();
        if (text.isEmpty())
            return out;
        // Empty parts are kept, so "40,,80" gives three columns with 0 in the middle.
        const QVector<QStringRef> parts = text.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
        out.reserve(parts.size());
        for (const QStringRef &p : parts)
            out << sizeFromText(p.toString());
        return out;
    };
    m_colWidths = sizes("colWidths");
    m_rowHeights = sizes("rowHeights");
    // The counts in the document itself, kept because the flat cell array is laid out by them.
    const int docCols = m_colWidths.size();
    const int docRows = m_rowHeights.size();
    // Lines past the limits are dropped: columns by width, then rows by height and by the
    // cell budget.
    m_colWidths.resize(linesWithinExtent(m_colWidths, m_gridWidth));
    int keepRows = linesWithinExtent(m_rowHeights, m_gridWidth);
    if (!m_colWidths.isEmpty())
        keepRows = std::min(keepRows, kMaxCells / m_colWidths.size());
    m_rowHeights.resize(keepRows);
    const int cols = m_colWidths.size();

    m_gridColor = QColor(doc.value(QLatin1String("gridColor")).toString());

    const QJsonArray cellArray = doc.value(QLatin1String("cells")).toArray();
    m_cells.resize(keepRows);
    if (docCols > 0) {
        // Example: with 5 document columns, 3 kept, cell 7 is row 1, column 2 and is read, while
        // cell 8 is column 3 and is skipped.
        const qint64 wanted = std::min<qint64>(cellArray.size(), qint64(keepRows) * docCols);
        for (qint64 i = 0; i < wanted; ++i) {
            const int r = int(i / docCols), c = int(i % docCols);
            if (c >= cols)
                continue;
            // A cell counts only when its row is complete in the array.
            if ((qint64(r) + 1) * docCols > cellArray.size())
                break;
            const QJsonObject o = cellArray.at(int(i)).toObject();
            auto *cell = new tagCell;
            cell->font = fontFromText(o.value(QLatin1String("Font")).toString());
            cell->text = o.value(QLatin1String("Text")).toString();
            cell->textColor = QColor(o.value(QLatin1String("FColor")).toString());
            cell->alignment = o.value(QLatin1String("align")).toInt();
            cell->backColor = QColor(o.value(QLatin1String("BColor")).toString());
            m_cells[r].append(cell);
        }
    }
    // Rows the array did not fill get default cells.
    for (auto &row : m_cells) {
        while (row.size() < cols)
            row.append(newCell());
    }
    const int rows = keepRows;

    const QJsonArray mergeArray = doc.value(QLatin1String("merges")).toArray();
    // Merges are read only when there is a grid for them to cover.
    if (!mergeArray.isEmpty() && rows > 0 && cols > 0) {
        KAVMergeCoverage taken(rows, cols);
        for (const QJsonValue &v : mergeArray) {
            const QStringList parts = v.toObject().value(QLatin1String("m")).toString().split(QLatin1Char(','));
            if (parts.size() != 4)
                continue;
            qint64 n[4];
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i)
                n[i] = parts.at(i).toLongLong(&ok, 10);
            // Each number within the document's own extent first, so the sums cannot overflow.
            if (!ok || n[0] < 0 || n[1] < 0 || n[2] < 1 || n[3] < 1 || n[0] > docRows || n[2] > docRows
                || n[1] > docCols || n[3] > docCols || n[0] + n[2] > docRows || n[1] + n[3] > docCols)
                continue;
            // A merge starting in a dropped line is skipped.
            if (n[0] >= rows || n[1] >= cols)
                continue;
            tagMerge m;
            m.row = int(n[0]);
            m.col = int(n[1]);
            // A merge reaching past the kept lines is clipped to them.
            m.rowSpan = int(std::min<qint64>(n[2], rows - n[0]));
            m.colSpan = int(std::min<qint64>(n[3], cols - n[1]));
            // A merge cut down to one cell by the limits is no merge any more.
            if ((m.rowSpan != n[2] || m.colSpan != n[3]) && m.rowSpan * m.colSpan < 2)
                continue;
            // A merge that anyIn reports on the cells covered so far is skipped; each accepted
            // merge is passed to cover first.
            if (taken.anyIn(m))
                continue;
            taken.cover(m);
            m_merges.append(m);
        }
    }
    // The table writes back what it holds: rows its document cannot hold go from the bottom.
    const int kept = fitDocument();
    // Records the rows and columns kept, which cutNote reports.
    if (kept < docRows || cols < docCols)
        m_readCut = QSize(cols, kept);
    touched();
    endResetModel();
    // Emitted with false after the reset.
    emit loadSuccess(false);
}
