// Times the function records of hostile documents: alarm texts, extended-input maps and
// self-defined level texts of growing size, many of their templates refused. Prints the
// time, the memory growth, the records made and dropped and the tree's bytes per input
// byte, which should stay flat as the input grows. Not a test. Run:
//   build/tests/bench_function_records -platform offscreen

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

#include "generate/FunctionRecords.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVResource.h"
#include "render/LEDImageDrawer.h"
#include "support/BenchMemory.h"
#include "support/RenderFixtures.h"
#include "support/TestSupport.h"

using namespace renderfixtures;

namespace {

// Builds a 128 x 64 screen holding n alarm levels, n self-defined level texts and n extended-input
// entries, returns it for the caller to own and sets inputBytes to the characters of those three
// texts.
KAVScreen *hostile(int n, qint64 *inputBytes)
{
    KAVScreen *s = screen(128, 64, 2, 7);
    KAVProgram *p = program(s);
    KAVInfo *counter = item(KAVInfo::Sensor);
    counter->setSensorType(1);
    QStringList levels;
    for (int i = 0; i < n; ++i)
        levels << QStringLiteral("%1,%2,%3").arg(i % 7 - 1).arg(i).arg(i % 2 ? "1_(5)7" : "(2)1");
    counter->setSensorWarning(levels.join(QLatin1Char(';')));
    add(area(p, 11, QRect(0, 0, 64, 16)), counter);
    KAVInfo *slave = item(KAVInfo::Sensor);
    slave->setSensorType(5);
    slave->setSelfDefinedType(2);
    const QString d = KAVResource::instance()->sensorSelfDefinedStringSeparator();
    QStringList self;
    for (int i = 0; i < n; ++i)
        self << QStringList{"1", QString::number(i), "0", QString::number(i + 1), "t"}.join(d);
    slave->setSelfDefinedPara(self.join(KAVResource::instance()->sensorSelfDefinedSeparator()));
    add(area(p, 11, QRect(0, 16, 64, 16)), slave);
    for (int i = 0; i < n; ++i)
        s->extIOMap.insert(QStringLiteral("+%1").arg(i % 16, 4, 2, QLatin1Char('0')) + QString::number(i),
                           QStringLiteral("4-%1_(9)%1").arg(i));
    *inputBytes = levels.join(QLatin1Char(';')).size() + self.join(QStringLiteral("-K)S(V-")).size()
                + s->extendedIOPara().size();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    std::printf("%8s %10s %10s %9s %9s %9s %10s %8s\n", "levels", "input B", "build ms",
                "records", "dropped", "tree B", "tree/input", "VmHWM+KiB");
    for (int n : {100, 1000, 10000, 50000}) {
        qint64 input = 0;
        std::unique_ptr<KAVScreen> s(hostile(n, &input));
        LEDImageDrawer drawer(true, nullptr);
        // Resetting the peak first lets VmHWM minus the resident size read just before the build
        // give this size's growth alone, in KiB.
        benchmemory::resetPeak();
        const long before = benchmemory::statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        // The timing spans constructing the records, building them and serialising the tree.
        FunctionRecords records(&drawer);
        QVector<GenerateData::CountRec> blocks;
        records.build(s.get(), blocks);
        const QByteArray tree = GenerateData::recordTree(blocks, 0);
        const double ms = t.nsecsElapsed() / 1e6;
        const long growth = benchmemory::statusKb("VmHWM:") - before;
        // Sums the records across every group of every block.
        int count = 0;
        for (const auto &b : blocks)
            for (const auto &g : b.groups)
                count += g.records.size();
        std::printf("%8d %10lld %10.1f %9d %9d %9d %10.2f %8ld\n", n, static_cast<long long>(input),
                    ms, count, FunctionRecords::invalidEntries(blocks), int(tree.size()),
                    double(tree.size()) / double(input), growth);
    }
    return 0;
}
