// Workbook import speed and memory: a 4368 x 60 workbook written by libxlsxwriter, opened and
// read into an area 1000 pixels wide, against only inflating its parts with QuaZip.
//   bench_xlsx            the table
//   bench_xlsx one FILE   one import in this process (time and peak growth), for the table
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

// Only tokenizes the worksheet part with QXmlStreamReader (the floor of any reader over it).
double tokenizeOnly(const QString &path)
{
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    zip.setCurrentFile(QStringLiteral("xl/worksheets/sheet1.xml"));
    QuaZipFile f(&zip);
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();
    QElapsedTimer t;
    t.start();
    QXmlStreamReader xml(data);
    qint64 n = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++n;
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("worksheet part: %d bytes, %lld elements\n", int(data.size()), n);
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

    QVector<double> open, total, inflate;
    for (int i = 0; i < 7; ++i) {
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
    std::printf("targets: (open + read) / inflate <= 6: %s; peak growth <= model + 64 MiB: %s\n",
                totalMs / inflateMs <= 6 ? "met" : "NOT met",
                growth <= modelBytes + (qint64(64) << 20) ? "met" : "NOT met");
    double strayMs = 0;
    qint64 strayGrowth = 0;
    int sr = 0, sc = 0;
    runOne(stray, strayMs, strayGrowth, sr, sc);
    QVector<double> tokenize;
    for (int i = 0; i < 5; ++i)
        tokenize << tokenizeOnly(book);
    std::printf("tokenizing the worksheet part only (QXmlStreamReader, no cell kept): %.1f ms\n", median(tokenize));
    std::printf("stray-cell workbook (area 1000 px): %d x %d cells, %.1f ms, peak growth %lld bytes\n", sr, sc,
                strayMs, strayGrowth);
    return 0;
}
