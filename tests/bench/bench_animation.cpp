// Times every animated-caption style in send mode for a 12-character text in two area sizes,
// in a fixed colour and in random colours: frames, time per frame and bytes of the frame
// list, against the least work a frame does (clearing a W x H canvas and appending a copy of
// it), measured in the same run. Not a test. Run:
//   build/tests/bench_animation -platform offscreen [repeats, default 3]

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "model/KAVInfo.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

namespace {

const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

QString family()
{
    for (const QString &f : testsupport::registerBuiltInFonts())
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    return testsupport::registerBuiltInFonts().value(0);
}

// Nanoseconds per frame of clearing a canvas and keeping a copy of it.
double boundPerFrame(int w, int h)
{
    const int frames = 200;
    QImage canvas(w, h, QImage::Format_ARGB32);
    QList<QImage> list;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < frames; ++i) {
        canvas.fill(QColor(Qt::black));
        list.append(canvas.copy());
        if (list.size() > 64)
            list.clear();
    }
    return double(t.nsecsElapsed()) / frames;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::printf("| area | colour | style | frames | us/frame | x bound | MiB |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (QSize area : {QSize(256, 64), QSize(512, 256)}) {
        const double bound = boundPerFrame(area.width(), area.height());
        std::printf("| %dx%d | bound | - | - | %.1f | 1.0 | - |\n", area.width(), area.height(),
                    bound / 1000.0);
        for (const QString colour : {QStringLiteral("#ffcc00"), QStringLiteral("random")}) {
            for (int style = 0; style < 20; ++style) {
                std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::Animation));
                item->setContent(QStringLiteral("Sorvane LED!"));
                item->setFontFamily(family());
                item->setFontSize(area.height() / 2 - 7);
                item->setShowStyle(style);
                item->setColor(colour);
                double best = 0;
                int frames = 0;
                qint64 bytes = 0;
                for (int r = 0; r < repeats; ++r) {
                    LEDImageDrawer drawer(true);
                    drawer.colourType = 2;
                    QImage out;
                    QElapsedTimer t;
                    t.start();
                    drawer.drawAnimatedCaption(QRect(QPoint(0, 0), area), item.get(), kNoBackground,
                                               &out);
                    const double ns = double(t.nsecsElapsed());
                    frames = drawer.frameCount();
                    bytes = 0;
                    for (const QImage &f : drawer.frameImages)
                        bytes += f.sizeInBytes();
                    const double per = ns / std::max(frames, 1);
                    best = r == 0 ? per : std::min(best, per);
                }
                std::printf("| %dx%d | %s | %d | %d | %.1f | %.1f | %.1f |\n", area.width(),
                            area.height(), qPrintable(colour), style, frames, best / 1000.0,
                            best / bound, double(bytes) / (1024.0 * 1024.0));
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
