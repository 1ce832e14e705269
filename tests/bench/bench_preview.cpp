// Times the last step of an area preview (program background under a 128 x 64 area,
// composition and outline), the placeholder preview and the whole preview of a caption
// area over the program background on screens of growing size, and prints the peak memory
// growth of each; not a test. Run:
//   build/tests/bench_preview -platform offscreen [repeats, default 200]
// Neither time nor memory should grow with the screen.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "model/KAVScreenHandles.h"
#include "render/LEDImageDrawer.h"
#include "support/BenchMemory.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"

using benchmemory::resetPeak;
using benchmemory::statusKb;

namespace {

struct Figures
{
    double medianUs;
    long peakGrowthKb;
};

Figures measure(int repeats, const std::function<void()> &run)
{
    run(); // warm: files read once into caches
    resetPeak();
    const long base = statusKb("VmRSS:");
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed() / 1e3);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], statusKb("VmHWM:") - base};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    const QString fontFamily = testsupport::registerBuiltInFonts().value(0);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[argc - 1])) : 200;
    const QSize screens[] = {{256, 64}, {512, 128}, {1024, 256}, {2048, 1024}, {4096, 2048}};
    const QString programBackground = QStringLiteral("gif-1-0"); // stretched over the screen
    const int areaKb = 128 * 64 * 4 / 1024;

    std::printf("area 128 x 64 (one image %d kB), program background %s, %d repeats\n", areaKb,
                qPrintable(programBackground), repeats);
    std::printf("%-12s %16s %16s %18s %18s %22s %14s %16s\n", "screen", "finish (us)",
                "finish peak kB", "placeholder (us)", "placeholder peak kB", "whole-screen tile kB",
                "caption (us)", "caption peak kB");
    double firstFinish = 0, lastFinish = 0, firstHolder = 0, lastHolder = 0, firstCaption = 0,
           lastCaption = 0;
    for (const QSize &size : screens) {
        std::unique_ptr<KAVScreen> screen(renderfixtures::screen(size.width(), size.height()));
        KAVProgram *program = renderfixtures::program(screen.get(), programBackground);
        const QRect rect((size.width() - 128) / 2, (size.height() - 64) / 2, 128, 64);
        renderfixtures::area(program, KAVInfo::Caption, rect);
        const QString id = QString::number(KAVScreenHandles::handleOf(screen.get()))
                           + QStringLiteral("-K)SP(V-0-K)SP(V-0-K)SP(V-0-K)SP(V-1");

        QImage content(128, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                content.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 0));

        LEDImageDrawer drawer(false);
        const Figures finish = measure(repeats, [&] {
            QImage out = content;
            out.detach();
            drawer.finishPreview(KAVInfo::Caption, rect, true, programBackground, size.width(),
                                 size.height(), &out);
        });
        const Figures holder = measure(repeats, [&] {
            QImage out;
            drawer.drawPreview(id, &out);
        });
        // For comparison: what tiling the whole screen and cutting would cost in memory
        // (shows that the peak figures see a screen-sized image).
        const Figures whole = measure(3, [&] {
            LEDBackground background;
            background.setBackground(programBackground, size.width(), size.height());
            QImage tiled;
            background.drawTiled(&tiled);
            QImage cut = tiled.copy(rect);
        });
        // The whole preview of a caption area (a paged two-line caption, page 2) over the
        // same program background, as the image provider asks for it.
        std::unique_ptr<KAVScreen> captionScreen(renderfixtures::screen(size.width(), size.height()));
        KAVRect *captionArea = renderfixtures::area(
            renderfixtures::program(captionScreen.get(), programBackground), KAVInfo::Caption, rect);
        KAVInfo *caption = renderfixtures::add(
            captionArea, renderfixtures::caption(QString::fromUtf8("Welcome 欢迎光临 LED 显示屏字幕 "
                                                                   "display 今日特价 open 营业时间"),
                                                 QStringLiteral("#ff0000"), 9));
        caption->setFontFamily(fontFamily);
        caption->setCurrentPage(1);
        const QString captionId = QString::number(KAVScreenHandles::handleOf(captionScreen.get()))
                                  + QStringLiteral("-K)SP(V-0-K)SP(V-0-K)SP(V-0-K)SP(V-1");
        const Figures captionPreview = measure(repeats, [&] {
            QImage out;
            drawer.drawPreview(captionId, &out);
        });
        std::printf("%-12s %16.1f %16ld %18.1f %18ld %22ld %14.1f %16ld\n",
                    qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())),
                    finish.medianUs, finish.peakGrowthKb, holder.medianUs, holder.peakGrowthKb,
                    whole.peakGrowthKb, captionPreview.medianUs, captionPreview.peakGrowthKb);
        if (firstFinish == 0) {
            firstFinish = finish.medianUs;
            firstHolder = holder.medianUs;
            firstCaption = captionPreview.medianUs;
        }
        lastFinish = finish.medianUs;
        lastHolder = holder.medianUs;
        lastCaption = captionPreview.medianUs;
    }
    std::printf("largest / smallest: finish %.2f, placeholder %.2f, caption %.2f (target at most "
                "1.5)\n",
                lastFinish / firstFinish, lastHolder / firstHolder, lastCaption / firstCaption);
    return 0;
}
