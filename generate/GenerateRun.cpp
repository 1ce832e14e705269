#include "generate/GenerateRun.h"

#include "generate/BigBuffer.h"

#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "generate/BitPlanes.h"
#include "generate/ClockAreaWriter.h"
#include "generate/FrameArrangement.h"
#include "generate/FunctionRecords.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "model/KAVPictureReader.h"
#include "model/KAVProgram.h"
#include "model/KAVPublicTools.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"
#include "render/LEDBackground.h"
#include "render/LEDImageDrawer.h"

namespace {

const QString kSep = QStringLiteral("-K)H(V-");
// Room taken for the image and for the blocks' planes (address space: what is written
// becomes memory, and the small pages before the first 2 MiB boundary).
constexpr qsizetype kLargeRoom = qsizetype(64) << 20;
// Room made past an item's planes for its record and what a run adds between items.
constexpr qsizetype kItemMargin = qsizetype(64) << 10;
// First room of the plane store and the coded rows where a helper makes their pages ahead:
// a block of a full screen's planes fits, so they do not move while the first run writes.
constexpr qsizetype kStoreRoom = qsizetype(1) << 20;
const QString kNone = QStringLiteral("0-0-0");

// A number of a document text; a missing part or one that does not read is 0.
int numberAt(const QStringList &parts, int index)
{
    return index < parts.size() ? parts.at(index).trimmed().toInt() : 0;
}

bool hasLace(const QString &lacePara)
{
    return lacePara.section(QLatin1Char('-'), 0, 0) == QLatin1String("lace");
}

int areaKind(int type)
{
    switch (type) {
    case 8:
    case 11:
        return 6;
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
        return type;
    default:
        return 1;
    }
}

// The border picture of a border parameter; null when it cannot be read.
QImage laceImage(const QString &lacePara)
{
    const QString name = lacePara.section(QLatin1Char('-'), 1, 1);
    QString path;
    if (KAVResource::isBuiltInBorderName(name)) {
        path = QStringLiteral(":/") + name;
    } else {
        path = KAVResource::instance()
                   ->resourcePaths(QStringLiteral("lace"), 1, name)
                   .section(QLatin1Char(','), 0, 0);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return QImage();
    }
    KAVPictureReader reader(path);
    return reader.read();
}

qint64 elapsedSince(QElapsedTimer &timer)
{
    const qint64 ns = timer.nsecsElapsed();
    timer.restart();
    return ns;
}

// What the screen shows of each area is drawn and sent, no more. The editor keeps areas on
// their screen; one reaching far past it (a hand-made or damaged document) would ask for
// frames of gigabytes, and one wholly beyond it shows nothing.
void keepWhatTheScreenShows(KAVScreen *screen)
{
    for (KAVProgram *program : screen->programs) {
        if (!program)
            continue;
        for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot) {
            KAVRect *area = program->rect(slot);
            if (!area)
                continue;
            const QRect shown = LEDImageDrawer::shownPart(area->geometry, screen->width(), screen->height());
            if (shown.isEmpty())
                program->deleteRect(slot);
            else
                area->geometry = shown;
        }
    }
}

} // namespace

GenerateRun::GenerateRun(GenerateData *generator, KAVScreen *clone,
                         const QByteArray &additionalData, bool emitProgress)
    : m_gen(generator), m_clone(clone), m_screen(clone), m_additional(additionalData),
      m_emitProgress(emitProgress)
{
}

GenerateRun::~GenerateRun()
{
    // The next run writes its planes and rows where this one did.
    BigBuffer::keep(m_planes);
    BigBuffer::keep(m_coded);
    BigBuffer::keep(m_codedLinks);
    m_gen->setContentDrawer(nullptr);
}

void GenerateRun::put(int value, int width) { KAVPublicTools::appendBigEndian(m_out, value, width); }

void GenerateRun::patch(int position, int value, int width)
{
    KAVPublicTools::writeBigEndian(m_out, position, value, width);
}

int GenerateRun::placeholder(int width)
{
    const int pos = int(m_out.size());
    put(0, width);
    return pos;
}

int GenerateRun::capped(int value, int limit)
{
    if (value > limit) {
        cut = true;
        return limit;
    }
    return value;
}

void GenerateRun::ahead()
{
    if (!m_pages)
        return;
    m_pages->follow(0, m_out);
    m_pages->follow(1, m_codedLinks);
    m_pages->follow(2, m_planes);
    m_pages->follow(3, m_coded);
}

void GenerateRun::setProgress(double value)
{
    m_percent = value;
    if (m_emitProgress)
        emit m_gen->progress(value);
}

QByteArray GenerateRun::build()
{
    QElapsedTimer total;
    total.start();
    KAVScreen *caller = m_clone.get();
    // Setting up the drawer (its first fonts) is the drawer's work.
    QElapsedTimer setup;
    setup.start();
    m_drawer = std::make_unique<LEDImageDrawer>(true, nullptr);
    times.drawing += setup.nsecsElapsed();
    m_drawer->colourType = caller->colorCount();
    m_drawer->greyLevels = caller->grayLevel() + 1;
    m_drawer->screenHeight = caller->height();
    keepWhatTheScreenShows(caller);
    KAVScreen *working = GenerateData::prepareScreen(caller);
    if (working != caller)
        m_doubled.reset(working);
    m_screen = working;
    m_background = std::make_unique<LEDBackground>();
    m_functionBlocks.clear();

    m_channels = m_screen->colorCount() + 1;
    m_greyBits = m_screen->grayLevel() + 1;
    m_width = m_screen->width();
    m_height = m_screen->height();
    m_rotation = m_screen->rotate();
    m_gen->setPlaneFormat(m_screen->colorCount(), m_screen->grayLevel());
    // The screen's function records, then the sensor areas' (the area data read their blocks).
    FunctionRecords functions(m_drawer.get());
    functions.build(m_screen, m_functionBlocks);
    cut = cut || functions.cut;
    m_gen->setContentDrawer(m_drawer.get());

    // The image and the blocks' links are written from start to end: their room is taken
    // at once (where the last run left it, if it did), and made ready item by item. The
    // plane store holds one block at a time and most coded rows are reused ones: both start
    // small and grow as blocks ask, so that a first run makes no memory it never writes.
    // Where the large rooms are fresh memory (the process's first run), a helper thread
    // makes their pages, their first stretches too, ahead of the writer; the two stores
    // then start at 1 MiB, made by the helper before the first block needs them. Kept
    // rooms have their pages already.
    const BigBuffer::Head head =
            PagesAhead::available() ? BigBuffer::Head::Later : BigBuffer::Head::Now;
    bool kept = BigBuffer::take(m_out, kLargeRoom, head);
    kept = BigBuffer::take(m_codedLinks, kLargeRoom, head) && kept;
    const qsizetype storeRoom = head == BigBuffer::Head::Later ? kStoreRoom : kItemMargin;
    BigBuffer::take(m_planes, storeRoom, head);
    BigBuffer::take(m_coded, storeRoom, head);
    if (head == BigBuffer::Head::Later && !kept)
        m_pages = std::make_unique<PagesAhead>();
    ahead();
    header();
    QList<KAVProgram *> selected;
    for (KAVProgram *p : m_screen->programs)
        if (p && p->Selected)
            selected.append(p);
    // Program count byte and the program table.
    const int count = capped(int(selected.size()), 255);
    put(count, 1);
    QVector<int> programLinks;
    for (int i = 0; i < count; ++i)
        programLinks.append(placeholder());
    for (int i = 0; i < count; ++i) {
        patchLink(programLinks.at(i));
        m_programIndex = i;
        program(selected.at(i), i);
    }
    phoneSection();
    blocks();
    if (!m_functionBlocks.isEmpty()) {
        patchLink(38);
        m_out.append(GenerateData::recordTree(m_functionBlocks, int(m_out.size())));
    }
    trailer();
    m_pages.reset();
    // The image keeps its room: when the generator lets go of it, the next run writes there.
    times.total = total.nsecsElapsed();
    return m_out;
}

void GenerateRun::header()
{
    m_programIndex = m_areaIndex = m_itemIndex = 0;
    setProgress(0.0);
    const bool odd = m_rotation % 2 == 1;
    put(0, 3);
    put(0x00, 1);
    put(0xFF, 1);
    put(0, 4); // 5: program count link
    put(odd ? m_height : m_width, 2);
    put(odd ? m_width : m_height, 2);
    put(0, 1);
    put(0, 4); // 14: message length link
    put(0, 4); // 18: N + 1
    m_out.append("\x03\x03\xFC\xFC", 4);
    put(0, 4); // 26
    put(8, 4);
    put(0, 4); // 34: phone section link
    put(0, 4); // 38: record tree link
    patch(26, 41, 4);
    m_screen->paraBytes(m_out);
    patchLink(5);
}

QByteArray GenerateRun::scheduleBytes(const QString &playTime)
{
    QByteArray out;
    const QStringList f = playTime.split(QLatin1Char('|'));
    const QString week = f.value(4);
    int mask = 0;
    for (int i = 0; i < 7; ++i)
        if (i < week.size() && QString(week.at(i)).toInt() != 0)
            mask |= (QString(week.at(i)).toInt() & 1) << (7 - i);
    out.append(char(mask));
    for (int d = 0; d < 2; ++d) {
        const QStringList date = f.value(d).split(QLatin1Char('-'));
        const QString year = date.value(0);
        out.append(char(year.left(2).toInt()));
        out.append(char(year.mid(2).toInt()));
        out.append(char(numberAt(date, 1)));
        out.append(char(numberAt(date, 2)));
    }
    for (int t = 2; t < 4; ++t) {
        const QStringList time = f.value(t).split(QLatin1Char(':'));
        for (int k = 0; k < 3; ++k)
            out.append(char(numberAt(time, k)));
    }
    return out;
}

void GenerateRun::program(KAVProgram *p, int programIndex)
{
    const bool fullColour = m_screen->isFullColor();
    const bool lace = hasLace(p->lacePara);
    const bool hasBackground = fullColour && p->bkPara != kNone;
    QElapsedTimer loading; // reading and scaling backgrounds is the drawer's work
    loading.start();
    if (hasBackground)
        m_background->setBackground(p->bkPara, m_width, m_height);
    times.drawing += loading.nsecsElapsed();
    int flags = p->playMode & 0xFF;
    if (lace)
        flags |= 4;
    if (p->bkPara != kNone && fullColour)
        flags |= m_background->isAnimated(p->bkPara) ? 8 : 16;
    put(p->rectCount(), 1);
    put(flags, 1);
    QVector<int> areaLinks;
    QVector<KAVRect *> areas;
    for (int s = 0; s < p->maxRectCount(); ++s)
        if (KAVRect *r = p->rect(s)) {
            areas.append(r);
            areaLinks.append(placeholder());
        }
    const int laceLink = placeholder();
    put(0, 4);
    put(0x0A, 1);
    int kind = 0;
    if (hasBackground) {
        kind = m_background->isAnimated(p->bkPara) ? 3 : 1;
        const QString f2 = p->bkPara.section(QLatin1Char('-'), 2, 2);
        if (m_background->typeIndex(p->bkPara) == 0 || f2 == QLatin1String("1")
            || f2 == QLatin1String("2"))
            kind |= 4;
    }
    put(kind, 1);
    const int backgroundLink = placeholder();
    put(0, 1);
    put(0, 4);
    if (p->playMode == 1) {
        m_out.append(scheduleBytes(p->playModePara));
    } else if (p->playMode == 2) {
        put(capped(qMax(0, p->playModePara.trimmed().toInt()), 65535), 2);
    }
    if (lace) {
        patchLink(laceLink);
        laceRecord(p->lacePara);
    }
    if (hasBackground) {
        patchLink(backgroundLink);
        backgroundRecord(*m_background, false, m_rotation,
                         m_background->isAnimated(p->bkPara) ? 0 : 8,
                         QStringLiteral("p-%1").arg(programIndex));
    }
    const double share = areas.isEmpty() ? 0.0 : 0.1 / m_screen->selectedProgramCount() / areas.size();
    for (int a = 0; a < areas.size(); ++a) {
        patchLink(areaLinks.at(a));
        m_areaIndex = a;
        area(p, areas.at(a), programIndex, a, share);
    }
    m_areaIndex = m_itemIndex = 0;
}

void GenerateRun::laceRecord(const QString &lacePara)
{
    const QStringList f = lacePara.split(QLatin1Char('-'));
    QImage image = laceImage(lacePara);
    if (!image.isNull() && (image.width() > 255 || image.height() > 255)) {
        cut = true;
        image = image.copy(0, 0, qMin(255, image.width()), qMin(255, image.height()));
    }
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32);
    put(0, 1);
    put(0, 1);
    put(image.width(), 1);
    put(image.height(), 1);
    put(numberAt(f, 2), 1);
    put(numberAt(f, 3) + 1, 1);
    put(8, 1);
    if (image.isNull())
        return;
    QImage turned270, turned90, turned180;
    LEDImageDrawer::rotatedCopies(image, turned270, turned90, turned180);
    QByteArray red, green, blue;
    const int grey = m_greyBits;
    BitPlanes::imageToPlanes(image, red, green, blue, false, grey);
    BitPlanes::imageToPlanes(turned180.convertToFormat(QImage::Format_ARGB32), red, green, blue,
                             false, grey);
    BitPlanes::imageToPlanes(turned270.convertToFormat(QImage::Format_ARGB32), red, green, blue,
                             false, grey);
    BitPlanes::imageToPlanes(turned90.convertToFormat(QImage::Format_ARGB32), red, green, blue,
                             true, grey);
    m_out.append(red);
    m_out.append(green);
    m_out.append(blue);
}

void GenerateRun::backgroundRecord(LEDBackground &background, bool texture, int rotation,
                                   int stillFlag, const QString &name)
{
    const int frames = capped(background.frameCount(texture), 65535);
    const QSize size = background.frameSize(texture);
    const bool odd = rotation % 2 == 1;
    const int w = odd ? size.height() : size.width();
    const int h = odd ? size.width() : size.height();
    put(frames, 2);
    put(w, 2);
    put(h, 2);
    put(stillFlag, 1);
    put(0, 4);
    put(0x01, 1);
    const int linkPos = int(m_out.size());
    put(linkPos + 3, 4);
    GenerateData::ImagePartRec part;
    part.width = w;
    part.height = h;
    part.frameCount = frames;
    part.flag1 = 1;
    part.offset = m_planes.size();
    BigBuffer::ensureRoom(m_planes, qint64(frames) * m_channels * m_greyBits * h * ((w + 7) / 8));
    ahead();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        QImage frame;
        if (texture)
            background.drawTextureFrame(i, &frame);
        else
            background.drawImageFrame(i, &frame);
        if (frame.size() != size)
            frame = frame.isNull() ? QImage(size, QImage::Format_ARGB32) : frame.scaled(size);
        if (frame.format() != QImage::Format_ARGB32)
            frame = frame.convertToFormat(QImage::Format_ARGB32);
        times.drawing += elapsedSince(timer);
        if (rotation > 0)
            frame = FrameArrangement::rotateImage(frame, rotation);
        times.arranging += elapsedSince(timer);
        BitPlanes::appendImage(frame, m_planes, frame.height(), 0, m_channels, m_greyBits);
        times.encoding += elapsedSince(timer);
    }
    part.plain = qint64(frames) * m_channels * m_greyBits * h * ((w + 7) / 8);
    fitPlanes(part.offset, part.plain);
    passPlanes(part);
    m_blockLinks.insert(name, linkPos);
    m_blockParts.insert(name, part);
}

void GenerateRun::area(KAVProgram *p, KAVRect *rect, int programIndex, int areaIndex,
                       double share)
{
    const QRect g = rect->geometry;
    const int W = m_width;
    const int H = m_height;
    int left = g.x(), top = g.y(), width = g.width(), height = g.height();
    switch (m_rotation) {
    case 1:
        left = g.y(); top = W - g.x() - g.width(); width = g.height(); height = g.width();
        break;
    case 2:
        left = W - g.x() - g.width(); top = H - g.y() - g.height();
        break;
    case 3:
        left = H - g.y() - g.height(); top = g.x(); width = g.height(); height = g.width();
        break;
    default:
        break;
    }
    const int RW = m_rotation % 2 == 1 ? H : W;
    const int mode = m_screen->smsp() ? (g.y() < H / 2 ? 3 : 1) : m_rotation;
    const bool fullColour = m_screen->isFullColor();

    const bool lace = hasLace(rect->lacePara);
    const int laceH = lace ? GenerateData::laceHeight(rect->lacePara) : 0;
    LEDBackground &bk = *m_background;
    QElapsedTimer loading; // reading and scaling backgrounds is the drawer's work
    loading.start();
    if (fullColour)
        bk.setBackground(rect->bkPara + kSep + rect->xczPara, g.width() - 2 * laceH,
                         g.height() - 2 * laceH);
    else
        bk.setBackground(kNone + kSep + QStringLiteral("0"), g.width(), g.height());
    times.drawing += loading.nsecsElapsed();
    const bool image = fullColour && bk.hasImage();
    const bool texture = fullColour && bk.hasTexture();

    // Instances: repeats past 255 in all are cut, later items first.
    QVector<int> instances;
    int total = 0;
    for (KAVInfo *info : rect->infos) {
        const int want = qMax(0, info->repeatCount()) + 1;
        const int take = qMin(want, 255 - total);
        if (take < want)
            cut = true;
        instances.append(take);
        total += take;
    }

    put(areaKind(rect->type()), 1);
    put(width, 2);
    put(height, 2);
    put(RW - left, 2);
    put(top, 2);
    put(total, 1);
    int laceKind = 0;
    if (lace) {
        const QString f2 = rect->lacePara.section(QLatin1Char('-'), 2, 2);
        laceKind = f2 == QLatin1String("1") ? 5 : f2 == QLatin1String("2") ? 3
                 : f2 == QLatin1String("3") ? 7 : 1;
    }
    put(laceKind, 1);
    int kind = 0;
    if (image) {
        kind = bk.isAnimated() ? 3 : 1;
        const QString f2 = rect->bkPara.section(QLatin1Char('-'), 2, 2);
        if (bk.typeIndex() == 0 || f2 == QLatin1String("1") || f2 == QLatin1String("2"))
            kind |= 4;
    } else if (texture) {
        kind = 0x0B;
    }
    put(kind, 1);
    put(0x05, 1);
    QVector<int> itemLinks;
    for (int i = 0; i < total; ++i)
        itemLinks.append(placeholder());
    const int laceLink = placeholder();
    const int backgroundLink = placeholder();
    put(image && texture ? 0x0B : 0x00, 1);
    const int textureLink = placeholder();

    if (lace) {
        patchLink(laceLink);
        laceRecord(rect->lacePara);
    }
    const QString base = QStringLiteral("p-%1-r-%2").arg(programIndex).arg(areaIndex);
    if (image || texture) {
        patchLink(backgroundLink);
        backgroundRecord(bk, !image, mode, image && !bk.isAnimated() ? 8 : 0,
                         base + QStringLiteral(".1"));
    }
    if (image && texture) {
        patchLink(textureLink);
        backgroundRecord(bk, true, mode, 0, base + QStringLiteral(".2"));
    }

    int linkIndex = 0;
    const double itemShare = rect->infos.isEmpty() ? 0.0 : share / rect->infos.size();
    for (int i = 0; i < rect->infos.size(); ++i) {
        for (int k = 0; k < instances.at(i); ++k)
            patchLink(itemLinks.at(linkIndex + k));
        linkIndex += instances.at(i);
        m_itemIndex = i;
        item(rect, rect->infos.at(i), mode, programIndex, areaIndex, i, 0, instances.at(i));
        setProgress(m_percent + itemShare);
    }
    m_itemIndex = 0;
    Q_UNUSED(p)
}

int GenerateRun::renderSingleFrame(const QString &areaPara, const QImage &frame, int effect,
                                   int bandExtent, int colorCount, int grayLevel,
                                   QByteArray &out)
{
    out.clear();
    const QStringList fields = areaPara.split(kSep, Qt::KeepEmptyParts);
    if (fields.size() != 4 && fields.size() != 5)
        return 0;
    if (frame.isNull() || bandExtent < 1)
        return 0;
    GenerateData::encodeImage(frame, out, bandExtent, effect, colorCount, grayLevel);
    return int(out.size());
}

void GenerateRun::item(KAVRect *rect, KAVInfo *info, int mode, int programIndex, int areaIndex,
                       int itemIndex, int, int)
{
    QElapsedTimer timer;
    timer.start();
    const int type = info->type();
    const bool gif = info->isGif();
    const int style = info->showStyle();
    QImage frames;
    const bool drawn = m_drawer->drawArea(rect->geometry, info, rect->bkPara + kSep + rect->xczPara,
                                          rect->lacePara, QString(), m_width, m_height, &frames);
    int frameCount = drawn ? m_drawer->frameCount() : 0;
    const int cw = drawn ? m_drawer->contentWidth() : 0;
    const int ch = drawn ? m_drawer->contentHeight() : 0;
    times.drawing += elapsedSince(timer);
    if (frameCount > 65535) {
        cut = true;
        frameCount = 65535;
    }
    if (!frames.isNull() && frames.format() != QImage::Format_ARGB32)
        frames = frames.convertToFormat(QImage::Format_ARGB32);
    // GIF pictures, videos and animations: one block frame per frame of the item.
    const int areaType = rect->type();
    const bool multi = ((areaType == 0 || areaType == 1) && gif) || areaType == 4 || areaType == 7;
    const bool strip = style >= 17 && style <= 20 && !multi;
    // Pages past the frame count (cut above) are not arranged or encoded.
    if (!strip && ch > 0 && frames.height() > frameCount * ch)
        frames = frames.copy(0, 0, frames.width(), frameCount * ch);
    // The pages are stacked for the effect the controller plays, the turned one.
    const int effect = gif ? 25 : FrameArrangement::remapEffect(type, style, mode);
    if (!frames.isNull() && ch > 0)
        FrameArrangement::arrangeFrameImage(frames, effect, ch, mode);
    times.arranging += elapsedSince(timer);

    const bool odd = mode % 2 == 1;
    int recordW = cw;
    int recordH = ch;
    if (strip) {
        recordW = frames.width();
        recordH = frames.height();
    } else if (odd && type != KAVInfo::Date && type != KAVInfo::Timer) {
        std::swap(recordW, recordH);
    }
    const bool block = FrameArrangement::supportsEffect(effect, type);

    // The record's 14 bytes are written once the frame count is known; inline data follow
    // them in the image, a block's planes go to the plane store.
    const qsizetype recordPos = m_out.size();
    m_out.resize(int(recordPos + 14));
    QByteArray &target = block ? m_planes : m_out;
    if (!frames.isNull() && !multi)
        BigBuffer::ensureRoom(target, qsizetype(m_channels) * m_greyBits * frames.height()
                                              * BitPlanes::rowBytes(frames.width()) + kItemMargin);
    else if (multi && !block)
        BigBuffer::ensureRoom(target, qsizetype(frameCount) * m_channels * m_greyBits * recordH
                                              * BitPlanes::rowBytes(recordW) + kItemMargin);
    const qsizetype start = target.size();
    times.encoding += elapsedSince(timer);
    // Clock areas carry their slots and glyphs whatever the drawer's frame count.
    const bool clock = ClockAreaWriter::isClockType(type);
    if (clock)
        m_gen->m_clockFirstVariable = clockFirstVariable(rect, programIndex);
    // The frames of a GIF, video or animation block are row-passed one by one as they are
    // encoded (each frame recordW x recordH once fitted and turned), so their planes are
    // never kept whole.
    const bool passed = block && multi && drawn && cw > 0 && ch > 0;
    GenerateData::FrameRows rows;
    std::unique_ptr<RowCompression::RowPass> pass;
    const qsizetype codedAt = m_coded.size();
    const qsizetype linksAt = m_codedLinks.size();
    if (passed) {
        const int rb = (recordW + 7) / 8;
        const qint64 frameUnits = qint64(m_channels) * m_greyBits * recordH;
        // Links and coded rows of every frame: room for as many as the frames can give.
        const qint64 units = qint64(qMax(frameCount, 1)) * frameUnits;
        BigBuffer::ensureRoom(m_codedLinks, 4 * units);
        BigBuffer::ensureRoom(m_coded, units * rb + kItemMargin);
        pass = std::make_unique<RowCompression::RowPass>(m_channels, m_greyBits, recordH, recordW,
                                                         units, GenerateData::kZeroRow, 0,
                                                         m_gen->m_reuseMap, m_coded);
        rows.pass = pass.get();
        rows.rowBytes = rb;
        rows.links = &m_codedLinks;
        rows.planes.reserve(int(frameUnits * rb));
        rows.before.reserve(int(frameUnits * rb));
        m_gen->setFrameRows(&rows);
    }
    ahead();
    if ((drawn && (multi || frameCount > 0)) || clock) {
        m_gen->appendAreaContent(int(recordPos) + 14, info, rect->paraString(), target, mode,
                                 frames);
        // reading the GIF's frames is the drawer's work
        const qint64 spent = elapsedSince(timer);
        times.drawing += m_gen->m_contentDrawNs;
        times.encoding += spent - m_gen->m_contentDrawNs;
        if (m_gen->contentFrameCount() >= 0) {
            frameCount = m_gen->contentFrameCount();
            cut = cut || m_gen->contentCut();
        } else if (multi) {
            frameCount = 0; // no frames were encoded: the record claims none
        }
    }
    m_gen->setFrameRows(nullptr);
    if (pass) {
        pass->finish();
        m_gen->m_reuseCount += pass->reused();
    }
    frames = QImage();
    m_drawer->frameImages.clear();
    times.largestItem = qMax(times.largestItem, qint64(frameCount) * cw * ch * 4);
    if (multi || areaType == 1)
        times.mediaBytes += qint64(frameCount) * cw * ch * 4;
    if (clock)
        cut = cut || m_gen->contentCut();
    else if (frameCount == 0)
        target.resize(int(start));
    const qint64 written = target.size() - start;
    if (!block)
        times.inlineBytes += written;
    times.encoding += elapsedSince(timer);

    const int linkPos = int(recordPos) + 10;
    patch(int(recordPos), effect, 1);
    patch(int(recordPos) + 1, info->showSpeed() + 1, 1);
    patch(int(recordPos) + 2, gif ? 0 : info->stop(), 1);
    patch(int(recordPos) + 3, frameCount, 2);
    patch(int(recordPos) + 5, recordW, 2);
    patch(int(recordPos) + 7, recordH, 2);
    patch(int(recordPos) + 9, block ? 1 : 0, 1);
    patch(linkPos, linkPos + 3, 4);
    if (block) {
        GenerateData::ImagePartRec part;
        part.width = recordW;
        part.height = recordH;
        part.frameCount = frameCount;
        part.colour = QColor(info->color()).rgba();
        // Every block holds exactly its frames' rows, whatever the picture gave.
        const qint64 expected = written == 0 && rows.bytes == 0
            ? 0
            : qint64(frameCount) * m_channels * m_greyBits * recordH * ((recordW + 7) / 8);
        if (passed && rows.bytes == expected) {
            part.plain = rows.bytes;
            part.codedAt = codedAt;
            part.codedBytes = m_coded.size() - codedAt;
            part.linksAt = linksAt;
        } else {
            // Frames that came out of another size than their record's are not expected
            // here; their coded rows are dropped for zero rows of the record's size.
            m_coded.resize(int(codedAt));
            m_codedLinks.resize(int(linksAt));
            part.offset = start;
            part.plain = expected;
            fitPlanes(start, expected);
            passPlanes(part);
        }
        const QString name =
            QStringLiteral("p-%1-r-%2-i-%3").arg(programIndex).arg(areaIndex).arg(itemIndex);
        m_blockLinks.insert(name, linkPos);
        m_blockParts.insert(name, part);
    }
}

void GenerateRun::phoneSection()
{
    patchLink(34);
    put(0x00, 1);
    put(0x01, 1);
    QElapsedTimer timer;
    timer.start();
    const QByteArray json =
        KAVScreenJson::checksummedScreenJson(m_clone.get());
    times.json += elapsedSince(timer);
    put(36 + int(json.size()), 4);
    m_out.append("DuvUvizeDiz-K)HPHMSG(V-");
    m_out.append(m_clone->mainViewEdition == 1 ? 'S' : 'P');
    m_out.append("-K)HPHMSG(V-");
    m_out.append(json);
    put(int(RowCompression::byteSum(reinterpret_cast<const uchar *>(json.constData()), json.size())), 4);
    const QByteArray message = phoneMessage();
    patchLink(14);
    put(int(message.size()) + 4, 4);
    m_out.append(message);
    times.message += elapsedSince(timer);
    setProgress(0.1);
}

QByteArray GenerateRun::phoneMessage() const
{
    const auto tr = [](const char *key) { return QCoreApplication::translate("GenerateData", key); };
    // Area kind names, translated in the generator's context.
    static const char *const names[] = {
        nullptr,
        QT_TRANSLATE_NOOP("GenerateData", "rcImage"),
        QT_TRANSLATE_NOOP("GenerateData", "rcDial"),
        QT_TRANSLATE_NOOP("GenerateData", "rcDate"),
        QT_TRANSLATE_NOOP("GenerateData", "rcVideo"),
        QT_TRANSLATE_NOOP("GenerateData", "rcTimer"),
        QT_TRANSLATE_NOOP("GenerateData", "rcRichText"),
        QT_TRANSLATE_NOOP("GenerateData", "rcAnimation"),
        QT_TRANSLATE_NOOP("GenerateData", "rcLunar"),
        QT_TRANSLATE_NOOP("GenerateData", "rcSheet"),
    };
    static const char *const sensors[] = {
        QT_TRANSLATE_NOOP("GenerateData", "Thermo-hygrometer"),
        QT_TRANSLATE_NOOP("GenerateData", "Counter"),
        QT_TRANSLATE_NOOP("GenerateData", "Stopwatch"),
        nullptr,
        QT_TRANSLATE_NOOP("GenerateData", "Other"),
    };
    QByteArray out = m_additional;
    QString text = QStringLiteral("DuvUvizeDiz:PC") + kSep + QStringLiteral("用户信息:");
    if (!m_gen->phoneKey().isEmpty())
        text += KAVPublicTools().stringValue(m_gen->phoneKey());
    text += kSep + QStringLiteral("发送时间:")
          + KAVClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + kSep
          + QStringLiteral("发送内容:");
    out.append(text.toUtf8());
    for (KAVProgram *p : m_screen->programs) {
        if (!p || !p->Selected)
            continue;
        for (int s = 0; s < p->maxRectCount(); ++s) {
            KAVRect *r = p->rect(s);
            if (!r)
                continue;
            QString entry;
            switch (r->type()) {
            case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
                entry = kSep + tr(names[r->type()]);
                break;
            case 0:
                for (KAVInfo *info : r->infos)
                    entry += kSep + info->content().left(50);
                break;
            case 11:
                // A sensor area without items names nothing.
                if (!r->infos.isEmpty()) {
                    const int kind = r->infos.first()->sensorType();
                    // Modbus is the bus's name in every language.
                    entry = kSep
                        + (kind == 3 ? QStringLiteral("Modbus")
                                     : tr(sensors[kind >= 0 && kind < 3 ? kind : 4]));
                }
                break;
            default:
                entry = kSep;
                break;
            }
            out.append(entry.toUtf8());
        }
    }
    return out;
}

namespace {

// A block's slot table: each row's link counted from base, the zero row's zeroLink, as
// big-endian words. One slot per plane row, so small areas have many of them.
void writeSlots(const quint32 *links, qsizetype count, quint32 base, quint32 zeroLink,
                uchar *slot)
{
    qsizetype k = 0;
#ifdef __SSE2__
    const __m128i zeroRow = _mm_set1_epi32(int(GenerateData::kZeroRow));
    const __m128i zero = _mm_set1_epi32(int(zeroLink));
    const __m128i from = _mm_set1_epi32(int(base));
    for (; k + 4 <= count; k += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(links + k));
        const __m128i isZero = _mm_cmpeq_epi32(l, zeroRow);
        __m128i v = _mm_or_si128(_mm_and_si128(isZero, zero),
                                 _mm_andnot_si128(isZero, _mm_add_epi32(l, from)));
        // bytes 3 2 1 0 of each word: its halves swapped, then the bytes of each half
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(slot + 4 * k), v);
    }
#endif
    for (; k < count; ++k) {
        const quint32 link = links[k] == GenerateData::kZeroRow ? zeroLink : base + links[k];
        qToBigEndian(link, slot + 4 * k);
    }
}

} // namespace

void GenerateRun::blocks()
{
    const int zero = int(m_out.size());
    m_out.append("\x00\xA5\xFF\xA5\xFF\xA5\xFF\xA5\xFF\xA5\xFF", 11);
    const quint32 zeroLink = quint32(zero - 1);
    setProgress(0.1);

    QMap<QString, int> tables;
    qint64 allBytes = 0;
    qint64 allUnits = 0;
    for (auto it = m_blockParts.constBegin(); it != m_blockParts.constEnd(); ++it)
        allUnits += qint64(it->frameCount) * m_channels * m_greyBits * it->height;
    BigBuffer::ensureRoom(m_out, 4 * allUnits);
    for (auto it = m_blockParts.constBegin(); it != m_blockParts.constEnd(); ++it) {
        const GenerateData::ImagePartRec &part = it.value();
        patchLink(m_blockLinks.value(it.key()));
        tables.insert(it.key(), int(m_out.size()));
        const qint64 units = qint64(part.frameCount) * m_channels * m_greyBits * part.height;
        const qsizetype at = m_out.size();
        m_out.resize(int(at + units * 4));
        // A block with rows gets every slot written below; only an empty one keeps zeros.
        const bool written = part.plain > 0 && BitPlanes::rowBytes(part.width) > 0;
        if (!written)
            std::memset(m_out.data() + at, 0, size_t(units * 4));
        allBytes += part.plain;
    }
    ahead(); // the slot tables and the coded rows after them
    QElapsedTimer timer;
    timer.start();
    qint64 plain = 0;
    qint64 coded = 0;
    for (auto it = m_blockParts.constBegin(); it != m_blockParts.constEnd(); ++it) {
        const GenerateData::ImagePartRec &part = it.value();
        const int rowBytes = BitPlanes::rowBytes(part.width);
        if (part.plain == 0 || rowBytes < 1)
            continue;
        // The rows were coded when the block was made. Stored rows' links count from the
        // byte before the block's first coded row; one slot per unit, written in place (the
        // table was reserved above).
        const auto *links =
            reinterpret_cast<const quint32 *>(m_codedLinks.constData() + part.linksAt);
        const qsizetype count = part.plain / rowBytes;
        const quint32 base = quint32(m_out.size() - 1);
        uchar *slot = reinterpret_cast<uchar *>(m_out.data()) + tables.value(it.key());
        writeSlots(links, count, base, zeroLink, slot);
        BigBuffer::ensureRoom(m_out, part.codedBytes);
        ahead();
        m_out.append(m_coded.constData() + part.codedAt, int(part.codedBytes));
        plain += part.plain;
        coded += part.codedBytes;
        if (allBytes > 0)
            setProgress(0.1 + 0.1 * double(plain) / double(allBytes));
    }
    times.rowPass += timer.nsecsElapsed();
    times.uncompressed = plain;
    put(int(plain), 4);
    put(int(coded), 4);
}

void GenerateRun::trailer()
{
    put(0x04, 1);
    const int n = int(m_out.size());
    patch(0, n + 1, 3);
    patch(18, n + 1, 4);
    const uchar *bytes = reinterpret_cast<const uchar *>(m_out.constData());
    quint32 s1 = RowCompression::byteSum(bytes + 3, n - 3);
    put(int(s1), 4);
    const QDateTime now = KAVClock::now();
    put(now.date().month(), 1);
    put(now.date().day(), 1);
    put(now.time().hour(), 1);
    put(now.time().minute(), 1);
    put(now.time().second(), 1);
    put(now.time().msec(), 2);
    quint32 s2 = s1;
    bytes = reinterpret_cast<const uchar *>(m_out.constData());
    for (int i = n; i < n + 11; ++i)
        s2 += bytes[i];
    put(int(s2 & 0xFF), 1);
    put(int(s2 + (s2 & 0xFF)), 4);
    setProgress(0.2);
}

// A block's planes, whole in the plane store, are row-passed while they are still in the
// cache; the store then gives their room to the next block.
void GenerateRun::passPlanes(GenerateData::ImagePartRec &part)
{
    const int rowBytes = BitPlanes::rowBytes(part.width);
    if (part.plain > 0 && rowBytes >= 1) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype units = part.plain / rowBytes;
        part.codedAt = m_coded.size();
        part.linksAt = m_codedLinks.size();
        // a coded row takes at most twice its bytes
        BigBuffer::ensureRoom(m_coded, 2 * part.plain + kItemMargin);
        BigBuffer::ensureRoom(m_codedLinks, 4 * units);
        m_codedLinks.resize(int(part.linksAt + 4 * units));
        ahead();
        RowCompression::RowPass pass(m_channels, m_greyBits, part.height, part.width, units,
                                     GenerateData::kZeroRow, 0, m_gen->m_reuseMap, m_coded);
        pass.feed(reinterpret_cast<const uchar *>(m_planes.constData()) + part.offset, part.plain,
                  reinterpret_cast<quint32 *>(m_codedLinks.data() + part.linksAt));
        pass.finish();
        m_gen->m_reuseCount += pass.reused();
        part.codedBytes = m_coded.size() - part.codedAt;
        times.rowPass += timer.nsecsElapsed();
    }
    m_planes.resize(int(part.offset));
}

void GenerateRun::fitPlanes(qint64 offset, qint64 bytes)
{
    const qint64 written = m_planes.size() - offset;
    m_planes.resize(int(offset + bytes));
    if (written < bytes) // frames that gave fewer rows than their record's: black rows
        std::memset(m_planes.data() + offset + written, 0, size_t(bytes - written));
}
