// Times table drawing and the table document against simple bounds measured in the same
// run, and the memory a table and its whole picture take. Not a test. Run:
//   build/tests/bench_tables -platform offscreen

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "editors/KAVTableModel.h"
#include "support/BenchMemory.h"
#include "support/RenderSupport.h"

using benchmemory::resetPeak;
using benchmemory::statusKb;

namespace {

// Best of `runs` timings in milliseconds, each of `loops` calls.
double bestMs(int runs, int loops, const std::function<void()> &f)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < loops; ++i)
            f();
        best = std::min(best, t.nsecsElapsed() / 1e6 / loops);
    }
    return best;
}

constexpr int kRows = 4368; // 1 + 4368 x 15 = 65521 pixels
constexpr int kCols = 60;
constexpr int kColWidth = 20;

void makeTable(KAVTableModel &m, int rows, bool texts)
{
    m.setRectWidth(0);
    m.newSheet(rows, kCols);
    for (int c = 0; c < kCols; ++c)
        m.setColWidth(c, kColWidth);
    // With texts, each cell gets "T" and its running number r × kCols + c padded with zeros to
    // seven digits, so row 2, column 5 gives T0000125: eight characters, as the later text case
    // says.
    if (texts)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kCols; ++c)
                m.setData(m.index(r, c), QStringLiteral("T%1").arg(r * kCols + c, 7, 10, QLatin1Char('0')));
}

void row(const char *what, double ms, const char *against, double base, const char *target, bool met)
{
    // The ratio is ms over base, or 0 when the base is not positive; the last column says yes when
    // met, a dash when the target starts with '-' (a comparison that is only shown), and NO
    // otherwise.
    std::printf("| %-52s | %10.3f | %-34s | %10.3f | %6.2f | %-8s | %-4s |\n", what, ms, against, base,
                base > 0 ? ms / base : 0.0, target, met ? "yes" : (target[0] == '-' ? "-" : "NO"));
}

} // namespace

// "pictures DIR": a table with texts, merges across page edges and the scroll strip, drawn
// whole and as three pages, with its document, for looking at.
int pictures(const QString &folder)
{
    KAVTableModel m;
    m.setRectWidth(200);
    m.newSheet(12, 4);
    const QStringList colours{"#ffff00", "#00ff00", "#00ffff", "#ff00ff", "#ffffff", "#ff8000"};
    // These are Qt alignment flags: 132 is horizontal and vertical centre, and the others pair
    // left, right or horizontal centre (1, 2, 4) with top, bottom or vertical centre (32, 64,
    // 128); cell (r, c) takes entry (r × 4 + c) mod 6.
    const QVector<int> aligns{132, 1 | 32, 2 | 64, 4 | 128, 1 | 128, 2 | 32};
    for (int r = 0; r < 12; ++r) {
        // Row heights cycle through 14, 18 and 22 pixels.
        m.setRowHeight(r, 14 + (r % 3) * 4);
        for (int c = 0; c < 4; ++c) {
            const QModelIndex i = m.index(r, c);
            m.setData(i, QStringLiteral("R%1C%2 text").arg(r + 1).arg(c + 1));
            m.setData(i, colours.at((r + c) % 6), Qt::ForegroundRole);
            m.setData(i, aligns.at((r * 4 + c) % 6), Qt::TextAlignmentRole);
            // The background is built as two hex digits each: red 16 × (r mod 4), green 12 × c,
            // blue 40 + 8 × r; for example, r 3 and c 2 give #301840, and the largest blue, at r
            // 11, is 128.
            m.setData(i, QStringLiteral("#%1%2%3").arg(16 * (r % 4), 2, 16, QLatin1Char('0'))
                                 .arg(12 * c, 2, 16, QLatin1Char('0')).arg(40 + 8 * r, 2, 16, QLatin1Char('0')),
                      Qt::BackgroundRole);
        }
    }
    m.setData(m.index(2, 1), QStringLiteral("Merged across the first page edge"));
    m.mergeCells({m.index(2, 1), m.index(4, 2)});
    m.setData(m.index(7, 0), QStringLiteral("Second edge"));
    m.mergeCells({m.index(7, 0), m.index(9, 1)});
    QFile doc(folder + QStringLiteral("/pictures.json"));
    if (doc.open(QIODevice::WriteOnly))
        doc.write(m.documentData());
    QImage image;
    int h = 80;
    m.drawTable(image, 200, h, 17, -1);
    image.save(folder + QStringLiteral("/whole17.png"));
    for (int page = 0; page < 3; ++page) {
        // h is set back to 80 before each page, so every page call starts from the same value as
        // the whole-table call.
        h = 80;
        m.drawTable(image, 200, h, 17, page);
        image.save(folder + QStringLiteral("/page%1.png").arg(page));
    }
    std::printf("table %d x %d pixels, pictures in %s\n", m.tableSize().width(), m.tableSize().height(),
                qPrintable(folder));
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::registerBuiltInFonts();
    if (argc > 2 && QByteArray(argv[1]) == "pictures")
        return pictures(QString::fromLocal8Bit(argv[2]));
    // Memory of default cells, measured first, before other work leaves freed memory behind.
    {
        // Resident size is read before and after the sheet; the growth in KiB, times 1024 and
        // divided by 4096 × 256 = 1048576 cells, gives bytes per cell, so 8192 KiB of growth means
        // 8 bytes per cell.
        const long rss0 = statusKb("VmRSS:");
        KAVTableModel cells;
        cells.newSheet(4096, 256);
        const long rss1 = statusKb("VmRSS:");
        std::printf("model of 4096 x 256 default cells: %.1f bytes per cell (target <= 200)\n\n",
                    (rss1 - rss0) * 1024.0 / (4096.0 * 256));
    }
    std::printf("| case | ms | against | ms | ratio | target | met |\n|---|---|---|---|---|---|---|\n");

    KAVTableModel big;
    makeTable(big, kRows, false);
    const QSize size = big.tableSize();
    QImage image;
    int h = 64;
    // Each timed call gets a fresh rc of 64 inside the lambda, so no call starts from what an
    // earlier one left; image keeps the whole table's size for the fill baseline below.
    const double whole = bestMs(3, 1, [&] { int rc = 64; big.drawTable(image, size.width(), rc, 0, -1); });
    // The baseline picture takes the drawn picture's size, so both cases cover the same number of
    // pixels.
    QImage plain(image.size(), QImage::Format_ARGB32);
    const double fill = bestMs(3, 1, [&] { plain.fill(Qt::red); });
    row("whole 4368 x 60, empty texts", whole, "QImage::fill, same size", fill, "<= 3x", whole <= 3 * fill);

    // Page in the middle of the tall table against a page of a 60-row table.
    KAVTableModel small;
    makeTable(small, 60, false);
    QImage page;
    // Each run makes 200 page draws and the best of five runs is kept, since one page is too quick
    // to time alone.
    const double pageBig = bestMs(5, 200, [&] { int rc = 64; big.drawTable(page, size.width(), rc, 0, 500); });
    const double pageSmall = bestMs(5, 200, [&] { int rc = 64; small.drawTable(page, size.width(), rc, 0, 7); });
    row("page 500 of 4368 rows (area 64 high)", pageBig, "page 7 of 60 rows", pageSmall, "<= 1.5x", pageBig <= 1.5 * pageSmall);

    // 10 000 merged 2 x 2 blocks.
    KAVTableModel merged;
    makeTable(merged, kRows, false);
    int blocks = 0;
    // Blocks start on even rows and every fourth column, so no two blocks touch; each row pair
    // holds 15 blocks (columns 0 to 56), so 10000 blocks reach into row 1333.
    for (int r = 0; r + 1 < kRows && blocks < 10000; r += 2)
        for (int c = 0; c + 1 < kCols && blocks < 10000; c += 4, ++blocks)
            merged.mergeCells({merged.index(r, c), merged.index(r + 1, c + 1)});
    const double withMerges = bestMs(3, 1, [&] { int rc = 64; merged.drawTable(image, size.width(), rc, 0, -1); });
    row("whole 4368 x 60 with 10000 merges 2 x 2", withMerges, "the same without merges", whole, "<= 2x", withMerges <= 2 * whole);
    const double pageMerged = bestMs(5, 200, [&] { int rc = 64; merged.drawTable(page, size.width(), rc, 0, 500); });
    row("page 500 with 10000 merges", pageMerged, "page 500 without merges", pageBig, "-", true);

    // Peak memory of one whole-table draw into a fresh picture.
    image = QImage();
    plain = QImage();
    resetPeak();
    const long before = statusKb("VmHWM:");
    {
        QImage fresh;
        int rc = 64;
        big.drawTable(fresh, size.width(), rc, 0, -1);
        const long peak = statusKb("VmHWM:");
        const double bytes = double(fresh.sizeInBytes());
        // VmHWM is in KiB, so the growth is turned into bytes and set against the picture's own
        // size; the 1.1 target allows 10 % beyond the picture.
        const double growth = (peak - before) * 1024.0;
        std::printf("| %-52s | %10.0f | %-34s | %10.0f | %6.2f | %-8s | %-4s |\n",
                    "whole draw: peak growth (bytes)", growth, "picture bytes", bytes, growth / bytes,
                    "<= 1.1x", growth <= 1.1 * bytes ? "yes" : "NO");
    }

    KAVTableModel texts;
    makeTable(texts, kRows, true);
    const double withTexts = bestMs(1, 1, [&] { int rc = 64; texts.drawTable(image, size.width(), rc, 0, -1); });
    row("whole 4368 x 60, 8-character texts", withTexts, "empty texts", whole, "-", true);
    image = QImage();

    // The document at growing sizes: time per cell and memory per default cell.
    std::printf("\n| cells | write ms | read ms | ns per cell (write + read) |\n|---|---|---|---|\n");
    QVector<double> perCell;
    for (int cells : {1000, 10000, 100000, 1048576}) {
        // The largest size is 4096 × 256 and the others use 100 columns, so 10000 cells are 100 ×
        // 100; loops is 100 for 1000 cells, 10 for 10000, and 1 above that.
        const int cols = cells >= 1048576 ? 256 : 100;
        const int rows = cells / cols;
        KAVTableModel *m = new KAVTableModel;
        m->newSheet(rows, cols);
        QByteArray doc;
        const int loops = std::max(1, 100000 / cells);
        const double write = bestMs(3, loops, [&] { doc = m->documentData(); });
        const QString text = QString::fromUtf8(doc);
        KAVTableModel back;
        const double read = bestMs(3, loops, [&] { back.setDocumentData(text); });
        // write and read are per-call milliseconds; times 1e6 they become nanoseconds, which are
        // shared over the cells.
        const double ns = (write + read) * 1e6 / (double(rows) * cols);
        perCell << ns;
        std::printf("| %d | %.2f | %.2f | %.1f |\n", rows * cols, write, read, ns);
        delete m;
    }
    const double lo = *std::min_element(perCell.begin(), perCell.end());
    const double hi = *std::max_element(perCell.begin(), perCell.end());
    // The spread is the half-width around the midpoint of the fastest and slowest sizes: 10 and 14
    // ns give a middle of 12 and ±16.7 %, within the 25 % target.
    const double mid = (lo + hi) / 2;
    std::printf("\ntime per cell spread: %.1f .. %.1f ns, +/- %.1f %% around the middle (target 25 %%): %s\n", lo,
                hi, (hi - mid) / mid * 100, (hi - mid) / mid <= 0.25 ? "met" : "NOT met");
    Q_UNUSED(h);
    return 0;
}
