// The caption renderer and the text pieces the animated caption shares with it: text
// preparation, the colour modes and the texture colouring.
#include "render/LEDImageDrawer.h"

#include <QFontMetrics>
#include <QCache>
#include <QHash>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>

#include "model/KAVInfo.h"
#include "model/KAVRandom.h"
#include "render/LEDShapedText.h"

namespace {

// No rendered edge is longer; the controller's frame arithmetic stops there.
constexpr int kMaxEdge = 65528;
const QString kLineBreak = QStringLiteral("%0A");
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

bool isBlack(QRgb p)
{
    return (p & 0x00ffffffu) == 0;
}

int ceilDiv(qint64 a, int b)
{
    b = std::max(b, 1);
    return a <= 0 ? 0 : int((a + b - 1) / b);
}

int atLeastOne(int v)
{
    return std::max(v, 1);
}

QImage filled(int w, int h, const QColor &colour)
{
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Copies the part sr of src into dst at (dx, dy), clipped to both: an opaque copy, as a
// painter draws an opaque picture, but free of the painter's 32767 coordinate limit.
void blit(QImage *dst, int dx, int dy, const QImage &source, QRect sr = QRect())
{
    const QImage src = source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
    if (sr.isNull())
        sr = src.rect();
    const QRect inside = sr.intersected(src.rect());
    dx += inside.x() - sr.x();
    dy += inside.y() - sr.y();
    int sx = inside.x(), sy = inside.y(), w = inside.width(), h = inside.height();
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min(w, dst->width() - dx);
    h = std::min(h, dst->height() - dy);
    if (w <= 0 || h <= 0)
        return;
    for (int r = 0; r < h; ++r) {
        std::memcpy(reinterpret_cast<QRgb *>(dst->scanLine(dy + r)) + dx,
                    reinterpret_cast<const QRgb *>(src.constScanLine(sy + r)) + sx,
                    size_t(w) * sizeof(QRgb));
    }
}

// The caption's font with the measures every step uses; single-character advances are
// measured once per character.
struct CaptionFont
{
    explicit CaptionFont(const QFont &f) : font(f), metrics(f) {}
    QFont font;
    QFontMetrics metrics;
    QHash<QString, int> advances;

    int advance(const QString &ch)
    {
        auto it = advances.constFind(ch);
        if (it != advances.constEnd())
            return *it;
        const int a = metrics.horizontalAdvance(ch);
        advances.insert(ch, a);
        return a;
    }
};

} // namespace

// A caption's text as laid out: the strip's slots from left to right with where each starts
// (xs holds one more: the strip's end) and the rows of ink above and below the font's box,
// or the records of wrapped lines. A preview asks for one page or window at a time; the
// layout of the text stays the same from one to the next and is kept.
struct CaptionLayout
{
    bool ready = false;
    std::shared_ptr<LEDShapedText> strip;
    QVector<int> order;
    QVector<qint64> xs;
    int above = 0;
    int below = 0;
    QVector<LEDTextRun> runs;
};

struct CaptionLayouts
{
    QCache<QString, CaptionLayout> cache{8};
    // The pixel sizes "fit the area" chose, by font, area, effect and text.
    QCache<QString, QPair<int, int>> fitted{32};
};

namespace {

int aligned(int code, int outer, int inner)
{
    if (code == 0)
        return 0;
    if (code == 2)
        return outer - inner;
    return (outer - inner) / 2;
}

} // namespace

QColor LEDTextPen::next()
{
    if (mode != Random || palette.isEmpty())
        return colour;
    const int n = palette.size();
    if (n == 1)
        return QColor(palette.first());
    int index = 0;
    do {
        index = int(KAVRandom::next() % quint32(n));
    } while (index == previous);
    previous = index;
    return QColor(palette.at(index));
}

QString LEDImageDrawer::captionText(const KAVInfo *item, bool horizontalStrip)
{
    QString text = item ? item->content() : QString();
    if (text == QLatin1String("DFCPT"))
        text = tr("PleaseInputMessage");
    if (item && item->textReverse()) {
        // A character keeps its marks when the order turns.
        QStringList chars = LEDShapedText::clusters(text);
        std::reverse(chars.begin(), chars.end());
        text = chars.join(QString());
    }
    if (!text.isEmpty()) {
        if (horizontalStrip) {
            text.remove(QLatin1Char('\n'));
            text.remove(kLineBreak);
        } else {
            int end = text.size();
            while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\n')))
                --end;
            text.truncate(end);
        }
    }
    text.replace(QLatin1Char('\n'), kLineBreak);
    return text;
}

QStringList LEDImageDrawer::captionParagraphs(const QString &text, bool horizontalStrip)
{
    QStringList paragraphs = text.split(kLineBreak, Qt::KeepEmptyParts);
    if (horizontalStrip)
        return {paragraphs.join(QString())};
    for (QString &p : paragraphs) {
        if (p.isEmpty())
            p = QStringLiteral(" ");
    }
    return paragraphs;
}

QStringList LEDImageDrawer::randomPalette(int colourType)
{
    switch (colourType) {
    case 0:
        return {QStringLiteral("red")};
    case 1:
        return {QStringLiteral("red"), QStringLiteral("lime"), QStringLiteral("yellow")};
    case 2:
        return {QStringLiteral("red"),  QStringLiteral("lime"),    QStringLiteral("yellow"),
                QStringLiteral("blue"), QStringLiteral("cyan"),    QStringLiteral("magenta"),
                QStringLiteral("white")};
    default:
        return {};
    }
}

LEDTextPen LEDImageDrawer::textPen(KAVInfo *item, int colourType)
{
    LEDTextPen pen;
    const QString value = item ? item->color() : QString();
    if (value.startsWith(QLatin1String("JBZ"))) {
        pen.mode = LEDTextPen::Texture;
        pen.colour = QColor(Qt::white);
        pen.texture = QStringLiteral(":/background/XCZ/") + value.mid(3) + QStringLiteral(".png");
    } else if (value.startsWith(QLatin1String("random"))) {
        const bool exact = value == QLatin1String("random");
        if (exact && colourType == 0)
            item->setColor(QStringLiteral("red"));
        const QStringList palette = exact ? randomPalette(colourType) : QStringList();
        // Without a palette of two or more colours the text is red.
        pen.colour = QColor(Qt::red);
        if (palette.size() > 1) {
            pen.mode = LEDTextPen::Random;
            pen.palette = palette;
        }
    } else {
        pen.colour = QColor(value);
    }
    return pen;
}

void LEDImageDrawer::colourByTexture(QImage *image, const QString &texture, int width, int height,
                                     const QColor &background)
{
    if (!image || image->isNull())
        return;
    const int tw = std::max(128, std::min(width, height));
    const int th = std::max(1, height);
    // Every page of a preview is coloured with the same tile: it is made once.
    thread_local QCache<QString, QImage> tiles(8);
    // One pass: the texture's name comes from the item and may hold "%2".
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(texture, QString::number(tw), QString::number(th),
                                                          QString::number(background.rgba()));
    const QImage *cached = tiles.object(key);
    if (!cached) {
        const QImage source(texture);
        if (source.isNull())
            return;
        auto *made = new QImage(filled(tw, th, background));
        {
            QPainter p(made);
            p.drawImage(0, 0, source.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        tiles.insert(key, made);
        cached = made;
    }
    const QImage tile = *cached;
    if (image->format() != QImage::Format_ARGB32)
        *image = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image->height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        const QRgb *from = reinterpret_cast<const QRgb *>(tile.constScanLine(y % th));
        for (int x = 0, tx = 0; x < image->width(); ++x) {
            if (!isBlack(line[x]))
                line[x] = (line[x] & 0xff000000u) | (from[tx] & 0x00ffffffu);
            if (++tx == tw)
                tx = 0;
        }
    }
}

void LEDImageDrawer::drawOutline(QPainter *painter, int x, int y, const QString &colour,
                                 const QString &text)
{
    if (!painter || colour == QLatin1String("random") || colour == QLatin1String("0"))
        return;
    static const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                      {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QColor(colour));
    for (const auto &o : offsets)
        painter->drawText(x + o[0], y + o[1], text);
    painter->restore();
}

namespace {

// Copies the pixels of source that are not the background into dst at (dx, dy), within
// clip: ink that reaches past the rows of its own line lands on what is drawn there.
void overlay(QImage *dst, int dx, int dy, const QImage &source, const QRect &clip, QRgb background)
{
    const QImage src = source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
    const QRect target =
        QRect(dx, dy, src.width(), src.height()).intersected(clip).intersected(dst->rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        QRgb *to = reinterpret_cast<QRgb *>(dst->scanLine(y));
        const QRgb *from = reinterpret_cast<const QRgb *>(src.constScanLine(y - dy));
        for (int x = target.left(); x <= target.right(); ++x) {
            const QRgb p = from[x - dx];
            if (p != background)
                to[x] = p;
        }
    }
}

// Text drawn with room for its ink above and below the font's box: the box is the rows
// [above, above + box height) of the image.
struct Inked
{
    QImage image;
    int above = 0;
};

// One caption render: the item's settings, its font, its records and the drawing steps.
struct CaptionJob
{
    CaptionJob(const QFont &font) : f(font) {}

    CaptionFont f;
    CaptionLayout *layout = nullptr;
    LEDTextPen pen;
    QString outline;
    QColor background;
    bool send = false;
    bool hStrip = false;
    bool vStrip = false;
    int W = 0, H = 0, rotate = 0;
    int charSP = 0, rowSP = 0, addY = 0, xAlign = 1, yAlign = 1;
    int ascent = 0, fontH = 1, adj = 0, lineH = 1, lineHc = 1, step = 1;
    // Rows a line moves down (up when negative) inside its place so that its marks show:
    // set by "fit the area" only.
    int nudge = 0;
    // Letters with marks and shaped scripts may set ink outside the font's box: it is drawn
    // over the rows around the line. Other text is drawn within its box.
    bool inkBeyond = false;

    bool across() const { return rotate == 1 || rotate == 3; }
    QRgb bg() const { return background.rgba(); }

    // A line or record of a paragraph in its slots; a paragraph read right to left keeps
    // that direction in every line of it.
    std::unique_ptr<LEDShapedText> shape(const QString &text, bool rightToLeft)
    {
        return std::make_unique<LEDShapedText>(f.font, text,
                                               rightToLeft ? Qt::RightToLeft : Qt::LeftToRight,
                                               &f.advances);
    }

    // The rows of ink a text has above and below a box of that height.
    void margins(const LEDShapedText &t, int box, int *above, int *below) const
    {
        *above = *below = 0;
        if (!inkBeyond)
            return;
        int top = 0, bottom = 0;
        t.inkRows(&top, &bottom);
        *above = std::max(0, -top - ascent);
        *below = std::max(0, bottom - (box - ascent));
    }

    // The outline of one slot: the slot eight times in the outline colour around (x, y).
    void outlineSlot(QPainter *p, const LEDShapedText &t, int slot, int x, int y) const
    {
        if (outline == QLatin1String("random") || outline == QLatin1String("0"))
            return;
        static const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                          {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
        p->save();
        p->setBrush(Qt::NoBrush);
        p->setPen(QColor(outline));
        for (const auto &o : offsets)
            t.draw(p, slot, x + o[0], y + o[1]);
        p->restore();
    }

    // Draws the slots listed in drawn, one at a time, into a fresh line image (width x font
    // height and the margins), the line's left end at x0 and the baseline at the ascent,
    // each in its own colour with its outline first. Slots of a strip land on the same
    // pixels whether a window of the strip or the whole strip is drawn.
    Inked slotsImage(const LEDShapedText &t, const QVector<int> &drawn, int x0, int width,
                     int above, int below)
    {
        Inked out{filled(width, above + fontH + below, background), above};
        QPainter p(&out.image);
        p.setFont(f.font);
        const int y = above + ascent;
        for (const int i : drawn) {
            const QColor c = pen.next();
            outlineSlot(&p, t, i, x0, y);
            p.setPen(c);
            t.draw(&p, i, x0, y);
        }
        return out;
    }

    // A whole line in the fixed colour: the text as the text layout draws it.
    Inked lineImage(const LEDShapedText &t, int width, int above, int below)
    {
        if (pen.mode == LEDTextPen::Random)
            return slotsImage(t, t.visualOrder(), 0, width, above, below);
        Inked out{filled(width, above + fontH + below, background), above};
        QPainter p(&out.image);
        p.setFont(f.font);
        const int y = above + ascent;
        if (!t.shaped()) {
            p.setLayoutDirection(Qt::LeftToRight);
            LEDImageDrawer::drawOutline(&p, 0, y, outline, t.text());
            p.setPen(pen.colour);
            p.drawText(0, y, t.text());
        } else {
            for (int i = 0; i < t.count(); ++i)
                outlineSlot(&p, t, i, 0, y);
            p.setPen(pen.colour);
            for (int i = 0; i < t.count(); ++i)
                t.draw(&p, i, 0, y);
        }
        return out;
    }

    // A line image stretched to lineH rows for the font's box; its ink above and below the
    // box in proportion.
    Inked stretched(const Inked &in) const
    {
        if (adj == 0)
            return in;
        const int w = in.image.width();
        const int below = in.image.height() - in.above - fontH;
        auto scaled = [&](int top, int rows, int to) {
            return in.image.copy(0, top, w, rows)
                .scaled(w, to, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        };
        if (in.above == 0 && below == 0)
            return {in.image.scaled(w, lineH, Qt::IgnoreAspectRatio, Qt::FastTransformation), 0};
        auto part = [&](int rows) {
            return rows > 0 ? std::max(1, (rows * lineH + fontH / 2) / fontH) : 0;
        };
        const int a = part(in.above), b = part(below);
        Inked out{filled(w, a + lineH + b, background), a};
        if (a > 0)
            blit(&out.image, 0, 0, scaled(0, in.above, a));
        blit(&out.image, 0, a, scaled(in.above, fontH, lineH));
        if (b > 0)
            blit(&out.image, 0, a + lineH, scaled(in.above + fontH, below, b));
        return out;
    }

    // Places a stretched line image: the rows band .. band + rows of its box opaque at (x, y),
    // its ink above and below the box over what is there, within clip.
    void place(QImage *image, const Inked &line, int x, int y, int width, int band, int rows,
               const QRect &clip) const
    {
        blit(image, x, y, line.image, QRect(0, line.above + band, width, rows));
        const int below = line.image.height() - line.above - lineH;
        if (line.above > 0)
            overlay(image, x, y - band - line.above, line.image.copy(0, 0, width, line.above), clip,
                    bg());
        if (below > 0)
            overlay(image, x, y - band + lineH,
                    line.image.copy(0, line.above + lineH, width, below), clip, bg());
    }

    // One slot turned by rotate quarter turns, in its own colour, in a cell of its width by
    // lineH with room for its ink beyond; *box receives where the cell's lineH rows went.
    QImage turnedSlot(const LEDShapedText &t, int slot, QRect *box)
    {
        int top = 0, bottom = 0;
        if (inkBeyond)
            t.inkRows(slot, &top, &bottom);
        const int above = std::max(0, -top - ascent);
        const int below = std::max(0, bottom - (lineH - ascent));
        const int w = atLeastOne(t.width(slot));
        QImage cell = filled(w, above + lineH + below, background);
        {
            QPainter p(&cell);
            p.setFont(f.font);
            const QColor c = pen.next();
            outlineSlot(&p, t, slot, -t.left(slot), above + ascent);
            p.setPen(c);
            t.drawAlone(&p, slot, 0, above + ascent);
        }
        switch (rotate) {
        case 1: // a quarter turn to the left: the cell's top rows become its left columns
            *box = QRect(above, 0, lineH, w);
            break;
        case 2:
            *box = QRect(0, below, w, lineH);
            break;
        case 3:
            *box = QRect(below, 0, lineH, w);
            break;
        default:
            *box = QRect(0, above, w, lineH);
        }
        QImage turned = cell.transformed(QTransform().rotate(-90.0 * rotate), Qt::FastTransformation);
        return turned.format() == QImage::Format_ARGB32
                   ? turned
                   : turned.convertToFormat(QImage::Format_ARGB32);
    }

    // A turned slot with its box at (x, y) of image, the ink beyond the box laid over.
    void placeTurned(QImage *image, const QImage &turned, const QRect &box, int x, int y,
                     const QRect &clip) const
    {
        blit(image, x, y, turned, box);
        if (turned.size() != box.size())
            overlay(image, x - box.x(), y - box.y(), turned, clip, bg());
    }

    // A record as one row of turned slots, thickness high: across the line a step apart,
    // upside down where the line has them.
    QImage turnedRow(const LEDTextRun &run)
    {
        QImage row = filled(atLeastOne(run.length), atLeastOne(run.thickness), background);
        const auto t = shape(run.text, run.rightToLeft);
        for (int i = 0; i < t->count(); ++i) {
            QRect box;
            const QImage turned = turnedSlot(*t, i, &box);
            const int x = across() ? step * i : t->left(i);
            placeTurned(&row, turned, box, x, (run.thickness - box.height()) / 2, row.rect());
        }
        return row;
    }
};


// One wrapped line of rotate 0 at row y of image: drawn at font height, stretched to lineH,
// its middle lineHc rows placed by the horizontal alignment; ink beyond the font's box is
// laid over its neighbours within clip.
void drawLine(CaptionJob &job, const LEDTextRun &run, QImage *image, int y, const QRect &clip)
{
    const auto t = job.shape(run.text, run.rightToLeft);
    int above = 0, below = 0;
    job.margins(*t, job.fontH, &above, &below);
    const Inked line = job.stretched(job.lineImage(*t, atLeastOne(run.length), above, below));
    const int x = aligned(job.xAlign, job.W, run.length);
    // A line taller than its place shows other rows of itself; a line that fits its place
    // moves with it.
    int band = (job.lineH - job.lineHc) / 2;
    if (job.lineHc < job.lineH)
        band -= job.nudge;
    else
        y += job.nudge;
    job.place(image, line, x, y, run.length, band, job.lineHc, clip);
}

struct CaptionSizes
{
    int frames = 1;
    int contentW = 0;
    int contentH = 0;
    // The records as laid out, before a preview picks its window.
    QVector<LEDTextRun> records;
};

// The advance of the first n clusters of a text.
int prefixAdvance(CaptionJob &job, const QStringList &clusters, int n)
{
    return job.f.metrics.horizontalAdvance(clusters.mid(0, n).join(QString()));
}

// The horizontal strip's slots: the text repeated head to tail in send mode when it is
// shorter than the area, cut at the longest edge; for text along the strip the slots from
// left to right and where each starts, for turned text across it the slots in reading order
// a step apart.
void layOutStrip(CaptionJob &job, KAVInfo *item, const QString &paragraph, CaptionLayout *layout)
{
    QString text = paragraph;
    auto t = job.shape(text, LEDShapedText::direction(text) == Qt::RightToLeft);
    if (job.send && t->length() > 0 && t->length() < job.W && item->textHeadCloseToTail()) {
        text = text.repeated(ceilDiv(job.W, t->length()));
        t = job.shape(text, LEDShapedText::direction(text) == Qt::RightToLeft);
    }
    const bool rtl = LEDShapedText::direction(text) == Qt::RightToLeft;
    if (!job.across()) {
        if (t->length() > kMaxEdge && !t->shaped()) {
            // Characters side by side: their advances summed find the cut.
            QVector<qint64> sums(t->count() + 1);
            sums[0] = 0;
            for (int i = 0; i < t->count(); ++i)
                sums[i + 1] = sums[i] + t->width(i);
            int n = std::min<int>(kMaxEdge / job.fontH, t->count());
            while (n > 0 && sums[n] > kMaxEdge)
                --n;
            while (n < t->count() && sums[n + 1] < kMaxEdge)
                ++n;
            int cut = 0;
            for (int i = 0; i < n; ++i)
                cut += t->text(i).size();
            text = text.left(cut);
            t = job.shape(text, rtl);
        } else if (t->length() > kMaxEdge) {
            // Shaped text: the longest run of whole clusters from the start that stays within
            // the edge.
            const QStringList clusters = LEDShapedText::clusters(text);
            int lo = 0, hi = int(clusters.size());
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                if (prefixAdvance(job, clusters, mid) < kMaxEdge)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            text = clusters.mid(0, lo).join(QString());
            t = job.shape(text, rtl);
        }
        layout->order = t->visualOrder();
        layout->xs.resize(t->count() + 1);
        qint64 end = t->length();
        for (int k = 0; k < t->count(); ++k) {
            const int slot = layout->order.at(k);
            layout->xs[k] = t->left(slot);
            // A shaped slot's edges are whole pixels around its glyphs: the last may end
            // a pixel past the line's advance.
            if (t->shaped())
                end = std::max<qint64>(end, t->left(slot) + t->width(slot));
        }
        layout->xs[t->count()] = end;
        int above = 0, below = 0;
        job.margins(*t, job.fontH, &above, &below);
        layout->above = above;
        layout->below = below;
    } else {
        if (qint64(job.step) * t->count() - job.charSP > kMaxEdge) {
            const int n = std::max(0, (job.charSP + kMaxEdge) / job.step);
            int cut = 0;
            for (int i = 0; i < std::min(n, t->count()); ++i)
                cut += t->text(i).size();
            text = text.left(cut);
            t = job.shape(text, rtl);
        }
        layout->order.resize(t->count());
        std::iota(layout->order.begin(), layout->order.end(), 0);
        layout->xs.clear();
    }
    layout->strip = std::shared_ptr<LEDShapedText>(t.release());
}

// The horizontal strip: one record along the whole text.
QImage renderStrip(CaptionJob &job, KAVInfo *item, const QString &paragraph, CaptionSizes *sizes)
{
    const int W = job.W, H = job.H;
    if (!job.layout->ready) {
        layOutStrip(job, item, paragraph, job.layout);
        job.layout->ready = true;
    }
    const LEDShapedText &t = *job.layout->strip;
    const QVector<int> &order = job.layout->order;
    const QVector<qint64> &xs = job.layout->xs;
    const int n = t.count();
    const qint64 length = job.across() ? qint64(job.step) * n - job.charSP : xs.value(n);
    const int len = int(std::max<qint64>(0, length));
    sizes->records = {{t.text(), job.lineH, len}};
    const int pages = atLeastOne(ceilDiv(len, W));
    item->setPageCount(pages);
    int c = std::clamp(item->currentPage(), 0, pages - 1);
    sizes->frames = 1;
    sizes->contentW = std::max(len, W);
    sizes->contentH = H;

    const int imageW = job.send ? std::min(std::max(len, W), kMaxEdge) : W;
    QImage image = filled(imageW, std::min(H, kMaxEdge), job.background);
    job.pen.restart();
    // Shaped glyphs may reach past their slot (joins, tails): windows and parts take their
    // neighbours within a line height in, so that every part shows what the whole strip does.
    const int slack = t.shaped() ? job.fontH : 0;

    // The slots [from, to) in the order they are drawn, and where the first of them starts.
    int from = 0, to = n;
    qint64 x0 = 0;
    if (!job.send) {
        if (job.across()) {
            from = int(std::min<qint64>(qint64(c) * W / job.step, n));
            to = int(std::min<qint64>(qint64(from) + W / job.step + 2, n));
            x0 = qint64(job.step) * from - qint64(c) * W;
        } else {
            if (qint64(c) * W >= len)
                c = std::max(0, (len - 1) / W);
            from = 0;
            while (from < n && xs[from + 1] + slack <= qint64(c) * W)
                ++from;
            to = from;
            while (to < n && xs[to + 1] - slack <= qint64(c + 1) * W)
                ++to;
            to = std::min(to + 1, n);
            x0 = xs[from] - qint64(c) * W;
        }
    }
    item->setCurrentPage(c);

    if (job.rotate == 0) {
        // The line drawn at font height, stretched to lineH; beyond the painter's 32767
        // limit the rest goes into a second line image placed at the split.
        const int top = (H - job.lineH) / 2 + job.addY + job.nudge;
        auto part = [&](int a, int b, qint64 at) {
            if (a >= b)
                return;
            int a2 = a, b2 = b;
            while (slack > 0 && a2 > 0 && xs[a2] > xs[a] - slack)
                --a2;
            while (slack > 0 && b2 < n && xs[b2] < xs[b] + slack)
                ++b2;
            const int w = int(xs[b] - xs[a]) + 2 * slack;
            const QVector<int> drawn = order.mid(a2, b2 - a2);
            const Inked line = job.stretched(job.slotsImage(t, drawn, int(slack - xs[a]),
                                                            atLeastOne(w), job.layout->above,
                                                            job.layout->below));
            job.place(&image, line, int(at) - slack, top, line.image.width(), 0, job.lineH,
                      image.rect());
        };
        int split = to;
        while (split > from && xs[split] - xs[from] > 32767)
            --split;
        part(from, split, x0);
        part(split, to, x0 + xs[split] - xs[from]);
    } else {
        for (int k = from; k < to; ++k) {
            const qint64 x = job.across() ? x0 + qint64(job.step) * (k - from)
                                          : x0 + xs[k] - xs[from];
            if (!job.send && x > W)
                break;
            QRect box;
            const QImage turned = job.turnedSlot(t, order.at(k), &box);
            job.placeTurned(&image, turned, box, int(x), (H - box.height()) / 2 + job.addY,
                            image.rect());
        }
    }
    return image;
}

// The end of the longest run of whole clusters from chars[start] whose line fits the width,
// at least one cluster.
int fittingClusters(CaptionJob &job, const QStringList &chars, int start)
{
    const int W = job.W;
    int i = start;
    qint64 sum = job.f.advance(chars.at(i++));
    while (i < chars.size()) {
        const int a = job.f.advance(chars.at(i));
        if (sum + a - job.charSP > W)
            break;
        sum += a;
        ++i;
    }
    // The summed advances find the cut; the line's own advance, which rounds once instead of
    // per character and joins what the script joins, settles it.
    QString line = chars.mid(start, i - start).join(QString());
    while (i - start > 1 && job.f.metrics.horizontalAdvance(line) - job.charSP > W) {
        --i;
        line = chars.mid(start, i - start).join(QString());
    }
    while (i < chars.size()) {
        const QString longer = line + chars.at(i);
        if (job.f.metrics.horizontalAdvance(longer) - job.charSP > W)
            break;
        line = longer;
        ++i;
    }
    return i;
}

// The text without the spaces at its end; empty for a text of spaces only.
QString withoutTrailingSpace(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The records of wrapped lines: greedy lines of whole clusters for text along the line,
// runs of slots for turned text. Text that joins or stacks (or has letters with marks) breaks
// between words, and inside a word only where the word alone is wider than the line, so that
// no letter at a cut loses its joined form; other text breaks at any character, which keeps
// its play data the same. A preview stops once it has twice the area's height of turned rows.
QVector<LEDTextRun> layOutLines(CaptionJob &job, const QStringList &paragraphs)
{
    const int W = job.W, H = job.H;
    QVector<LEDTextRun> runs;
    qint64 thicknessSum = 0;
    const auto advanceOf = [&job](const QString &text) {
        return job.f.metrics.horizontalAdvance(text) - job.charSP;
    };
    for (const QString &paragraph : paragraphs) {
        const bool rtl = LEDShapedText::direction(paragraph) == Qt::RightToLeft;
        // Spaces end no line on the screen: they are dropped where a line ends, and spaces
        // alone make no line.
        const auto addLine = [&](const QString &text) {
            const QString line = withoutTrailingSpace(text);
            if (!line.isEmpty())
                runs.append({line, std::min(job.lineHc, H), advanceOf(line), rtl});
        };
        if (!job.across() && LEDShapedText::hasMarks(paragraph)) {
            QString line;
            for (const QString &word : LEDShapedText::lineBreakPieces(paragraph)) {
                if (!line.isEmpty() && advanceOf(withoutTrailingSpace(line + word)) <= W) {
                    line += word;
                    continue;
                }
                if (!line.isEmpty())
                    addLine(line);
                line = word;
                if (advanceOf(withoutTrailingSpace(word)) <= W)
                    continue;
                // A word wider than the line alone: cut between its clusters, its last piece
                // starting the next line. Its spaces are not cut with it: they follow the last
                // piece, so that they end that line or part it from the next word.
                const QString letters = withoutTrailingSpace(word);
                const QStringList chars = LEDShapedText::clusters(letters);
                int i = 0;
                while (i < chars.size()) {
                    const int end = fittingClusters(job, chars, i);
                    line = chars.mid(i, end - i).join(QString());
                    if (end < chars.size())
                        addLine(line);
                    i = end;
                }
                line += word.mid(letters.size());
            }
            if (!line.isEmpty())
                addLine(line);
        } else if (!job.across()) {
            const QStringList chars = LEDShapedText::clusters(paragraph);
            int i = 0;
            while (i < chars.size()) {
                const int end = fittingClusters(job, chars, i);
                const QString line = chars.mid(i, end - i).join(QString());
                runs.append({line, std::min(job.lineHc, H), advanceOf(line), rtl});
                i = end;
            }
        } else {
            const auto t = job.shape(paragraph, rtl);
            const int n = atLeastOne((job.charSP + W) / job.step);
            bool full = false;
            for (int i = 0; i < t->count(); i += n) {
                const int end = std::min(i + n, t->count());
                QString text;
                int thickness = 0;
                for (int k = i; k < end; ++k) {
                    text += t->text(k);
                    thickness = std::max(thickness, t->width(k));
                }
                runs.append({text, thickness, job.step * (end - i) - job.charSP, rtl});
                thicknessSum += thickness;
                if (!job.send && thicknessSum > 2 * H) {
                    full = true;
                    break;
                }
            }
            if (full)
                break;
        }
    }
    return runs;
}

// Lines per page of text along the line: as many as the area's height holds, at least one.
int linesPerPageOf(const CaptionJob &job, int count)
{
    return std::clamp((job.rowSP + job.H) / atLeastOne(job.lineHc + job.rowSP), 1,
                      std::max(count, 1));
}

// Wrapped lines: paged effects and the vertical strip.
QImage renderLines(CaptionJob &job, KAVInfo *item, const QStringList &paragraphs, CaptionSizes *sizes)
{
    const int W = job.W, H = job.H;
    if (!job.layout->ready) {
        job.layout->runs = layOutLines(job, paragraphs);
        job.layout->ready = true;
    }
    const QVector<LEDTextRun> &runs = job.layout->runs;
    sizes->records = runs;
    const int count = runs.size();
    int pages = 1, linesPerPage = std::max(count, 1);
    int imageH = H;
    if (job.vStrip) {
        qint64 contentH = 0;
        if (job.across()) {
            for (const LEDTextRun &r : runs)
                contentH += r.thickness + job.rowSP;
        } else {
            contentH = qint64(job.lineHc + job.rowSP) * count;
        }
        contentH -= job.rowSP;
        pages = atLeastOne(ceilDiv(contentH, H));
        sizes->frames = 1;
        sizes->contentW = W;
        // The content keeps its height; only the image stops at the longest edge.
        sizes->contentH = int(std::clamp<qint64>(contentH, H, std::numeric_limits<int>::max()));
        imageH = std::min(sizes->contentH, kMaxEdge);
    } else {
        if (!job.across()) {
            linesPerPage = linesPerPageOf(job, count);
            pages = atLeastOne(ceilDiv(count, linesPerPage));
        } else {
            int onPage = 0, largest = 0;
            qint64 used = 0;
            pages = 0;
            for (const LEDTextRun &r : runs) {
                if (onPage > 0 && used + r.thickness + qint64(job.rowSP) * onPage <= H) {
                    used += r.thickness;
                    ++onPage;
                    continue;
                }
                if (onPage > 0)
                    largest = std::max(largest, onPage);
                ++pages;
                onPage = 1;
                used = r.thickness;
            }
            pages = atLeastOne(pages);
            linesPerPage = largest > 0 ? largest : std::max(count, 1);
        }
        pages = std::min(pages, atLeastOne(kMaxEdge / H));
        sizes->frames = pages;
        sizes->contentW = W;
        sizes->contentH = H;
        imageH = std::min(qint64(pages) * H, qint64(kMaxEdge));
    }
    item->setPageCount(pages);
    const int c = std::clamp(item->currentPage(), 0, pages - 1);
    item->setCurrentPage(c);

    QImage image = filled(W, job.send ? imageH : H, job.background);
    // Preview pages show the strip or the page stack moved up by whole pages.
    const int shift = job.send ? 0 : c * H;

    if (job.vStrip && !job.across()) {
        job.pen.restart();
        const int pitch = job.lineHc + job.rowSP;
        // Ink beyond a line's box may reach a line height into its neighbours' rows.
        const int reach = job.inkBeyond ? job.fontH : 0;
        for (int i = 0; i < count; ++i) {
            const qint64 y = qint64(job.addY) + qint64(i) * pitch - shift;
            if (y - reach >= image.height())
                break;
            if (y + job.lineHc + reach <= 0)
                continue;
            // A line outside the window shows only the ink it lays over its neighbours; the
            // colours of the lines inside go on as if it were not drawn.
            const bool outside = y >= image.height() || y + job.lineHc <= 0;
            const LEDTextPen kept = job.pen;
            drawLine(job, runs.at(i), &image, int(y), image.rect());
            if (outside)
                job.pen = kept;
        }
        return image;
    }
    if (!job.across() && job.rotate == 0) {
        const int first = job.send ? 0 : c;
        const int last = job.send ? pages - 1 : c;
        for (int page = first; page <= last; ++page) {
            const int start = page * linesPerPage;
            const int k = std::min(linesPerPage, count - start);
            if (k <= 0)
                break;
            const int block = k * job.lineHc + (k - 1) * job.rowSP;
            const int pageTop = page * H - shift;
            int y = aligned(job.yAlign, H, block) + job.addY;
            job.pen.restart();
            for (int i = start; i < start + k; ++i) {
                drawLine(job, runs.at(i), &image, pageTop + y, QRect(0, pageTop, W, H));
                y += job.lineHc + job.rowSP;
            }
        }
        return image;
    }

    // Turned characters: rows of them stacked into page images.
    const int heightOfPages = job.vStrip ? imageH : H;
    QVector<LEDTextRun> window = runs;
    if (!job.send && !job.vStrip)
        window = runs.mid(std::min(count, c * linesPerPage), linesPerPage);
    int pageTop = job.vStrip ? -shift : 0;
    for (int i = 0; i < window.size() && pageTop < image.height();) {
        int j = i + 1;
        qint64 used = window.at(i).thickness;
        if (window.at(i).thickness + job.rowSP <= heightOfPages) {
            while (j < window.size() && used + job.rowSP + window.at(j).thickness <= heightOfPages) {
                used += job.rowSP + window.at(j).thickness;
                ++j;
            }
        }
        int pageW = 1;
        for (int k = i; k < j; ++k)
            pageW = std::max(pageW, window.at(k).length);
        QImage pageImage = filled(pageW, atLeastOne(int(used)), job.background);
        job.pen.restart();
        int rowTop = 0;
        for (int k = i; k < j; ++k) {
            blit(&pageImage, 0, rowTop, job.turnedRow(window.at(k)));
            rowTop += window.at(k).thickness + job.rowSP;
        }
        const int x = aligned(job.xAlign, W, pageImage.width());
        const int offset = aligned(job.yAlign, heightOfPages, pageImage.height());
        const int y = offset + job.addY;
        if (offset >= 0)
            blit(&image, x, pageTop + y, pageImage);
        else
            blit(&image, x, pageTop, pageImage, QRect(0, -y, pageImage.width(), H));
        pageTop += H;
        i = j;
    }
    return image;
}

QImage renderCaption(CaptionJob &job, KAVInfo *item, const QStringList &paragraphs,
                     CaptionSizes *sizes)
{
    if (job.hStrip)
        return renderStrip(job, item, paragraphs.value(0), sizes);
    return renderLines(job, item, paragraphs, sizes);
}

// The caption's font at a pixel size, with the measures every step uses.
QFont captionFont(const KAVInfo *item, int px)
{
    QFont font(item->fontFamily());
    font.setPixelSize(px);
    font.setLetterSpacing(QFont::AbsoluteSpacing, std::max(item->charSP(), -(px / 2)));
    font.setWeight(item->fontBold() ? 87 : 50);
    font.setItalic(item->fontItalic());
    font.setUnderline(item->fontUnderLine());
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void setUp(CaptionJob &job, const KAVInfo *item, int W, int H, bool hStrip, bool vStrip)
{
    job.hStrip = hStrip;
    job.vStrip = vStrip;
    job.W = W;
    job.H = H;
    job.rotate = item->rotate() & 3;
    job.charSP = std::max(item->charSP(), -(job.f.font.pixelSize() / 2));
    job.rowSP = item->rowSP();
    job.addY = item->addY();
    job.xAlign = item->xAlign();
    job.yAlign = item->yAlign();
    job.ascent = job.f.metrics.ascent();
    job.fontH = atLeastOne(job.f.metrics.height());
    job.adj = 2 * item->heightAdjustment();
    // A negative height adjustment may not shrink a line to nothing.
    job.lineH = atLeastOne(job.f.metrics.height() + job.adj);
    job.lineHc = (vStrip && job.rotate == 0) ? job.lineH : std::min(job.lineH, H);
    job.step = atLeastOne(job.lineH + job.charSP);
}

// A line's inked rows from the top of its lineH rows (stretched with the line), turned
// upside down where the characters are; false for a line without ink.
bool inkedRows(CaptionJob &job, const QString &text, bool rtl, int *top, int *bottom)
{
    const auto t = job.shape(text, rtl);
    int a = 0, b = 0;
    t->inkRows(&a, &b);
    if (a == b)
        return false;
    a += job.ascent;
    b += job.ascent;
    if (job.adj != 0) {
        a = int(std::floor(double(a) * job.lineH / job.fontH));
        b = int(std::ceil(double(b) * job.lineH / job.fontH));
    }
    *top = job.rotate == 2 ? job.lineH - b : a;
    *bottom = job.rotate == 2 ? job.lineH - a : b;
    return true;
}

// Whether, at the job's font size, every line's ink shows whole: inside the area, and,
// within the font's box, inside the rows of the line that are drawn.
bool inkInside(CaptionJob &job, const QVector<LEDTextRun> &runs)
{
    const int H = job.H;
    const int count = runs.size();
    const int perPage = job.rotate == 2 ? 1 : linesPerPageOf(job, count);
    const int band = (job.lineH - job.lineHc) / 2;
    for (int i = 0; i < count; ++i) {
        int a = 0, b = 0;
        if (!inkedRows(job, runs.at(i).text, runs.at(i).rightToLeft, &a, &b))
            continue;
        if (job.rotate == 2) {
            // A row of upside-down characters keeps what lies within its thickness.
            const int thickness = runs.at(i).thickness;
            const int top = (thickness - job.lineH) / 2;
            if (top + a < 0 || top + b > thickness)
                return false;
            continue;
        }
        // The rows of the box outside the drawn band never show.
        const int boxTop = std::max(a, 0), boxBottom = std::min(b, job.lineH);
        if (boxTop < boxBottom && (boxTop < band || boxBottom > band + job.lineHc))
            return false;
        const int k = std::min(perPage, count - i / perPage * perPage);
        const int block = k * job.lineHc + (k - 1) * job.rowSP;
        const int y = aligned(job.yAlign, H, block) + job.addY
                      + (i % perPage) * (job.lineHc + job.rowSP) - band;
        if (y + a < 0 || y + b > H)
            return false;
    }
    return true;
}

struct Fit
{
    bool fits = false;
    int nudge = 0;
};

// Whether the text's ink shows whole at the job's font size, and how far its lines move for
// it. A line that has the area to itself (a strip, or a page of one line) may move inside
// it; lines sharing a page stay where they stand.
Fit fitAt(CaptionJob &job, const QStringList &paragraphs)
{
    const int H = job.H;
    QVector<LEDTextRun> runs;
    if (job.hStrip)
        runs = {{paragraphs.value(0), job.lineH, 0,
                 LEDShapedText::direction(paragraphs.value(0)) == Qt::RightToLeft}};
    else
        runs = layOutLines(job, paragraphs);
    if (job.hStrip && job.rotate != 0) {
        // Upside-down characters stand where they are.
        int a = 0, b = 0;
        if (!inkedRows(job, runs.first().text, runs.first().rightToLeft, &a, &b))
            return {true, 0};
        const int top = (H - job.lineH) / 2 + job.addY;
        return {top + a >= 0 && top + b <= H, 0};
    }
    if (job.rotate != 0 || linesPerPageOf(job, runs.size()) > 1)
        return {inkInside(job, runs), 0};
    int a = 0, b = 0;
    bool any = false;
    for (const LEDTextRun &r : runs) {
        int ra = 0, rb = 0;
        if (!inkedRows(job, r.text, r.rightToLeft, &ra, &rb))
            continue;
        a = any ? std::min(a, ra) : ra;
        b = any ? std::max(b, rb) : rb;
        any = true;
    }
    // Where the line's box stands in the area.
    const int top = (job.hStrip ? (H - job.lineH) / 2
                                : aligned(job.yAlign, H, job.lineHc) - (job.lineH - job.lineHc) / 2)
                    + job.addY;
    if (!any)
        return {true, 0};
    if (b - a > H)
        return {false, 0};
    const int nudge = top + a < 0 ? -(top + a) : top + b > H ? H - (top + b) : 0;
    return {true, nudge};
}

// "Fit the area": the area's smaller side as the pixel size, or the largest size below it at
// which the text's marks above and below the line show whole, with the move that shows
// them. Where even half the size would not, the size is not what cuts them and stays the
// area's. Returns the size; *nudge receives the move.
int fittedPixelSize(const KAVInfo *item, int W, int H, bool hStrip, bool vStrip,
                    const QStringList &paragraphs, int *nudge)
{
    *nudge = 0;
    const int largest = atLeastOne(std::min(W, H));
    const int rotate = item->rotate() & 3;
    // Turned characters stand across the line and a vertical strip runs on: neither is
    // sized by the area's height.
    if (vStrip || rotate == 1 || rotate == 3)
        return largest;
    auto fit = [&](int px) {
        CaptionJob job(captionFont(item, px));
        setUp(job, item, W, H, hStrip, vStrip);
        job.send = true;
        return fitAt(job, paragraphs);
    };
    Fit best = fit(largest);
    if (best.fits) {
        *nudge = best.nudge;
        return largest;
    }
    const int smallest = std::max(1, largest / 2);
    best = fit(smallest);
    if (!best.fits)
        return largest;
    int lo = smallest, hi = largest - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const Fit f = fit(mid);
        if (f.fits) {
            lo = mid;
            best = f;
        } else {
            hi = mid - 1;
        }
    }
    if (lo != smallest)
        best = fit(lo);
    *nudge = best.nudge;
    return lo;
}

} // namespace

bool LEDImageDrawer::drawCaption(const QRect &rect, KAVInfo *item, const QString &areaBackground,
                                 QImage *out)
{
    const int W = rect.width();
    const int H = rect.height();
    if (W < 1 || H < 1 || !item || !out)
        return false;
    m_contentWidth = 0;
    m_contentHeight = 0;
    layoutTexts.clear();
    layoutColours.clear();
    layoutRects.clear();
    const int effect = item->showStyle();
    const bool hStrip = effect == 19 || effect == 20;
    const bool vStrip = effect == 17 || effect == 18;
    const QString text = captionText(item, hStrip);

    QImage image;
    LEDTextPen pen;
    if (text.isEmpty()) {
        image = filled(W, H, backgroundColour);
        m_frameCount = 1;
        m_contentWidth = W;
        m_contentHeight = H;
        if (item->color().startsWith(QLatin1String("JBZ")))
            pen = textPen(item, colourType);
    } else {
        if (!m_captionLayouts)
            m_captionLayouts = std::make_shared<CaptionLayouts>();
        const QStringList paragraphs = captionParagraphs(text, hStrip);
        // Font and metrics: "fit the area" takes the size at which the text's marks stay in;
        // text without marks takes the area's smaller side.
        const bool marks = LEDShapedText::hasMarks(text);
        const int code = item->fontSize();
        int px = atLeastOne(code == 0 ? std::min(W, H) : code + 7);
        int nudge = 0;
        if (code == 0 && marks) {
            // One pass: the font's key holds its family name, which may hold "%2".
            const QString fitKey = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                                       .arg(captionFont(item, px).key(), QString::number(item->charSP()),
                                            QString::number(W), QString::number(H),
                                            QString::number(hStrip ? 1 : vStrip ? 2 : 0),
                                            QString::number(item->rotate() & 3),
                                            QString::number(item->heightAdjustment()),
                                            QString::number(item->rowSP()), QString::number(text.size()))
                                   + text;
            if (const QPair<int, int> *known = m_captionLayouts->fitted.object(fitKey)) {
                px = known->first;
                nudge = known->second;
            } else {
                px = fittedPixelSize(item, W, H, hStrip, vStrip, paragraphs, &nudge);
                m_captionLayouts->fitted.insert(fitKey, new QPair<int, int>(px, nudge));
            }
        }
        const QFont font = captionFont(item, px);
        textFont = font;

        CaptionJob job(font);
        job.pen = textPen(item, colourType);
        pen = job.pen;
        job.outline = item->outlineColor();
        job.background = backgroundColour;
        job.send = sendMode;
        setUp(job, item, W, H, hStrip, vStrip);
        job.nudge = nudge;
        job.inkBeyond = marks;

        // Everything the layout depends on; the page shown and the colours do not count.
        // One pass, as the fitting's key.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                                .arg(font.key(), QString::number(W), QString::number(H),
                                     QString::number(job.rotate), QString::number(job.lineH),
                                     QString::number(job.lineHc), QString::number(job.charSP),
                                     QString::number(sendMode), QString::number(hStrip ? 1 : vStrip ? 2 : 0))
                            + (sendMode && item->textHeadCloseToTail() ? QStringLiteral("t|") : QString())
                            + text;
        CaptionLayout *layout = m_captionLayouts->cache.object(key);
        if (!layout) {
            layout = new CaptionLayout;
            m_captionLayouts->cache.insert(key, layout);
        }
        job.layout = layout;

        CaptionSizes sizes;
        image = renderCaption(job, item, paragraphs, &sizes);
        m_frameCount = sizes.frames;
        m_contentWidth = sizes.contentW;
        m_contentHeight = sizes.contentH;
        // The records, each as its length along the text by its thickness across it.
        for (const LEDTextRun &r : sizes.records) {
            layoutTexts << r.text;
            layoutColours << item->color();
            layoutRects << QRect(0, 0, r.length, r.thickness);
        }
    }

    if (pen.mode == LEDTextPen::Texture)
        colourByTexture(&image, pen.texture, W, H, backgroundColour);
    if (item->mirror())
        image = image.mirrored(true, false);
    if (!sendMode && colourType == 2 && areaBackground != kNoBackground)
        applyAreaBackground(areaBackground, &image, QSize(W, H));
    *out = image;
    return true;
}
