#include "render/KAVVideoToImageList.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include "render/KAVFFmpeg.h"

namespace {
// FFmpeg's functions where a video is open (and so the libraries are loaded).
const KAVFFmpeg &ffmpeg()
{
    return *KAVFFmpeg::functions();
}

// Frames keep their size here, so the flags choose only the colour conversion. The
// accurate, chroma-interpolating paths cost about half as much again on large videos and
// come no closer to the pictures a video was made from (measured on test patterns).
constexpr int kScalerFlags = SWS_FAST_BILINEAR;

// The memory of the frames one stretch keeps at their decoded size, taken in one piece: a
// fresh allocation per frame costs a page fault per 4 KiB, one piece can be made of 2 MiB
// pages. Each frame's image holds a reference (and so does the decoder while it fills
// them); the memory goes with the last one.
class FrameStore
{
public:
    // Room for frames images of w x h, or none (the caller then makes its own images).
    static FrameStore *create(int w, int h, int frames)
    {
#ifdef Q_OS_LINUX
        constexpr size_t kLarge = size_t(2) << 20;
        const size_t frameBytes = size_t(w) * size_t(h) * 4;
        if (w <= 0 || h <= 0 || frames < 2 || frameBytes * size_t(frames) < kLarge)
            return nullptr;
        // A whole number of 2 MiB stretches: the system places it on a 2 MiB boundary.
        const size_t bytes = (frameBytes * size_t(frames) + kLarge - 1) / kLarge * kLarge;
        void *at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                          -1, 0);
        if (at == MAP_FAILED)
            return nullptr;
#ifdef MADV_HUGEPAGE
        ::madvise(at, bytes, MADV_HUGEPAGE); // only advice
#endif
        return new FrameStore(static_cast<uchar *>(at), bytes, frameBytes, w, h);
#else
        Q_UNUSED(w)
        Q_UNUSED(h)
        Q_UNUSED(frames)
        return nullptr;
#endif
    }

    // The next frame's image, null once the room is used up.
    QImage next()
    {
        if (m_used + m_frameBytes > m_bytes)
            return QImage();
        uchar *bits = m_base + m_used;
        m_used += m_frameBytes;
        m_refs.fetch_add(1, std::memory_order_relaxed);
        return QImage(bits, m_width, m_height, m_width * 4, QImage::Format_ARGB32, release, this);
    }

    static void release(void *store)
    {
        auto *self = static_cast<FrameStore *>(store);
        if (self->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete self;
    }

private:
    FrameStore(uchar *base, size_t bytes, size_t frameBytes, int w, int h)
        : m_base(base), m_bytes(bytes), m_frameBytes(frameBytes), m_width(w), m_height(h)
    {
    }
    ~FrameStore()
    {
#ifdef Q_OS_LINUX
        ::munmap(m_base, m_bytes);
#endif
    }

    uchar *m_base;
    size_t m_bytes;
    size_t m_used = 0;
    size_t m_frameBytes;
    int m_width;
    int m_height;
    std::atomic<int> m_refs{1};
};

// Video frames are shown opaque, whatever alpha a format carries.
bool hasAlpha(AVPixelFormat format)
{
    const AVPixFmtDescriptor *descriptor = ffmpeg().av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}

void makeOpaque(QImage *image)
{
    for (int y = 0; y < image->height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x)
            line[x] |= 0xff000000u;
    }
}

KAVVideoToImageList::Factory &factorySlot()
{
    static KAVVideoToImageList::Factory factory;
    return factory;
}

// num / den truncated, 0 for a zero denominator or a value outside the int range.
int wholeRate(int num, int den)
{
    if (den == 0)
        return 0;
    const double rate = double(num) / double(den);
    if (!std::isfinite(rate) || rate >= double(INT_MAX) || rate <= double(INT_MIN))
        return 0;
    return int(rate);
}

QString errorText(int code)
{
    if (!KAVFFmpeg::functions())
        return QStringLiteral("FFmpeg's libraries could not be loaded");
    char text[1024] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// Owns the per-call FFmpeg objects of one decoding run and frees them however it ends.
struct DecodeRun
{
    AVFrame *frame = ffmpeg().av_frame_alloc();
    AVPacket *packet = ffmpeg().av_packet_alloc();
    SwsContext *scaler = nullptr;

    ~DecodeRun()
    {
        ffmpeg().sws_freeContext(scaler);
        ffmpeg().av_packet_free(&packet);
        ffmpeg().av_frame_free(&frame);
    }
};
} // namespace

KAVVideoToImageList::KAVVideoToImageList() = default;

KAVVideoToImageList::~KAVVideoToImageList()
{
    closeVideo();
}

// Video items make their readers through the model's maker; every program that links the
// library keeps this registration (the library's link options name it).
extern "C" const int sorvaneVideoReaders = [] {
    KAVVideoSource::setMaker([]() -> KAVVideoSource * { return KAVVideoToImageList::create(); });
    return 1;
}();

KAVVideoToImageList *KAVVideoToImageList::create()
{
    const Factory &factory = factorySlot();
    return factory ? factory() : new KAVVideoToImageList;
}

void KAVVideoToImageList::setFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}

int KAVVideoToImageList::frameRateFrom(int realNum, int realDen, int averageNum, int averageDen)
{
    int rate = wholeRate(realNum, realDen);
    if (rate < 1)
        rate = wholeRate(averageNum, averageDen);
    return rate < 1 ? 30 : rate;
}

int KAVVideoToImageList::frameCountFrom(qint64 nbFrames, qint64 duration, int rate)
{
    // AV_NOPTS_VALUE is the most negative value: an unknown duration counts nothing.
    qint64 byDuration = -1;
    if (duration > 0 && rate > 0) {
        const qint64 seconds = duration / AV_TIME_BASE;
        byDuration = seconds > qint64(INT_MAX) / rate ? qint64(INT_MAX) : seconds * rate;
    }
    qint64 count = nbFrames;
    if (count <= 0)
        count = std::max<qint64>(0, byDuration);
    else if (byDuration >= 0 && count - rate > byDuration)
        count = byDuration; // a frame count the stream's own length denies by over a second
    return int(std::min<qint64>(count, INT_MAX));
}

void KAVVideoToImageList::closeVideo()
{
    // Freeing the context closes the decoder too; closing alone would leak the context.
    if (m_codecContext)
        ffmpeg().avcodec_free_context(&m_codecContext);
    if (m_formatContext)
        ffmpeg().avformat_close_input(&m_formatContext);
    m_formatContext = nullptr;
    m_codecParameters = nullptr;
    m_decoder = nullptr;
}

void KAVVideoToImageList::openVideo(const QString &path)
{
    if (path == m_path)
        return;
    m_frameRate = std::max(1, 30 / m_frameStep);
    m_lastResult = 0;
    m_frameSize = QSize(0, 0);
    m_frameCount = 0;
    closeVideo();
    m_path = path;
    m_streamIndex = -1;
    if (path.isEmpty())
        return;

    if (!KAVFFmpeg::functions()) {
        m_lastResult = AVERROR(ENOSYS);
        m_path.clear();
        return;
    }
    // Only local files: a playlist or reference file must not make FFmpeg fetch anything.
    AVDictionary *options = nullptr;
    ffmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    m_lastResult = ffmpeg().avformat_open_input(&m_formatContext, path.toUtf8().constData(),
                                                nullptr, &options);
    ffmpeg().av_dict_free(&options);
    if (m_lastResult != 0) {
        m_formatContext = nullptr;
    } else {
        // Rates and durations are known for more containers once the stream info is read.
        m_lastResult = ffmpeg().avformat_find_stream_info(m_formatContext, nullptr);
        if (m_lastResult > 0)
            m_lastResult = 0;
    }
    if (m_lastResult == 0) {
        for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
            if (m_formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                m_streamIndex = int(i);
                break;
            }
        }
        if (m_streamIndex < 0)
            m_streamIndex = ffmpeg().av_find_best_stream(m_formatContext, AVMEDIA_TYPE_VIDEO,
                                                         -1, -1, nullptr, 0);
        if (m_streamIndex < 0) {
            // No video in the file: closed, but not an error.
            m_streamIndex = -1;
            closeVideo();
            return;
        }
        const AVStream *stream = m_formatContext->streams[m_streamIndex];
        m_frameRate = frameRateFrom(stream->r_frame_rate.num, stream->r_frame_rate.den,
                                    stream->avg_frame_rate.num, stream->avg_frame_rate.den);
        m_frameCount = frameCountFrom(stream->nb_frames, m_formatContext->duration, m_frameRate);

        m_codecParameters = stream->codecpar;
        m_decoder = ffmpeg().avcodec_find_decoder(m_codecParameters->codec_id);
        if (!m_decoder) {
            m_lastResult = AVERROR_DECODER_NOT_FOUND;
        } else {
            m_codecContext = ffmpeg().avcodec_alloc_context3(m_decoder);
            if (!m_codecContext) {
                m_lastResult = AVERROR(ENOMEM);
            } else {
                m_lastResult =
                    ffmpeg().avcodec_parameters_to_context(m_codecContext, m_codecParameters);
                if (m_lastResult == 0)
                    m_lastResult = ffmpeg().avcodec_open2(m_codecContext, m_decoder, nullptr);
                if (m_lastResult > 0)
                    m_lastResult = 0;
                m_frameSize = QSize(m_codecContext->width, m_codecContext->height);
            }
        }
    }
    if (m_lastResult != 0) {
        // A failed open leaves the reader closed, with the state of a file that has nothing.
        closeVideo();
        m_path.clear();
        m_frameRate = std::max(1, 30 / m_frameStep);
        m_frameCount = 0;
        m_frameSize = QSize(0, 0);
    }
}

bool KAVVideoToImageList::imageAt(QImage *out, int index)
{
    QList<QImage> frames;
    QString error;
    decodeImages(index, 1, frames, error, QString(), 0, 0, 0, 0.0, 0, 0, 0, 0);
    if (!frames.isEmpty() && out)
        *out = frames.first();
    return error.isEmpty();
}

void KAVVideoToImageList::decodeImages(int start, int count, QList<QImage> &out, QString &error,
                                       const QString &crop, int mirror, int rotate,
                                       int stretchMode, double gamma, int width, int height,
                                       int ditherColourType, int greyLevels)
{
    // Frames that the adjusting steps keep at their decoded size and format are decoded
    // into memory taken for all of them at once.
    QRect cropped;
    m_keepFrames = count > 1 && width == m_frameSize.width() && height == m_frameSize.height()
            && !KAVPublicTools::cropRectangle(crop, m_frameSize, &cropped) && rotate % 4 == 0
            && mirror == 0 && ditherColourType != 0;
    decodeFrames(start, count, error, [&](QImage &frame) {
        if (frame.isNull())
            return;
        // A single frame (the start image) is handed back as decoded; a stretch is
        // adjusted as it comes, so frames are never held at the video's size.
        if (count > 1)
            m_tools.transformImage(frame, crop, mirror != 0, rotate, stretchMode, gamma, width,
                                   height, 0, 0, 0, ditherColourType, greyLevels);
        out.append(frame);
    });
    m_keepFrames = false;
}

void KAVVideoToImageList::decodeFrames(int start, int count, QString &error,
                                       const std::function<void(QImage &)> &take)
{
    if (m_lastResult != 0) {
        error = errorText(m_lastResult);
        return;
    }
    const int s = start <= m_frameCount ? std::max(0, start) : 0;
    if (qint64(s) + count > m_frameCount)
        count = m_frameCount - s;
    if (!m_formatContext || !m_codecContext) {
        error = QStringLiteral("NoVideo");
        return;
    }

    DecodeRun run;
    if (!run.frame || !run.packet)
        return;
    const int w = m_codecContext->width;
    const int h = m_codecContext->height;

    // The key frame at or before the start time; 64 bits, so long videos seek right.
    const qint64 at = ffmpeg().av_rescale(s, AV_TIME_BASE, m_frameRate);
    m_lastResult = ffmpeg().av_seek_frame(m_formatContext, -1, at, AVSEEK_FLAG_BACKWARD);
    // Frames a codec still holds belong to the old position.
    ffmpeg().avcodec_flush_buffers(m_codecContext);

    // Frames are converted straight into the 32-bit format the adjusting steps take, into
    // one image reused while nothing else holds it, or, for frames kept as they are, each
    // into its place in one store.
    QImage buffer;
    FrameStore *store =
        m_keepFrames ? FrameStore::create(w, h, count / std::max(1, m_frameStep) + 1) : nullptr;
    int n = 0;
    auto receive = [&]() {
        while (n <= count && ffmpeg().avcodec_receive_frame(m_codecContext, run.frame) >= 0) {
            if (n % m_frameStep == 0 && w > 0 && h > 0) {
                run.scaler = ffmpeg().sws_getCachedContext(
                    run.scaler, run.frame->width, run.frame->height,
                    AVPixelFormat(run.frame->format), w, h, AV_PIX_FMT_RGB32,
                    kScalerFlags, nullptr, nullptr, nullptr);
                if (store)
                    buffer = store->next();
                if (buffer.isNull() || !buffer.isDetached())
                    buffer = QImage(w, h, QImage::Format_ARGB32);
                if (run.scaler && !buffer.isNull()) {
                    uint8_t *planes[4] = {buffer.bits(), nullptr, nullptr, nullptr};
                    int strides[4] = {int(buffer.bytesPerLine()), 0, 0, 0};
                    ffmpeg().sws_scale(run.scaler, run.frame->data, run.frame->linesize, 0,
                              run.frame->height, planes, strides);
                    if (hasAlpha(AVPixelFormat(run.frame->format)))
                        makeOpaque(&buffer);
                    // take may keep the image or adjust it into a new one; a kept one is
                    // never written again. A stored one is handed over whole, so that
                    // adjusting it in place does not copy it.
                    QImage image = store ? std::move(buffer) : buffer;
                    take(image);
                }
            }
            ++n;
            ffmpeg().av_frame_unref(run.frame);
        }
    };

    int read = ffmpeg().av_read_frame(m_formatContext, run.packet);
    while (read >= 0 && n <= count) {
        if (run.packet->stream_index == m_streamIndex) {
            m_lastResult = ffmpeg().avcodec_send_packet(m_codecContext, run.packet);
            if (m_lastResult < 0) {
                ffmpeg().av_packet_unref(run.packet);
                break;
            }
            receive();
        }
        ffmpeg().av_packet_unref(run.packet);
        read = ffmpeg().av_read_frame(m_formatContext, run.packet);
    }
    // At the end of the file the codec still holds its delayed frames.
    if (read == AVERROR_EOF && n <= count
        && ffmpeg().avcodec_send_packet(m_codecContext, nullptr) >= 0)
        receive();
    // The next run starts from a seek; a drained codec must take packets again.
    ffmpeg().avcodec_flush_buffers(m_codecContext);
    m_lastResult = 0;
    if (store)
        FrameStore::release(store);
}
