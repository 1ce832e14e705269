// Benchmark of the video reader (not a test): 10 s H.264 videos at 25 frames per second,
// 320 x 240 and 1280 x 720, made by the ffmpeg tool at start, each decoded whole into areas
// of 64 x 32 and 320 x 240 (every second frame kept, each adjusted to the area as it comes),
// and single frames of the larger one at the start, middle and end. The floor is the ffmpeg
// tool decoding the same file on one thread (its own timing of the decoding, without its
// start), measured in the same runs; the reader should stay within 3 times it.
//
// usage: bench_video [runs]   (default 3; medians of the runs are printed)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "render/KAVVideoToImageList.h"
#include "support/BenchMemory.h"

using benchmemory::resetPeak;
using benchmemory::statusKb;

namespace {

bool run(const QString &program, const QStringList &args, QByteArray *errors = nullptr)
{
    QProcess p;
    if (!errors)
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    const bool ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit &&
                    p.exitCode() == 0;
    if (errors)
        *errors = p.readAllStandardError();
    return ok;
}

// The ffmpeg tool's own measure of its decoding run (-benchmark's "rtime"), which leaves
// out starting the process and opening the file, as the reader's figures do; -1 when absent.
double ffmpegDecodeMs(const QString &video)
{
    QByteArray errors;
    if (!run(QStringLiteral("ffmpeg"), {"-nostdin", "-hide_banner", "-loglevel", "info", "-benchmark",
                                        "-threads", "1", "-i", video, "-f", "null", "-"},
             &errors))
        return -1;
    const int at = errors.indexOf("rtime=");
    if (at < 0)
        return -1;
    bool ok = false;
    const double seconds = errors.mid(at + 6).split('s').value(0).toDouble(&ok);
    return ok ? seconds * 1e3 : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? atoi(argv[1]) : 3);
    QTemporaryDir dir;

    // Each source's floor and its areas take turns in every run, so a slow stretch of the
    // shared machine falls on all of them alike; medians are printed.
    printf("| source | area | frames decoded | kept | ms per decoded frame | floor ms per frame "
           "| ratio to floor | goal | peak growth MiB | budget MiB |\n"
           "|---|---|---|---|---|---|---|---|---|---|\n");
    const QString lastVideo = dir.filePath(QStringLiteral("1280x720.mp4"));
    for (const QSize source : {QSize(320, 240), QSize(1280, 720)}) {
        const QString video = dir.filePath(
            QStringLiteral("%1x%2.mp4").arg(source.width()).arg(source.height()));
        if (!run(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=s=%1x%2:r=25:d=10").arg(source.width()).arg(source.height()),
                  "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "medium", video})) {
            fprintf(stderr, "the ffmpeg tool could not make the video\n");
            return 1;
        }
        KAVVideoToImageList probe;
        probe.openVideo(video);
        const int frames = probe.frameCount();
        const QSize areas[] = {QSize(64, 32), QSize(320, 240)};
        std::vector<double> floorMs, areaMs[2];
        qint64 growth[2] = {0, 0};
        int kept[2] = {0, 0};
        for (int r = 0; r < runs; ++r) {
            // The floor: the ffmpeg tool decoding every frame on one thread, output discarded.
            const double floor = ffmpegDecodeMs(video);
            if (floor <= 0) {
                fprintf(stderr, "the ffmpeg tool gave no decoding time\n");
                return 1;
            }
            floorMs.push_back(floor);
            QElapsedTimer t;
            for (int a = 0; a < 2; ++a) {
                KAVVideoToImageList reader;
                reader.openVideo(video);
                QList<QImage> out;
                QString error;
                const qint64 before = statusKb("VmRSS:");
                resetPeak();
                t.start();
                reader.decodeImages(0, reader.frameCount(), out, error,
                                    QStringLiteral("0-0-0-0"), 0, 0, 0, 0.7, areas[a].width(),
                                    areas[a].height(), -1, 8);
                areaMs[a].push_back(double(t.nsecsElapsed()) / 1e6);
                growth[a] = std::max(growth[a], statusKb("VmHWM:") - before);
                kept[a] = out.size();
                if (!error.isEmpty())
                    fprintf(stderr, "error: %s\n", qPrintable(error));
            }
        }
        // n runs 0..count: every frame of the file is decoded once.
        const double floorPerFrame = median(floorMs) / frames;
        for (int a = 0; a < 2; ++a) {
            const double perFrame = median(areaMs[a]) / frames;
            const double budget =
                kept[a] * double(areas[a].width()) * areas[a].height() * 4 / 1048576.0 + 64;
            printf("| %dx%d | %dx%d | %d | %d | %.3f | %.3f | %.2f | 3 | %.1f | %.1f |\n",
                   source.width(), source.height(), areas[a].width(), areas[a].height(), frames,
                   kept[a], perFrame, floorPerFrame, perFrame / floorPerFrame,
                   growth[a] / 1024.0, budget);
        }
    }

    KAVVideoToImageList reader;
    reader.openVideo(lastVideo);
    const int frames = reader.frameCount();
    printf("\n| imageAt (1280x720) | index | ms | frame size |\n|---|---|---|---|\n");
    for (const int index : {0, frames / 2, frames - 1}) {
        double best = 1e30;
        QImage image;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            reader.imageAt(&image, index);
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        }
        printf("| %s | %d | %.1f | %dx%d |\n",
               index == 0 ? "start" : index == frames - 1 ? "end" : "middle", index, best,
               image.width(), image.height());
    }
    return 0;
}
