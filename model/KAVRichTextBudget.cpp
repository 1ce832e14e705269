#include "model/KAVRichTextBudget.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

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

// Elements the HTML reader never lets hold anything: every other element, one of a name it
// does not know included, holds what follows it until its end.
bool isVoid(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("img") || name == QLatin1String("hr")
           || name == QLatin1String("meta");
}

// Elements the HTML reader lays out as blocks of their own (a style may make any element one).
bool isBlock(const QString &name)
{
    static const char *const names[] = {"blockquote", "body", "caption", "center", "dd", "div", "dl", "dt",
                                        "h1", "h2", "h3", "h4", "h5", "h6", "hr", "li", "ol", "p", "pre",
                                        "qt", "td", "th", "ul"};
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Whether the HTML reader lets an element `name` stand inside one named `parent`; where it
// does not, the element goes to the nearest enclosing element that may hold it, ending
// those between.
bool allowedIn(const QString &name, const QString &parent)
{
    if (name == QLatin1String("dd") || name == QLatin1String("dt"))
        return parent == QLatin1String("dl");
    if (name == QLatin1String("tr"))
        return parent == QLatin1String("table") || parent == QLatin1String("thead")
               || parent == QLatin1String("tbody") || parent == QLatin1String("tfoot");
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        return parent == QLatin1String("tr");
    if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot")
        || name == QLatin1String("caption"))
        return parent == QLatin1String("table");
    if (name == QLatin1String("body"))
        return parent != QLatin1String("head");
    return true;
}

// The places of a table's grid, which the HTML reader makes a cell each: its rows by its
// widest row, where a cell spanning columns or rows fills every place it spans. A cell
// spanning 65 535 columns costs what as many cells cost.
class TableGrid
{
public:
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
        m_spannedRows = std::max(m_spannedRows, m_rows - 1 + rowSpan);
    }

    double places() const { return double(std::max(m_rows, m_spannedRows)) * double(m_widest); }

private:
    qint64 m_rows = 0;
    qint64 m_columns = 0;
    qint64 m_widest = 0;
    qint64 m_spannedRows = 0;
};

// The open elements as the HTML reader keeps them, from the outermost: an element goes
// inside the innermost open one, or, where the reader does not let it stand there, inside
// the nearest that may hold it (a cell inside a row, a row inside a table), ending the
// elements between; a cell outside any row and a row outside any table get a table of
// their own; a paragraph or list item ends one of its kind it would stand in directly, and
// a paragraph ends the paragraph it stands in when nothing but inline elements lie between.
// An end tag ends the nearest open element of its name, wherever it lies, and those inside
// it; one with no such element is ignored. Every table that ends adds the places of its
// grid.
class OpenElements
{
public:
    int size() const { return int(m_open.size()); }

    // The grid places of the tables ended so far.
    double gridPlaces() const { return m_places; }

    // An element starts; endsAtOnce for one that holds nothing (a void element or a "/>").
    void open(const QString &name, bool block, qint64 columnSpan, qint64 rowSpan, bool endsAtOnce)
    {
        int p = size() - 1; // the element it goes in; -1 for the text itself
        if (name == QLatin1String("td") && innermost(QLatin1String("tr"), p) < 0) {
            push(QStringLiteral("table"), false);
            push(QStringLiteral("tr"), false);
            p = size() - 1;
        } else if (name == QLatin1String("tr") && innermost(QLatin1String("table"), p) < 0) {
            push(QStringLiteral("table"), false);
            p = size() - 1;
        }
        if (name == QLatin1String("p")) {
            int q = p;
            while (q >= 0 && !m_open.at(size_t(q)).block)
                --q;
            if (q >= 0 && m_open.at(size_t(q)).name == QLatin1String("p"))
                p = q;
        }
        if ((name == QLatin1String("p") || name == QLatin1String("li")) && p >= 0
            && m_open.at(size_t(p)).name == name)
            --p;
        while (p >= 0 && !allowedIn(name, m_open.at(size_t(p)).name))
            --p;
        while (size() > p + 1)
            pop();
        if ((name == QLatin1String("td") || name == QLatin1String("th")) && p >= 0
            && m_open.at(size_t(p)).grid >= 0)
            m_grids.at(size_t(m_open.at(size_t(p)).grid)).cell(columnSpan, rowSpan);
        if (!endsAtOnce)
            push(name, block);
    }

    // An end tag.
    void close(const QString &name)
    {
        const int i = innermost(name, size() - 1);
        while (i >= 0 && size() > i)
            pop();
    }

    // The end of the text ends every element still open.
    void closeAll()
    {
        while (size() > 0)
            pop();
    }

private:
    struct Element
    {
        QString name;
        bool block;
        int grid; // the table grid a table, a row or a row group adds to; -1 for others
    };

    int innermost(const QString &name, int from) const
    {
        for (int i = from; i >= 0; --i)
            if (m_open.at(size_t(i)).name == name)
                return i;
        return -1;
    }

    void push(const QString &name, bool block)
    {
        int grid = -1;
        if (name == QLatin1String("table")) {
            m_grids.emplace_back();
            grid = int(m_grids.size()) - 1;
        } else if (name == QLatin1String("tr") || name == QLatin1String("thead") || name == QLatin1String("tbody")
                   || name == QLatin1String("tfoot")) {
            grid = m_open.empty() ? -1 : m_open.back().grid;
            if (name == QLatin1String("tr") && grid >= 0)
                m_grids.at(size_t(grid)).row();
        }
        m_open.push_back({name, block, grid});
    }

    void pop()
    {
        if (m_open.back().name == QLatin1String("table")) {
            m_places += m_grids.back().places();
            m_grids.pop_back();
        }
        m_open.pop_back();
    }

    std::vector<Element> m_open;
    std::vector<TableGrid> m_grids;
    double m_places = 0;
};

// Reads the tags of an HTML text as the HTML reader does, so that what is counted is what
// is laid out: every "<" starts a tag, spaces may stand before its name, a name or value is
// quoted only when it starts with a quote (a quote inside a word is part of it), a character
// reference in a name is resolved, and a tag ends at the first ">" after its attributes
// whatever quotes stand before it.
class TagReader
{
public:
    TagReader(const QString &html) : s(html.constData()), n(html.size()) {}

    const QChar *s;
    const int n;

    bool isSpace(int at) const { return s[at].isSpace() && s[at] != QChar::ParagraphSeparator; }

    void skipSpace(int &pos) const
    {
        while (pos < n && isSpace(pos))
            ++pos;
    }

    // Past the next ">" (the end of the text when there is none); true when a "/" stood
    // before it.
    bool skipPastEnd(int &pos) const
    {
        bool slash = false;
        while (pos < n && s[pos] != QLatin1Char('>')) {
            slash = slash || s[pos] == QLatin1Char('/');
            ++pos;
        }
        pos = std::min(n, pos + 1);
        return slash;
    }

    // A character reference after "&" (pos just past it): the character a numeric one
    // stands for, a placeholder for a named one; pos is left alone where the reader takes
    // the "&" for itself.
    QChar reference(int &pos) const
    {
        const int from = pos;
        int k = pos;
        while (k < n) {
            const QChar c = s[k++];
            if (c.isSpace() || k - from > 9)
                return QLatin1Char('&');
            if (c == QLatin1Char(';'))
                break;
        }
        const int length = k - from - (k <= n && k > from && s[k - 1] == QLatin1Char(';') ? 1 : 0);
        if (length <= 0)
            return QLatin1Char('&');
        QStringView entity(s + from, length);
        if (entity.at(0) == QLatin1Char('#')) {
            entity = entity.mid(1);
            int base = 10;
            if (!entity.isEmpty() && entity.at(0).toLower() == QLatin1Char('x')) {
                entity = entity.mid(1);
                base = 16;
            }
            bool ok = false;
            const uint code = entity.toString().toUInt(&ok, base);
            if (!ok)
                return QLatin1Char('&');
            pos = k;
            return code < 0x10000 ? QChar(ushort(code)) : QChar::ReplacementCharacter;
        }
        // Names are letters and digits: one with anything else is no reference. A name the
        // reader does not know leaves the same characters to read, none of which ends a word.
        for (const QChar c : entity)
            if (!isNameChar(c))
                return QLatin1Char('&');
        pos = k;
        return QChar::ReplacementCharacter;
    }

    // One word: quoted when it starts with a quote, else up to a space, "<", ">", "=" or "/>".
    QString word(int &pos) const
    {
        QString w;
        if (pos < n && s[pos] == QLatin1Char('"')) {
            ++pos;
            while (pos < n) {
                const QChar c = s[pos++];
                if (c == QLatin1Char('"'))
                    break;
                w += c == QLatin1Char('&') ? reference(pos) : c;
            }
        } else if (pos < n && s[pos] == QLatin1Char('\'')) {
            ++pos;
            while (pos < n) {
                const QChar c = s[pos++];
                if (c == QLatin1Char('\'') && s[pos - 2] != QLatin1Char('\\'))
                    break;
                w += c;
            }
        } else {
            while (pos < n) {
                const QChar c = s[pos];
                if (c == QLatin1Char('>') || (c == QLatin1Char('/') && pos + 1 < n && s[pos + 1] == QLatin1Char('>'))
                    || c == QLatin1Char('<') || c == QLatin1Char('=') || isSpace(pos))
                    break;
                ++pos;
                w += c == QLatin1Char('&') ? reference(pos) : c;
            }
        }
        return w;
    }

    // The attributes after a tag's name, up to its ">" or "/"; the column and row spans of
    // a cell taken as the largest given; display set when a style sets how it is displayed.
    void attributes(int &pos, qint64 *columnSpan, qint64 *rowSpan, bool *display) const
    {
        while (pos < n) {
            skipSpace(pos);
            if (pos < n && (s[pos] == QLatin1Char('>') || s[pos] == QLatin1Char('/')))
                break;
            const QString key = word(pos).toLower();
            if (key.isEmpty())
                break;
            skipSpace(pos);
            if (pos >= n || s[pos] != QLatin1Char('='))
                continue;
            ++pos;
            skipSpace(pos);
            const QString value = word(pos);
            if (key == QLatin1String("colspan"))
                *columnSpan = std::max(*columnSpan, span(value));
            else if (key == QLatin1String("rowspan"))
                *rowSpan = std::max(*rowSpan, span(value));
            else if (key == QLatin1String("style") && value.contains(QLatin1String("display"), Qt::CaseInsensitive))
                *display = true;
        }
    }

    // A span's whole-number value, at least 1 and at most 1 000 000 (the HTML reader reads a
    // span of 0 or less as 1); its leading digits are read, so that no span is taken smaller
    // than the reader takes it.
    static qint64 span(const QString &value)
    {
        const QString v = value.trimmed();
        int k = v.startsWith(QLatin1Char('+')) ? 1 : 0;
        qint64 result = 0;
        while (k < v.size() && v.at(k).unicode() >= '0' && v.at(k).unicode() <= '9') {
            result = std::min<qint64>(1000000, result * 10 + (v.at(k).unicode() - '0'));
            ++k;
        }
        return std::max<qint64>(1, result);
    }
};


// Whether a style sheet may make an inline element a block: only "display" does, however
// its letters are written (a backslash may escape any of them).
bool styleSheetSetsDisplay(const QString &html, int from)
{
    int end = html.indexOf(QLatin1String("</style"), from, Qt::CaseInsensitive);
    if (end < 0)
        end = html.size();
    const QStringRef sheet = html.midRef(from, end - from);
    return sheet.contains(QLatin1String("display"), Qt::CaseInsensitive) || sheet.contains(QLatin1Char('\\'));
}

// A document that loads nothing its text names (an image, a style sheet): reading it must
// not open a file or a device.
class QuietDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// How often the layout repeats the work of what lies `depth` tables deep.
double repeats(int depth, bool paged)
{
    return std::pow(paged ? 5.0 : 2.6, depth);
}

// The sum of the squares of the lengths of the runs of text without a place to break a
// line: a line laid out in such a run looks through the whole run again.
double unbrokenRuns(const QString &text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    double sum = 0;
    int last = 0;
    for (int at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        const double run = at - last;
        sum += run * run;
        last = at;
    }
    return sum;
}

} // namespace

KAVRichTextBudget::Verdict KAVRichTextBudget::readable(const QString &html)
{
    // The reader's work, in units of about 30 nanoseconds here: an element costs 160 and
    // one more for each element it stands in (the reader looks its style up through all of
    // them), a place of a table's grid 220, a character of text 3.
    constexpr qint64 kElement = 160;
    constexpr double kGridPlace = 220;
    constexpr qint64 kCharacter = 3;
    if (html.size() > kMaxLength)
        return Verdict::TooMuchWork;
    const TagReader reader(html);
    const QChar *s = reader.s;
    const int n = reader.n;
    OpenElements open;
    qint64 work = 0;
    bool styleSheet = false;

    int i = 0;
    while (i < n) {
        if (s[i] != QLatin1Char('<')) {
            work += kCharacter;
            ++i;
            continue;
        }
        int j = i + 1;
        reader.skipSpace(j);
        // A comment runs to "-->", a declaration to ">".
        if (j < n && s[j] == QLatin1Char('!')) {
            ++j;
            if (j + 1 < n && s[j] == QLatin1Char('-') && s[j + 1] == QLatin1Char('-')) {
                const int end = html.indexOf(QLatin1String("-->"), j + 2);
                i = end < 0 ? n : end + 3;
            } else {
                reader.skipPastEnd(j);
                i = j;
            }
            continue;
        }
        if (j < n && s[j] == QLatin1Char('/')) {
            ++j;
            const QString name = reader.word(j).toLower().trimmed();
            reader.skipPastEnd(j);
            i = j;
            open.close(name);
            continue;
        }
        const QString name = reader.word(j).toLower();
        qint64 columnSpan = 1;
        qint64 rowSpan = 1;
        bool display = false;
        // Attributes only follow a space after the name.
        if (j < n && s[j].isSpace())
            reader.attributes(j, &columnSpan, &rowSpan, &display);
        const bool endsAtOnce = reader.skipPastEnd(j) || isVoid(name);
        i = j;
        // A tag without a name holds nothing: what follows belongs to the element around it.
        if (name.isEmpty())
            continue;
        work += kElement + open.size();
        if (name == QLatin1String("style"))
            styleSheet = styleSheet || styleSheetSetsDisplay(html, i);
        const bool cell = name == QLatin1String("td") || name == QLatin1String("th");
        open.open(name, isBlock(name) || display || styleSheet, cell ? columnSpan : 1, cell ? rowSpan : 1,
                  endsAtOnce);
        if (open.size() > kMaxNesting)
            return Verdict::NestedTooDeep;
    }
    // Read to the end even past the budget: a nesting too deep is the better reason.
    open.closeAll();
    return double(work) + open.gridPlaces() * kGridPlace > double(kMaxReading) ? Verdict::TooMuchWork
                                                                                : Verdict::Fits;
}

KAVRichTextBudget::Verdict KAVRichTextBudget::measure(const QTextDocument &document, int pageHeight)
{
    struct Frame
    {
        QTextFrame *frame;
        int depth; // the tables it lies in, itself included
    };
    // Tables nested too deep are the better reason, so they are looked for first.
    std::vector<Frame> frames{{document.rootFrame(), 0}};
    std::vector<Frame> all;
    while (!frames.empty()) {
        const Frame f = frames.back();
        frames.pop_back();
        all.push_back(f);
        for (QTextFrame *child : f.frame->childFrames()) {
            const int depth = f.depth + (qobject_cast<QTextTable *>(child) ? 1 : 0);
            if (depth > kMaxTableDepth)
                return Verdict::TablesTooDeep;
            frames.push_back({child, depth});
        }
    }
    // The layout's work in units of about 50 microseconds here, for what lies d tables deep
    // (each repeated repeats(d) times): a place of a table's grid 0.08 (at least 0.5), a
    // block 0.25, a line break in it 0.02, a character 1/96, and a run of n characters
    // without a place to break a line n * n / 32768.
    const bool paged = pageHeight > 0;
    double work = 0;
    for (const Frame &f : all) {
        const double weight = repeats(f.depth, paged);
        if (const auto *table = qobject_cast<const QTextTable *>(f.frame))
            work += double(table->rows()) * double(table->columns()) * std::max(0.5, 0.08 * weight);
        for (auto it = f.frame->begin(); !it.atEnd(); ++it) {
            if (it.currentFrame())
                continue; // measured as a frame of its own
            const QString text = it.currentBlock().text();
            work += weight
                    * (0.25 + 0.02 * text.count(QChar::LineSeparator) + text.size() / 96.0
                       + unbrokenRuns(text) / 32768.0);
            if (work > kMaxWork)
                return Verdict::TooMuchWork;
        }
        if (work > kMaxWork)
            return Verdict::TooMuchWork;
    }
    return Verdict::Fits;
}

KAVRichTextBudget::Verdict KAVRichTextBudget::check(const QString &html, int pageHeight)
{
    const Verdict text = readable(html);
    if (text != Verdict::Fits)
        return text;
    QuietDocument document;
    document.setHtml(html);
    return measure(document, pageHeight);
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

QString KAVRichTextBudget::message(Verdict verdict, const QString &project, int program, const QPoint &area)
{
    // One pass each: a project's name may hold "%2".
    const QString x = QString::number(area.x());
    const QString y = QString::number(area.y());
    const QString number = QString::number(program);
    switch (verdict) {
    case Verdict::TablesTooDeep:
        return QCoreApplication::translate("KAVRichTextBudget",
                                           "The rich text of the area at %1, %2 in program %3 of project “%4” "
                                           "cannot be shown: its tables are nested more than %5 levels deep.")
            .arg(x, y, number, project, QString::number(kMaxTableDepth));
    case Verdict::NestedTooDeep:
        return QCoreApplication::translate("KAVRichTextBudget",
                                           "The rich text of the area at %1, %2 in program %3 of project “%4” "
                                           "cannot be shown: its elements are nested more than %5 levels deep.")
            .arg(x, y, number, project, QString::number(kMaxNesting));
    case Verdict::TooMuchWork:
        return QCoreApplication::translate("KAVRichTextBudget",
                                           "The rich text of the area at %1, %2 in program %3 of project “%4” "
                                           "cannot be shown: it holds more tables, cells and text than can be laid "
                                           "out in time.")
            .arg(x, y, number, project);
    case Verdict::Fits:
        break;
    }
    return QString();
}
