#include "model/KAVRichTextBudget.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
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
// it; one with no such element is ignored.
//
// On the way it counts what the reader does with the square of a count: every table that
// ends adds the places of its grid, every list the pairs of its items, every paragraph the
// pairs of its images; and the tables that give their columns widths.
class OpenElements
{
public:
    int size() const { return int(m_open.size()); }

    // The grid places of the tables ended so far.
    double gridPlaces() const { return m_places; }
    // Pairs of items of one list, and of images of one paragraph, ended so far.
    double listPairs() const { return m_listPairs; }
    double imagePairs() const { return m_imagePairs; }
    // Tables ended so far that give a column a width.
    qint64 tablesWithWidths() const { return m_tablesWithWidths; }
    // Whether a style element is open: its text is a style sheet.
    bool inStyleSheet() const { return m_styleSheets > 0; }

    // An element starts: block for one the reader may lay out as a block, boundary for one
    // that surely ends the paragraph before it and starts another (where a style may make an
    // element inline, none is sure), endsAtOnce for one that holds nothing (a void element or
    // a "/>").
    void open(const QString &name, bool block, bool boundary, qint64 columnSpan, qint64 rowSpan, bool endsAtOnce)
    {
        int p = size() - 1; // the element it goes in; -1 for the text itself
        if (name == QLatin1String("td") && innermost(QLatin1String("tr"), p) < 0) {
            push(QStringLiteral("table"), false, boundary);
            push(QStringLiteral("tr"), false, boundary);
            p = size() - 1;
        } else if (name == QLatin1String("tr") && innermost(QLatin1String("table"), p) < 0) {
            push(QStringLiteral("table"), false, boundary);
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
        if (name == QLatin1String("li")) {
            int list = p;
            while (list >= 0 && m_open.at(size_t(list)).name != QLatin1String("ul")
                   && m_open.at(size_t(list)).name != QLatin1String("ol"))
                --list;
            if (list >= 0) // an item outside any list is a paragraph of its own
                ++m_open.at(size_t(list)).items;
        }
        if (name == QLatin1String("img"))
            ++m_paragraphImages;
        if (boundary)
            endParagraph();
        if (!endsAtOnce)
            push(name, block, boundary);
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
        endParagraph();
    }

    // A cell gives its column a width: the table it stands in has its own column widths.
    void cellWidth()
    {
        for (int i = size() - 1; i >= 0; --i) {
            if (m_open.at(size_t(i)).name == QLatin1String("table")) {
                m_open.at(size_t(i)).widths = true;
                return;
            }
        }
    }

private:
    struct Element
    {
        QString name;
        bool block;
        bool boundary;
        int grid; // the table grid a table, a row or a row group adds to; -1 for others
        qint64 items = 0; // of a list: its items so far
        bool widths = false; // of a table: a cell gives its column a width
    };

    int innermost(const QString &name, int from) const
    {
        for (int i = from; i >= 0; --i)
            if (m_open.at(size_t(i)).name == name)
                return i;
        return -1;
    }

    void push(const QString &name, bool block, bool boundary)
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
        if (name == QLatin1String("style"))
            ++m_styleSheets;
        m_open.push_back({name, block, boundary, grid});
    }

    void pop()
    {
        const Element &e = m_open.back();
        if (e.name == QLatin1String("table")) {
            m_places += m_grids.back().places();
            m_grids.pop_back();
            m_tablesWithWidths += e.widths ? 1 : 0;
        } else if (e.name == QLatin1String("ul") || e.name == QLatin1String("ol")) {
            m_listPairs += double(e.items) * double(e.items);
        } else if (e.name == QLatin1String("style")) {
            --m_styleSheets;
        }
        const bool boundary = e.boundary;
        m_open.pop_back();
        if (boundary)
            endParagraph();
    }

    void endParagraph()
    {
        m_imagePairs += double(m_paragraphImages) * double(m_paragraphImages);
        m_paragraphImages = 0;
    }

    std::vector<Element> m_open;
    std::vector<TableGrid> m_grids;
    double m_places = 0;
    double m_listPairs = 0;
    double m_imagePairs = 0;
    qint64 m_paragraphImages = 0;
    qint64 m_tablesWithWidths = 0;
    int m_styleSheets = 0;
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

    // What the attributes after a tag's name, up to its ">" or "/", tell the reader.
    struct Attributes
    {
        qint64 columnSpan = 1; // of a cell, the largest given
        qint64 rowSpan = 1;
        bool display = false; // a style sets how the element is displayed
        bool width = false; // a width, as an attribute or in a style
        QString name; // an "id", or an anchor's name
        QString families; // a list of more than one font family
    };

    void attributes(int &pos, Attributes *a) const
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
            if (key == QLatin1String("colspan")) {
                a->columnSpan = std::max(a->columnSpan, span(value));
            } else if (key == QLatin1String("rowspan")) {
                a->rowSpan = std::max(a->rowSpan, span(value));
            } else if (key == QLatin1String("id") || key == QLatin1String("name")) {
                a->name = value;
            } else if (key == QLatin1String("width")) {
                a->width = true;
            } else if (key == QLatin1String("face")) {
                if (value.contains(QLatin1Char(',')))
                    a->families = value;
            } else if (key == QLatin1String("style")) {
                a->display = a->display || value.contains(QLatin1String("display"), Qt::CaseInsensitive);
                a->width = a->width || value.contains(QLatin1String("width"), Qt::CaseInsensitive);
                // A font's families, in "font-family" or the "font" that holds it.
                for (const QStringRef &declaration : value.splitRef(QLatin1Char(';'))) {
                    const QStringRef property = declaration.left(declaration.indexOf(QLatin1Char(':'))).trimmed();
                    if ((property.compare(QLatin1String("font-family"), Qt::CaseInsensitive) == 0
                         || property.compare(QLatin1String("font"), Qt::CaseInsensitive) == 0)
                        && declaration.contains(QLatin1Char(',')))
                        a->families = declaration.trimmed().toString();
                }
            }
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


// What reading costs, in units of what reading and laying out one character of ordinary
// text costs (see the class), as measured here with Qt 5.15 on pages of 128 x 64.
namespace reading {
constexpr double kCharacter = 0.03;
// An element, and a little more for each element it stands in (its style is looked up
// through all of them).
constexpr double kElement = 7;
constexpr double kAncestor = 0.1;
// A place of a table's grid, which becomes a cell.
constexpr double kGridPlace = 22;
// A pair of items of one list (each item looks its list through), a pair of images of one
// paragraph, a pair of elements named apart.
constexpr double kListItemPair = 0.12;
constexpr double kImagePair = 0.2;
constexpr double kNamedPair = 0.2;
// A rule of a style sheet (or a sheet) met by an element or a run of text.
constexpr double kRuleMet = 0.6;
} // namespace reading

// What laying out costs, in the same units, for what lies outside any table: a table lays
// the content of its cells out twice and more (see tableFactor()).
namespace layout {
constexpr double kCharacter = 1.2;
constexpr double kBlock = 8;
constexpr double kLineBreak = 0.5;
constexpr double kFragment = 8;
constexpr double kCell = 12;
// A font looked up and loaded (for the first time: a few hundred microseconds), and a little
// more for each font the text asked for before it.
constexpr double kFont = 1500;
constexpr double kFontPair = 0.5;
// A pair of items of one list: each item drawn looks for its number through the list.
constexpr double kListItemPair = 0.01;
// A character of a cluster of more than kLongCluster characters (a letter with hundreds of
// marks), whose shaping takes microseconds a character.
constexpr int kLongCluster = 32;
constexpr double kClusterCharacter = 25;
// A run of text without a place to break a line, longer than kShortRun: each line laid out
// in it looks through the rest of the run, a character and a change of format (or of script
// or direction) at a time.
constexpr int kShortRun = 64;
constexpr double kRunCharacterPerLine = 0.008;
constexpr double kRunChangePerLine = 0.2;
// The width lines are assumed to have where the page's width is not known.
constexpr int kNarrowWidth = 64;
} // namespace layout

// A document that loads nothing its text names (an image, a style sheet): reading it must
// not open a file or a device.
class QuietDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// Elements that end the paragraph before them and start another, besides the blocks.
bool isTablePart(const QString &name)
{
    return name == QLatin1String("table") || name == QLatin1String("tr") || name == QLatin1String("thead")
           || name == QLatin1String("tbody") || name == QLatin1String("tfoot");
}

// A character's direction, as far as it changes how a run is cut into pieces: 0 for those
// that take their neighbours' (spaces, punctuation, marks).
int directionClass(uint ucs4)
{
    switch (QChar::direction(ucs4)) {
    case QChar::DirL:
        return 1;
    case QChar::DirR:
    case QChar::DirAL:
        return 2;
    case QChar::DirEN:
    case QChar::DirAN:
        return 3;
    default:
        return 0;
    }
}

// The work of laying out the blocks of a document, block by block, and the fonts they ask for.
class BlockWork
{
public:
    BlockWork(const QFont &defaultFont, int pageWidth)
        : m_defaultFont(defaultFont), m_width(pageWidth > 0 ? pageWidth : layout::kNarrowWidth)
    {
    }

    // The fonts asked for so far.
    int fonts() const { return m_fonts.size(); }

    // One block; inTable for one in a table's cell, whose lines may be as narrow as a
    // character.
    double of(const QTextBlock &block, bool inTable)
    {
        using namespace layout;
        const QString text = block.text();
        double work = kBlock + text.size() * kCharacter + text.count(QChar::LineSeparator) * kLineBreak;
        // Its pieces of one format, where they start in the block, and their fonts.
        std::vector<Piece> pieces;
        const int blockStart = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            pieces.push_back({fragment.position() - blockStart, fragment.length(), fontOf(fragment)});
        }
        work += double(pieces.size()) * kFragment;
        work += longClusters(text) * kClusterCharacter;
        if (text.size() > kShortRun)
            work += unbrokenRuns(text, pieces, inTable);
        return work;
    }

private:
    struct Piece
    {
        int start;
        int length;
        int font; // index into m_fontList
    };

    int fontOf(const QTextFragment &fragment)
    {
        const int format = fragment.charFormatIndex();
        auto known = m_formatFonts.constFind(format);
        if (known != m_formatFonts.constEnd())
            return known.value();
        const QFont font = fragment.charFormat().font().resolve(m_defaultFont);
        const QString key = font.key();
        auto same = m_fonts.constFind(key);
        int index = 0;
        if (same != m_fonts.constEnd()) {
            index = same.value();
        } else {
            index = int(m_fontList.size());
            m_fonts.insert(key, index);
            m_fontList.push_back(font);
        }
        m_formatFonts.insert(format, index);
        return index;
    }

    // The characters of grapheme clusters longer than kLongCluster.
    static double longClusters(const QString &text)
    {
        // Such a cluster holds a long run of characters that extend the one before them.
        int run = 0;
        int longest = 0;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            const bool extends = c.isMark() || c.isSurrogate() || u == 0x200D || u == 0x200C
                                 || (u >= 0xFE00 && u <= 0xFE0F);
            run = extends ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest < layout::kLongCluster)
            return 0;
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
        double characters = 0;
        int last = 0;
        for (int at = clusters.toNextBoundary(); at >= 0; at = clusters.toNextBoundary()) {
            if (at - last > layout::kLongCluster)
                characters += at - last;
            last = at;
        }
        return characters;
    }

    // The runs of text without a place to break a line: each line laid out in one looks
    // through the rest of the run.
    double unbrokenRuns(const QString &text, const std::vector<Piece> &pieces, bool inTable)
    {
        using namespace layout;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        double work = 0;
        int last = 0;
        size_t piece = 0;
        for (int at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            const int from = last;
            last = at;
            const int length = at - from;
            if (length <= kShortRun)
                continue;
            while (piece < pieces.size() && pieces.at(piece).start + pieces.at(piece).length <= from)
                ++piece;
            // Its changes of format, and its width in the fonts of its pieces.
            double changes = 0;
            double width = 0;
            for (size_t k = piece; k < pieces.size() && pieces.at(k).start < at; ++k) {
                const int a = std::max(from, pieces.at(k).start);
                const int b = std::min(at, pieces.at(k).start + pieces.at(k).length);
                if (k > piece)
                    ++changes;
                if (!inTable)
                    width += widthOf(QStringView(text).mid(a, b - a), pieces.at(k).font);
            }
            changes += scriptAndDirectionChanges(QStringView(text).mid(from, length));
            // A line holds at least one character and, but for its last character, is filled
            // to at least half its width.
            const double lines =
                inTable ? length : std::min<double>(length, 2 * std::ceil(width / m_width) + 1);
            work += lines * (length * kRunCharacterPerLine + changes * kRunChangePerLine);
        }
        return work;
    }

    // The width of characters in a font, each as wide as it is on its own: shaping a run,
    // as the layout does, takes as long as laying it out on one line.
    double widthOf(QStringView characters, int font)
    {
        Metrics &m = m_metrics[font];
        if (!m.metrics) {
            const QFont &f = m_fontList.at(size_t(font));
            m.metrics = std::make_unique<QFontMetricsF>(f);
            // A spacing of 0 is none, whatever its kind.
            const double spacing = f.letterSpacing();
            m.spacing = f.letterSpacingType() == QFont::AbsoluteSpacing ? spacing : 0;
            m.scale = f.letterSpacingType() == QFont::PercentageSpacing && spacing > 0 ? spacing / 100 : 1;
        }
        double width = 0;
        for (const QChar c : characters) {
            auto known = m.advances.constFind(c.unicode());
            if (known == m.advances.constEnd())
                known = m.advances.insert(c.unicode(), m.metrics->horizontalAdvance(c));
            width += known.value() * m.scale + m.spacing;
        }
        return width;
    }

    // Where the script or the direction of the characters changes, each a piece of its own.
    static double scriptAndDirectionChanges(QStringView run)
    {
        double changes = 0;
        QChar::Script script = QChar::Script_Common;
        int direction = 0;
        for (int i = 0; i < run.size(); ++i) {
            uint c = run.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < run.size() && run.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(run.at(i).unicode(), run.at(i + 1).unicode());
                ++i;
            }
            const QChar::Script s = QChar::script(c);
            if (s != QChar::Script_Common && s != QChar::Script_Inherited && s != QChar::Script_Unknown) {
                changes += script != QChar::Script_Common && s != script ? 1 : 0;
                script = s;
            }
            const int d = directionClass(c);
            if (d != 0) {
                changes += direction != 0 && d != direction ? 1 : 0;
                direction = d;
            }
        }
        return changes;
    }

    struct Metrics
    {
        std::unique_ptr<QFontMetricsF> metrics;
        double spacing = 0; // added to each character
        double scale = 1; // each character's advance is scaled by
        QHash<ushort, double> advances;
    };

    const QFont m_defaultFont;
    const int m_width;
    std::map<int, Metrics> m_metrics; // by font
    QHash<int, int> m_formatFonts;
    QHash<QString, int> m_fonts;
    std::vector<QFont> m_fontList;
};

// The frames of a document, each after the frame it lies in.
struct Frame
{
    QTextFrame *frame;
    int parent; // -1 for the root frame
    int depth; // the tables it lies in, itself included
    bool table;
    double own = 0; // the work of its own blocks (and, for a table, its cells), laid out once
    double factor = 1; // how often that work is done
};

// How often a table lays the content of its cells out on pages pageHeight high: twice (once
// for the widths of its columns), and where it is taller than a page, two and a half times as
// often again for the rows the pages break; four times as often where a row is taller than a
// page, as a row holding a table is laid out again with all it holds whenever a page breaks
// it, and the tables it holds do the same. Seen on the document laid out on one tall page.
double tableFactor(const QTextDocument &document, QTextTable *table, int pageHeight)
{
    const QAbstractTextDocumentLayout *laidOut = document.documentLayout();
    const double height = laidOut->frameBoundingRect(table).height();
    if (height <= pageHeight)
        return 2;
    // Where each row starts: its cells' first lines.
    std::vector<double> tops(size_t(table->rows()), std::numeric_limits<double>::max());
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const QTextBlock first = document.findBlock(cell.firstPosition());
            tops[size_t(r)] = std::min(tops.at(size_t(r)), laidOut->blockBoundingRect(first).top());
        }
    }
    double tallest = 0;
    for (size_t r = 0; r < tops.size(); ++r) {
        const double bottom = r + 1 < tops.size() ? tops.at(r + 1) : tops.front() + height;
        tallest = std::max(tallest, bottom - tops.at(r));
    }
    return tallest > pageHeight ? 8 : 5;
}

} // namespace

qint64 KAVRichTextBudget::allowedWork(qint64 textLength)
{
    return std::min(kMaxWork, kWorkPerCharacter * std::max(textLength, kLeastLength));
}

KAVRichTextBudget::Verdict KAVRichTextBudget::readable(const QString &html, qint64 *workOut)
{
    using namespace reading;
    if (workOut)
        *workOut = 0;
    if (html.size() > kMaxLength)
        return Verdict::TooMuchWork;
    const TagReader reader(html);
    const QChar *s = reader.s;
    const int n = reader.n;
    OpenElements open;
    double work = 0;
    qint64 characters = 0;
    qint64 nodes = 0; // elements and runs of text between them
    qint64 rules = 0; // rules of style sheets, and the sheets
    bool styleSheet = false; // a style sheet may make an element a block or inline
    QSet<QString> names;
    QSet<QString> families;
    bool inText = false;

    int i = 0;
    while (i < n) {
        if (s[i] != QLatin1Char('<')) {
            ++characters;
            if (!inText)
                ++nodes;
            inText = true;
            if (open.inStyleSheet()) {
                const QChar c = s[i];
                if (c == QLatin1Char('{'))
                    ++rules;
                else if (c == QLatin1Char('\\')
                         || ((c == QLatin1Char('d') || c == QLatin1Char('D'))
                             && QStringView(s + i, std::min(7, n - i))
                                        .compare(QLatin1String("display"), Qt::CaseInsensitive)
                                    == 0))
                    styleSheet = true; // "display", or an escape that may spell it
            }
            ++i;
            continue;
        }
        inText = false;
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
        TagReader::Attributes a;
        // Attributes only follow a space after the name.
        if (j < n && s[j].isSpace())
            reader.attributes(j, &a);
        const bool endsAtOnce = reader.skipPastEnd(j) || isVoid(name);
        i = j;
        // A tag without a name holds nothing: what follows belongs to the element around it.
        if (name.isEmpty())
            continue;
        ++nodes;
        work += kElement + kAncestor * open.size();
        if (name == QLatin1String("style"))
            ++rules;
        if (!a.name.isEmpty())
            names.insert(a.name);
        if (!a.families.isEmpty())
            families.insert(a.families);
        const bool cell = name == QLatin1String("td") || name == QLatin1String("th");
        const bool block = isBlock(name) || a.display || styleSheet;
        const bool boundary = (isBlock(name) || isTablePart(name)) && !a.display && !styleSheet;
        open.open(name, block, boundary, cell ? a.columnSpan : 1, cell ? a.rowSpan : 1, endsAtOnce);
        if (cell && a.width)
            open.cellWidth();
        if (open.size() > kMaxNesting)
            return Verdict::NestedTooDeep;
    }
    // Read to the end even past the budget: a nesting too deep is the better reason.
    open.closeAll();
    const double named = double(names.size()) * names.size() + double(families.size()) * families.size()
                         + double(open.tablesWithWidths()) * open.tablesWithWidths();
    work += characters * kCharacter + open.gridPlaces() * kGridPlace + open.listPairs() * kListItemPair
            + open.imagePairs() * kImagePair + named * kNamedPair + double(rules) * double(nodes) * kRuleMet;
    if (workOut)
        *workOut = qint64(std::min(work, 1e18));
    return work > double(allowedWork(html.size())) ? Verdict::TooMuchWork : Verdict::Fits;
}

KAVRichTextBudget::Verdict KAVRichTextBudget::measure(QTextDocument &document, int pageWidth, int pageHeight,
                                                      qint64 textLength, qint64 *workOut)
{
    if (workOut)
        *workOut = 0;
    // The frames, each after the one it lies in; tables nested too deep are the better
    // reason, so they are looked for first.
    std::vector<Frame> frames;
    int deepest = 0; // the most tables one lies in
    {
        std::vector<Frame> pending{{document.rootFrame(), -1, 0, false}};
        while (!pending.empty()) {
            const Frame f = pending.back();
            pending.pop_back();
            frames.push_back(f);
            const int index = int(frames.size()) - 1;
            const QList<QTextFrame *> children = f.frame->childFrames();
            for (auto c = children.crbegin(); c != children.crend(); ++c) {
                const bool table = qobject_cast<QTextTable *>(*c) != nullptr;
                const int depth = f.depth + (table ? 1 : 0);
                if (depth > kMaxTableDepth)
                    return Verdict::TablesTooDeep;
                deepest = std::max(deepest, depth);
                pending.push_back({*c, index, depth, table});
            }
        }
    }
    // The work of each frame's own blocks and cells, laid out once.
    BlockWork blocks(document.defaultFont(), pageWidth);
    for (Frame &f : frames) {
        if (const auto *table = qobject_cast<const QTextTable *>(f.frame))
            f.own += double(table->rows()) * double(table->columns()) * layout::kCell;
        for (auto it = f.frame->begin(); !it.atEnd(); ++it) {
            if (!it.currentFrame())
                f.own += blocks.of(it.currentBlock(), f.depth > 0);
        }
    }
    // The lists, each item of which looks for its number through its list.
    double lists = 0;
    {
        QSet<QTextList *> seen;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            QTextList *list = b.textList();
            if (list && !seen.contains(list)) {
                seen.insert(list);
                lists += double(list->count()) * list->count();
            }
        }
    }
    const double fonts = blocks.fonts();
    const double common = fonts * layout::kFont + fonts * fonts * layout::kFontPair + lists * layout::kListItemPair;
    const double allowed = double(allowedWork(textLength));
    // The work with each table laying its cells out `factor(table)` times.
    auto total = [&frames, common](const std::function<double(int)> &factor) {
        double work = common;
        for (size_t k = 0; k < frames.size(); ++k) {
            Frame &f = frames[k];
            f.factor = (f.parent >= 0 ? frames.at(size_t(f.parent)).factor : 1) * (f.table ? factor(int(k)) : 1);
            work += f.own * f.factor;
        }
        return work;
    };
    auto verdict = [workOut, allowed](double work) {
        if (workOut)
            *workOut = qint64(std::min(work, 1e18));
        return work > allowed ? Verdict::TooMuchWork : Verdict::Fits;
    };
    // On one tall page; where nothing breaks a table, on pages as well.
    const double tall = total([](int) { return 2.0; });
    if (tall > allowed || pageHeight <= 0 || deepest == 0)
        return verdict(tall);
    // Tables holding no table are laid out again where pages break them, but no more.
    if (deepest == 1)
        return verdict(total([](int) { return 5.0; }));
    // Tables in tables might each be broken again and again.
    const double worst = total([](int) { return 8.0; });
    if (worst <= allowed || tall * 4 > allowed)
        return verdict(worst);
    // Which are is seen on the document laid out on one tall page, which costs a quarter of
    // what laying it out may at most.
    const QSizeF pageSize = document.pageSize();
    document.setTextWidth(pageWidth > 0 ? pageWidth : layout::kNarrowWidth);
    document.documentLayout()->documentSize();
    std::vector<double> factors(frames.size(), 1);
    for (size_t k = 0; k < frames.size(); ++k) {
        if (auto *table = qobject_cast<QTextTable *>(frames.at(k).frame))
            factors[k] = tableFactor(document, table, pageHeight);
    }
    document.setPageSize(pageSize);
    return verdict(total([&factors](int k) { return factors.at(size_t(k)); }));
}

void KAVRichTextBudget::removeImages(QTextDocument *document)
{
    // The runs of image characters, last first so that earlier positions stay valid.
    std::vector<std::pair<int, int>> images;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            if (!images.empty() && images.back().first + images.back().second == fragment.position())
                images.back().second += fragment.length();
            else
                images.emplace_back(fragment.position(), fragment.length());
        }
    }
    if (images.empty())
        return;
    // One edit, kept from the undo history: each removal on its own would lay the document
    // out anew and grow the history.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    std::for_each(images.rbegin(), images.rend(), [&cursor](const std::pair<int, int> &run) {
        cursor.setPosition(run.first);
        cursor.setPosition(run.first + run.second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

KAVRichTextBudget::Verdict KAVRichTextBudget::check(const QString &html, int pageWidth, int pageHeight)
{
    const Verdict text = readable(html);
    if (text != Verdict::Fits)
        return text;
    QuietDocument document;
    document.setHtml(html);
    removeImages(&document);
    return measure(document, pageWidth, pageHeight, html.size());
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
