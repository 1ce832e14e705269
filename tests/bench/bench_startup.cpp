// Start-up time of the real program against an empty Qt Quick window, both as a user starts them.
//
//   bench_startup [runs] [A] [B]
//
// Starts A and B in turn, A B A B ... (9 pairs unless told), each from its process start until
// its 1024 × 768 window is mapped and its first content drawn, and prints both medians with their
// ranges and the ratio A / B beside the goal. A and B are program files, or
//   empty   qmlscene showing an empty ApplicationWindow of 1024 × 768 (B unless told)
//   floor   bench_startup_floor (beside this program): the same empty window in a program that
//           links Qt alone, for a machine without qmlscene
// A is the program built beside the tests unless told; two builds of the program can be paired
// with `bench_startup 9 old/sorvane build/sorvane`.
//
// Run it under Xvfb (xcb, the default OpenGL scene graph) in the private network, pinned:
//   taskset -c 6,7 tools/in-netns.sh xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bench_startup 9
//
// Every start gets a fresh home, settings store and data folder, with the first-run agreement
// already accepted; each kind keeps one cache folder (QML disk cache, shader cache, font cache)
// across its starts, as on a second start: one warm-up start of each kind fills it and is not
// counted. Nothing of the program is changed: the signal is the X server's. This program watches
// the root window for new top-level windows, puts a damage watch on each, and stops the clock at
// the first drawing into a mapped 1024 × 768 one (the window has no background of its own, so the
// first drawing is the program's first frame).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "support/TestSupport.h"

extern char **environ;

namespace {

constexpr double kGoal = 1.5;
constexpr int kWidth = 1024, kHeight = 768;

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whether the child has ended, leaving it to be reaped (with its processor time) later.
bool ended(pid_t child)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// The DAMAGE extension's two requests, written out: its client library is not part of a
// usual installation, the core one is.
xcb_extension_t g_damage = {"DAMAGE", 0};

struct DamageQueryVersion
{
    uint8_t major, minor;
    uint16_t length;
    uint32_t clientMajor, clientMinor;
};

struct DamageCreate
{
    uint8_t major, minor;
    uint16_t length;
    uint32_t damage, drawable;
    uint8_t level, pad[3];
};

constexpr uint8_t kReportNonEmpty = 3; // one event when the window's damage stops being empty

class XWatch
{
public:
    bool open(QString *why)
    {
        int screenIndex = 0;
        m_c = xcb_connect(nullptr, &screenIndex);
        if (!m_c || xcb_connection_has_error(m_c)) {
            *why = QStringLiteral("no X display (run it under xvfb-run)");
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenIndex; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        m_rootSize = QStringLiteral("%1 × %2 × %3").arg(it.data->width_in_pixels).arg(it.data->height_in_pixels).arg(it.data->root_depth);
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_c, &g_damage);
        if (!ext || !ext->present) {
            *why = QStringLiteral("the X server has no DAMAGE extension");
            return false;
        }
        m_firstEvent = ext->first_event;
        DamageQueryVersion q{0, 0, 0, 1, 1};
        iovec parts[4];
        parts[2] = {&q, sizeof q};
        parts[3] = {nullptr, 0};
        static const xcb_protocol_request_t req = {2, &g_damage, 0, 0};
        const unsigned seq = xcb_send_request(m_c, 0, parts + 2, &req);
        xcb_generic_error_t *err = nullptr;
        free(xcb_wait_for_reply(m_c, seq, &err));
        if (err) {
            free(err);
            *why = QStringLiteral("the DAMAGE extension refused its version");
            return false;
        }
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        return true;
    }

    QString rootSize() const { return m_rootSize; }

    // Forgets every window seen so far (those of the last run are gone or going).
    void reset()
    {
        drain();
        m_windows.clear();
    }

    // Waits until a mapped window of the main window's size is drawn into; the time of that, or
    // -1 at the deadline, -2 when the child ended first.
    double waitForFirstFrame(pid_t child, double deadline)
    {
        m_childEnded = false;
        for (;;) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                const bool drawn = handle(e);
                free(e);
                if (drawn)
                    return nowMs();
            }
            if (xcb_connection_has_error(m_c) || nowMs() > deadline)
                return m_childEnded ? -2 : -1;
            if (!m_childEnded && ended(child)) {
                // a program that quits at its first frame: its drawing may still be on the way
                m_childEnded = true;
                deadline = std::min(deadline, nowMs() + 200);
            }
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
    }

private:
    struct Window
    {
        int width = 0, height = 0;
        bool mapped = false;
    };

    void drain()
    {
        xcb_flush(m_c);
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c))
            free(e);
    }

    bool handle(xcb_generic_event_t *e)
    {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto *c = reinterpret_cast<xcb_create_notify_event_t *>(e);
            if (c->parent != m_root)
                return false;
            m_windows[c->window] = Window{c->width, c->height, false};
            DamageCreate d{0, 1, 0, xcb_generate_id(m_c), c->window, kReportNonEmpty, {0, 0, 0}};
            iovec parts[4];
            parts[2] = {&d, sizeof d};
            parts[3] = {nullptr, 0};
            static const xcb_protocol_request_t req = {2, &g_damage, 1, 1};
            xcb_send_request(m_c, 0, parts + 2, &req);
            xcb_flush(m_c);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            auto *c = reinterpret_cast<xcb_configure_notify_event_t *>(e);
            auto w = m_windows.find(c->window);
            if (w != m_windows.end()) {
                w->second.width = c->width;
                w->second.height = c->height;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
            auto w = m_windows.find(m->window);
            if (w != m_windows.end())
                w->second.mapped = true;
        } else if (type == m_firstEvent) { // DamageNotify: the drawable follows the sequence
            uint32_t drawable;
            memcpy(&drawable, reinterpret_cast<const char *>(e) + 4, 4);
            auto w = m_windows.find(drawable);
            return w != m_windows.end() && w->second.mapped && w->second.width == kWidth
                   && w->second.height == kHeight;
        }
        return false;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_firstEvent = 0;
    QString m_rootSize;
    std::map<uint32_t, Window> m_windows;
    bool m_childEnded = false;
};

// One kind of program under measure, with the cache it keeps from start to start.
struct Kind
{
    QString label;
    QStringList argv;
    QString cache;
    QString folder;
    QList<double> times;
    QList<double> cpu; // the processor time the start took, all threads, user and system
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

QString range(QList<double> v, int decimals)
{
    if (v.isEmpty())
        return QString();
    std::sort(v.begin(), v.end());
    return QString::number(v.first(), 'f', decimals) + QStringLiteral("–")
           + QString::number(v.last(), 'f', decimals);
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Starts one run of the kind in a fresh home; the milliseconds to its first frame, or a
// negative number when it failed. A warm-up run lives on a little so that the caches it fills
// are written out.
double startOnce(XWatch &x, Kind &kind, int run, bool warmUp)
{
    const QString home = kind.folder + QStringLiteral("/run") + QString::number(run);
    QDir().mkpath(home + QStringLiteral("/config/morvel"));
    QDir().mkpath(home + QStringLiteral("/data"));
    QDir().mkpath(home + QStringLiteral("/share"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // the first-run agreement is accepted: no question covers the first page
        QSettings s(home + QStringLiteral("/config/morvel/Sorvane.conf"), QSettings::IniFormat);
        s.setValue(QStringLiteral("isAgreeStateMent"), 1);
    }

    QList<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray v(*e);
        if (v.startsWith("QT_QUICK_BACKEND=") || v.startsWith("QT_QPA_PLATFORM=") || v.startsWith("HOME=")
            || v.startsWith("XDG_") || v.startsWith("SORVANE_DATA_DIR=") || v.startsWith("QSG_"))
            continue;
        env << v;
    }
    env << "QT_QPA_PLATFORM=xcb" << "HOME=" + home.toLocal8Bit()
        << "XDG_CONFIG_HOME=" + (home + QStringLiteral("/config")).toLocal8Bit()
        << "XDG_DATA_HOME=" + (home + QStringLiteral("/share")).toLocal8Bit()
        << "XDG_RUNTIME_DIR=" + (home + QStringLiteral("/runtime")).toLocal8Bit()
        << "XDG_CACHE_HOME=" + kind.cache.toLocal8Bit()
        << "SORVANE_DATA_DIR=" + (home + QStringLiteral("/data")).toLocal8Bit();
    std::vector<char *> envp;
    for (QByteArray &v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    QList<QByteArray> args;
    for (const QString &a : kind.argv)
        args << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    x.reset();
    const QByteArray cwd = home.toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (home + QStringLiteral("/stderr")).toLocal8Bit().constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // the program starts in its home, as from a launcher
    const QByteArray shell = "cd \"$0\" && exec \"$@\"";
    std::vector<char *> wrapped{const_cast<char *>("/bin/sh"), const_cast<char *>("-c"),
                                const_cast<char *>(shell.constData()), const_cast<char *>(cwd.constData())};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());

    pid_t pid;
    const double t0 = nowMs();
    const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, wrapped.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        fprintf(stderr, "%s: cannot start: %s\n", qPrintable(kind.label), strerror(rc));
        return -1;
    }
    const double drawn = x.waitForFirstFrame(pid, t0 + 60000);
    if (warmUp && drawn > 0) {
        const double until = nowMs() + 2000;
        while (nowMs() < until && !ended(pid))
            usleep(20000);
    }
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    if (!warmUp && drawn > 0)
        kind.cpu << (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    if (drawn < 0) {
        QFile err(home + QStringLiteral("/stderr"));
        err.open(QIODevice::ReadOnly);
        fprintf(stderr, "%s: %s\n%s\n", qPrintable(kind.label),
                drawn == -2 ? "ended before its window was drawn" : "no drawn 1024 × 768 window within 60 s",
                err.readAll().right(2000).constData());
        return -1;
    }
    QDir(home).removeRecursively();
    return drawn - t0;
}

bool setUp(Kind &kind, const QString &program, const QString &folder)
{
    kind.folder = folder;
    kind.cache = folder + QStringLiteral("/cache");
    QDir().mkpath(kind.cache);
    if (program == QLatin1String("empty")) {
        // Qt's own, not a chooser in the path that reads the user's settings
        const QString qmlscene = QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/qmlscene");
        if (!QFileInfo(qmlscene).isExecutable()) {
            fprintf(stderr, "no qmlscene here: use \"floor\"\n");
            return false;
        }
        const QString doc = folder + QStringLiteral("/empty.qml");
        QFile f(doc);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                "ApplicationWindow { visible: true; width: 1024; height: 768 }\n");
        kind.label = QStringLiteral("empty window (qmlscene)");
        kind.argv = QStringList{qmlscene, doc};
    } else if (program == QLatin1String("floor")) {
        kind.label = QStringLiteral("empty window (floor program)");
        kind.argv = QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_floor")};
    } else {
        kind.label = program;
        kind.argv = QStringList{QFileInfo(program).absoluteFilePath()};
    }
    if (!QFileInfo(kind.argv.first()).isExecutable()) {
        fprintf(stderr, "%s is no program\n", qPrintable(kind.argv.first()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString why;
    if (!testsupport::inPrivateNetwork(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    XWatch x;
    if (!x.open(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 9;
    const QString a = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString::fromUtf8(SORVANE_EXECUTABLE);
    const QString b = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("empty");

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/sorvane-bench-startup.XXXXXX"));
    Kind kinds[2];
    if (!root.isValid() || !setUp(kinds[0], a, root.path() + QStringLiteral("/a"))
        || !setUp(kinds[1], b, root.path() + QStringLiteral("/b")))
        return 1;

    const QString loadBefore = loadAverage();
    printf("X screen %s; A = %s, B = %s\n", qPrintable(x.rootSize()), qPrintable(kinds[0].label),
           qPrintable(kinds[1].label));
    printf("warm-up: one start of each kind fills its QML, shader and font caches (not counted)\n");
    for (Kind &k : kinds)
        if (startOnce(x, k, 0, true) < 0)
            return 1;

    QList<double> ratios;
    for (int run = 1; run <= runs; ++run) {
        double t[2];
        for (int i = 0; i < 2; ++i) {
            t[i] = startOnce(x, kinds[i], run, false);
            if (t[i] < 0)
                return 1;
            kinds[i].times << t[i];
        }
        ratios << t[0] / t[1];
        printf("pair %2d  A %6.0f ms (processor %4.0f ms)  B %6.0f ms (processor %4.0f ms)  A/B %.2f\n", run,
               t[0], kinds[0].cpu.last(), t[1], kinds[1].cpu.last(), t[0] / t[1]);
        fflush(stdout);
    }

    const double ma = median(kinds[0].times), mb = median(kinds[1].times);
    const double ratio = mb > 0 ? ma / mb : 0;
    printf("\nprocess start to the first frame of the mapped 1024 × 768 window, %d interleaved pairs; "
           "load average %s before, %s after\n",
           runs, qPrintable(loadBefore), qPrintable(loadAverage()));
    printf("| | program | median | range | processor time, median (all threads) |\n|---|---|---|---|---|\n");
    for (int i = 0; i < 2; ++i)
        printf("| %c | %s | %.0f ms | %s ms | %.0f ms |\n", 'A' + i, qPrintable(kinds[i].label),
               median(kinds[i].times), qPrintable(range(kinds[i].times, 0)), median(kinds[i].cpu));
    printf("\n| figure | value | range of the pairs | goal |\n|---|---|---|---|\n");
    printf("| A / B (medians) | %.2f | %s (pair median %.2f) | at most %.1f: %s |\n", ratio,
           qPrintable(range(ratios, 2)), median(ratios), kGoal, ratio <= kGoal ? "met" : "MISSED");
    return 0;
}
