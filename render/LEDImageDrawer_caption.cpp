// The caption renderer and the text pieces the animated caption shares with it: text
// preparation, the colour modes and the texture colouring.
#include "render/LEDImageDrawer.h"

#include <QFontMetrics>
#include <QCache>
#include <QHash>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/KAVInfo.h"
#include "model/KAVRandom.h"

namespace {

// No rendered edge is longer; the controller's frame arithmetic stops there.
constexpr int kMaxEdge = 65528;
const QString kLineBreak = QStringLiteral("%0A");
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

bool isBlack(QRgb p)
{
    return (p & 0x00ffffffu) == 0;
}

// Characters as drawn: a surrogate pair stays one character.
QStringList characters(const QString &text)
{
    QStringList list;
    list.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            list << text.mid(i, 2);
            ++i;
        } else {
            list << QString(text.at(i));
        }
    }
    return list;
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

// A caption's text as laid out: its characters and their advances summed (strips) or its
// records (wrapped lines). A preview asks for one page or window at a time; the layout of
// the text stays the same from one to the next and is kept.
struct CaptionLayout
{
    bool ready = false;
    QStringList chars;
    QVector<qint64> sums;
    QVector<LEDTextRun> runs;
};

struct CaptionLayouts
{
    QCache<QString, CaptionLayout> cache{8};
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
        QStringList chars = characters(text);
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
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(texture).arg(tw).arg(th).arg(background.rgba());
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

    bool across() const { return rotate == 1 || rotate == 3; }

    // Draws chars into a fresh line image (width x font height) with the baseline at the
    // ascent: one string for a fixed colour, else character by character.
    // Strips always go character by character, each at the sum of the advances before
    // it, so that a window of the strip or its part past the split lands on the same
    // pixels as the whole strip.
    QImage lineImage(const QStringList &chars, int width, bool byCharacter = false)
    {
        QImage line = filled(width, fontH, background);
        QPainter p(&line);
        p.setFont(f.font);
        if (pen.mode == LEDTextPen::Random || byCharacter) {
            int x = 0;
            for (const QString &ch : chars) {
                const QColor c = pen.next();
                LEDImageDrawer::drawOutline(&p, x, ascent, outline, ch);
                p.setPen(c);
                p.drawText(x, ascent, ch);
                x += f.advance(ch);
            }
        } else {
            const QString text = chars.join(QString());
            LEDImageDrawer::drawOutline(&p, 0, ascent, outline, text);
            p.setPen(pen.colour);
            p.drawText(0, ascent, text);
        }
        return line;
    }

    // One character turned by rotate quarter turns, in its own colour.
    QImage turnedChar(const QString &ch)
    {
        QImage cell = filled(atLeastOne(f.advance(ch)), lineH, background);
        {
            QPainter p(&cell);
            p.setFont(f.font);
            const QColor c = pen.next();
            LEDImageDrawer::drawOutline(&p, 0, ascent, outline, ch);
            p.setPen(c);
            p.drawText(0, ascent, ch);
        }
        QImage turned = cell.transformed(QTransform().rotate(-90.0 * rotate), Qt::FastTransformation);
        return turned.format() == QImage::Format_ARGB32
                   ? turned
                   : turned.convertToFormat(QImage::Format_ARGB32);
    }

    // Along the line a turned character takes the room of a step when it stands across,
    // its own advance when it is upside down.
    int pitch(const QString &ch) { return across() ? step : f.advance(ch); }

    // A record as one row of turned characters, thickness high.
    QImage turnedRow(const LEDTextRun &run)
    {
        QImage row = filled(atLeastOne(run.length), atLeastOne(run.thickness), background);
        int x = 0;
        for (const QString &ch : characters(run.text)) {
            const QImage t = turnedChar(ch);
            blit(&row, x, (run.thickness - t.height()) / 2, t);
            x += pitch(ch);
        }
        return row;
    }
};


// One wrapped line of rotate 0 at row y of image: drawn at font height, stretched to lineH,
// its middle lineHc rows placed by the horizontal alignment.
void drawLine(CaptionJob &job, const LEDTextRun &run, QImage *image, int y)
{
    QImage line = job.lineImage(characters(run.text), atLeastOne(run.length));
    if (job.adj != 0)
        line = line.scaled(line.width(), job.lineH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int x = aligned(job.xAlign, job.W, run.length);
    blit(image, x, y, line, QRect(0, (job.lineH - job.lineHc) / 2, run.length, job.lineHc));
}

struct CaptionSizes
{
    int frames = 1;
    int contentW = 0;
    int contentH = 0;
    // The records as laid out, before a preview picks its window.
    QVector<LEDTextRun> records;
};

// Prefix sums of the characters' advances: sums[i] is the advance of the first i.
QVector<qint64> prefixSums(CaptionFont &f, const QStringList &chars)
{
    QVector<qint64> sums(chars.size() + 1);
    sums[0] = 0;
    for (int i = 0; i < chars.size(); ++i)
        sums[i + 1] = sums[i] + f.advance(chars.at(i));
    return sums;
}

// The horizontal strip's characters: repeated head to tail in send mode when the text is
// shorter than the area, cut at the longest edge.
void layOutStrip(CaptionJob &job, KAVInfo *item, const QString &paragraph, CaptionLayout *layout)
{
    QStringList chars = characters(paragraph);
    QVector<qint64> sums = prefixSums(job.f, chars);
    qint64 length = sums.last();
    if (job.send && length > 0 && length < job.W && item->textHeadCloseToTail()) {
        const int times = ceilDiv(job.W, int(length));
        QStringList repeated;
        for (int i = 0; i < times; ++i)
            repeated += chars;
        chars = repeated;
        sums = prefixSums(job.f, chars);
        length = sums.last();
    }
    if (!job.across()) {
        if (length > kMaxEdge) {
            int n = std::min<int>(kMaxEdge / job.fontH, chars.size());
            while (n > 0 && sums[n] > kMaxEdge)
                --n;
            while (n < chars.size() && sums[n + 1] < kMaxEdge)
                ++n;
            chars = chars.mid(0, n);
            sums.resize(n + 1);
        }
    } else if (qint64(job.step) * chars.size() - job.charSP > kMaxEdge) {
        const int n = std::max(0, (job.charSP + kMaxEdge) / job.step);
        chars = chars.mid(0, n);
        sums.resize(chars.size() + 1);
    }
    layout->chars = chars;
    layout->sums = sums;
}

// The horizontal strip: one record along the whole text.
QImage renderStrip(CaptionJob &job, KAVInfo *item, const QString &paragraph, CaptionSizes *sizes)
{
    const int W = job.W, H = job.H;
    if (!job.layout->ready) {
        layOutStrip(job, item, paragraph, job.layout);
        job.layout->ready = true;
    }
    const QStringList &chars = job.layout->chars;
    const QVector<qint64> &sums = job.layout->sums;
    const qint64 length = job.across() ? qint64(job.step) * chars.size() - job.charSP : sums.last();
    const int len = int(std::max<qint64>(0, length));
    sizes->records = {{chars.join(QString()), job.lineH, len}};
    const int pages = atLeastOne(ceilDiv(len, W));
    item->setPageCount(pages);
    int c = std::clamp(item->currentPage(), 0, pages - 1);
    sizes->frames = 1;
    sizes->contentW = std::max(len, W);
    sizes->contentH = H;

    const int imageW = job.send ? std::min(std::max(len, W), kMaxEdge) : W;
    QImage image = filled(imageW, std::min(H, kMaxEdge), job.background);
    job.pen.restart();

    // The characters [from, to) and where the first of them starts in the image.
    int from = 0, to = chars.size();
    qint64 x0 = 0;
    if (!job.send) {
        if (job.across()) {
            from = int(std::min<qint64>(qint64(c) * W / job.step, chars.size()));
            to = int(std::min<qint64>(qint64(from) + W / job.step + 2, chars.size()));
            x0 = qint64(job.step) * from - qint64(c) * W;
        } else {
            if (qint64(c) * W >= len)
                c = std::max(0, (len - 1) / W);
            from = 0;
            while (from < chars.size() && sums[from + 1] <= qint64(c) * W)
                ++from;
            to = from;
            while (to < chars.size() && sums[to + 1] <= qint64(c + 1) * W)
                ++to;
            to = std::min(to + 1, int(chars.size()));
            x0 = sums[from] - qint64(c) * W;
        }
    }
    item->setCurrentPage(c);

    if (job.rotate == 0) {
        // The line drawn at font height, stretched to lineH; beyond the painter's 32767
        // limit the rest goes into a second line image placed at the split.
        const int top = (H - job.lineH) / 2 + job.addY;
        auto place = [&](int a, int b, qint64 at) {
            if (a >= b)
                return;
            const int w = int(sums[b] - sums[a]);
            QImage line = job.lineImage(chars.mid(a, b - a), atLeastOne(w), true);
            if (job.adj != 0)
                line = line.scaled(line.width(), job.lineH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            blit(&image, int(at), top, line);
        };
        int split = to;
        while (split > from && sums[split] - sums[from] > 32767)
            --split;
        place(from, split, x0);
        place(split, to, x0 + sums[split] - sums[from]);
    } else {
        qint64 x = x0;
        for (int i = from; i < to; ++i) {
            if (!job.send && x > W)
                break;
            const QImage t = job.turnedChar(chars.at(i));
            blit(&image, int(x), (H - t.height()) / 2 + job.addY, t);
            x += job.across() ? job.step : job.f.advance(chars.at(i));
        }
    }
    return image;
}

// The records of wrapped lines: greedy lines for text along the line, runs of characters
// for turned text. A preview stops once it has twice the area's height of turned rows.
QVector<LEDTextRun> layOutLines(CaptionJob &job, const QStringList &paragraphs)
{
    const int W = job.W, H = job.H;
    QVector<LEDTextRun> runs;
    qint64 thicknessSum = 0;
    for (const QString &paragraph : paragraphs) {
        const QStringList chars = characters(paragraph);
        if (!job.across()) {
            // Greedy lines, their advances summed as they grow.
            int i = 0;
            while (i < chars.size()) {
                const int start = i;
                qint64 sum = job.f.advance(chars.at(i++));
                while (i < chars.size()) {
                    const int a = job.f.advance(chars.at(i));
                    if (sum + a - job.charSP > W)
                        break;
                    sum += a;
                    ++i;
                }
                // The summed advances find the cut; the line's own advance, which rounds
                // once instead of per character, settles it.
                QString line = chars.mid(start, i - start).join(QString());
                int length = job.f.metrics.horizontalAdvance(line) - job.charSP;
                while (i - start > 1 && length > W) {
                    --i;
                    line = chars.mid(start, i - start).join(QString());
                    length = job.f.metrics.horizontalAdvance(line) - job.charSP;
                }
                while (i < chars.size()) {
                    const QString longer = line + chars.at(i);
                    const int l = job.f.metrics.horizontalAdvance(longer) - job.charSP;
                    if (l > W)
                        break;
                    line = longer;
                    length = l;
                    ++i;
                }
                runs.append({line, std::min(job.lineHc, H), length});
            }
        } else {
            const int n = atLeastOne((job.charSP + W) / job.step);
            bool full = false;
            for (int i = 0; i < chars.size(); i += n) {
                const QStringList part = chars.mid(i, n);
                int thickness = 0;
                for (const QString &ch : part)
                    thickness = std::max(thickness, job.f.advance(ch));
                runs.append({part.join(QString()), thickness,
                             job.step * int(part.size()) - job.charSP});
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
            linesPerPage = std::clamp((job.rowSP + H) / atLeastOne(job.lineHc + job.rowSP), 1,
                                      std::max(count, 1));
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
        for (int i = 0; i < count; ++i) {
            const qint64 y = qint64(job.addY) + qint64(i) * pitch - shift;
            if (y >= image.height())
                break;
            if (y + job.lineHc <= 0)
                continue;
            drawLine(job, runs.at(i), &image, int(y));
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
                drawLine(job, runs.at(i), &image, pageTop + y);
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
        // Font and metrics.
        const int code = item->fontSize();
        const int px = atLeastOne(code == 0 ? std::min(W, H) : code + 7);
        const int charSP = std::max(item->charSP(), -(px / 2));
        QFont font(item->fontFamily());
        font.setPixelSize(px);
        font.setLetterSpacing(QFont::AbsoluteSpacing, charSP);
        font.setWeight(item->fontBold() ? 87 : 50);
        font.setItalic(item->fontItalic());
        font.setUnderline(item->fontUnderLine());
        font.setStyleStrategy(QFont::NoAntialias);
        textFont = font;

        CaptionJob job(font);
        job.pen = textPen(item, colourType);
        pen = job.pen;
        job.outline = item->outlineColor();
        job.background = backgroundColour;
        job.send = sendMode;
        job.hStrip = hStrip;
        job.vStrip = vStrip;
        job.W = W;
        job.H = H;
        job.rotate = item->rotate() & 3;
        job.charSP = charSP;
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
        job.step = atLeastOne(job.lineH + charSP);

        // Everything the layout depends on; the page shown and the colours do not count.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                                .arg(font.key())
                                .arg(W)
                                .arg(H)
                                .arg(job.rotate)
                                .arg(job.lineH)
                                .arg(job.lineHc)
                                .arg(job.charSP)
                                .arg(sendMode)
                                .arg(hStrip ? 1 : vStrip ? 2 : 0)
                            + (sendMode && item->textHeadCloseToTail() ? QStringLiteral("t|") : QString())
                            + text;
        if (!m_captionLayouts)
            m_captionLayouts = std::make_shared<CaptionLayouts>();
        CaptionLayout *layout = m_captionLayouts->cache.object(key);
        if (!layout) {
            layout = new CaptionLayout;
            m_captionLayouts->cache.insert(key, layout);
        }
        job.layout = layout;

        CaptionSizes sizes;
        image = renderCaption(job, item, captionParagraphs(text, hStrip), &sizes);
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
