// The video reader against videos that the ffmpeg tool makes at test time: every frame of
// the coded fixtures shows its own number (tests/data/video/make_fixtures.py).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <limits>
#include <memory>
#include <thread>

#include "model/KAVInfo.h"
#include "model/KAVPublicTools.h"
#include "render/KAVVideoToImageList.h"
#include "support/TestSupport.h"

namespace {

// Passed as the duration in the unknown-duration row, where frameCountFrom returns 0.
const qint64 kUnknown = std::numeric_limits<qint64>::min(); // FFmpeg's "no value"

// The number the bars of the top rows spell: bar b (8 pixels wide) is bit b.
int frameNumber(const QImage &image)
{
    // Anything smaller than twelve 8-pixel bars by 8 rows returns -1, so a frame of the wrong size
    // cannot read as a number.
    if (image.width() < 96 || image.height() < 8)
        return -1;
    int n = 0;
    // Samples row 3 at each bar's centre x = 8b + 4; a bar is lit when its gray exceeds 128. Frame
    // 5 lights bars 0 and 2: 1 + 4 = 5. Twelve bits read up to 4095.
    for (int bit = 0; bit < 12; ++bit) {
        if (qGray(image.pixel(8 * bit + 4, 3)) > 128)
            n |= 1 << bit;
    }
    return n;
}

// The lossless fixtures below the bars: red 2x, green 8y, blue 7n.
bool showsPattern(const QImage &image, int n)
{
    // Rows 0 to 7 hold the bars and are skipped; every pixel below must match exactly, so any
    // lossy step fails. Pixel (3, 10) of frame 40 must be red 6, green 80 and blue 280 % 256 = 24.
    for (int y = 8; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb((2 * x) % 256, (8 * y) % 256, (7 * n) % 256))
                return false;
        }
    }
    return true;
}

QList<int> numbers(const QList<QImage> &frames)
{
    QList<int> result;
    for (const QImage &frame : frames)
        result << frameNumber(frame);
    return result;
}

// Includes to when the step lands on it: range(7, 15, 2) is 7, 9, 11, 13, 15, while range(40, 59,
// 2) ends at 58; from above to gives an empty list.
QList<int> range(int from, int to, int step)
{
    QList<int> result;
    for (int n = from; n <= to; n += step)
        result << n;
    return result;
}

// Counts the connections made to a loopback port while it lives.
class Listener
{
public:
    // Listens on a loopback port the system picks and counts accepted connections on its own
    // thread until destroyed.
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays 0 from the value initialisation, so bind takes a free port that
        // getsockname then reads back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Any failing step returns with port 0 and no thread; tests check port() > 0 before
        // relying on the listener.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_fd, POLLIN, 0};
                // The 20 ms poll timeout lets the thread see m_stop shortly after the destructor
                // sets it.
                if (::poll(&p, 1, 20) > 0) {
                    const int client = ::accept(m_fd, nullptr, nullptr);
                    if (client >= 0) {
                        // Connections are only counted; each client is closed at once and receives
                        // nothing.
                        ++m_connections;
                        ::close(client);
                    }
                }
            }
        });
    }
    ~Listener()
    {
        // The thread is joined before the socket closes, so it never polls a closed descriptor.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    int m_fd = -1;
    int m_port = 0;
    // Atomic because the listening thread and the test thread both touch these.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

} // namespace

class TestVideo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Fixture paths live in the temporary directory, which is removed with the test object; the
    // file need not exist, as the missing.mp4 row relies on.
    QString fixture(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // Runs the fixture maker as a separate process with the temporary directory as its
        // argument; its output is forwarded to this process's output, and it has two minutes to
        // finish.
        QVERIFY(m_dir.isValid());
        QProcess maker;
        maker.setProcessChannelMode(QProcess::ForwardedChannels);
        maker.start(QStringLiteral(SORVANE_PYTHON),
                    {QStringLiteral(SORVANE_TEST_DATA_DIR "/video/make_fixtures.py"), m_dir.path()});
        QVERIFY(maker.waitForFinished(120000));
        QCOMPARE(maker.exitCode(), 0);
    }

    // Starting the program loads no part of FFmpeg: its libraries come with the first video
    // a reader opens (a reader alone does not load them).
    void librariesComeWithTheFirstVideo()
    {
        // Returns -1 when the map file cannot be read, 1 when either FFmpeg library is mapped and
        // 0 otherwise. QtTest runs slots in declaration order, so this slot comes before any slot
        // that opens a video in this process.
        auto ffmpegMapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (!maps.open(QIODevice::ReadOnly))
                return -1;
            const QByteArray text = maps.readAll();
            return int(text.contains("/libavformat.so") || text.contains("/libavcodec.so"));
        };
        if (ffmpegMapped() < 0)
            QSKIP("no /proc/self/maps here");
        QCOMPARE(ffmpegMapped(), 0);
        // Constructing a reader must leave the libraries unmapped; only openVideo maps them.
        KAVVideoToImageList reader;
        QCOMPARE(ffmpegMapped(), 0);
        reader.openVideo(fixture(QStringLiteral("coded.mkv")));
        QCOMPARE(reader.lastResult(), 0);
        QCOMPARE(ffmpegMapped(), 1);
        QImage first;
        QVERIFY(reader.imageAt(&first, 0));
        QCOMPARE(frameNumber(first), 0);
    }

    void frameRateRules_data()
    {
        QTest::addColumn<int>("realNum");
        QTest::addColumn<int>("realDen");
        QTest::addColumn<int>("avgNum");
        QTest::addColumn<int>("avgDen");
        QTest::addColumn<int>("rate");
        // The real rate wins when it is at least 1 after truncation, else the average rate, else
        // 30: 30000/1001 = 29.97 truncates to 29, 1/2 = 0.5 falls to the default, and a zero
        // denominator or a negative result counts as no rate.
        QTest::newRow("real 25") << 25 << 1 << 0 << 0 << 25;
        QTest::newRow("real 0/0, average 25") << 0 << 0 << 25 << 1 << 25;
        QTest::newRow("neither") << 0 << 0 << 0 << 0 << 30;
        QTest::newRow("NTSC truncated") << 30000 << 1001 << 0 << 0 << 29;
        QTest::newRow("1/0 is no rate") << 1 << 0 << 0 << 0 << 30;
        QTest::newRow("1/0, average 12") << 1 << 0 << 12 << 1 << 12;
        QTest::newRow("below one") << 1 << 2 << 0 << 0 << 30;
        QTest::newRow("negative") << -25 << 1 << 24 << 1 << 24;
        QTest::newRow("past int") << INT_MAX << -1 << 50 << 1 << 50;
    }
    void frameRateRules()
    {
        QFETCH(int, realNum);
        QFETCH(int, realDen);
        QFETCH(int, avgNum);
        QFETCH(int, avgDen);
        QFETCH(int, rate);
        QCOMPARE(KAVVideoToImageList::frameRateFrom(realNum, realDen, avgNum, avgDen), rate);
    }

    void frameCountRules_data()
    {
        QTest::addColumn<qint64>("nbFrames");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("count");
        // nb_frames is used unless it exceeds the duration's count by more than one second of
        // frames: 60 against 9 s x 25 = 225 stays 60, 125 against 100 stays 125, and INT_MAX
        // against 100 becomes 100.
        QTest::newRow("known") << qint64(60) << qint64(9000000) << 25 << 60;
        // With nb_frames 0 the count is whole seconds times the rate: 10.5 s gives 10 x 25 = 250,
        // 999999 microseconds gives 0. Results past INT_MAX, from either source, are capped at
        // INT_MAX.
        QTest::newRow("10.5 s at 25") << qint64(0) << qint64(10500000) << 25 << 250;
        QTest::newRow("unknown duration") << qint64(0) << kUnknown << 25 << 0;
        QTest::newRow("huge duration") << qint64(0) << (qint64(1) << 60) << 30 << INT_MAX;
        QTest::newRow("under a second") << qint64(0) << qint64(999999) << 25 << 0;
        QTest::newRow("nb_frames past int") << qint64(5000000000LL) << qint64(0) << 25 << INT_MAX;
        QTest::newRow("nb_frames the duration denies") << qint64(INT_MAX) << qint64(4000000) << 25 << 100;
        QTest::newRow("nb_frames a second past the duration") << qint64(125) << qint64(4000000) << 25 << 125;
    }
    void frameCountRules()
    {
        QFETCH(qint64, nbFrames);
        QFETCH(qint64, duration);
        QFETCH(int, rate);
        QFETCH(int, count);
        QCOMPARE(KAVVideoToImageList::frameCountFrom(nbFrames, duration, rate), count);
    }

    void freshReader()
    {
        KAVVideoToImageList reader;
        QCOMPARE(reader.frameRate(), 15);
        QCOMPARE(reader.frameCount(), 0);
        QCOMPARE(reader.frameSize(), QSize(0, 0));
        QCOMPARE(reader.path(), QStringLiteral("0"));
        QCOMPARE(reader.frameStep(), 2);
        QCOMPARE(reader.lastResult(), 0);
        QList<QImage> frames;
        QString error;
        // Decoding without a video reports NoVideo and adds nothing; imageAt then fails and leaves
        // the image null.
        reader.decodeImages(0, 10, frames, error, QString(), 0, 0, 0, 0.7, 8, 8, -1, 8);
        QCOMPARE(error, QStringLiteral("NoVideo"));
        QVERIFY(frames.isEmpty());
        QImage image;
        QVERIFY(!reader.imageAt(&image, 0));
        QVERIFY(image.isNull());
    }

    // What each kind of file opens as, and what the first decode then says.
    void opens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("error");
        // All coded fixtures are 96 by 32; a file that fails to open keeps the defaults of rate
        // 15, no frames and a zero size.
        const QSize coded(96, 32);
        QTest::newRow("mkv: count from duration") << "coded.mkv" << 25 << 50 << coded << "";
        QTest::newRow("avi: count from stream") << "coded.avi" << 25 << 60 << coded << "";
        QTest::newRow("10.5 s mkv") << "long.mkv" << 25 << 250 << coded << "";
        // raw.m4v opens with 0 frames because it has no duration, though
        // elementaryStreamStillDecodes shows it still decodes.
        QTest::newRow("m4v: no duration, no average") << "raw.m4v" << 25 << 0 << coded << "";
        QTest::newRow("one frame a second") << "hours.mkv" << 1 << 2300 << coded << "";
        // Open failures surface as the error string of the first decode, which carries FFmpeg's
        // own message or NoVideo.
        QTest::newRow("audio only") << "audio.wav" << 15 << 0 << QSize(0, 0) << "NoVideo";
        QTest::newRow("text named mp4") << "text.mp4" << 15 << 0 << QSize(0, 0)
                                        << "Invalid data found when processing input";
        QTest::newRow("no decoder") << "nodecoder.avi" << 15 << 0 << QSize(0, 0)
                                    << "Decoder not found";
        QTest::newRow("missing") << "missing.mp4" << 15 << 0 << QSize(0, 0)
                                 << "No such file or directory";
    }
    void opens()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(QString, error);
        KAVVideoToImageList reader;
        reader.openVideo(fixture(name));
        QCOMPARE(reader.frameRate(), rate);
        QCOMPARE(reader.frameCount(), count);
        QCOMPARE(reader.frameSize(), size);

        QList<QImage> frames;
        QString said;
        // Count 1 with frame step 2 decodes frames 0 and 1 and keeps frame 0, so success gives
        // exactly one frame.
        reader.decodeImages(0, 1, frames, said, QString(), 0, 0, 0, 0.7, 0, 0, -1, 8);
        QCOMPARE(said, error);
        QCOMPARE(frames.size(), error.isEmpty() ? 1 : 0);
        QImage image;
        QCOMPARE(reader.imageAt(&image, 0), error.isEmpty());
        if (error.isEmpty()) {
            QCOMPARE(image.format(), QImage::Format_ARGB32);
            QCOMPARE(image.size(), size);
            QCOMPARE(frameNumber(image), 0);
        }
    }

    // Every frame of FFV1 and raw video is a key frame: the run starts at start exactly,
    // decodes count + 1 frames and keeps every second one.
    void decodesExactFrames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        for (const char *name : {"coded.mkv", "coded.avi"}) {
            const QString n = QString::fromLatin1(name);
            // Eleven frames decoded from 0, every second kept: 0, 2, ..., 10.
            QTest::newRow(qPrintable(n + " 0..10")) << n << 0 << 10 << range(0, 10, 2);
            // Frames 7 to 16 decoded, 7 to 15 kept.
            QTest::newRow(qPrintable(n + " 7..16")) << n << 7 << 9 << range(7, 15, 2);
            // The run stops where the fixture's frames end: the last kept number is 50 for the mkv
            // and 58 for the avi.
            QTest::newRow(qPrintable(n + " past the end cut"))
                << n << 40 << 100 << range(40, name == QLatin1String("coded.mkv") ? 50 : 59, 2);
            // A start beyond the frame count restarts at 0, so count 4 keeps 0, 2 and 4.
            QTest::newRow(qPrintable(n + " start past count from 0"))
                << n << 500 << 4 << range(0, 4, 2);
        }
    }
    void decodesExactFrames()
    {
        QFETCH(QString, name);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        KAVVideoToImageList reader;
        reader.openVideo(fixture(name));
        const KAVPublicTools tools;
        // Twice: a second run on the open reader starts from its own seek.
        for (int pass = 0; pass < 2; ++pass) {
            QList<QImage> frames;
            QString error;
            // The adjustment arguments given here are repeated to transformImage below, so each
            // returned frame must equal the plain frame at expected.at(i) put through the same
            // adjustment.
            reader.decodeImages(start, count, frames, error, QStringLiteral("0-0-0-0"), 1, 0, 0,
                                0.5, 48, 16, -1, 8);
            QCOMPARE(error, QString());
            QCOMPARE(frames.size(), expected.size());
            for (int i = 0; i < frames.size(); ++i) {
                // Each frame is the unadjusted frame put through the adjustment.
                QImage plain;
                // imageAt gives the frame unadjusted at the video's own size, so its bars and
                // pattern can be checked directly.
                QVERIFY(reader.imageAt(&plain, expected.at(i)));
                QCOMPARE(plain.format(), QImage::Format_ARGB32);
                QCOMPARE(plain.size(), QSize(96, 32));
                QCOMPARE(frameNumber(plain), expected.at(i));
                QVERIFY2(showsPattern(plain, expected.at(i)), qPrintable(QString::number(i)));
                tools.transformImage(plain, QStringLiteral("0-0-0-0"), true, 0, 0, 0.5, 48, 16, 0,
                                     0, 0, -1, 8);
                QCOMPARE(frames.at(i), plain);
            }
        }
        // Without an adjustment (same size, gamma 1) the numbers read straight back.
        QList<QImage> frames;
        QString error;
        reader.decodeImages(start, count, frames, error, QString(), 0, 0, 0, 1.0, 96, 32, -1, 8);
        QCOMPARE(numbers(frames), expected);
    }

    void sameVideoOpensOnce()
    {
        // The copy is deleted after the first open; reopening the same path must keep the video
        // already open rather than read the file again, or the count, result and frame 30 below
        // would fail.
        const QString copy = fixture(QStringLiteral("once.avi"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("coded.avi")), copy));
        KAVVideoToImageList reader;
        reader.openVideo(copy);
        QCOMPARE(reader.frameCount(), 60);
        QVERIFY(QFile::remove(copy));
        reader.openVideo(copy);
        QCOMPARE(reader.frameCount(), 60);
        QCOMPARE(reader.lastResult(), 0);
        QImage image;
        QVERIFY(reader.imageAt(&image, 30));
        QCOMPARE(frameNumber(image), 30);
        // Another file replaces it; the empty path closes.
        reader.openVideo(fixture(QStringLiteral("coded.mkv")));
        QCOMPARE(reader.frameCount(), 50);
        reader.openVideo(QString());
        QCOMPARE(reader.frameCount(), 0);
        QCOMPARE(reader.frameRate(), 15);
        QVERIFY(!reader.isOpen());
        QVERIFY(!reader.imageAt(&image, 0));
    }

    // A codec with delayed frames must not hand out frames of the previous position.
    void seekFlushesTheDecoder()
    {
        KAVVideoToImageList reader;
        // bframes.avi holds frames 0 to 150 and uses a codec that holds frames back.
        reader.openVideo(fixture(QStringLiteral("bframes.avi")));
        QCOMPARE(reader.frameCount(), 151);
        QList<QImage> frames;
        QString error;
        reader.decodeImages(0, 10, frames, error, QString(), 0, 0, 0, 1.0, 96, 32, -1, 8);
        QCOMPARE(numbers(frames), range(0, 10, 2));
        QImage image;
        // After a run at the start, a seek to 120 may land on an earlier frame, 108 at the lowest
        // allowed, but must not return a frame left from the first run.
        QVERIFY(reader.imageAt(&image, 120));
        const int n = frameNumber(image);
        QVERIFY2(n >= 108 && n <= 120, qPrintable(QString::number(n)));
        // From the last key frame to the end: the frames the codec still holds at the end
        // of the file come out too.
        frames.clear();
        // Kept numbers run 144 to 150 in steps of 2, so the final frame 150 must come out of the
        // decoder.
        reader.decodeImages(144, 7, frames, error, QString(), 0, 0, 0, 1.0, 96, 32, -1, 8);
        QCOMPARE(numbers(frames), range(144, 150, 2));
    }

    // Frames of a subsampled (4:2:0) video are the ffmpeg tool's own conversion of them to
    // 32-bit colour with the same scaler, pixel for pixel, alpha opaque.
    void subsampledFramesAsTheToolConverts()
    {
        const QString video = fixture(QStringLiteral("bframes.avi"));
        QProcess tool;
        // The ffmpeg tool decodes the first 11 frames to raw BGRA with the fast_bilinear scaler;
        // on a little-endian host those bytes are Format_ARGB32 pixels.
        tool.start(QStringLiteral("ffmpeg"),
                   {"-nostdin", "-loglevel", "error", "-i", video, "-frames:v", "11",
                    "-sws_flags", "fast_bilinear", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray raw = tool.readAllStandardOutput();
        // 96 x 32 x 4 = 12288 bytes per frame, 135168 for eleven.
        const int frameBytes = 96 * 32 * 4;
        QCOMPARE(raw.size(), 11 * frameBytes);

        KAVVideoToImageList reader;
        reader.openVideo(video);
        QList<QImage> frames;
        QString error;
        reader.decodeImages(0, 10, frames, error, QString(), 0, 0, 0, 1.0, 96, 32, -1, 8);
        QCOMPARE(frames.size(), 6);
        for (int i = 0; i < frames.size(); ++i) {
            // Reader frame i is video frame 2i, so it is compared with the tool's frame at offset
            // 2i x 12288; copy() detaches the image from raw's buffer.
            const QImage expected =
                QImage(reinterpret_cast<const uchar *>(raw.constData()) + 2 * i * frameBytes, 96,
                       32, 96 * 4, QImage::Format_ARGB32)
                    .copy();
            QCOMPARE(frames.at(i).format(), QImage::Format_ARGB32);
            QVERIFY2(frames.at(i) == expected, qPrintable(QString::number(2 * i)));
        }
    }

    // A video that carries alpha (half transparent here) still gives opaque frames.
    void framesWithAlphaAreOpaque()
    {
        const QString video = fixture(QStringLiteral("alpha.mkv"));
        QProcess tool;
        // Makes the fixture at test time: a one-second, 5 fps, 32 by 16 clip in FFV1 with an alpha
        // plane, so five frames.
        tool.start(QStringLiteral("ffmpeg"),
                   {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=0x20c04080:s=32x16:r=5:d=1,format=rgba", "-c:v", "ffv1",
                    "-pix_fmt", "yuva420p", video});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        KAVVideoToImageList reader;
        reader.openVideo(video);
        QList<QImage> frames;
        QString error;
        // Count 4 decodes frames 0 to 4 and keeps 0, 2 and 4.
        reader.decodeImages(0, 4, frames, error, QString(), 0, 0, 0, 1.0, 32, 16, -1, 8);
        QCOMPARE(frames.size(), 3);
        for (const QImage &frame : frames) {
            QCOMPARE(qAlpha(frame.pixel(5, 5)), 255);
            QVERIFY(qGreen(frame.pixel(5, 5)) > 150); // the colour itself survives
        }
    }

    // A long stretch kept at the video's size (megabytes of frames, taken in one piece):
    // every frame is its own, adjusted in place without touching the others, and stays whole
    // after the reader and the other frames are gone.
    void longStretchKeptAtItsSize_data()
    {
        QTest::addColumn<double>("gamma");
        QTest::newRow("as decoded") << 1.0;
        QTest::newRow("adjusted in place") << 0.5;
    }
    void longStretchKeptAtItsSize()
    {
        QFETCH(double, gamma);
        const KAVPublicTools tools;
        QList<QImage> expected;
        QList<QImage> frames;
        {
            auto reader = std::make_unique<KAVVideoToImageList>();
            reader->openVideo(fixture(QStringLiteral("hours.mkv")));
            QString error;
            // From 100 with count 1200, frames 100 to 1300 are kept every second: 601 frames.
            reader->decodeImages(100, 1200, frames, error, QStringLiteral("0-0-0-0"), 0, 0, 0,
                                 gamma, 96, 32, -1, 8);
            QCOMPARE(error, QString());
            QCOMPARE(numbers(frames), range(100, 1300, 2));
            // Indices 0, 1, 299 and 600 are frames 100, 102, 698 and 1300; each reference is
            // rebuilt from imageAt with the same gamma at the same size.
            for (const int i : {0, 1, 299, 600}) {
                QImage plain;
                QVERIFY(reader->imageAt(&plain, 100 + 2 * i));
                tools.transformImage(plain, QStringLiteral("0-0-0-0"), false, 0, 0, gamma, 96, 32,
                                     0, 0, 0, -1, 8);
                expected << plain;
            }
        }
        // The reader was destroyed at the end of the block, so these comparisons show the frames
        // do not depend on it.
        QCOMPARE(frames.at(0), expected.at(0));
        // Frames let go of early leave the others as they were.
        const QImage last = frames.last();
        const QImage second = frames.at(1);
        const QImage middle = frames.at(299);
        // Clearing the list drops every other frame, so the three copies kept must stay intact on
        // their own.
        frames.clear();
        QCOMPARE(second, expected.at(1));
        QCOMPARE(middle, expected.at(2));
        QCOMPARE(last, expected.at(3));
    }

    // Past 2147 s the seek time no longer fits 32 bits.
    void seeksPastInt32Microseconds()
    {
        // hours.mkv runs at one frame a second, so frame 2200 lies at 2200 s = 2.2e9 microseconds,
        // past INT_MAX = 2147483647; seeking back to 100 then checks a backward seek from there.
        KAVVideoToImageList reader;
        reader.openVideo(fixture(QStringLiteral("hours.mkv")));
        QImage image;
        QVERIFY(reader.imageAt(&image, 2200));
        QCOMPARE(frameNumber(image), 2200);
        QVERIFY(reader.imageAt(&image, 100));
        QCOMPARE(frameNumber(image), 100);
    }

    void elementaryStreamStillDecodes()
    {
        KAVVideoToImageList reader;
        reader.openVideo(fixture(QStringLiteral("raw.m4v")));
        QCOMPARE(reader.frameCount(), 0);
        QList<QImage> frames;
        QString error;
        reader.decodeImages(0, 10, frames, error, QString(), 0, 0, 0, 1.0, 96, 32, -1, 8);
        QCOMPARE(error, QString());
        // The count is cut to the frames the reader knows of: the first one.
        QCOMPARE(numbers(frames), QList<int>{0});
    }

    // Only local files are read: a local playlist naming a network address, or an address
    // handed over as the path, opens nothing and connects nowhere.
    void reachesNoNetwork_data()
    {
        QTest::addColumn<bool>("playlist");
        QTest::newRow("local playlist") << true;
        QTest::newRow("address as path") << false;
    }
    void reachesNoNetwork()
    {
        QFETCH(bool, playlist);
        QString why;
        if (!testsupport::inPrivateNetwork(&why))
            QSKIP(qPrintable(why));
        Listener listener;
        QVERIFY(listener.port() > 0);
        // The address points at the listener, so any attempt to fetch it would be counted.
        const QString address = QStringLiteral("http://127.0.0.1:%1/part.ts").arg(listener.port());
        QString path = address;
        if (playlist) {
            path = fixture(QStringLiteral("list.m3u8"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A minimal HLS playlist whose one segment is the listener's address.
            file.write(QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                                      "#EXTINF:2.0,\n%1\n#EXT-X-ENDLIST\n")
                           .arg(address)
                           .toLatin1());
        }
        KAVVideoToImageList reader;
        reader.openVideo(path);
        QImage image;
        QVERIFY(!reader.imageAt(&image, 0));
        // Waiting 200 ms, ten of the listener's 20 ms polls, gives a late connection time to be
        // counted.
        QTest::qWait(200);
        QCOMPARE(listener.connections(), 0);
    }

    // A generation clone decodes on a worker thread while the operator's item previews.
    void cloneDecodesOnItsOwnThread()
    {
        KAVInfo item(KAVInfo::Video, 2);
        item.setContent(fixture(QStringLiteral("coded.avi")));
        item.setCaptureStart(10);
        item.setCaptureLength(20);
        // The clone must get its own reader; changing the original's start to 41 afterwards must
        // not reach the clone, which keeps start 10.
        std::unique_ptr<KAVInfo> copy(item.clone());
        QVERIFY(copy->videoReader() != item.videoReader());
        item.setCaptureStart(41);

        // copy is captured by reference and outlives the job because job.result() below waits for
        // it. Each round decodes 21 frames from 10 and keeps every second: 10, 12, ..., 30, eleven
        // frames.
        QFuture<QList<QImage>> job = QtConcurrent::run([&copy] {
            QList<QImage> all;
            for (int round = 0; round < 5; ++round) {
                QList<QImage> frames;
                copy->decodeVideoImages(QSize(96, 32), &frames, -1, 8);
                all += frames;
            }
            return all;
        });
        int previews = 0;
        // The preview loop runs at least five times and until the worker ends, so previews overlap
        // the decoding.
        while (!job.isFinished() || previews < 5) {
            QImage image;
            QVERIFY(item.captureStartImage(&image));
            QCOMPARE(frameNumber(image), 41);
            ++previews;
        }
        const QList<QImage> all = job.result();
        // Five rounds of eleven frames; frame i of the total must be 10 + 2 (i % 11), so every
        // round repeats the same run.
        QCOMPARE(all.size(), 5 * 11);
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(frameNumber(all.at(i)), 10 + 2 * (i % 11));
    }

    // Open, decode and close many times: the sanitizer build checks that nothing leaks.
    void openCloseCycles()
    {
        KAVVideoToImageList reader;
        const QStringList names{QStringLiteral("coded.mkv"), QStringLiteral("bframes.avi"),
                                QStringLiteral("nodecoder.avi"), QStringLiteral("text.mp4"),
                                QStringLiteral("raw.m4v")};
        // 200 openings cycle through five files, some of which fail to open, so each kind of open
        // and close repeats 40 times; imageAt's result is ignored because the failing files return
        // false.
        for (int cycle = 0; cycle < 200; ++cycle) {
            reader.openVideo(fixture(names.at(cycle % names.size())));
            QImage image;
            reader.imageAt(&image, cycle % 20);
        }
        // After the cycles a fresh heap reader must still open and read, and its destruction at
        // scope end is part of what the leak check covers.
        std::unique_ptr<KAVVideoToImageList> last(new KAVVideoToImageList);
        last->openVideo(fixture(QStringLiteral("coded.avi")));
        QImage image;
        QVERIFY(last->imageAt(&image, 3));
    }
};

SORVANE_TEST_MAIN(TestVideo)
#include "tst_video.moc"
