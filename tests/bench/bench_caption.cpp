// Times caption previews (every page of a paged caption, every window of a horizontal
// strip) and send-mode renders (the whole strip or page stack) for three area sizes, three
// text lengths and four colourings, against simple bounds measured in the same run; then the
// peak memory growth of the longest strip. Not a test. Run:
//   build/tests/bench_caption -platform offscreen [most previews per case, default all]
// A limit on the previews samples pages evenly, the first and last always among them.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "model/KAVInfo.h"
#include "model/KAVRandom.h"
#include "render/LEDImageDrawer.h"
#include "support/BenchMemory.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

using benchmemory::resetPeak;
using benchmemory::statusKb;

namespace {

const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

// Picks the first built-in family whose name contains "hei" in any letter case, else the first one
// registered; main exits early unless four are registered, so a family is always found.
QString family()
{
    for (const QString &f : testsupport::registerBuiltInFonts())
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    return testsupport::registerBuiltInFonts().value(0);
}

// Chinese and Latin words in turn, spaces between them, cut to n characters.
QString mixedText(int n)
{
    static const QStringList words{
        QStringLiteral("Welcome"), QString::fromUtf8("欢迎光临"), QStringLiteral("to"),
        QString::fromUtf8("本店"),  QStringLiteral("LED"),     QString::fromUtf8("显示屏字幕"),
        QStringLiteral("display"), QString::fromUtf8("今日特价"), QStringLiteral("2024"),
        QString::fromUtf8("请勿吸烟"), QStringLiteral("open"),  QString::fromUtf8("营业时间")};
    QString s;
    for (int i = 0; s.size() < n; ++i)
        s += words[i % words.size()] + QLatin1Char(' ');
    s.truncate(n);
    return s;
}

struct Stats
{
    double mean = 0;
    double p99 = 0;
    int count = 0;
};

// Takes the samples by value so sorting leaves the caller's order alone; an empty list gives zeros
// and a count of 0.
Stats stats(std::vector<double> t)
{
    Stats s;
    if (t.empty())
        return s;
    std::sort(t.begin(), t.end());
    double sum = 0;
    for (double v : t)
        sum += v;
    s.mean = sum / t.size();
    // Index is the truncated 99 % position capped at the last sample: 200 samples give index 198,
    // 10 samples give 9, the maximum.
    s.p99 = t[std::min(t.size() - 1, size_t(t.size() * 0.99))];
    s.count = int(t.size());
    return s;
}

double timeUs(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    // Elapsed nanoseconds divided by 1e3, so the result is in microseconds.
    return t.nsecsElapsed() / 1e3;
}

// Median of repeats after one warm run.
double medianUs(int repeats, const std::function<void()> &run)
{
    // The warm run is not recorded; with an even count the upper middle is taken (15 repeats give
    // index 7, 3 give index 1).
    run();
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i)
        t.push_back(timeUs(run));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Filling and copying an ARGB32 image of that size: what any preview costs at least.
double boundUs(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Two hundred timed repeats; the copy is kept in a named variable so the copy is actually made
    // each round.
    return medianUs(200, [&] {
        image.fill(Qt::black);
        QImage copy = image.copy();
        Q_UNUSED(copy);
    });
}

struct Area
{
    // w and h are the area size in pixels; px is a font pixel size, reduced by 7 for the caption
    // item but used as is for the bare drawText bound.
    int w, h, px;
};

struct Colouring
{
    // name is printed in the colour column; colour and outline go straight to setColor and
    // setOutlineColor.
    const char *name;
    QString colour;
    QString outline;
};

// Each call builds a new item, so no page position or cached state carries over from an earlier
// case.
std::unique_ptr<KAVInfo> captionItem(const QString &text, const Area &a, const Colouring &c,
                                      int effect)
{
    std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::Caption));
    item->setContent(text);
    item->setColor(c.colour);
    item->setOutlineColor(c.outline);
    item->setFontFamily(family());
    item->setFontSize(a.px - 7);
    item->setShowStyle(effect);
    return item;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    if (testsupport::registerBuiltInFonts().size() != 4) {
        std::fprintf(stderr, "the built-in fonts could not be registered\n");
        return 1;
    }
    // The limit is the last argument and at least 2, which keeps the sampling divisor limit - 1
    // above zero; a non-numeric argument reads as 0 and so becomes 2, and with no argument 0 means
    // every page.
    const int limit = argc > 1 ? std::max(2, atoi(argv[argc - 1])) : 0;
    KAVRandom::reset();

    const Area areas[] = {{64, 16, 16}, {256, 64, 32}, {512, 256, 64}};
    const int lengths[] = {1000, 4000, 16000};
    const Colouring colourings[] = {{"fixed", QStringLiteral("#ff0000"), QStringLiteral("0")},
                                    {"outline", QStringLiteral("#ff0000"), QStringLiteral("#00ff00")},
                                    {"random", QStringLiteral("random"), QStringLiteral("0")},
                                    {"JBZ3", QStringLiteral("JBZ3"), QStringLiteral("0")}};
    // Show styles timed; the bare bound in send mode draws the text on one line for 19 and
    // word-wrapped for any other.
    const int effects[] = {1, 19};

    // ---- previews -------------------------------------------------------------------------
    std::printf("PREVIEWS (us per preview; bound = fill + copy of a W x H ARGB32 image)%s\n",
                limit ? qPrintable(QStringLiteral(", at most %1 pages a case").arg(limit)) : "");
    std::printf("%-9s %6s %-8s %3s %6s %6s %9s %9s %7s %7s %9s %9s\n", "area", "chars", "colour",
                "eff", "pages", "timed", "mean", "p99", "bound", "p99/bnd", "last/1st", "p99<2ms");
    for (const Area &a : areas) {
        const double bound = boundUs(a.w, a.h);
        for (int effect : effects) {
            for (int n : lengths) {
                const QString text = mixedText(n);
                for (const Colouring &c : colourings) {
                    std::unique_ptr<KAVInfo> item = captionItem(text, a, c, effect);
                    LEDImageDrawer drawer(false, nullptr);
                    drawer.colourType = 2;
                    const QRect rect(0, 0, a.w, a.h);
                    QImage out;
                    // pageCount is read only after this first render of page 0, which is also left
                    // out of the timing.
                    item->setCurrentPage(0);
                    drawer.drawCaption(rect, item.get(), kNoBackground, &out);
                    const int pages = item->pageCount();
                    std::vector<int> chosen;
                    if (!limit || pages <= limit) {
                        for (int p = 0; p < pages; ++p)
                            chosen.push_back(p);
                    } else {
                        // Pages are spread evenly with the product held in 64 bits; for 10 pages
                        // and a limit of 4 this picks 0, 3, 6 and 9, so first and last are always
                        // included.
                        for (int i = 0; i < limit; ++i)
                            chosen.push_back(int(qint64(i) * (pages - 1) / (limit - 1)));
                    }
                    std::vector<double> times;
                    for (int p : chosen) {
                        // Each chosen page is timed once with no warm-up, and the time includes
                        // the setCurrentPage call.
                        times.push_back(timeUs([&] {
                            item->setCurrentPage(p);
                            drawer.drawCaption(rect, item.get(), kNoBackground, &out);
                        }));
                    }
                    const Stats s = stats(times);
                    const auto pageUs = [&](int p) {
                        return medianUs(15, [&] {
                            item->setCurrentPage(p);
                            drawer.drawCaption(rect, item.get(), kNoBackground, &out);
                        });
                    };
                    // First and last page are each the median of 15 runs after a warm one; the
                    // last/1st column is their ratio.
                    const double first = pageUs(0);
                    const double last = pageUs(pages - 1);
                    // The last column says yes when the 99th percentile is at most 2000
                    // microseconds.
                    std::printf("%-9s %6d %-8s %3d %6d %6d %9.1f %9.1f %7.1f %7.1f %9.2f %9s\n",
                                qPrintable(QStringLiteral("%1x%2").arg(a.w).arg(a.h)), n, c.name,
                                effect, pages, s.count, s.mean, s.p99, bound, s.p99 / bound,
                                last / first, s.p99 <= 2000 ? "yes" : "NO");
                    std::fflush(stdout);
                }
            }
        }
    }

    // ---- send mode --------------------------------------------------------------------------
    std::printf("\nSEND MODE (whole strip / page stack; ns per output pixel; bare = one "
                "QPainter::drawText of the text into an image of the same size)\n");
    std::printf("%-9s %6s %-8s %3s %13s %10s %9s %9s %9s %8s %8s %10s\n", "area", "chars",
                "colour", "eff", "image", "total ms", "ns/px", "fill/px", "bare/px", "x fill",
                "x bare", "us/char");
    for (const Area &a : areas) {
        for (int effect : effects) {
            for (const Colouring &c : colourings) {
                // Lengths are the innermost loop here, while the preview table nests colourings
                // inside lengths.
                for (int n : lengths) {
                    const QString text = mixedText(n);
                    std::unique_ptr<KAVInfo> item = captionItem(text, a, c, effect);
                    LEDImageDrawer drawer(true, nullptr);
                    drawer.colourType = 2;
                    const QRect rect(0, 0, a.w, a.h);
                    QImage out;
                    // After its warm run drawCaption runs three timed times; total is the median
                    // in microseconds.
                    const double total = medianUs(3, [&] {
                        drawer.drawCaption(rect, item.get(), kNoBackground, &out);
                    });
                    // The output is the whole strip or page stack, so its size can differ from the
                    // area, and every per-pixel figure divides by the output's size.
                    const double pixels = double(out.width()) * out.height();
                    QImage plain(out.size(), QImage::Format_ARGB32);
                    const double fill = medianUs(3, [&] { plain.fill(Qt::black); });
                    QFont font(family());
                    font.setPixelSize(a.px);
                    font.setStyleStrategy(QFont::NoAntialias);
                    // The ascent is used as the baseline so the top of a single line of text sits
                    // at row 0.
                    const int ascent = QFontMetrics(font).ascent();
                    const double bare = medianUs(3, [&] {
                        plain.fill(Qt::black);
                        QPainter p(&plain);
                        p.setFont(font);
                        p.setPen(Qt::red);
                        if (effect == 19)
                            p.drawText(0, ascent, text);
                        else
                            p.drawText(plain.rect(), Qt::TextWordWrap, text);
                    });
                    // Microseconds times 1e3 over pixels gives nanoseconds per pixel; x fill and x
                    // bare are plain time ratios, and us/char divides the total by the character
                    // count.
                    std::printf("%-9s %6d %-8s %3d %13s %10.2f %9.3f %9.3f %9.3f %8.1f %8.2f %10.3f\n",
                                qPrintable(QStringLiteral("%1x%2").arg(a.w).arg(a.h)), n, c.name,
                                effect,
                                qPrintable(QStringLiteral("%1x%2").arg(out.width()).arg(out.height())),
                                total / 1e3, total * 1e3 / pixels, fill * 1e3 / pixels,
                                bare * 1e3 / pixels, total / fill, total / bare, total / n);
                    std::fflush(stdout);
                }
            }
        }
    }

    // ---- memory -----------------------------------------------------------------------------
    {
        const Area a{512, 256, 64};
        const Colouring c{"fixed", QStringLiteral("#ff0000"), QStringLiteral("0")};
        // Latin only: about 2 000 characters of it already fill the longest strip.
        QString text;
        // The phrase is 38 characters, so 422 copies are appended, ending at 16036 characters.
        while (text.size() < 16000)
            text += QStringLiteral("Welcome to the LED display 0123456789 ");
        std::unique_ptr<KAVInfo> item = captionItem(text, a, c, 19);
        LEDImageDrawer drawer(true, nullptr);
        drawer.colourType = 2;
        QImage out;
        // The peak is reset and the resident size taken right before the single render, so the
        // growth counts only what that render holds at its height.
        resetPeak();
        const long base = statusKb("VmRSS:");
        drawer.drawCaption(QRect(0, 0, a.w, a.h), item.get(), kNoBackground, &out);
        // VmRSS and VmHWM are the resident and peak-resident fields of the Linux process status,
        // both in kB.
        const long growth = statusKb("VmHWM:") - base;
        // Four bytes a pixel over 1024; at the height of 256 used here this works out to the
        // strip's width in kB, so a strip 20000 pixels wide is 20000 kB.
        const double stripKb = double(out.width()) * out.height() * 4 / 1024;
        std::printf("\nMEMORY: longest strip %dx%d (%.0f kB), peak growth %ld kB = %.2f x the strip "
                    "(target at most 2.2)\n",
                    out.width(), out.height(), stripKb, growth, growth / stripKb);
    }
    return 0;
}
