// Times the play-data primitives on full-colour, 8-bit frames of 512 x 256 (text-like and
// photo-like): the bit-plane encoder, the row pass over its output (sum, reuse lookup,
// run-length coding), and the reuse lookup on a window of distinct rows with equal sums,
// each against a memcpy of the same number of bytes between buffers larger than the
// last-level cache, best of 5. Not a test. Run:
//   build/tests/bench_generate -platform offscreen [frames, default 6]

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "generate/BitPlanes.h"
#include "generate/RowCompression.h"

namespace {

constexpr int kW = 512;
constexpr int kH = 256;
constexpr int kC = 3;
constexpr int kG = 8;
constexpr int kRuns = 5;

double bestMs(const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// memcpy of n bytes, the source and target walking through buffers far larger than the
// last-level cache so that every copy starts cold.
double memcpyMs(size_t n)
{
    const size_t big = std::max<size_t>(size_t(256) << 20, 4 * n);
    static std::vector<char> src, dst;
    src.assign(big, 1);
    dst.assign(big, 0);
    size_t at = 0;
    return bestMs([&] {
        if (at + n > big)
            at = 0;
        std::memcpy(dst.data() + at, src.data() + at, n);
        at += (n + 4095) / 4096 * 4096 + (size_t(64) << 20) % big;
        at %= big - n;
    });
}

QImage textFrames(int frames)
{
    QImage img(kW, kH * frames, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(28);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    const QColor colours[] = {Qt::red, Qt::green, Qt::yellow, Qt::white};
    for (int k = 0; k < frames; ++k)
        for (int line = 0; line < 7; ++line) {
            p.setPen(colours[(k + line) % 4]);
            p.drawText(8, k * kH + 32 + line * 34,
                       QStringLiteral("Frame %1 line %2: OPEN 08:00-22:00 sale 50%").arg(k).arg(line));
        }
    return img;
}

QImage photoFrames(int frames)
{
    QRandomGenerator rng(7);
    QImage img(kW, kH * frames, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < kW; ++x) {
            const int n = int(rng.bounded(16));
            const int r = (x * 255 / kW + n) & 0xFF;
            const int g = ((y % kH) * 255 / kH + n) & 0xFF;
            const int b = ((x + y) / 4 + n) & 0xFF;
            line[x] = qRgb(r, g, b);
        }
    }
    return img;
}

void row(const char *name, double ms, size_t bytes, double copyMs, double target)
{
    const double ratio = ms / copyMs;
    std::printf("%-34s %10.3f %10.1f %10.3f %8.1fx %8s\n", name, ms, bytes / 1e6 / (ms / 1e3),
                copyMs, ratio, target > 0 ? (ratio <= target ? "met" : "MISSED") : "");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    std::printf("frames of %d x %d, C = %d, G = %d, %d frames per picture, best of %d\n\n", kW,
                kH, kC, kG, frames, kRuns);
    std::printf("%-34s %10s %10s %10s %9s %8s\n", "primitive", "ms", "MB/s", "memcpy ms", "ratio",
                "target");

    for (int kind = 0; kind < 2; ++kind) {
        const QImage img = kind == 0 ? textFrames(frames) : photoFrames(frames);
        const char *label = kind == 0 ? "text" : "photo";
        QByteArray planes;
        const double enc = bestMs([&] {
            BitPlanes::encodeImage(img, planes, kH, 0, kC, kG);
        });
        const double encCopy = memcpyMs(size_t(planes.size()));
        row(qPrintable(QStringLiteral("encodeImage (%1)").arg(label)), enc, size_t(planes.size()),
            encCopy, 25);

        RowCompression::ReuseMap map;
        RowCompression::BlockRows rows;
        const double pass = bestMs([&] {
            rows = RowCompression::rowPass(planes, kC, kG, kH, kW, 0, 1000, map);
        });
        row(qPrintable(QStringLiteral("row pass (%1)").arg(label)), pass, size_t(planes.size()),
            encCopy, 30);
        std::printf("    %s: %d units, %d reused, %lld of %d bytes after coding\n", label,
                    rows.links.size(), rows.reused, static_cast<long long>(rows.compressed.size()),
                    planes.size());
    }

    // One six-frame window of distinct 64-byte rows: random, and all of one sum.
    const int units = 6 * kC * kG * kH;
    const int rb = kW / 8;
    QRandomGenerator rng(11);
    QByteArray random(units * rb, 0), equal(units * rb, 0);
    for (int u = 0; u < units; ++u) {
        for (int i = 0; i < rb; ++i)
            random[u * rb + i] = char(rng.bounded(256));
        // sum 64 x 100, bytes moved between pairs so that every row differs
        for (int i = 0; i < rb; ++i)
            equal[u * rb + i] = char(100);
        const int a = u % rb, b = (u / rb) % rb, d = 1 + (u / (rb * rb)) % 100;
        if (a != b) {
            equal[u * rb + a] = char(100 + d);
            equal[u * rb + b] = char(100 - d);
        } else { // a pair of its own: a larger move than any of the pairs above
            equal[u * rb + a] = char(120 + d);
            equal[u * rb + (a + 1) % rb] = char(80 - d);
        }
    }
    RowCompression::ReuseMap map;
    RowCompression::BlockRows r1, r2;
    const double tRandom = bestMs([&] { r1 = RowCompression::rowPass(random, kC, kG, kH, kW, 0, 0, map); });
    const double tEqual = bestMs([&] { r2 = RowCompression::rowPass(equal, kC, kG, kH, kW, 0, 0, map); });
    const double copy = memcpyMs(size_t(random.size()));
    std::printf("\n");
    row("row pass, window of random rows", tRandom, size_t(random.size()), copy, 0);
    row("row pass, window of equal sums", tEqual, size_t(equal.size()), copy, 0);
    std::printf("    equal sums / random rows: %.2fx (target 2x: %s); %d and %d reused\n",
                tEqual / tRandom, tEqual / tRandom <= 2 ? "met" : "MISSED", r1.reused, r2.reused);
    return 0;
}
