// Start-up time of the real program against an empty Qt Quick window, both as a user starts them.
//
//   bench_startup [runs] [A] [B] [C]
//
// Starts A and B in turn, A B A B ... (9 rounds unless told; A B C A B C ... with a C), each
// from its process start until the first real frame of its mapped 1024 × 768 window, and prints
// the medians with their ranges and the ratios A / B (and C / B) beside the goal. A, B and C
// are program files, or
//   empty   qmlscene showing an empty ApplicationWindow of 1024 × 768 (B unless told)
//   floor   bench_startup_floor (beside this program): the same empty window in a program that
//           links Qt alone, for a machine without qmlscene
// A is the program built beside the tests unless told; two builds of the program can be set
// against the empty window in the same rounds with `bench_startup 15 old/sorvane empty build/sorvane`.
//
// Run it under Xvfb (xcb, the default OpenGL scene graph) in the private network, pinned:
//   taskset -c 6,7 tools/in-netns.sh xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bench_startup 9
//
// Every start gets a fresh home, settings store and data folder, with the first-run agreement
// already accepted; each kind keeps one cache folder (QML disk cache, shader cache, font cache)
// across its starts, as on a second start: one warm-up start of each kind fills it and is not
// counted. Nothing of the program is changed: the signal is the X server's. This program watches
// the root window for new top-level windows and puts a damage watch on each; every drawing into
// a mapped 1024 × 768 one is pictured from the X server right after it, until the window has
// settled (a second after its first frame and 700 ms without a new one, or five seconds). The
// clock stops at the first real frame: the first whose picture is the settled window's, to
// within 1 % of its 8 × 8 blocks (a turning clock stays within that), so that neither a blank
// clear nor a page still being built counts, for the program and the empty window alike.
// SORVANE_STARTUP_SHOTS=<folder> writes every frame pictured out, the real one marked.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

constexpr double kGoal = 1.7;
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

constexpr uint8_t kReportRawRectangles = 0; // one event for every drawing

// A picture of the window small enough to keep one per frame: the mean of each 8 × 8 block.
constexpr int kBlock = 8, kCellsX = kWidth / kBlock, kCellsY = kHeight / kBlock;
using Thumb = std::vector<uint8_t>; // kCellsX × kCellsY × 3

// How many blocks differ between two pictures of the window (a colour mean off by more than 2).
int differingBlocks(const Thumb &a, const Thumb &b)
{
    if (a.size() != b.size())
        return kCellsX * kCellsY;
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        if (std::abs(a[i] - b[i]) > 2 || std::abs(a[i + 1] - b[i + 1]) > 2 || std::abs(a[i + 2] - b[i + 2]) > 2)
            ++n;
    return n;
}

// The processor time of the process so far, all threads, user and system (in clock ticks).
double processorMs(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// What the watch saw of one start: each frame of the main window (when it came, what it showed,
// the processor time by then) and which of them is the first real one.
struct Frame
{
    double at;
    double processor;
    Thumb thumb;
    QImage picture; // kept only where the frames are to be written out
};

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
        m_frames.clear();
        m_main = 0;
    }

    // Watches the start: every frame drawn into a mapped window of the main window's size is
    // pictured (the X server's copy of the window, read right after the drawing) until the
    // window has settled: a second after its first frame and 700 ms without a new one, or five
    // seconds after its first frame. The first real frame is the first that shows what the
    // settled window shows, to within 1 % of its 8 × 8 blocks (a clock that turns on the page
    // stays within that; a blank clear, a half-built page or an empty frame do not). Gives
    // that frame's index, -1 when nothing was drawn by the deadline, -2 when the child ended
    // first. Keeps the pictures themselves where keepPictures.
    int watchStart(pid_t child, double deadline, bool keepPictures)
    {
        m_childEnded = false;
        m_keep = keepPictures;
        bool pending = false;
        for (;;) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                if (handle(e, nowMs()))
                    pending = true;
                free(e);
            }
            if (pending) {
                pending = grab(child);
                continue;
            }
            const double now = nowMs();
            if (!m_frames.empty()) {
                const double first = m_frames.front().at, last = m_frames.back().at;
                if ((now > first + 1000 && now > last + 700) || now > first + 5000 || m_childEnded)
                    break;
            }
            if (xcb_connection_has_error(m_c) || now > deadline)
                return m_childEnded ? -2 : -1;
            if (!m_childEnded && ended(child)) {
                // a program that quits at its first frame: its drawing may still be on the way
                m_childEnded = true;
                deadline = std::min(deadline, nowMs() + 200);
            }
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        const Thumb &settled = m_frames.back().thumb;
        const int allowed = kCellsX * kCellsY / 100;
        for (size_t i = 0; i < m_frames.size(); ++i)
            if (differingBlocks(m_frames[i].thumb, settled) <= allowed)
                return int(i);
        return int(m_frames.size()) - 1;
    }

    const std::vector<Frame> &frames() const { return m_frames; }

private:
    struct Window
    {
        int width = 0, height = 0;
        bool mapped = false;
        uint32_t damage = 0;
    };

    void drain()
    {
        xcb_flush(m_c);
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c))
            free(e);
    }

    bool isMain(const Window &w) const { return w.mapped && w.width == kWidth && w.height == kHeight; }

    // Takes one event; true when it is a drawing into the main window (which then has to be
    // pictured). A drawing before the picture now being taken (an older sequence number than
    // its request: the X server drew it first) is in that picture, whose time becomes when that
    // drawing was seen.
    bool handle(xcb_generic_event_t *e, double now)
    {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto *c = reinterpret_cast<xcb_create_notify_event_t *>(e);
            if (c->parent != m_root)
                return false;
            Window w{c->width, c->height, false, xcb_generate_id(m_c)};
            m_windows[c->window] = w;
            DamageCreate d{0, 1, 0, w.damage, c->window, kReportRawRectangles, {0, 0, 0}};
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
            if (w == m_windows.end() || !isMain(w->second))
                return false;
            m_main = drawable;
            if (m_grabbing && int16_t(e->sequence - m_grabSequence) < 0) {
                m_seenBeforeGrab = now;
                return false;
            }
            return true;
        }
        return false;
    }

    // Pictures the main window as it is now; true when a drawing came after the picture was
    // taken.
    bool grab(pid_t child)
    {
        const double seen = nowMs();
        const xcb_get_image_cookie_t cookie
            = xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_main, 0, 0, kWidth, kHeight, ~0u);
        m_grabSequence = uint16_t(cookie.sequence);
        m_grabbing = true;
        m_seenBeforeGrab = seen;
        xcb_generic_error_t *err = nullptr;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_c, cookie, &err);
        // drawings reported before the picture was taken belong to it; those after it ask for
        // another picture
        bool again = false;
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            if (handle(e, nowMs()))
                again = true;
            free(e);
        }
        m_grabbing = false;
        if (err || !reply) {
            free(err);
            free(reply);
            return again;
        }
        Frame f{m_seenBeforeGrab, processorMs(child), Thumb(size_t(kCellsX * kCellsY * 3), 0), QImage()};
        const int length = xcb_get_image_data_length(reply);
        const uint8_t *data = xcb_get_image_data(reply);
        const int stride = length / kHeight;
        if (reply->depth >= 24 && stride >= kWidth * 4) {
            for (int cy = 0; cy < kCellsY; ++cy)
                for (int cx = 0; cx < kCellsX; ++cx) {
                    int sum[3] = {0, 0, 0};
                    for (int y = cy * kBlock; y < (cy + 1) * kBlock; ++y) {
                        const uint8_t *p = data + y * stride + cx * kBlock * 4;
                        for (int x = 0; x < kBlock; ++x, p += 4)
                            for (int c = 0; c < 3; ++c)
                                sum[c] += p[c];
                    }
                    for (int c = 0; c < 3; ++c)
                        f.thumb[size_t((cy * kCellsX + cx) * 3 + c)] = uint8_t(sum[c] / (kBlock * kBlock));
                }
            if (m_keep)
                f.picture = QImage(data, kWidth, kHeight, stride, QImage::Format_RGB32).copy();
        }
        free(reply);
        m_frames.push_back(std::move(f));
        return again;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_firstEvent = 0;
    QString m_rootSize;
    std::map<uint32_t, Window> m_windows;
    std::vector<Frame> m_frames;
    uint32_t m_main = 0;
    uint16_t m_grabSequence = 0;
    bool m_grabbing = false;
    double m_seenBeforeGrab = 0;
    bool m_childEnded = false;
    bool m_keep = false;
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
    QList<double> firstDrawing; // the first drawing of any kind into the window
    QList<double> frames; // frames drawn up to the first real one, that one included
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
    const QString shots = qEnvironmentVariable("SORVANE_STARTUP_SHOTS");
    const int real = x.watchStart(pid, t0 + 60000, !shots.isEmpty());
    if (warmUp && real >= 0) {
        const double until = nowMs() + 2000;
        while (nowMs() < until && !ended(pid))
            usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (real < 0) {
        QFile err(home + QStringLiteral("/stderr"));
        err.open(QIODevice::ReadOnly);
        fprintf(stderr, "%s: %s\n%s\n", qPrintable(kind.label),
                real == -2 ? "ended before its window was drawn" : "no drawn 1024 × 768 window within 60 s",
                err.readAll().right(2000).constData());
        return -1;
    }
    const std::vector<Frame> &frames = x.frames();
    const double drawn = frames[size_t(real)].at;
    if (!warmUp) {
        kind.cpu << frames[size_t(real)].processor;
        kind.firstDrawing << frames.front().at - t0;
        kind.frames << real + 1;
    }
    if (!shots.isEmpty()) {
        // every frame of the start, named by its kind, run, order and time, the real one marked
        QDir().mkpath(shots);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i].picture.save(QStringLiteral("%1/%2-run%3-frame%4-%5ms%6.png")
                                       .arg(shots, QFileInfo(kind.folder).fileName())
                                       .arg(run)
                                       .arg(i, 2, 10, QLatin1Char('0'))
                                       .arg(qRound(frames[i].at - t0))
                                       .arg(int(i) == real ? QStringLiteral("-real") : QString()));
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
    // a third program, C, is started after B in every round and set against B as A is
    const QString c = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/sorvane-bench-startup.XXXXXX"));
    std::vector<Kind> kinds(c.isEmpty() ? 2 : 3);
    if (!root.isValid() || !setUp(kinds[0], a, root.path() + QStringLiteral("/a"))
        || !setUp(kinds[1], b, root.path() + QStringLiteral("/b"))
        || (!c.isEmpty() && !setUp(kinds[2], c, root.path() + QStringLiteral("/c"))))
        return 1;
    const int n = int(kinds.size());

    const QString loadBefore = loadAverage();
    printf("X screen %s; A = %s, B = %s%s%s\n", qPrintable(x.rootSize()), qPrintable(kinds[0].label),
           qPrintable(kinds[1].label), n > 2 ? ", C = " : "", n > 2 ? qPrintable(kinds[2].label) : "");
    printf("warm-up: one start of each kind fills its QML, shader and font caches (not counted)\n");
    for (Kind &k : kinds)
        if (startOnce(x, k, 0, true) < 0)
            return 1;

    // the ratio of each other kind to B, round by round
    QList<double> ratios[3];
    for (int run = 1; run <= runs; ++run) {
        double t[3];
        for (int i = 0; i < n; ++i) {
            t[i] = startOnce(x, kinds[size_t(i)], run, false);
            if (t[i] < 0)
                return 1;
            kinds[size_t(i)].times << t[i];
        }
        printf("round %2d", run);
        for (int i = 0; i < n; ++i) {
            const Kind &k = kinds[size_t(i)];
            printf("  %c %5.0f ms (processor %4.0f ms, first drawing %4.0f ms, frame %2.0f)", 'A' + i, t[i],
                   k.cpu.last(), k.firstDrawing.last(), k.frames.last());
        }
        for (int i = 0; i < n; ++i) {
            if (i == 1)
                continue;
            ratios[i] << t[i] / t[1];
            printf("  %c/B %.2f", 'A' + i, t[i] / t[1]);
        }
        printf("\n");
        fflush(stdout);
    }

    printf("\nprocess start to the first real frame of the mapped 1024 × 768 window, %d interleaved rounds; "
           "load average %s before, %s after\n",
           runs, qPrintable(loadBefore), qPrintable(loadAverage()));
    printf("| | program | median | range | processor time, median (all threads) | first drawing, median |\n"
           "|---|---|---|---|---|---|\n");
    for (int i = 0; i < n; ++i) {
        const Kind &k = kinds[size_t(i)];
        printf("| %c | %s | %.0f ms | %s ms | %.0f ms | %.0f ms |\n", 'A' + i, qPrintable(k.label), median(k.times),
               qPrintable(range(k.times, 0)), median(k.cpu), median(k.firstDrawing));
    }
    printf("\n| figure | value | range of the rounds | goal |\n|---|---|---|---|\n");
    const double mb = median(kinds[1].times);
    for (int i = 0; i < n; ++i) {
        if (i == 1)
            continue;
        const double ratio = mb > 0 ? median(kinds[size_t(i)].times) / mb : 0;
        printf("| %c / B (medians) | %.2f | %s (round median %.2f) | at most %.1f: %s |\n", 'A' + i, ratio,
               qPrintable(range(ratios[i], 2)), median(ratios[i]), kGoal, ratio <= kGoal ? "met" : "MISSED");
    }
    return 0;
}
