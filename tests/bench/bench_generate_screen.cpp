// Times whole generations: a 512 x 256 full-colour screen (grey level 7) of 8 selected programs
// x 8 caption areas of several pages with mixed effects and picture backgrounds, and a sweep
// over programs (1, 2, 4, 8), area size (x1, x2, x4) and pages (x1, x2, x4). Each case is
// compared with a memcpy of U bytes (U = the plane bytes of all blocks) between buffers larger
// than the last-level cache. Not a test. Run:
//   build/tests/bench_generate_screen -platform offscreen

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "support/BenchMemory.h"
#include "support/RenderFixtures.h"
#include "support/TestSupport.h"

using namespace renderfixtures;

using benchmemory::resetPeak;
using benchmemory::statusKb;

namespace {

double memcpyMs(size_t n)
{
    const size_t big = std::max<size_t>(size_t(256) << 20, 4 * n);
    std::vector<char> src(big, 1), dst(big, 0);
    double best = 1e300;
    size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        if (at + n > big)
            at = 0;
        QElapsedTimer t;
        t.start();
        std::memcpy(dst.data() + at, src.data() + at, n);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        at = (at + (size_t(64) << 20)) % (big - n);
    }
    return best;
}

// programs x 8 areas on a 512 x 256 screen; areas of (64 x 32) x scale, captions of
// pages x (a few lines), effects mixed; picture backgrounds on programs and areas.
KAVScreen *build(int programs, int scale, int pages)
{
    KAVScreen *s = screen(512, 256, 2, 7);
    const int effects[8] = {1, 5, 14, 17, 19, 3, 1, 20};
    for (int p = 0; p < programs; ++p) {
        KAVProgram *prog = program(s, QStringLiteral("color-%1-0").arg(p % 4));
        for (int a = 0; a < 8; ++a) {
            const int w = std::min(512, 64 * scale), h = std::min(256, 32 * scale);
            const QRect g(((a % 4) * 128) % std::max(1, 512 - w + 1),
                          ((a / 4) * 128) % std::max(1, 256 - h + 1), w, h);
            KAVRect *r = area(prog, 0, g, a % 2 ? QStringLiteral("color-1-0") : QStringLiteral("0-0-0"),
                              QStringLiteral("0"), QStringLiteral("0-0-0"));
            QString text;
            for (int i = 0; i < pages * 3 * scale; ++i)
                text += QStringLiteral("Line %1 of program %2 area %3 ").arg(i).arg(p).arg(a);
            KAVInfo *c = caption(text, QStringLiteral("#ffa050"), 12);
            c->setShowStyle(effects[a]);
            add(r, c);
        }
    }
    return s;
}

void runCase(const char *label, int programs, int scale, int pages, double *perByte)
{
    std::unique_ptr<KAVScreen> s(build(programs, scale, pages));
    GenerateData g;
    resetPeak();
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    g.generate(s.get(), QByteArray(), false, false);
    const double total = t.nsecsElapsed() / 1e6;
    const GenerateData::PhaseTimes times = g.lastTimes();
    const double drawer = times.drawing / 1e6;
    const double own = total - drawer;
    const qint64 u = times.uncompressed;
    const long growth = statusKb("VmHWM:") - before; // before the copy's own buffers
    const double copy = memcpyMs(size_t(std::max<qint64>(u, 1)));
    *perByte = u > 0 ? own * 1e6 / double(u) : 0;
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::printf("    arrange %.1f, encode %.1f, row pass %.1f, json %.1f, message %.1f ms\n",
                    times.arranging / 1e6, times.encoding / 1e6, times.rowPass / 1e6,
                    times.json / 1e6, times.message / 1e6);
    std::printf("%-22s %8.1f %8.1f %8.1f %10lld %9d %6.1fx %7d %8.1fx %8.1fx %8ld %7.2f\n", label,
                total, drawer, own, static_cast<long long>(u), int(g.data.size()),
                g.data.isEmpty() ? 0.0 : double(u) / double(g.data.size()), g.reuseCount(),
                own / copy, total / copy, growth, *perByte);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    std::printf("%-22s %8s %8s %8s %10s %9s %7s %7s %9s %9s %8s %7s\n", "case", "total ms",
                "drawer", "own ms", "U bytes", "output", "ratio", "reuse", "own/cpy",
                "total/cpy", "VmHWM+KiB", "ns/B");
    double pb = 0;
    runCase("whole screen 8x8", 8, 1, 3, &pb);
    std::vector<double> sweep;
    for (int programs : {1, 2, 4, 8}) {
        for (int scale : {1, 2, 4}) {
            for (int pages : {1, 2, 4}) {
                const QString label = QStringLiteral("p%1 a×%2 pages×%3").arg(programs).arg(scale).arg(pages);
                runCase(qPrintable(label), programs, scale, pages, &pb);
                sweep.push_back(pb);
            }
        }
    }
    std::sort(sweep.begin(), sweep.end());
    const double median = sweep[sweep.size() / 2];
    std::printf("\nown ns per plane byte: min %.2f, median %.2f, max %.2f (±25 %% of the median: "
                "%.2f..%.2f)\n", sweep.front(), median, sweep.back(), median * 0.75, median * 1.25);
    return 0;
}
