#include "model/KAVRichTextBudget.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool isNameStart(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isNameChar(QChar c)
{
    const ushort u = c.unicode();
    return isNameStart(c) || (u >= '0' && u <= '9');
}

// Elements that never hold anything, so they never nest.
bool isVoid(const QString &name)
{
    static const char *const names[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                        "link", "meta", "param", "source", "track", "wbr"};
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Elements whose start ends an open paragraph.
bool closesParagraph(const QString &name)
{
    static const char *const names[] = {"p", "div", "ul", "ol", "li", "dl", "dt", "dd", "table", "pre",
                                        "blockquote", "center", "h1", "h2", "h3", "h4", "h5", "h6"};
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// The layout's work for one cell of a table nested `depth` tables deep (1 for a table in
// the text itself). Every level repeats the work of the levels inside it: about twice on
// tall pages, four and a half times on pages lower than a few lines, where rows of nested
// tables no longer fit a page and are broken again and again.
double cellWork(int depth, bool lowPages)
{
    return lowPages ? 0.15 * std::pow(4.5, depth) : 0.6 * std::pow(2.6, depth - 1);
}

// The cells a table lays out: its grid of rows by columns, where a cell spanning columns
// or rows fills every place of the grid it spans, and rows shorter than the widest are
// filled up to it. A cell spanning 65 535 columns costs what as many cells cost.
class TableGrid
{
public:
    explicit TableGrid(int depth) : m_depth(depth) {}

    int depth() const { return m_depth; }

    void row()
    {
        ++m_rows;
        m_columns = 0;
    }

    void cell(qint64 columnSpan, qint64 rowSpan)
    {
        if (m_rows == 0)
            row(); // a cell before any row starts one
        m_columns += columnSpan;
        m_widest = std::max(m_widest, m_columns);
        m_spannedRows = std::max(m_spannedRows, qint64(m_rows) - 1 + rowSpan);
    }

    double cells() const { return double(std::max(qint64(m_rows), m_spannedRows)) * double(m_widest); }

private:
    int m_depth;
    int m_rows = 0;
    qint64 m_columns = 0;
    qint64 m_widest = 0;
    qint64 m_spannedRows = 0;
};

// The open elements as the HTML reader keeps them, with the ends it supplies itself: a
// cell ends the cell before it, a row the row before it, a list item the item before it,
// a block the open paragraph. Every table that ends adds the work of its grid of cells.
class OpenElements
{
public:
    explicit OpenElements(bool lowPages) : m_lowPages(lowPages) {}

    int size() const { return int(m_names.size()); }
    int tables() const { return int(m_grids.size()); }

    // The work of the cells of the tables ended so far, and of cells outside any table.
    double cellWork() const { return m_cellWork; }

    void open(const QString &name, qint64 columnSpan, qint64 rowSpan)
    {
        if (closesParagraph(name) && !m_names.empty() && m_names.back() == QLatin1String("p"))
            pop();
        const bool cell = name == QLatin1String("td") || name == QLatin1String("th");
        if (cell)
            closeWithinTable({"td", "th"}, "table");
        else if (name == QLatin1String("tr"))
            closeWithinTable({"tr"}, "table");
        else if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot"))
            closeWithinTable({"thead", "tbody", "tfoot"}, "table");
        else if (name == QLatin1String("li"))
            closeWithinTable({"li"}, "ul", "ol");
        else if (name == QLatin1String("dt") || name == QLatin1String("dd"))
            closeWithinTable({"dt", "dd"}, "dl");
        if (cell) {
            if (m_grids.empty())
                m_cellWork += std::max(1.0, ::cellWork(1, m_lowPages));
            else
                m_grids.back().cell(columnSpan, rowSpan);
        } else if (name == QLatin1String("tr") && !m_grids.empty()) {
            m_grids.back().row();
        }
        m_names.push_back(name);
        if (name == QLatin1String("table"))
            m_grids.emplace_back(std::min(tables() + 1, KAVRichTextBudget::kMaxTableDepth));
    }

    // An end tag ends the nearest open element of its name inside the current table (a
    // table's end the nearest table); an end tag with no such element is ignored.
    void close(const QString &name)
    {
        const bool table = name == QLatin1String("table");
        for (int i = size() - 1; i >= 0; --i) {
            if (m_names.at(size_t(i)) == name) {
                while (size() > i)
                    pop();
                return;
            }
            if (!table && m_names.at(size_t(i)) == QLatin1String("table"))
                return;
        }
    }

    // The end of the text ends every element still open.
    void closeAll()
    {
        while (size() > 0)
            pop();
    }

private:
    void pop()
    {
        if (m_names.back() == QLatin1String("table")) {
            const TableGrid &grid = m_grids.back();
            m_cellWork += grid.cells() * std::max(1.0, ::cellWork(grid.depth(), m_lowPages));
            m_grids.pop_back();
        }
        m_names.pop_back();
    }

    // Ends the nearest open element named in `ends` when no `stop` lies between.
    void closeWithinTable(std::initializer_list<const char *> ends, const char *stop,
                          const char *otherStop = nullptr)
    {
        for (int i = size() - 1; i >= 0; --i) {
            const QString &n = m_names.at(size_t(i));
            if (n == QLatin1String(stop) || (otherStop && n == QLatin1String(otherStop))
                || n == QLatin1String("table"))
                return;
            for (const char *e : ends) {
                if (n == QLatin1String(e)) {
                    while (size() > i)
                        pop();
                    return;
                }
            }
        }
    }

    bool m_lowPages;
    std::vector<QString> m_names;
    std::vector<TableGrid> m_grids;
    double m_cellWork = 0;
};

// The whole-number value of attribute `name` in a tag's attribute text, at least 1 and at
// most 1 000 000 (the HTML reader reads a span of 0 or less as 1); 1 when it is absent.
qint64 spanAttribute(QStringView attributes, QLatin1String name)
{
    int from = 0;
    while (true) {
        const int at = attributes.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return 1;
        from = at + name.size();
        const bool starts = at == 0 || !isNameChar(attributes.at(at - 1));
        int k = from;
        while (k < attributes.size() && attributes.at(k).isSpace())
            ++k;
        if (!starts || k >= attributes.size() || attributes.at(k) != QLatin1Char('='))
            continue;
        ++k;
        while (k < attributes.size() && (attributes.at(k).isSpace() || attributes.at(k) == QLatin1Char('"')
                                         || attributes.at(k) == QLatin1Char('\'')))
            ++k;
        qint64 value = 0;
        bool digits = false;
        while (k < attributes.size() && attributes.at(k).isDigit() && attributes.at(k).unicode() < 128) {
            value = std::min<qint64>(1000000, value * 10 + (attributes.at(k).unicode() - '0'));
            digits = true;
            ++k;
        }
        return digits ? std::max<qint64>(1, value) : 1;
    }
}

} // namespace

KAVRichTextBudget::Verdict KAVRichTextBudget::check(const QString &html, int pageHeight)
{
    const bool lowPages = pageHeight > 0 && pageHeight < kLowPage;
    const QChar *s = html.constData();
    const int n = html.size();
    OpenElements open(lowPages);
    qint64 elements = 0; // start tags
    qint64 text = 0;     // characters outside tags

    int i = 0;
    while (i < n) {
        if (s[i] != QLatin1Char('<')) {
            ++text;
            ++i;
            continue;
        }
        // A comment runs to "-->", a declaration or instruction to ">".
        if (i + 3 < n && s[i + 1] == QLatin1Char('!') && s[i + 2] == QLatin1Char('-') && s[i + 3] == QLatin1Char('-')) {
            const int end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == QLatin1Char('!') || s[i + 1] == QLatin1Char('?'))) {
            const int end = html.indexOf(QLatin1Char('>'), i + 2);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool closing = i + 1 < n && s[i + 1] == QLatin1Char('/');
        int j = i + (closing ? 2 : 1);
        if (j >= n || !isNameStart(s[j])) {
            ++text; // a "<" that starts no tag is text
            ++i;
            continue;
        }
        const int nameStart = j;
        while (j < n && isNameChar(s[j]))
            ++j;
        const QString name = html.mid(nameStart, j - nameStart).toLower();
        // The attributes, quoted values included, up to the tag's ">".
        bool selfClosing = false;
        QChar quote;
        while (j < n) {
            const QChar c = s[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                selfClosing = j > nameStart && s[j - 1] == QLatin1Char('/');
                break;
            }
            ++j;
        }
        i = j + 1;

        if (closing) {
            open.close(name);
            continue;
        }
        ++elements;
        if (!isVoid(name) && !selfClosing) {
            qint64 columnSpan = 1;
            qint64 rowSpan = 1;
            if (name == QLatin1String("td") || name == QLatin1String("th")) {
                const QStringView attributes = QStringView(html).mid(nameStart, j - nameStart);
                columnSpan = spanAttribute(attributes, QLatin1String("colspan"));
                rowSpan = spanAttribute(attributes, QLatin1String("rowspan"));
            }
            open.open(name, columnSpan, rowSpan);
            if (open.tables() > kMaxTableDepth)
                return Verdict::TablesTooDeep;
            if (open.size() > kMaxNesting)
                return Verdict::NestedTooDeep;
        }
    }
    // Read to the end even past the budget: a nesting too deep is the better reason.
    open.closeAll();
    const double work = open.cellWork() + double(elements) / 8 + double(text) / 256;
    return work > kMaxWork ? Verdict::TooMuchWork : Verdict::Fits;
}

QString KAVRichTextBudget::message(Verdict verdict)
{
    switch (verdict) {
    case Verdict::TablesTooDeep:
        return QCoreApplication::translate(
                   "KAVRichTextBudget", "A rich text cannot be shown: its tables are nested more than %1 levels deep.")
            .arg(kMaxTableDepth);
    case Verdict::NestedTooDeep:
        return QCoreApplication::translate(
                   "KAVRichTextBudget", "A rich text cannot be shown: its elements are nested more than %1 levels deep.")
            .arg(kMaxNesting);
    case Verdict::TooMuchWork:
        return QCoreApplication::translate(
            "KAVRichTextBudget",
            "A rich text cannot be shown: it holds more tables, cells and text than can be laid out in time.");
    case Verdict::Fits:
        break;
    }
    return QString();
}
