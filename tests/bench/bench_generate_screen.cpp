// Times whole generations: first, as the headline, the first generation of a fresh process
// (its own work against memcpy, the warm re-runs beside it, and what writing its play data
// into fresh memory alone costs) of a 512 x 256 full-colour
// screen (grey level 7) of 8 selected programs x 8 areas, captions of several pages with mixed effects and photo-like pictures of the
// area's size, with picture backgrounds, a GIF area and a short video area in the first
// program; a sweep over programs (1, 2, 4, 8), area size (x1, x2, x4) and pages (x1, x2, x4),
// and over frames (GIF and video of 10, 20 and 40 frames); and a 750-frame 256 x 128 video.
// Each case is compared with a memcpy of U bytes (U = the plane bytes of all blocks) between
// buffers larger than the last-level cache, and its peak memory growth with U + output +
// 2 x the largest item's ARGB frames + 64 MiB and with 4 x output + its media decoded
// ("4xo+m"). Its time per plane byte counts every plane
// byte it encodes: U and the items' inline data (planes written after their records, which
// the blocks' total leaves out; captions with a horizontal effect are mostly such). The media are made with the ffmpeg tool and
// put in the resource catalogue, so it runs in a sandbox. Not a test. Run:
//   tools/test-sandbox.sh build/tests/bench_generate_screen -platform offscreen
// BENCH_PHASES=1 prints the split of each case's own work; BENCH_HEADLINE_ONLY=1 stops after
// the headline case; BENCH_ONLY=<text> runs only the cases whose label contains it;
// BENCH_REPEAT=<n> generates each case n more times, untimed (for a profiler);
// BENCH_ROUNDS=<n> and BENCH_RUNS=<n> time each case in n rounds (3) of n runs (3);
// BENCH_OUTPUT=<folder> writes each case's play data there (case<n>.bin)
// and makes the media in <folder>/media, so two runs in sandboxes of the same path can be
// compared byte for byte. The headline also sets its peak growth against 4 x its play data
// + its media decoded (every frame of its pictures, GIFs and videos).
// Argument "send [n]": instead of the cases, a real LEDManager opens the headline screen as
// a project and sends it n times (3) to a fake card inside the namespace, printing resident
// memory before each send, its peak and after the send has ended (goal: after within 10 %
// of before). Needs tools/in-netns.sh around the sandbox.

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "app/KAVProjectStore.h"
#include "app/LEDManager.h"
#include "generate/BigBuffer.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVResource.h"
#include "model/ScreenGroup.h"
#include "support/BenchMemory.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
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

// Writing bytes into memory the process never had, taken as the generator takes its image
// (a first run has to write its play data into such memory): what the system charges for
// fresh pages, which no generator can go below.
double freshMemoryMs(qsizetype bytes)
{
    QByteArray room;
    BigBuffer::reserve(room, bytes);
    QElapsedTimer t;
    t.start();
    room.resize(int(bytes));
    std::memset(room.data(), 0x5A, size_t(bytes));
    return t.nsecsElapsed() / 1e6;
}

double cpuMs(const timeval &from, const timeval &to)
{
    return double(to.tv_sec - from.tv_sec) * 1e3 + double(to.tv_usec - from.tv_usec) / 1e3;
}

QString mediaPath(const QString &name)
{
    static QTemporaryDir dir;
    const QString fixed = qEnvironmentVariable("BENCH_OUTPUT");
    if (fixed.isEmpty())
        return dir.filePath(name);
    QDir().mkpath(fixed + QStringLiteral("/media"));
    return fixed + QStringLiteral("/media/") + name;
}

bool ffmpeg(const QStringList &args, const QString &out)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-nostdin", "-loglevel", "error", "-y"} + args + QStringList{out});
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// A file put into the catalogue's "gif" category: its picture reference.
QString import(const QString &path)
{
    KAVResource *res = KAVResource::instance();
    QDir().mkpath(res->downloadFolder());
    const QString name = QFileInfo(path).fileName();
    QFile::remove(res->downloadFolder() + name);
    QFile::copy(path, res->downloadFolder() + name);
    const int index = res->appendResource(res->backgroundTypeIndex(QStringLiteral("gif")), name, 2);
    return QStringLiteral("gif-%1-0").arg(index);
}

// A photo-like picture of that size (smooth colour ramps with noise), one of four per size.
QString photo(const QSize &size, int variant)
{
    static QMap<QString, QString> made;
    const QString key = QStringLiteral("photo_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(variant);
    if (made.contains(key))
        return made.value(key);
    QRandomGenerator rng(quint32(variant * 7919 + size.width()));
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(rng.bounded(24));
            img.setPixel(x, y, qRgb((x * 255 / size.width() + n + 40 * variant) & 0xFF,
                                    (y * 255 / size.height() + n) & 0xFF,
                                    ((x + y) / 2 + n) & 0xFF));
        }
    const QString path = mediaPath(key);
    img.save(path);
    made.insert(key, import(path));
    return made.value(key);
}

// A GIF of frames frames, 128 x 64.
QString gif(int frames)
{
    static QMap<int, QString> made;
    if (!made.contains(frames)) {
        const QString path = mediaPath(QStringLiteral("clip%1.gif").arg(frames));
        ffmpeg({"-f", "lavfi", "-i", "testsrc=size=128x64:rate=10", "-frames:v",
                QString::number(frames)}, path);
        made.insert(frames, import(path));
    }
    return made.value(frames);
}

// A video that gives frames frames (the reader keeps every second frame of the file).
QString video(int frames, const QSize &size)
{
    const QString path = mediaPath(
        QStringLiteral("clip%1_%2x%3.avi").arg(frames).arg(size.width()).arg(size.height()));
    if (!QFile::exists(path))
        ffmpeg({"-f", "lavfi", "-i",
                QStringLiteral("testsrc=size=%1x%2:rate=30").arg(size.width()).arg(size.height()),
                "-frames:v", QString::number(2 * frames), "-c:v", "mpeg4", "-q:v", "3"},
               path);
    return path;
}

KAVInfo *videoItem(const QString &path)
{
    KAVInfo *v = item(KAVInfo::Video);
    v->setContent(path);
    v->setCaptureStart(0);
    v->setCaptureLength(100000);
    return v;
}

// programs x 8 areas on a 512 x 256 screen; areas of (64 x 32) x scale, captions of
// pages x (a few lines) and photo-like pictures, effects mixed; picture backgrounds on
// programs and areas. mediaFrames > 0: the first program's last two areas are a GIF and a
// video of that many frames.
KAVScreen *build(int programs, int scale, int pages, int mediaFrames = 0)
{
    KAVScreen *s = screen(512, 256, 2, 7);
    const int effects[8] = {1, 5, 14, 17, 19, 3, 1, 20};
    for (int p = 0; p < programs; ++p) {
        KAVProgram *prog = program(s, QStringLiteral("color-%1-0").arg(p % 4));
        for (int a = 0; a < 8; ++a) {
            const int w = std::min(512, 64 * scale), h = std::min(256, 32 * scale);
            const QRect g(((a % 4) * 128) % std::max(1, 512 - w + 1),
                          ((a / 4) * 128) % std::max(1, 256 - h + 1), w, h);
            if (p == 0 && mediaFrames > 0 && a >= 6) {
                KAVRect *m = area(prog, a == 6 ? 1 : 4, g, QStringLiteral("0-0-0"),
                                  QStringLiteral("0"), QStringLiteral("0-0-0"));
                if (a == 6)
                    add(m, picture(gif(mediaFrames)));
                else
                    add(m, videoItem(video(mediaFrames, QSize(128, 64))));
                continue;
            }
            if (a % 4 == 2) {
                KAVRect *m = area(prog, 1, g, QStringLiteral("0-0-0"), QStringLiteral("0"),
                                  QStringLiteral("0-0-0"));
                add(m, picture(photo(g.size(), (p + a) % 4)))->setShowStyle(effects[a]);
                continue;
            }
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

// Own work of one more run of the screen by the same generator (what sending it again costs).
double ownMs(GenerateData &g, KAVScreen *s)
{
    QElapsedTimer t;
    t.start();
    g.generate(s, QByteArray(), false, false);
    return (t.nsecsElapsed() - g.lastTimes().drawing) / 1e6;
}

int envInt(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? std::max(1, qEnvironmentVariableIntValue(name))
                                           : fallback;
}

// Where a case lies in the sweep (0 for the cases outside it).
struct Where
{
    int programs = 0, scale = 0, pages = 0, frames = 0;
};

// One case: its first run's figures, and the own times of the runs after it.
struct Case
{
    QString label;
    std::unique_ptr<KAVScreen> screen;
    double total = 0;
    double first = 0;
    GenerateData::PhaseTimes times;
    rusage r0{}, r1{};
    long growth = 0;
    int output = 0;
    int reused = 0;
    std::vector<double> own;
    Where where;
    double copy = 0; // memcpy of U, measured once for the case: the table and headline share it
};

// A screen's first run in the process pays once for fresh pages (the image, the stores the
// generator keeps for the next run, the drawer's) and for what the system makes of them; the
// runs after it are what generating the screen costs. Memory growth is read on the first run.
std::unique_ptr<Case> firstRun(const QString &label, int programs, int scale, int pages,
                               int mediaFrames = 0, KAVScreen *given = nullptr)
{
    static int caseNumber = 0;
    const int number = caseNumber++;
    const QString only = qEnvironmentVariable("BENCH_ONLY");
    if (!only.isEmpty() && !label.contains(only)) {
        delete given;
        return nullptr;
    }
    auto c = std::make_unique<Case>();
    c->label = label;
    if (!given)
        c->where = Where{programs, scale, pages, mediaFrames};
    c->screen.reset(given ? given : build(programs, scale, pages, mediaFrames));
    GenerateData g;
    resetPeak();
    const long before = statusKb("VmRSS:");
    getrusage(RUSAGE_THREAD, &c->r0);
    QElapsedTimer t;
    t.start();
    g.generate(c->screen.get(), QByteArray(), false, false);
    c->total = t.nsecsElapsed() / 1e6;
    getrusage(RUSAGE_THREAD, &c->r1);
    c->times = g.lastTimes();
    c->first = c->total - c->times.drawing / 1e6;
    c->growth = statusKb("VmHWM:") - before; // before the copy's own buffers
    c->output = int(g.data.size());
    c->reused = g.reuseCount();
    const QString output = qEnvironmentVariable("BENCH_OUTPUT");
    if (!output.isEmpty()) {
        QFile f(QStringLiteral("%1/case%2.bin").arg(output).arg(number));
        if (f.open(QIODevice::WriteOnly))
            f.write(g.data);
    }
    // Further untimed runs, for a profiler to see the generation rather than the set-up.
    for (int i = qEnvironmentVariableIntValue("BENCH_REPEAT"); i > 0; --i)
        g.generate(c->screen.get(), QByteArray(), false, false);
    return c;
}

// One round of a case: a new generator, one run to warm it, then timed runs.
void timeRound(Case &c)
{
    GenerateData g;
    g.generate(c.screen.get(), QByteArray(), false, false);
    for (int i = envInt("BENCH_RUNS", 3); i > 0; --i)
        c.own.push_back(ownMs(g, c.screen.get()));
}

// Prints the case; returns its own time per plane byte. The own time is the fastest timed
// run, as the memcpy it is compared with is the fastest of its five.
double report(Case &c)
{
    const qint64 u = c.times.uncompressed;
    const double own = c.own.empty() ? 0 : *std::min_element(c.own.begin(), c.own.end());
    if (c.copy <= 0)
        c.copy = memcpyMs(size_t(std::max<qint64>(u, 1)));
    const double copy = c.copy;
    const qint64 planeBytes = u + c.times.inlineBytes;
    const double perByte = planeBytes > 0 ? own * 1e6 / double(planeBytes) : 0;
    if (qEnvironmentVariableIsSet("BENCH_PHASES")) {
        std::vector<double> sorted = c.own;
        std::sort(sorted.begin(), sorted.end());
        std::printf("    first run: arrange %.1f, encode %.1f, row pass %.1f, json %.1f, message "
                    "%.1f ms; cpu user %.1f, sys %.1f ms, %ld page faults, %ld switches; "
                    "runs after it: own %.2f, median %.2f, slowest %.2f ms\n",
                    c.times.arranging / 1e6, c.times.encoding / 1e6, c.times.rowPass / 1e6,
                    c.times.json / 1e6, c.times.message / 1e6,
                    cpuMs(c.r0.ru_utime, c.r1.ru_utime), cpuMs(c.r0.ru_stime, c.r1.ru_stime),
                    c.r1.ru_minflt - c.r0.ru_minflt,
                    (c.r1.ru_nvcsw + c.r1.ru_nivcsw) - (c.r0.ru_nvcsw + c.r0.ru_nivcsw), own,
                    sorted.empty() ? 0 : sorted[sorted.size() / 2],
                    sorted.empty() ? 0 : sorted.back());
    }
    const double drawer = c.times.drawing / 1e6;
    const long bound = long((u + c.output + 2 * c.times.largestItem) / 1024) + 64 * 1024;
    const long fourOut = long((4 * qint64(c.output) + c.times.mediaBytes) / 1024);
    std::printf("%-22s %8.1f %8.1f %8.1f %8.1f %10lld %9lld %9d %6.1fx %7d %8.1fx %8.1fx %8.1fx "
                "%8ld %7.2f %9ld %9ld %s %s %s\n",
                qPrintable(c.label), c.total, drawer, c.first, own, static_cast<long long>(u),
                static_cast<long long>(c.times.inlineBytes), c.output,
                c.output == 0 ? 0.0 : double(u) / double(c.output), c.reused, own / copy,
                c.first / copy, c.total / copy, c.growth, perByte, bound, fourOut,
                own / copy <= 40 ? "met" : "MISSED", c.growth <= bound ? "met" : "MISSED",
                c.growth <= fourOut ? "met" : "MISSED");
    return perByte;
}

// Cases timed in rounds, one round of each in turn: a stretch of time in which the machine
// runs slower (other guests on its host) falls on every case alike rather than on the few
// that ran then.
std::vector<double> timeAndReport(std::vector<std::unique_ptr<Case>> &cases)
{
    for (int round = envInt("BENCH_ROUNDS", 3); round > 0; --round)
        for (auto &c : cases)
            timeRound(*c);
    std::vector<double> perByte;
    for (auto &c : cases)
        perByte.push_back(report(*c));
    return perByte;
}

// A case timed on its own (none when BENCH_ONLY left it out).
void timeAndReport(std::unique_ptr<Case> c)
{
    std::vector<std::unique_ptr<Case>> one;
    if (c)
        one.push_back(std::move(c));
    timeAndReport(one);
}

// How many of the values (sorted) lie outside ±25 % of their median.
int outsideBand(const std::vector<double> &sorted)
{
    const double median = sorted[sorted.size() / 2];
    return int(std::count_if(sorted.begin(), sorted.end(), [median](double v) {
        return v < median * 0.75 || v > median * 1.25;
    }));
}

// The spread of the sweep's time per plane byte about its median.
void printBand(const char *name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    const int outside = outsideBand(values);
    std::printf("  %-30s min %.2f, median %.2f, max %.2f; %d of %d outside ±25 %% of the median "
                "(%.2f..%.2f)\n",
                name, values.front(), median, values.back(), outside, int(values.size()),
                median * 0.75, median * 1.25);
}

// Cost linear in one parameter: along each line of the sweep where only that parameter
// changes, the time per plane byte stays within ±25 % of the line's median.
void printAxis(const char *name, const std::vector<std::unique_ptr<Case>> &cases,
               const std::vector<double> &sweep, int Where::*axis)
{
    std::vector<std::pair<QString, double>> keyed; // the other parameters, the case's value
    for (size_t i = 0; i < cases.size() && i < sweep.size(); ++i) {
        Where c = cases[i]->where;
        if (c.*axis == 0)
            continue;
        c.*axis = 0;
        keyed.emplace_back(QStringLiteral("%1 %2 %3 %4").arg(c.programs).arg(c.scale).arg(c.pages).arg(c.frames),
                           sweep[i]);
    }
    std::sort(keyed.begin(), keyed.end());
    int lines = 0, values = 0, outside = 0;
    double widest = 0;
    for (size_t from = 0; from < keyed.size();) {
        size_t to = from;
        std::vector<double> line;
        while (to < keyed.size() && keyed[to].first == keyed[from].first)
            line.push_back(keyed[to++].second);
        from = to;
        if (line.size() < 2)
            continue;
        std::sort(line.begin(), line.end());
        ++lines;
        values += int(line.size());
        outside += outsideBand(line);
        widest = std::max(widest, line.back() / line.front());
    }
    if (lines > 0)
        std::printf("  %-30s %d of %d outside ±25 %% of their line's median, in %d lines; "
                    "widest line max/min %.2f\n",
                    name, outside, values, lines, widest);
}

// The program itself sends the headline screen, opened as a project, over the local network
// to a fake card inside the namespace, as the window's Send does: resident memory before
// the send, the peak during it and once the send has ended (transfers done, what they
// report handled), for sends one after the other.
int sendCase(int sends)
{
    QString why;
    if (!testsupport::inPrivateNetwork(&why)) {
        std::fprintf(stderr, "send: %s\n", qPrintable(why));
        return 77;
    }
    testsupport::FakeCard card;
    const QString number = QStringLiteral("BENCH1");
    const QJsonObject scenario{{"cards", QJsonArray{QJsonObject{{"address", "10.47.9.9"},
                                                                  {"number", number},
                                                                  {"statusInterval", 100},
                                                                  {"memorySize", 64}}}}};
    if (!card.start(scenario, QStringLiteral("bg"), {QStringLiteral("10.47.9.2/24")}, &why)) {
        std::fprintf(stderr, "send: %s\n", qPrintable(why));
        return 1;
    }
    QQmlEngine engine;
    std::unique_ptr<LEDManager> m = testsupport::freshManager(&engine);
    m->setMainViewEdition(2);
    {
        ScreenGroup group;
        KAVScreen *s = build(8, 1, 3, 20);
        delete group.setScreen(s);
        const QString path = mediaPath(QStringLiteral("send.prjg"));
        if (!KAVProjectStore::writeProjectFile(path, {&group}, false)) {
            std::fprintf(stderr, "send: the project could not be written\n");
            return 1;
        }
        m->openProjectFile(path);
    }
    KAVScreen *opened = m->currentScreen();
    if (!opened || opened->programs.size() != 8) {
        std::fprintf(stderr, "send: the project did not open as eight programs\n");
        return 1;
    }
    // the card with the most memory, so that the play data fit
    int best = -1, most = -1;
    for (int i = 0; i < m->allCard().size(); ++i) {
        m->setScreenCard(i);
        if (m->currentScreen()->cardMemorySize() > most) {
            most = m->currentScreen()->cardMemorySize();
            best = i;
        }
    }
    m->setScreenCard(best);
    // the card's change takes the screen to its default grey level: back to the headline's
    {
        KAVScreen *sent = m->currentScreen();
        QStringList para = sent->paraString(false).split(QLatin1Char(','));
        para[KAVScreen::IdxGrayLevel] = QStringLiteral("7");
        sent->setParaString(para.join(QLatin1Char(',')));
    }
    m->setCommunicationMode(1);
    m->controllerList().ensure(number)->ip = QHostAddress(QStringLiteral("10.47.9.9"));
    m->setClientNum(number + QStringLiteral("@0"));
    QString last;
    QObject::connect(m.get(), &LEDManager::sendByNetStateChanged,
                     [&last, number](const QString &num, const QString &text, int) {
                         if (num == number)
                             last = text;
                     });
    const QString success = testsupport::managerText("SendSuccess");
    const QString sending = testsupport::managerText("Sending...");
    auto settle = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle(500);
    std::printf("send of the whole screen 8x8 by the program to a fake card (resident KiB)\n");
    std::printf("%-6s %10s %10s %10s %10s %9s %s\n", "send", "before", "peak", "after", "data KiB",
                "after/bf", "after within 10 % of before");
    bool allMet = true;
    for (int i = 1; i <= sends; ++i) {
        last.clear();
        card.ask({{"op", "clear"}});
        const long before = statusKb("VmRSS:");
        resetPeak();
        m->sendData();
        const bool ended = testsupport::waitFor(
            [&] { return !m->sendQueueWalking() && !last.isEmpty() && last != sending; }, 120000);
        // what the transfer reports after its answer (its end) is handled
        settle(300);
        const long peak = statusKb("VmHWM:");
        const long after = statusKb("VmRSS:");
        const double ratio = before > 0 ? double(after) / double(before) : 0;
        qint64 data = 0; // the play data the card took
        for (const auto v : card.received(QStringLiteral("lan")))
            if (v.toObject().value("command").toString() == QLatin1String("data"))
                data = v.toObject().value("length").toInt();
        const bool met = ended && last == success && ratio <= 1.10;
        allMet = allMet && met;
        std::printf("%-6d %10ld %10ld %10ld %10lld %8.3fx %s%s\n", i, before, peak, after,
                    static_cast<long long>(data / 1024), ratio,
                    met ? "met" : "MISSED",
                    last == success ? "" : qPrintable(QStringLiteral(" (the card said: %1)").arg(last)));
    }
    return allMet ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    if (qEnvironmentVariableIsEmpty("SORVANE_TEST_SANDBOX")) {
        std::fprintf(stderr, "bench_generate_screen writes to the resource catalogue: run it "
                             "through tools/test-sandbox.sh\n");
        return 2;
    }
    // "send [n]": the program's own send, n times (3)
    const QStringList args = QCoreApplication::arguments();
    const int sendAt = int(args.indexOf(QStringLiteral("send")));
    if (sendAt > 0)
        return sendCase(args.value(sendAt + 1).toInt() > 0 ? args.value(sendAt + 1).toInt() : 3);
    std::printf("%-22s %8s %8s %8s %8s %10s %9s %9s %7s %7s %9s %9s %9s %8s %7s %9s %9s %s\n", "case",
                "total ms", "drawer", "own 1st", "own ms", "U bytes", "inline", "output", "ratio",
                "reuse", "own/cpy", "1st/cpy", "total/cpy", "VmHWM+KiB", "ns/B", "bound KiB",
                "4xo+m KiB", "own<=40x mem<=bound mem<=4xo+m");
    // The headline: the whole screen as the first generation of this process, which is
    // what an operator's Send pays, with the warm figure beside it.
    if (std::unique_ptr<Case> headline = firstRun(QStringLiteral("whole screen 8x8"), 8, 1, 3, 20)) {
        std::vector<std::unique_ptr<Case>> one;
        one.push_back(std::move(headline));
        timeAndReport(one);
        const Case &c = *one.front();
        const double copy = c.copy; // the table's own figure
        const double warm = *std::min_element(c.own.begin(), c.own.end());
        const double fresh = freshMemoryMs(c.output);
        const long peakGoal = long((4 * qint64(c.output) + c.times.mediaBytes) / 1024);
        std::printf("\nheadline, whole screen 8x8: first run of a fresh process, own work %.1f ms "
                    "= %.1fx memcpy of %.2f ms (goal at most 40x: %s); warm, fastest of %d "
                    "re-runs: %.1f ms = %.1fx memcpy; writing the play data's %d bytes into "
                    "fresh memory alone: %.1f ms = %.1fx memcpy\n"
                    "  peak growth %ld KiB = %.2fx the play data; goal at most 4 x play data + "
                    "decoded media (%lld KiB) = %ld KiB: %s\n\n",
                    c.first, c.first / copy, copy, c.first / copy <= 40 ? "met" : "MISSED",
                    int(c.own.size()), warm, warm / copy, c.output, fresh, fresh / copy,
                    c.growth, c.output > 0 ? c.growth * 1024.0 / c.output : 0.0,
                    static_cast<long long>(c.times.mediaBytes / 1024), peakGoal,
                    c.growth <= peakGoal ? "met" : "MISSED");
    }
    if (qEnvironmentVariableIsSet("BENCH_HEADLINE_ONLY"))
        return 0;
    std::vector<std::unique_ptr<Case>> cases;
    auto keep = [&cases](std::unique_ptr<Case> c) {
        if (c)
            cases.push_back(std::move(c));
    };
    for (int programs : {1, 2, 4, 8}) {
        for (int scale : {1, 2, 4}) {
            for (int pages : {1, 2, 4})
                keep(firstRun(QStringLiteral("p%1 a×%2 pages×%3").arg(programs).arg(scale).arg(pages),
                              programs, scale, pages));
        }
    }
    for (int frames : {10, 20, 40})
        keep(firstRun(QStringLiteral("p1 media frames %1").arg(frames), 1, 1, 1, frames));
    std::vector<double> sweep = timeAndReport(cases);
    if (qEnvironmentVariable("BENCH_ONLY").isEmpty()
        || QStringLiteral("video 750 x 256x128").contains(qEnvironmentVariable("BENCH_ONLY"))) {
        KAVScreen *s = screen(512, 256, 2, 7);
        add(area(program(s), 4, QRect(0, 0, 256, 128), QStringLiteral("0-0-0"),
                 QStringLiteral("0"), QStringLiteral("0-0-0")),
            videoItem(video(750, QSize(256, 128))));
        timeAndReport(firstRun(QStringLiteral("video 750 x 256x128"), 1, 1, 1, 0, s));
    }
    std::vector<double> pictures, media;
    for (size_t i = 0; i < cases.size(); ++i)
        (cases[i]->label.contains(QLatin1String("media")) ? media : pictures).push_back(sweep[i]);
    if (sweep.empty())
        return 0;
    std::printf("\nown ns per plane byte\n");
    printBand("whole sweep", sweep);
    printBand("programs x area size x pages", pictures);
    printBand("frames", media);
    std::printf("\nown ns per plane byte along each parameter, the others fixed\n");
    printAxis("programs (1, 2, 4, 8)", cases, sweep, &Where::programs);
    printAxis("area size (x1, x2, x4)", cases, sweep, &Where::scale);
    printAxis("pages (x1, x2, x4)", cases, sweep, &Where::pages);
    printAxis("frames (10, 20, 40)", cases, sweep, &Where::frames);
    return 0;
}
