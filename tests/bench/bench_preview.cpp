// Times the last step of an area preview (program background under a 128 x 64 area,
// composition and outline), the placeholder preview and the whole preview of a caption
// area over the program background on screens of growing size, and prints the peak memory
// growth of each; then the whole caption preview on areas from 64 x 32 to 512 x 256, over a
// picture program background and over none, with its 50th and 99th percentiles. Not a
// test. Run:
//   build/tests/bench_preview -platform offscreen [repeats, default 200]
// Neither time nor memory should grow with the screen; the caption preview of a 512 x 256
// area over a picture background should stay within 2 ms at the 99th percentile.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <ctime>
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

// A paged two-line caption (page 2) in an area of that size, centred on a screen twice as
// large, over the program background.
struct CaptionCase
{
    std::unique_ptr<KAVScreen> screen;
    QString id;
};

CaptionCase captionCase(const QSize &area, const QString &programBackground,
                        const QString &fontFamily)
{
    CaptionCase c;
    const QSize size = area * 2;
    c.screen.reset(renderfixtures::screen(size.width(), size.height()));
    const QRect rect(area.width() / 2, area.height() / 2, area.width(), area.height());
    KAVRect *r = renderfixtures::area(renderfixtures::program(c.screen.get(), programBackground),
                                      KAVInfo::Caption, rect);
    KAVInfo *caption = renderfixtures::add(
        r, renderfixtures::caption(QString::fromUtf8("Welcome 欢迎光临 LED 显示屏字幕 "
                                                     "display 今日特价 open 营业时间"),
                                   QStringLiteral("#ff0000"), std::max(9, area.height() / 7)));
    caption->setFontFamily(fontFamily);
    caption->setCurrentPage(1);
    c.id = QString::number(KAVScreenHandles::handleOf(c.screen.get()))
           + QStringLiteral("-K)SP(V-0-K)SP(V-0-K)SP(V-0-K)SP(V-1");
    return c;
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

    // The whole caption preview by area size; the cases of one size take turns, so a slow
    // stretch of the machine falls on both alike.
    std::printf("\ncaption preview by area size, %d repeats (us)\n", repeats);
    // Wall time and the thread's own processor time (the machine may be shared: time spent
    // waiting for a processor shows in the first only).
    std::printf("%-12s %10s %10s %10s %10s %12s %12s %12s %12s\n", "area", "none p50",
                "none p99", "cpu p50", "cpu p99", "picture p50", "picture p99", "cpu p50",
                "cpu p99");
    const QString picture = QStringLiteral("gif-1-0");
    double largestP99 = 0, largestCpuP99 = 0;
    auto threadUs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
    };
    auto percentile = [](std::vector<double> v, int p) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
    };
    for (const QSize area : {QSize(64, 32), QSize(128, 64), QSize(256, 128), QSize(512, 256)}) {
        CaptionCase plain = captionCase(area, QStringLiteral("0-0-0"), fontFamily);
        CaptionCase over = captionCase(area, picture, fontFamily);
        LEDImageDrawer drawer(false);
        std::vector<double> wall[2], cpu[2];
        for (int r = -1; r < repeats; ++r) {
            for (int k = 0; k < 2; ++k) {
                const double c0 = threadUs();
                QElapsedTimer t;
                t.start();
                QImage out;
                drawer.drawPreview((k == 0 ? plain : over).id, &out);
                if (r >= 0) { // the first round reads the files
                    wall[k].push_back(t.nsecsElapsed() / 1e3);
                    cpu[k].push_back(threadUs() - c0);
                }
            }
        }
        std::printf("%-12s %10.1f %10.1f %10.1f %10.1f %12.1f %12.1f %12.1f %12.1f\n",
                    qPrintable(QStringLiteral("%1 x %2").arg(area.width()).arg(area.height())),
                    percentile(wall[0], 50), percentile(wall[0], 99), percentile(cpu[0], 50),
                    percentile(cpu[0], 99), percentile(wall[1], 50), percentile(wall[1], 99),
                    percentile(cpu[1], 50), percentile(cpu[1], 99));
        largestP99 = percentile(wall[1], 99);
        largestCpuP99 = percentile(cpu[1], 99);
    }
    std::printf("caption preview of 512 x 256 over a picture: p99 %.2f ms wall, %.2f ms processor "
                "(goal at most 2 ms)\n",
                largestP99 / 1e3, largestCpuP99 / 1e3);
    return 0;
}
