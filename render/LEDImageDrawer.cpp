/*
 * Renders one content item of one area by dispatching on the item's type, then, in preview mode
 * only, finishes the picture with the program background and a dotted outline. drawArea clips the
 * area to the screen, shrinks it by the border height and reads the area options before the type
 * renderer runs; finishPreview runs only when that renderer drew something. drawPreview resolves a
 * preview id to screen, program, area and item and copies the screen's parameters. It then draws
 * at once, hands slow pictures to a worker, or defers the drawing to a later turn. The helpers
 * compose backgrounds pixel by pixel on 32-bit images, where a pixel counts as black when its RGB
 * bits are zero, whatever its alpha.
 */
#include "render/LEDImageDrawer.h"

#include <algorithm>

#include "model/KAVInfo.h"
#include "model/KAVLace.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenHandles.h"
#include "render/LEDPreviewWork.h"

namespace {

// A program background equal to this means none, and finishPreview composes nothing; followed by
// the separator and "0" it is the area background that applyAreaBackground skips.
const QString kNone = QStringLiteral("0-0-0");
// Split with empty parts kept, so an empty field stays in its position and then fails indexIn.
const QString kPreviewSeparator = QStringLiteral("-K)SP(V-");

// Alpha is ignored: 0x00000000 and 0xff000000 are both black.
bool isBlack(QRgb p)
{
    return (p & 0x00ffffffu) == 0;
}

// Keeps the target's alpha and takes the colour's RGB, e.g. target 0x80000000 and colour
// 0xff123456 give 0x80123456.
QRgb withColourOf(QRgb target, QRgb colour)
{
    return (target & 0xff000000u) | (colour & 0x00ffffffu);
}

// A 32-bit image whose pixels can be read as QRgb; other formats are converted.
bool makeArgb(QImage *image)
{
    // Format_RGB32 is kept as it is, since its pixels also read as 0xffRRGGBB; a failed conversion
    // leaves a null image and gives false.
    if (!image || image->isNull())
        return false;
    if (image->format() != QImage::Format_ARGB32 && image->format() != QImage::Format_RGB32)
        *image = image->convertToFormat(QImage::Format_ARGB32);
    return !image->isNull();
}

// Replaces the colour of the pixels of image that pick accepts by the colour of the pixel
// of source at the same position, over the part both images cover.
template <typename Pick>
void takeColours(QImage *image, const QImage &source, Pick pick)
{
    // Only the overlap is touched: a 100x40 image over a 64x64 source changes at most its left
    // 64x40 pixels.
    const int w = std::min(image->width(), source.width());
    const int h = std::min(image->height(), source.height());
    for (int y = 0; y < h; ++y) {
        QRgb *to = reinterpret_cast<QRgb *>(image->scanLine(y));
        const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (pick(to[x]))
                to[x] = withColourOf(to[x], from[x]);
        }
    }
}

// A decimal index into a list of size entries: no number, negative or past the end is -1;
// when atEnd is allowed, size itself is accepted too.
int indexIn(const QString &text, int size, bool atEnd = false)
{
    // With size 3, "2" gives 2, "3" gives -1 (or 3 when atEnd), and "-1" or "x" gives -1.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > size || (value == size && !atEnd))
        return -1;
    return value;
}

} // namespace

LEDImageDrawer::LEDImageDrawer(bool sendMode, QObject *parent)
    : LEDImageDrawer(sendMode, parent, nullptr)
{
}

// m_background gets the resource as given, while m_resource falls back to the process-wide
// catalogue; the background is a member, so it needs no Qt parent.
LEDImageDrawer::LEDImageDrawer(bool sendMode, QObject *parent, KAVResource *resource)
    : QObject(parent), sendMode(sendMode), m_background(resource, nullptr),
      m_resource(resource ? resource : KAVResource::instance())
{
}

LEDImageDrawer::~LEDImageDrawer() = default;

QRect LEDImageDrawer::drawingRect(const QRect &rect, const QString &lace,
                                  const KAVResource *resource)
{
    // With rect (10,10) 100x20 and a border 4 high the result is (14,14) 92x12; a border 12 high
    // gives a height of 0. A border of height 0 or less leaves rect as it is.
    const int h = KAVLace::height(lace, resource);
    if (h <= 0)
        return rect;
    // A border thicker than half the area leaves nothing to draw on, never a negative size.
    return QRect(rect.x() + h, rect.y() + h, std::max(0, rect.width() - 2 * h),
                 std::max(0, rect.height() - 2 * h));
}

bool LEDImageDrawer::readAreaOptions(const QString &areaBackground)
{
    // Reset first, so that a previous area's colour never carries over to an area without
    // "bkclr-".
    backgroundColour = QColor(Qt::black);
    // Only a value of exactly two parts is split on '-'. Otherwise the whole first part is the
    // option. "0-0-0" plus separator and "0" gives first "0" (outlined); "bkclr-#00ff00" plus
    // separator and "1" sets the colour and gives first "bkclr" (not outlined). An empty value
    // gives first "" and false.
    const QStringList parts = areaBackground.split(m_tools.separator(), Qt::KeepEmptyParts);
    QStringList options = parts.mid(0, 1);
    if (parts.size() == 2) {
        options = parts.at(0).split(QLatin1Char('-'), Qt::KeepEmptyParts);
        if (options.size() == 2 && options.at(0) == QLatin1String("bkclr")) {
            const QColor colour(options.at(1));
            if (colour.isValid())
                backgroundColour = colour;
        }
    }
    const QString first = options.value(0);
    return first == QLatin1String("0") || first == QLatin1String("5");
}

bool LEDImageDrawer::drawArea(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                              const QString &lace, const QString &programBackground, int screenW,
                              int screenH, QImage *out)
{
    if (!info || !out)
        return false;
    const int type = info->type();
    // Clipping happens before the border shrink; an area the screen does not show returns false
    // before any renderer runs.
    const QRect shown = shownPart(rect, screenW, screenH);
    if (shown.isEmpty())
        return false;
    const QRect drawRect = drawingRect(shown, lace, m_resource);
    // Must come before the renderers, because it sets backgroundColour, the fill of rendered text
    // images.
    const bool outlined = readAreaOptions(areaBackground);

    bool drawn = false;
    // Date and Lunar share one renderer; an unknown type returns false with out untouched.
    switch (type) {
    case KAVInfo::Caption:
        drawn = drawCaption(drawRect, info, areaBackground, out);
        break;
    case KAVInfo::Picture:
        drawn = drawPicture(drawRect, info, out);
        break;
    case KAVInfo::Dial:
        drawn = drawDial(drawRect, info, areaBackground, out);
        break;
    case KAVInfo::Date:
    case KAVInfo::Lunar:
        drawn = drawDate(drawRect, info, areaBackground, out);
        break;
    case KAVInfo::Video:
        drawn = drawVideo(drawRect, info, out);
        break;
    case KAVInfo::Timer:
        drawn = drawTimer(drawRect, info, areaBackground, out);
        break;
    case KAVInfo::RichText:
        drawn = drawRichText(drawRect, info, areaBackground, out);
        break;
    case KAVInfo::Animation:
        drawn = drawAnimatedCaption(drawRect, info, areaBackground, out);
        break;
    case KAVInfo::Sheet:
        drawn = drawSheet(drawRect, info, areaBackground, out);
        break;
    case KAVInfo::Sensor:
        drawn = drawSensor(drawRect, info, areaBackground, out);
        break;
    default:
        return false;
    }
    // Nothing drawn leaves out as the caller gave it.
    if (!drawn)
        return false;
    // Send-mode frames are the play data and get no program background or outline.
    if (!sendMode)
        finishPreview(type, drawRect, outlined, programBackground, screenW, screenH, out);
    return true;
}

void LEDImageDrawer::finishPreview(int type, const QRect &rect, bool outlined,
                                   const QString &programBackground, int screenW, int screenH,
                                   QImage *out)
{
    if (!out || out->isNull())
        return;
    // Pictures and videos keep their own pixels. When composing fails, the outline is skipped too.
    if (type != KAVInfo::Picture && type != KAVInfo::Video && programBackground != kNone) {
        if (!composeProgramBackground(out, &m_background, programBackground, rect, screenW, screenH))
            return;
    }
    if (outlined)
        drawOutline(out);
}

bool LEDImageDrawer::composeProgramBackground(QImage *out, LEDBackground *background,
                                              const QString &programBackground, const QRect &rect,
                                              int screenW, int screenH)
{
    // background is the drawer's member when called from finishPreview, so what it loaded last is
    // reused for the next preview.
    if (!background || !makeArgb(out))
        return false;
    // A preview is drawn for every change: the pictures are read again only when the
    // program background or the screen size changed since the last one.
    const QSize screen(qMax(0, screenW), qMax(0, screenH));
    // Negative screen sides become 0 for the comparison.
    if (background->parameter() != programBackground || background->targetSize() != screen)
        background->setBackground(programBackground, screenW, screenH);
    if (!background->hasImage())
        return false;
    // Only the part of the tiled screen under both the area and the content, a row at a
    // time: the same pixels as tiling the whole screen and cutting, and no image of the
    // part's size made for every preview.
    const QRect part(rect.topLeft(), rect.size().boundedTo(out->size()));
    return background->forEachTiledRow(part, [out, &part](int y, const QRgb *from) {
        QRgb *to = reinterpret_cast<QRgb *>(out->scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (isBlack(to[x]))
                to[x] = withColourOf(to[x], from[x]);
        }
    });
}

void LEDImageDrawer::drawOutline(QImage *out)
{
    // makeArgb fails on a null image, so scanLine(h - 1) is never reached with zero rows.
    if (!makeArgb(out))
        return;
    const int w = out->width();
    const int h = out->height();
    const QRgb white = qRgba(255, 255, 255, 255);
    QRgb *top = reinterpret_cast<QRgb *>(out->scanLine(0));
    QRgb *bottom = reinterpret_cast<QRgb *>(out->scanLine(h - 1));
    // Dots start at 0 with a step of 3: a width of 7 marks columns 0, 3 and 6; the corners are
    // always marked.
    for (int x = 0; x < w; x += 3) {
        top[x] = white;
        bottom[x] = white;
    }
    for (int y = 0; y < h; y += 3) {
        QRgb *line = reinterpret_cast<QRgb *>(out->scanLine(y));
        line[0] = white;
        line[w - 1] = white;
    }
}

QRect LEDImageDrawer::shownPart(const QRect &area, int screenW, int screenH)
{
    // Example: area (-10,0) 50x20 on a 40x30 screen gives (0,0) 40x20.
    if (screenW <= 0 || screenH <= 0)
        return area;
    return area.intersected(QRect(0, 0, screenW, screenH));
}

QImage LEDImageDrawer::areaOutline(const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    QImage outline(size, QImage::Format_ARGB32);
    if (outline.isNull())
        return QImage();
    // Transparent inside, so only the dots show; a failed allocation has already returned null.
    outline.fill(0);
    drawOutline(&outline);
    return outline;
}

void LEDImageDrawer::setPreviewWork(LEDPreviewWork *work)
{
    // Kept as a QPointer: once the work object is destroyed, drawPreview draws every preview on
    // the spot.
    m_previewWork = work;
}

LEDImageDrawer::PreviewTarget LEDImageDrawer::previewTarget(const QString &id) const
{
    // Returned on every failure. screen is set as soon as the handle resolves, so drawPreview can
    // copy its parameters even when no area is found.
    PreviewTarget target;
    const QStringList fields = id.split(kPreviewSeparator, Qt::KeepEmptyParts);
    // A fifth field, the nonce, is ignored and left out of target.id, so ids that differ only in
    // it share one key.
    if (fields.size() < 4)
        return target;
    bool ok = false;
    const int handle = fields.at(0).toInt(&ok);
    KAVScreen *screen = ok ? KAVScreenHandles::screenOf(handle) : nullptr;
    if (!screen)
        return target;
    target.screen = screen;
    const int programIndex = indexIn(fields.at(1), screen->programs.size());
    if (programIndex < 0)
        return target;
    const KAVProgram *program = screen->programs.at(programIndex);
    // The slot must lie in [0, kMaxRects); rect(slot) may still give no area for an empty slot.
    const int slot = indexIn(fields.at(2), KAVProgram::kMaxRects);
    KAVRect *area = program && slot >= 0 ? program->rect(slot) : nullptr;
    if (!area)
        return target;
    // An index equal to the item count is allowed and selects the empty placeholder, with item
    // left null.
    const int itemIndex = indexIn(fields.at(3), area->infos.size(), true);
    if (itemIndex < 0)
        return target;
    target.id = fields.mid(0, 4).join(kPreviewSeparator);
    target.program = program;
    target.area = area;
    target.item = itemIndex < area->infos.size() ? area->infos.at(itemIndex) : nullptr;
    return target;
}

bool LEDImageDrawer::drawPreview(const QString &id, QImage *out)
{
    if (!out)
        return false;
    const PreviewTarget target = previewTarget(id);
    // Screen parameters are copied even when the id names no area.
    if (target.screen)
        takeScreenOf(target);
    if (!target.area)
        return false;
    // The empty slot's picture: the outline of what the screen shows of the area,
    // transparent inside.
    const QSize shown =
        shownPart(target.area->geometry, target.screen->width(), target.screen->height()).size();
    // Placeholder: an outline of what the screen shows; an empty shown size gives a null image and
    // false.
    if (!target.item) {
        *out = areaOutline(shown);
        return !out->isNull();
    }
    if (!sendMode && m_previewWork) {
        if (target.item->type() == KAVInfo::Picture && pictureReadsLong(target.item)) {
            // Drawn on a worker thread: the window shows the area's last drawing meanwhile,
            // or its outline when it has none yet.
            const LEDPreviewWork::Job job = LEDPreviewWork::jobFor(target.id, *target.screen, *target.program,
                                                                   *target.area, *target.item);
            // serve may leave out as it was; a null out then shows the outline instead.
            if (!m_previewWork->serve(job, out) && out->isNull())
                *out = areaOutline(shown);
            return !out->isNull();
        }
        LEDWindowThreadPreviews *slices = m_previewWork->windowThreadPreviews();
        // A drawing deferred earlier and finished since then for this area and key is taken first.
        if (slices->takeDrawnLater(target.area, target.id, out))
            return true;
        if (slices->deferring()) {
            // Drawn at a later turn, from what the area holds then, if it is still there.
            const QPointer<LEDImageDrawer> self(this);
            const QString key = target.id;
            const quint64 area = target.area->serial();
            // The task captures the id, the area's serial and a guarded pointer rather than the
            // target itself. When it runs it resolves the id again and returns a null image if the
            // drawer is gone, the area was replaced or the item vanished.
            slices->drawLater(target.area, key, [self, key, area] {
                QImage image;
                if (!self)
                    return image;
                const PreviewTarget now = self->previewTarget(key);
                if (now.area && now.area->serial() == area && now.item)
                    self->drawTarget(now, &image);
                return image;
            });
            *out = slices->lastDrawing(target.area);
            if (out->isNull())
                *out = areaOutline(shown);
            return !out->isNull();
        }
        const bool drawn = drawTarget(target, out);
        // Records this drawing, or a null image when nothing was drawn, as the area's last
        // drawing.
        slices->drawnNow(target.area, drawn ? *out : QImage());
        return drawn;
    }
    // Send mode, or no worker: always drawn at once.
    return drawTarget(target, out);
}

void LEDImageDrawer::takeScreenOf(const PreviewTarget &target)
{
    colourType = target.screen->colorCount();
    screenHeight = target.screen->height();
    // Stored as the screen's grey-level parameter plus 1, as the header member describes.
    greyLevels = target.screen->grayLevel() + 1;
}

bool LEDImageDrawer::drawTarget(const PreviewTarget &target, QImage *out)
{
    takeScreenOf(target);
    const KAVRect *area = target.area;
    // The same "parameter, separator, texture index" form that readAreaOptions splits.
    const QString areaBackground = area->bkPara + m_tools.separator() + area->xczPara;
    return drawArea(area->geometry, target.item, areaBackground, area->lacePara,
                    target.program->bkPara, target.screen->width(), target.screen->height(), out);
}

void LEDImageDrawer::applyBackground(QImage &image, LEDBackground *background, QImage *out,
                                     int width, int height)
{
    Q_UNUSED(width)
    Q_UNUSED(height)
    if (background && background->isActive() && makeArgb(&image)) {
        if (background->hasTexture()) {
            QImage texture;
            // The last texture frame; a null out is created at the target size.
            background->drawTextureFrame(background->frameCount(true) - 1, &texture);
            if (!texture.isNull())
                takeColours(&image, texture, [](QRgb p) { return !isBlack(p); });
        }
        if (background->hasImage()) {
            QImage tiled;
            background->drawTiled(&tiled);
            if (!tiled.isNull()) {
                // Runs after the texture, so an "XC" picture recolours the very pixels the texture
                // just coloured.
                if (background->parameter().startsWith(QLatin1String("XC")))
                    takeColours(&image, tiled, [](QRgb p) { return !isBlack(p); });
                else
                    takeColours(&image, tiled, isBlack);
            }
        }
    }
    // out may be &image itself, which makes this assignment a no-op.
    if (out)
        *out = image;
}

void LEDImageDrawer::toGray(QImage *image)
{
    if (!makeArgb(image))
        return;
    for (int y = 0; y < image->height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb p = line[x];
            // The weights sum to 32, so white stays 255; pure red gives 39, pure green 127 and
            // pure blue 87.
            const int g = (5 * qRed(p) + 16 * qGreen(p) + 11 * qBlue(p)) >> 5;
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
}

void LEDImageDrawer::applyAreaBackground(const QString &areaBackground, QImage *image,
                                         const QSize &contentSize) const
{
    // Only full-colour previews get an area background.
    if (sendMode || colourType != 2 || !image || image->isNull())
        return;
    if (areaBackground == kNone + m_tools.separator() + QLatin1String("0"))
        return;
    // Without a valid size, the content size of the drawer's last layout is used.
    const QSize size = contentSize.isValid() ? contentSize : QSize(m_contentWidth, m_contentHeight);
    // A local background: unlike the program background, it loads its pictures again on every
    // call.
    LEDBackground background(m_resource, nullptr);
    background.setBackground(areaBackground, size.width(), size.height());
    applyBackground(*image, &background, image, size.width(), size.height());
}
