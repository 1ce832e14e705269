// Saves and opens projects of growing size and prints the times; not a test. Run:
//   build/tests/bench_project [repeats] [area]
// The times should grow in step with the size of the project, and with the items of one area;
// "area" times the area of many items alone.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

#include "app/KAVProjectStore.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"
#include "support/ScreenFixtures.h"
#include "model/ScreenGroup.h"
#include "model/KAVPaths.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

namespace {

// CPU time of the process: other work on a shared machine does not count in it.
qint64 cpuNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

ScreenGroup *makeGroup(KAVSettings *settings, int programs)
{
    auto *group = new ScreenGroup;
    for (int slot = 0; slot < ScreenGroup::kSlotCount; ++slot)
        delete group->setScreen(fixtures::makeScreen(settings, slot / 2 + 1, slot % 2, programs, 8, slot));
    return group;
}

int itemCount(const ScreenGroup *group)
{
    int n = 0;
    for (const KAVScreen *s : group->screens)
        for (const KAVProgram *p : s->programs)
            for (const KAVRect *r : p->rects)
                n += r ? r->infos.size() : 0;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("SORVANE_DATA_DIR", data.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    const int repeats = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const bool areaOnly = argc > 2 && QByteArray(argv[2]) == "area";

    KAVSettings settings{QString()};
    KAVScreenJson json(&settings);
    json.setLanguageIndex(fixtures::kLanguage);
    KAVProjectStore store(json);

    std::printf("%10s %8s %8s %12s %10s %10s %12s %12s\n", "programs", "areas", "items", "bytes",
                "save ms", "open ms", "save us/item", "open us/item");
    for (int programs : {4, 8, 16, 32, 64}) {
        if (areaOnly)
            break;
        QList<ScreenGroup *> groups{makeGroup(&settings, programs)};
        const int items = itemCount(groups.first());
        qint64 best[2] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
        for (int r = 0; r < repeats; ++r) {
            QElapsedTimer t;
            t.start();
            if (!KAVProjectStore::writeProjectFile("bench", groups, false))
                return 1;
            best[0] = qMin(best[0], t.nsecsElapsed());

            QList<ScreenGroup *> read;
            int current = 0;
            t.restart();
            {
                KAVProjectStore::ReadOutcome outcome = store.readProjectFile("bench", read, current);
                if (outcome.form != KAVProjectStore::ReadOutcome::Groups)
                    return 1;
            }
            best[1] = qMin(best[1], t.nsecsElapsed());
            qDeleteAll(read);
        }
        const qint64 bytes = QFileInfo(KAVProjectStore::projectPath("bench")).size();
        std::printf("%10d %8d %8d %12lld %10.1f %10.1f %12.1f %12.1f\n", 4 * programs, 4 * programs * 8,
                    items, bytes, best[0] / 1e6, best[1] / 1e6, best[0] / 1e3 / items,
                    best[1] / 1e3 / items);
        qDeleteAll(groups);
    }

    // One area holding many captions, read as an English operator's program reads it. Goal:
    // the time grows linearly with the items, i.e. the time per item (median of the repeats,
    // wall clock) at every size stays within 1.5 x that of the smallest area.
    KAVScreenJson english(&settings);
    english.setLanguageIndex(2);
    KAVProjectStore englishStore(english);
    std::printf("\n%10s %12s %10s %12s %12s %14s %s\n", "area items", "bytes", "open ms", "open us/item",
                "cpu us/item", "x smallest", "goal: grows linearly with the items (<= 1.5 x)");
    double firstPerItem = 0;
    for (int items : {1000, 3000, 10000, 30000, 100000}) {
        auto *group = new ScreenGroup;
        KAVScreen *screen = fixtures::makeScreen(&settings, 2, true, 0, 0, 1);
        auto *program = new KAVProgram(screen);
        auto *area = new KAVRect(128, 64);
        area->setType(KAVInfo::Caption);
        area->geometry = QRect(0, 0, 128, 64);
        for (int i = 0; i < items; ++i) {
            KAVInfo *item = fixtures::makeItem(KAVInfo::Caption, i);
            item->setParent(area);
            area->infos.append(item);
        }
        program->addRect(area);
        screen->programs.append(program);
        delete group->setScreen(screen);
        QList<ScreenGroup *> groups{group};
        if (!KAVProjectStore::writeProjectFile("area", groups, false))
            return 1;
        // The first read of each size is not timed: it pays what is made once per process.
        QVector<qint64> times, cpuTimes;
        for (int r = 0; r <= repeats; ++r) {
            QList<ScreenGroup *> read;
            int current = 0;
            const qint64 cpu = cpuNanoseconds();
            QElapsedTimer t;
            t.start();
            if (englishStore.readProjectFile("area", read, current).form != KAVProjectStore::ReadOutcome::Groups)
                return 1;
            if (r > 0) {
                times << t.nsecsElapsed();
                cpuTimes << cpuNanoseconds() - cpu;
            }
            qDeleteAll(read);
        }
        std::sort(times.begin(), times.end());
        std::sort(cpuTimes.begin(), cpuTimes.end());
        const qint64 median = times.at(times.size() / 2);
        const double perItem = median / 1e3 / items;
        if (firstPerItem == 0)
            firstPerItem = perItem;
        const double ratio = perItem / firstPerItem;
        std::printf("%10d %12lld %10.1f %12.2f %12.2f %14.2f %s\n", items,
                    QFileInfo(KAVProjectStore::projectPath("area")).size(), median / 1e6, perItem,
                    cpuTimes.at(cpuTimes.size() / 2) / 1e3 / items, ratio, ratio <= 1.5 ? "met" : "missed");
        qDeleteAll(groups);
    }
    return 0;
}
