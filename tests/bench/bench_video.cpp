// Benchmark of the video reader (not a test): a 10 s 1280 x 720 H.264 video at 25 frames
// per second, made by the ffmpeg tool at start, decoded whole into areas of three sizes
// (every second frame kept, each adjusted to the area as it comes), and single frames at
// the start, middle and end. The floor is the ffmpeg tool decoding the same file alone on
// one thread, measured in the same run.
//
// usage: bench_video [runs]   (default 3; the best run of each case is printed)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "render/KAVVideoToImageList.h"
#include "support/BenchMemory.h"

using benchmemory::resetPeak;
using benchmemory::statusKb;

namespace {

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? atoi(argv[1]) : 3);
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("bench.mp4"));
    if (!run(QStringLiteral("ffmpeg"),
             {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
              "testsrc2=s=1280x720:r=25:d=10", "-c:v", "libx264", "-pix_fmt", "yuv420p",
              "-preset", "medium", video})) {
        fprintf(stderr, "the ffmpeg tool could not make the video\n");
        return 1;
    }

    KAVVideoToImageList probe;
    probe.openVideo(video);
    const int frames = probe.frameCount();
    printf("video: %d frames, %d per second, %dx%d, frame step %d\n", frames, probe.frameRate(),
           probe.frameSize().width(), probe.frameSize().height(), probe.frameStep());

    // The floor: the ffmpeg tool decoding every frame on one thread, output discarded.
    double floorMs = 1e30;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        if (!run(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-threads", "1",
                                            "-i", video, "-f", "null", "-"}))
            return 1;
        floorMs = std::min(floorMs, double(t.nsecsElapsed()) / 1e6);
    }
    const double floorPerFrame = floorMs / frames;
    printf("floor (ffmpeg -threads 1 -f null): %.1f ms, %.3f ms per frame\n\n", floorMs,
           floorPerFrame);

    printf("| area | frames decoded | kept | ms per decoded frame | ratio to floor | peak growth MiB "
           "| budget MiB |\n|---|---|---|---|---|---|---|\n");
    for (const QSize area : {QSize(64, 32), QSize(256, 128), QSize(512, 256)}) {
        double best = 1e30;
        qint64 growth = 0;
        int kept = 0;
        for (int r = 0; r < runs; ++r) {
            KAVVideoToImageList reader;
            reader.openVideo(video);
            QList<QImage> out;
            QString error;
            const qint64 before = statusKb("VmRSS:");
            resetPeak();
            QElapsedTimer t;
            t.start();
            reader.decodeImages(0, reader.frameCount(), out, error, QStringLiteral("0-0-0-0"), 0,
                                0, 0, 0.7, area.width(), area.height(), -1, 8);
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
            growth = std::max(growth, statusKb("VmHWM:") - before);
            kept = out.size();
            if (!error.isEmpty())
                fprintf(stderr, "error: %s\n", qPrintable(error));
        }
        // n runs 0..count: every frame of the file is decoded once.
        const int decoded = frames;
        const double perFrame = best / decoded;
        const double budget = kept * double(area.width()) * area.height() * 4 / 1048576.0 + 64;
        printf("| %dx%d | %d | %d | %.3f | %.2f | %.1f | %.1f |\n", area.width(), area.height(),
               decoded, kept, perFrame, perFrame / floorPerFrame, growth / 1024.0, budget);
    }

    printf("\n| imageAt | index | ms | frame size |\n|---|---|---|---|\n");
    KAVVideoToImageList reader;
    reader.openVideo(video);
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
