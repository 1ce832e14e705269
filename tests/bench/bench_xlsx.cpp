// Workbook import speed and memory: a 4368 x 60 workbook written by libxlsxwriter, opened and
// read into an area 1000 pixels wide, against only inflating its parts with QuaZip and against
// only tokenizing its worksheet part with QXmlStreamReader (the floor of any reader built on it);
// then a worksheet of declared empty cells against an ordinary one.
//   bench_xlsx            the tables (run it in the sandbox: tools/test-sandbox.sh tests/bench_xlsx)
//   bench_xlsx one FILE   one import in this process (time and peak growth), for the table
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include <algorithm>
#include <cstdio>

#include "editors/KAVTableModel.h"
#include "editors/KAVWorkbook.h"

namespace {

qint64 status(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Inflates every part of the package into memory, nothing more.
qint64 inflateAll(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return -1;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        total += f.readAll().size();
    }
    return total;
}

int one(const QString &path)
{
    const qint64 start = status("VmRSS:");
    KAVTableModel m;
    m.setRectWidth(1000);
    QElapsedTimer t;
    t.start();
    m.loadExcel(path);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%.1f %lld %d %d\n", ms, status("VmHWM:") - start, m.rowCount(), m.columnCount());
    return 0;
}

// The worksheet part, inflated.
QByteArray worksheet(const QString &path)
{
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    zip.setCurrentFile(QStringLiteral("xl/worksheets/sheet1.xml"));
    QuaZipFile f(&zip);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Only tokenizes the worksheet part with QXmlStreamReader, keeping nothing.
double tokenizeOnly(const QByteArray &data)
{
    QElapsedTimer t;
    t.start();
    QXmlStreamReader xml(data);
    qint64 n = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++n;
    const double ms = t.nsecsElapsed() / 1e6;
    if (n == 0)
        std::fprintf(stderr, "the worksheet part holds no element\n");
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "one") == 0)
        return one(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    if (QProcess::execute(QStringLiteral(SORVANE_XLSX_WRITER), {dir.path(), "bench"}) != 0) {
        std::fprintf(stderr, "the libxlsxwriter writer failed\n");
        return 1;
    }
    const QString book = dir.filePath("lx_bench.xlsx");
    const QString stray = dir.filePath("lx_stray.xlsx");
    QProcess::execute(QStringLiteral(SORVANE_XLSX_WRITER), {dir.path()});

    auto runOne = [&](const QString &file, double &ms, qint64 &growth, int &rows, int &cols) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {"one", file});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        ms = f.value(0).toDouble();
        growth = f.value(1).toLongLong();
        rows = f.value(2).toInt();
        cols = f.value(3).toInt();
    };
    double firstMs = 0;
    qint64 growth = 0;
    int rows = 0, cols = 0;
    runOne(book, firstMs, growth, rows, cols);

    const QByteArray sheetXml = worksheet(book);
    QVector<double> open, total, inflate, tokenize;
    // interleaved, so that the machine's load falls alike on every figure
    for (int i = 0; i < 7; ++i) {
        tokenize << tokenizeOnly(sheetXml);

        QElapsedTimer t;
        t.start();
        inflateAll(book);
        inflate << t.nsecsElapsed() / 1e6;

        t.restart();
        {
            QFile f(book);
            f.open(QIODevice::ReadOnly);
            KAVWorkbook wb(&f);
            if (!wb.isLoadPackage())
                return 1;
        }
        open << t.nsecsElapsed() / 1e6;

        KAVTableModel m;
        m.setRectWidth(1000);
        t.restart();
        m.loadExcel(book);
        total << t.nsecsElapsed() / 1e6;
    }
    const double openMs = median(open), totalMs = median(total), inflateMs = median(inflate);
    const double readMs = totalMs - openMs;
    const qint64 cells = qint64(rows) * cols;
    // The model's own size: one heap cell record per cell plus its row pointer.
    const qint64 modelBytes = cells * qint64(sizeof(tagCell) + sizeof(void *) + 16);
    std::printf("| workbook | open ms | read ms | inflate-only ms | (open + read) / inflate | cells | peak growth (bytes) | model bytes + 64 MiB |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| 4368 x 60, libxlsxwriter | %.1f | %.1f | %.1f | %.2f | %lld | %lld | %lld |\n", openMs,
                readMs, inflateMs, totalMs / inflateMs, cells, growth, modelBytes + (qint64(64) << 20));
    const double tokenizeMs = median(tokenize);
    const double ratio = totalMs / inflateMs, floorRatio = tokenizeMs / inflateMs;
    std::printf("\n| figure | value | goal |\n|---|---|---|\n");
    std::printf("| (open + read) / inflate | %.2f | at most 6: %s |\n", ratio, ratio <= 6 ? "met" : "MISSED");
    std::printf("| tokenizing the %d-byte worksheet part only / inflate (the floor of a QXmlStreamReader reader) "
                "| %.2f (%.1f ms) | |\n",
                int(sheetXml.size()), floorRatio, tokenizeMs);
    std::printf("| (open + read) / tokenizing only | %.2f | |\n", totalMs / tokenizeMs);
    std::printf("| peak growth | %lld bytes | at most model + 64 MiB = %lld: %s |\n", growth,
                modelBytes + (qint64(64) << 20), growth <= modelBytes + (qint64(64) << 20) ? "met" : "MISSED");
    if (ratio > 6)
        std::printf("why the goal is missed: inflating is %.1f ms for %d bytes of worksheet XML, while merely "
                    "tokenizing that XML with QXmlStreamReader and keeping nothing takes %.1f times as long; "
                    "the import, which keeps every cell, takes %.1f times that floor\n",
                    inflateMs, int(sheetXml.size()), floorRatio, totalMs / tokenizeMs);
    double strayMs = 0;
    qint64 strayGrowth = 0;
    int sr = 0, sc = 0;
    runOne(stray, strayMs, strayGrowth, sr, sc);
    std::printf("stray-cell workbook (area 1000 px): %d x %d cells, %.1f ms, peak growth %lld bytes\n", sr, sc,
                strayMs, strayGrowth);

    // What the import's time follows: the cells the worksheet declares, empty or not, and the
    // table they make. 128 rows of 16384 empty cells (an 11 KB package of 8.4 MB of XML, written
    // by hand) against an ordinary 1000 x 50 sheet (libxlsxwriter): every declared cell element is
    // read, and the table covers the extent they declare, cut to the table's limits, so the
    // empty sheet takes several times as long as the ordinary one. Each import in a process of its
    // own, median of 5, area 1000 pixels wide.
    const QString blanks = dir.filePath("hm_manycells.xlsx");
    if (QProcess::execute(QStringLiteral(SORVANE_DEBIAN_PYTHON),
                          {QStringLiteral(SORVANE_SOURCE_DIR "/tests/peers/xlsx_fixtures.py"), dir.path(),
                           "--only", "manycells"}) != 0) {
        std::fprintf(stderr, "the hand-made workbook was not written\n");
        return 1;
    }
    std::printf("\n| workbook | package bytes | worksheet XML bytes | import ms (median of 5) | peak growth (bytes) | table |\n");
    std::printf("|---|---|---|---|---|---|\n");
    QVector<double> importMs;
    for (const auto &w : {qMakePair(QStringLiteral("128 x 16384 empty cells, hand-made"), blanks),
                          qMakePair(QStringLiteral("1000 x 50, libxlsxwriter"), dir.filePath("lx_bench1000.xlsx"))}) {
        QVector<double> times;
        QVector<double> peaks;
        int r = 0, c = 0;
        for (int i = 0; i < 5; ++i) {
            double ms = 0;
            qint64 peak = 0;
            runOne(w.second, ms, peak, r, c);
            times << ms;
            peaks << double(peak);
        }
        importMs << median(times);
        std::printf("| %s | %lld | %d | %.1f | %.0f | %d x %d |\n", qPrintable(w.first), QFileInfo(w.second).size(),
                    int(worksheet(w.second).size()), median(times), median(peaks), r, c);
    }
    std::printf("the empty-cell sheet takes %.1f times the 1000 x 50 one\n", importMs.value(0) / importMs.value(1));
    return 0;
}
