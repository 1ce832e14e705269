/*
 * Cuts one line of text into drawable slots. Text that needs no shaping gets one slot per code
 * point, laid side by side at QFontMetrics advances. Shaped text is laid out once by a single-line
 * QTextLayout, then cut at grapheme boundaries, and clusters that share a glyph are merged. draw
 * paints a slot as plain text or as its glyph runs. inkRows paints a slot alone into a padded
 * image and scans its alpha for inked rows. Those rows are cached per font key in a thread-local
 * table shared by every text of that font.
 */
#include "render/LEDShapedText.h"

#include <QCache>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Scripts whose characters stand alone: each is drawn from its own glyph at its own advance.
bool standsAlone(QChar::Script script)
{
    switch (script) {
    // Common covers spaces, digits and punctuation, so these alone do not force shaping.
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool isMark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

// Directions that reorder the line or join characters around them.
bool reorders(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirNSM:
    case QChar::DirBN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// Two clusters yield an equal key only when the layout gave them the same glyph of the same font
// at the same position; that is how a glyph shared between clusters is found.
QString glyphKey(const QGlyphRun &run, int i)
{
    const QRawFont font = run.rawFont();
    const QPointF at = run.positions().at(i);
    // One pass: a family name may hold "%3".
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(font.familyName(), font.styleName(), QString::number(font.pixelSize()),
             QString::number(run.glyphIndexes().at(i)), QString::number(at.x()), QString::number(at.y()));
}

QSet<QString> glyphKeys(const QList<QGlyphRun> &runs)
{
    QSet<QString> keys;
    for (const QGlyphRun &run : runs)
        for (int i = 0; i < run.glyphIndexes().size(); ++i)
            keys.insert(glyphKey(run, i));
    return keys;
}

} // namespace

LEDShapedText::LEDShapedText(const QFont &font, const QString &text, Qt::LayoutDirection direction,
                             QHash<QString, int> *advances)
    : m_font(font), m_fontKey(font.key()), m_text(text)
{
    // Auto takes the direction of the text's first strong character.
    if (direction == Qt::LayoutDirectionAuto)
        direction = LEDShapedText::direction(text);
    // Right-to-left text is always shaped, even when every character would stand alone.
    m_shaped = direction == Qt::RightToLeft || needsShaping(text);
    const QFontMetrics metrics(font);
    // At least 1, so the image sizes in inkRows never collapse to zero.
    m_tall = std::max(1, metrics.height());
    if (!m_shaped) {
        m_layoutAscent = metrics.ascent();
        int x = 0;
        for (int i = 0; i < text.size();) {
            // A surrogate pair makes one slot of two QChars; an unpaired surrogate makes a slot of
            // one.
            const int n = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  && text.at(i + 1).isLowSurrogate()
                              ? 2
                              : 1;
            const QString ch = text.mid(i, n);
            int a = 0;
            // The map is keyed by the character only, so it must be used with one font.
            if (advances && advances->contains(ch)) {
                a = advances->value(ch);
            } else {
                a = metrics.horizontalAdvance(ch);
                if (advances)
                    advances->insert(ch, a);
            }
            Slot slot;
            slot.from = i;
            slot.size = n;
            slot.left = x;
            slot.width = a;
            m_slots.append(slot);
            // Advances of 6, 7 and 6 give lefts of 0, 6 and 13 and a length of 19.
            x += a;
            i += n;
        }
        m_length = x;
        return;
    }

    m_layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    // NoWrap keeps the whole text on the one line that is created.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    m_layout->endLayout();
    // The length comes from the metrics, not from the laid-out line.
    m_length = metrics.horizontalAdvance(text);
    // Without a valid line there are no slots, and count() is 0.
    if (!line.isValid())
        return;
    m_layoutAscent = line.ascent();
    // The line's ascent plus descent, rounded up, can only raise m_tall above the metrics' height.
    m_tall = std::max(m_tall, int(std::ceil(line.ascent() + line.descent())));

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QSet<QString> previousKeys;
    qreal lo = 0, hi = 0;
    // Example: lo 12.4 and hi 19.2 give left 12 and width 8 (20 - 12).
    auto close = [&] {
        if (m_slots.isEmpty())
            return;
        Slot &s = m_slots.last();
        s.left = int(std::floor(lo));
        s.width = std::max(0, int(std::ceil(hi)) - s.left);
    };
    int from = 0;
    while (finder.toNextBoundary() != -1) {
        const int to = finder.position();
        if (to <= from)
            continue;
        const QList<QGlyphRun> runs = m_layout->glyphRuns(from, to - from);
        const QSet<QString> keys = glyphKeys(runs);
        int at = from;
        // These are the two edges of the character at from. In right-to-left runs the trailing
        // edge lies left of the leading one, hence the min and max.
        const qreal lead = line.cursorToX(&at, QTextLine::Leading);
        at = from;
        const qreal trail = line.cursorToX(&at, QTextLine::Trailing);
        // A cluster without glyphs of its own, or sharing one with the slot before (a
        // ligature), belongs to that slot.
        if (!m_slots.isEmpty() && (keys.isEmpty() || keys.intersects(previousKeys))) {
            Slot &s = m_slots.last();
            s.size = to - s.from;
            // The runs are fetched again for the whole merged range, so the slot holds the
            // layout's glyphs once, not the two clusters' runs side by side.
            s.runs = m_layout->glyphRuns(s.from, s.size);
            previousKeys = glyphKeys(s.runs);
            lo = std::min({lo, lead, trail});
            hi = std::max({hi, lead, trail});
        } else {
            close();
            Slot slot;
            slot.from = from;
            slot.size = to - from;
            slot.runs = runs;
            m_slots.append(slot);
            previousKeys = keys;
            lo = std::min(lead, trail);
            hi = std::max(lead, trail);
        }
        from = to;
    }
    close();
}

LEDShapedText::~LEDShapedText() = default;

bool LEDShapedText::needsShaping(const QString &text)
{
    const QVector<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        // One character outside the standalone scripts, one mark or one reordering direction is
        // enough.
        if (!standsAlone(QChar::script(c)) || isMark(QChar::category(c))
            || reorders(QChar::direction(c)))
            return true;
    }
    // A cluster of several characters (a base with its marks, a joined sequence).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusterCount = 0;
    // A Hangul leading jamo followed by a vowel jamo is one cluster of two code points, so the
    // counts differ and the text is shaped. Empty text counts 0 against 0 and is not shaped.
    while (finder.toNextBoundary() != -1 && finder.position() > 0)
        ++clusterCount;
    return clusterCount != codes.size();
}

bool LEDShapedText::hasMarks(const QString &text)
{
    if (needsShaping(text))
        return true;
    // Decomposing first reveals the marks inside precomposed letters: "é" needs no shaping but has
    // a mark.
    const QVector<uint> codes = text.normalized(QString::NormalizationForm_D).toUcs4();
    return std::any_of(codes.begin(), codes.end(),
                       [](uint c) { return isMark(QChar::category(c)); });
}

namespace {

// The text cut at every boundary of the kind, in order, nothing left out.
QStringList cutAtBoundaries(QTextBoundaryFinder::BoundaryType type, const QString &text)
{
    QStringList list;
    QTextBoundaryFinder finder(type, text);
    int from = 0;
    while (finder.toNextBoundary() != -1) {
        const int to = finder.position();
        if (to > from)
            list << text.mid(from, to - from);
        from = to;
    }
    // Anything after the last boundary is kept, so that the pieces always join back into the text.
    if (from < text.size())
        list << text.mid(from);
    return list;
}

} // namespace

QStringList LEDShapedText::clusters(const QString &text)
{
    return cutAtBoundaries(QTextBoundaryFinder::Grapheme, text);
}

QStringList LEDShapedText::lineBreakPieces(const QString &text)
{
    return cutAtBoundaries(QTextBoundaryFinder::Line, text);
}

Qt::LayoutDirection LEDShapedText::direction(const QString &text)
{
    // With no strong character, the text is taken as left-to-right.
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString LEDShapedText::text(int slot) const
{
    const Slot &s = m_slots.at(slot);
    return m_text.mid(s.from, s.size);
}

QVector<int> LEDShapedText::visualOrder() const
{
    QVector<int> order(count());
    std::iota(order.begin(), order.end(), 0);
    // Unshaped slots already run left to right in text order. Shaped slots are sorted by left, and
    // the sort is stable, so slots standing at the same left keep their text order.
    if (m_shaped) {
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return left(a) < left(b); });
    }
    return order;
}

void LEDShapedText::draw(QPainter *painter, int slot, int x, int y) const
{
    const Slot &s = m_slots.at(slot);
    if (!m_shaped) {
        // Drawn with the painter's own font, which the caller must have set. Shaped slots instead
        // carry their fonts in their glyph runs.
        painter->drawText(x + s.left, y, m_text.mid(s.from, s.size));
        return;
    }
    // Moving the origin up by the layout's ascent puts the glyphs' baseline on y.
    const QPointF origin(x, y - m_layoutAscent);
    for (const QGlyphRun &run : s.runs)
        painter->drawGlyphRun(origin, run);
}

QString LEDShapedText::signature(int slot) const
{
    // The rows a slot inks depend on its glyphs and their heights only.
    QString key;
    for (const QGlyphRun &run : m_slots.at(slot).runs) {
        const QRawFont font = run.rawFont();
        // Horizontal positions are left out, so the same glyphs placed elsewhere on the line share
        // one entry.
        key += QStringLiteral("|%1/%2/%3")
                   .arg(font.familyName(), font.styleName(), QString::number(font.pixelSize()));
        for (int i = 0; i < run.glyphIndexes().size(); ++i)
            key += QStringLiteral(",%1@%2")
                       .arg(run.glyphIndexes().at(i))
                       .arg(run.positions().at(i).y() - m_layoutAscent);
    }
    return key;
}

// By character for text drawn a character at a time, by glyphs and their heights for
// shaped text.
struct LEDShapedText::Ink
{
    QHash<uint, QPair<int, int>> characters;
    QHash<QString, QPair<int, int>> shapes;
};

LEDShapedText::Ink &LEDShapedText::ink() const
{
    if (!m_ink) {
        // Holds up to 64 fonts per thread. Each entry holds a shared_ptr, so an Ink dropped from
        // the cache stays alive for texts that already hold it.
        static thread_local QCache<QString, std::shared_ptr<Ink>> fonts(64);
        if (std::shared_ptr<Ink> *known = fonts.object(m_fontKey)) {
            m_ink = *known;
        } else {
            m_ink = std::make_shared<Ink>();
            fonts.insert(m_fontKey, new std::shared_ptr<Ink>(m_ink));
        }
    }
    return *m_ink;
}

void LEDShapedText::inkRows(int slot, int *top, int *bottom) const
{
    // Each character or glyph group is drawn once per font and size.
    Ink *ink = &this->ink();
    const Slot &s = m_slots.at(slot);
    // Unshaped slots are keyed by their code point, with a surrogate pair combined into one.
    const uint code = m_shaped ? 0
                      : s.size == 2 ? QChar::surrogateToUcs4(m_text.at(s.from), m_text.at(s.from + 1))
                                    : m_text.at(s.from).unicode();
    const QString shape = m_shaped ? signature(slot) : QString();
    const QPair<int, int> *known = nullptr;
    if (m_shaped) {
        const auto found = ink->shapes.constFind(shape);
        known = found != ink->shapes.constEnd() ? &*found : nullptr;
    } else {
        const auto found = ink->characters.constFind(code);
        known = found != ink->characters.constEnd() ? &*found : nullptr;
    }
    if (known) {
        *top = known->first;
        *bottom = known->second;
        return;
    }
    // Padding of m_tall on every side and three lines of height keep marks above the ascent or
    // below the descent inside the image. With m_tall 16, pad is 16, the baseline sits at 32 and
    // the image is 80 rows tall.
    const int pad = m_tall;
    const int baseline = pad + m_tall;
    QImage image(std::max(1, width(slot)) + 2 * pad, 3 * m_tall + 2 * pad, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(m_font);
        p.setPen(Qt::white);
        drawAlone(&p, slot, pad, baseline);
    }
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [](QRgb p) { return qAlpha(p) != 0; })) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    // Inked rows 20 to 35 with the baseline at 32 give (-12, 4); a slot with no ink gives (0, 0).
    const QPair<int, int> rows = first < 0 ? qMakePair(0, 0)
                                           : qMakePair(first - baseline, last + 1 - baseline);
    if (m_shaped)
        ink->shapes.insert(shape, rows);
    else
        ink->characters.insert(code, rows);
    *top = rows.first;
    *bottom = rows.second;
}

void LEDShapedText::inkRows(int *top, int *bottom) const
{
    int t = 0, b = 0;
    bool any = false;
    for (int i = 0; i < count(); ++i) {
        int st = 0, sb = 0;
        inkRows(i, &st, &sb);
        // Slots without ink, such as spaces, do not widen the range.
        if (st == sb)
            continue;
        t = any ? std::min(t, st) : st;
        b = any ? std::max(b, sb) : sb;
        any = true;
    }
    *top = t;
    *bottom = b;
}
