// How long the main window goes without a new frame while the operator works in it.
//   bench_frames [rounds [actions]]   (5 rounds of actions "fabcshw" unless told)
// Run it under Xvfb in the private network, with xdotool on the path:
//   tools/in-netns.sh tools/test-sandbox.sh xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bench_frames
//
// The real main window (qrc:/MainInterface.qml with the real LEDManager, the terms already
// accepted, a fresh home and data folder from the sandbox) is shown on the X server (xcb,
// the default scene graph) and driven as the operator drives it: xdotool moves the pointer
// over the window's own buttons, menus and popups and clicks them, and presses keys, so
// every action comes through the X server and the window's event handling. Only the
// preparation (a screen, a project to open, a picture area) is made through LEDManager.
//
// The benchmark adds a small square to the window's content that turns for ever with a
// NumberAnimation: that animation is driven by the window's thread (an Animator would turn
// on the render thread and hide a frozen window), so the window asks for a frame at every
// vsync for as long as its thread is free. For each action and each round, the first cold
// one included, the longest gap between two QQuickWindow::frameSwapped of the main window
// counts from the last frame before the input to the end of the work: when the program hands
// work to a thread, until its busy sign has gone off and a settling time has passed, so the
// reloaded preview counts too. Each action prints the worst gap of every round and is met
// only when every round is within the goal.
//   f. the picture panel's add button opens the file chooser (the program's own dialog), and
//      Escape goes back to the editor;
//   a. a 4000 x 3000 photo-like JPEG (made at run time) imported through that chooser: its
//      path typed into the chooser and Return;
//   b. a project of eight programs of eight areas, opened from the drawer's Open list (the
//      drawer, the Open button, the project's row and OK);
//   c. a program copied and pasted onto the next through the drawer's program menu;
//   s. the Settings page opened from the settings menu, and left by its Back button;
//   h. on that page, the screen height one step down or up with the arrow keys;
//   w. on that page, the eight-program project open, the screen width stepped from 1024 to 8192 with the arrow key held
//      (224 steps, 30 ms apart, as a key's repeat): the time until the field shows 8192 and
//      the program is idle, the widths the field showed on the way, and the memory before,
//      at its peak and three seconds after.
// Each round begins with a second of nothing, the floor of the machine as it is loaded.
// SORVANE_FRAMES_SHOTS=<folder> keeps a picture of the window after each action of every
// round (the first round's without a number), and one of what stood in the way when an
// action could not be done.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "QmlHarness.h"
#include "app/KAVFileChooser.h"
#include "app/LEDManager.h"
#include "support/TestSupport.h"

namespace {

constexpr double kGoalMs = 100;
// After the busy sign went off: long enough for a reloaded preview to be asked and drawn.
constexpr int kSettleMs = 400;
constexpr int kScreenWidth = 512;
constexpr int kScreenHeight = 256;

QElapsedTimer g_clock;
qint64 g_clockBase = 0; // the monotonic clock's nanoseconds when g_clock started
QMutex g_mutex;
std::vector<qint64> g_frames; // nanoseconds of g_clock at each frameSwapped

std::vector<qint64> g_ticks;  // nanoseconds of g_clock at each turn of the window's thread

qint64 now() { return g_clock.nsecsElapsed(); }

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Spins until done() holds or timeoutMs passed; whether it held.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        spin(5);
    }
    return true;
}

bool busy(LEDManager *m)
{
    const QVariant v = m->property("busy");
    return v.isValid() && v.toBool();
}

// Until the program's busy sign has been off for the settling time.
void settle(LEDManager *m)
{
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 120000) {
        if (busy(m))
            quiet.restart();
        else if (quiet.elapsed() >= kSettleMs)
            break;
        spin(5);
    }
}

// The longest time in ms between two of times from the last one before from to to; where it
// began in *start.
double longestIn(const std::vector<qint64> &times, qint64 from, qint64 to, qint64 *start = nullptr)
{
    qint64 previous = -1;
    qint64 longest = 0;
    qint64 began = from;
    for (qint64 t : times) {
        if (t < from) {
            previous = t;
            continue;
        }
        if (t > to)
            break;
        if (previous >= 0 && t - previous > longest) {
            longest = t - previous;
            began = previous;
        }
        previous = t;
    }
    if (previous >= 0 && to - previous > longest) {
        longest = to - previous;
        began = previous;
    }
    if (start)
        *start = began;
    return longest / 1e6;
}

struct Gap
{
    double frames = 0; // the longest time without a new frame of the main window
    double thread = 0; // the longest time the window's thread did not come round to a 10 ms timer
    qint64 framesAt = 0, threadAt = 0; // where each began, on g_clock
};

Gap worstGap(qint64 from, qint64 to)
{
    QMutexLocker lock(&g_mutex);
    Gap gap;
    gap.frames = longestIn(g_frames, from, to, &gap.framesAt);
    gap.thread = longestIn(g_ticks, from, to, &gap.threadAt);
    return gap;
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// --- input through the X server ------------------------------------------------------------

// The pointer and the keys come from one small shell started before the window is made,
// which runs each command line it is sent and answers with its number and exit status. A
// process started from here once the window runs would be a copy of this whole process
// (fork) made on the window's thread, and the copy's page faults stall every thread of it
// (the window's, the render thread, the rasteriser's): a gap of the benchmark's own making,
// which an operator's hands do not cause.
QProcess *g_driver = nullptr;
int g_sent = 0;
QMap<int, int> g_finished; // command number -> exit status
QByteArray g_driverOutput;

bool startDriver()
{
    g_driver = new QProcess;
    g_driver->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(g_driver, &QProcess::readyReadStandardOutput, [] {
        g_driverOutput += g_driver->readAllStandardOutput();
        int end;
        while ((end = g_driverOutput.indexOf('\n')) >= 0) {
            const QList<QByteArray> parts = g_driverOutput.left(end).split(' ');
            g_driverOutput.remove(0, end + 1);
            if (parts.size() == 2)
                g_finished.insert(parts[0].toInt(), parts[1].toInt());
        }
    });
    g_driver->start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("while IFS= read -r n && IFS= read -r line; do "
                                                          "sh -c \"$line\" </dev/null >/dev/null; echo \"$n $?\"; done")});
    return g_driver->waitForStarted();
}

QString shellQuoted(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Sends one shell command line to the driver; its number.
int sendLine(const QString &line)
{
    const int n = ++g_sent;
    g_driver->write(QByteArray::number(n) + '\n' + QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')).toLocal8Bit() + '\n');
    return n;
}

QString xdoLine(const QStringList &args)
{
    QStringList words{QStringLiteral("xdotool")};
    for (const QString &a : args)
        words << shellQuoted(a);
    return words.join(QLatin1Char(' '));
}

// Runs xdotool with args and waits for it with the window's events going on.
bool xdo(const QStringList &args)
{
    if (!g_driver || g_driver->state() != QProcess::Running)
        return false;
    const int n = sendLine(xdoLine(args));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (g_finished.contains(n) || g_driver->state() != QProcess::Running)
            loop.quit();
    });
    poll.start(2);
    loop.exec();
    return g_finished.value(n, -1) == 0;
}

// Starts xdotool and goes on at once (what it does may open a modal dialog whose own loop
// runs inside this process's handling of the click).
void xdoLater(const QStringList &args) { sendLine(xdoLine(args)); }

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *c : root->childItems()) {
        if (QQuickItem *found = findItem(c, name))
            return found;
    }
    return nullptr;
}

QQuickWindow *g_win = nullptr;

QPoint centreOf(QQuickItem *item)
{
    return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The item of that name once it is shown, usable and standing still in the window.
QQuickItem *shown(const QString &name, QQuickItem *from = nullptr)
{
    QQuickItem *item = nullptr;
    QPoint before(-1, -1);
    const bool ok = waitFor([&] {
        item = findItem(from ? from : g_win->contentItem(), name);
        if (!item || !item->isEnabled() || !item->isVisible() || item->width() <= 0)
            return false;
        const QPoint at = centreOf(item);
        const QPoint inWindow = g_win->mapFromGlobal(at);
        const bool still = at == before && inWindow.x() >= 0 && inWindow.y() >= 0
                           && inWindow.x() < g_win->width() && inWindow.y() < g_win->height();
        before = at;
        if (!still)
            spin(40);
        return still;
    });
    if (!ok) {
        // what stands in the way: the item hidden, disabled, empty or outside the window
        QQuickItem *any = nullptr;
        std::function<void(QQuickItem *)> look = [&](QQuickItem *i) {
            if (!i || any)
                return;
            if (i->objectName() == name)
                any = i;
            for (QQuickItem *c : i->childItems())
                look(c);
        };
        look(from ? from : g_win->contentItem());
        if (!any) {
            fprintf(stderr, "%s is not shown (not in the window)\n", qPrintable(name));
        } else {
            const QPoint at = g_win->mapFromGlobal(centreOf(any));
            fprintf(stderr, "%s is not shown (visible %d, enabled %d, width %.0f, centre at %d, %d of the window)\n",
                    qPrintable(name), any->isVisible(), any->isEnabled(), any->width(), at.x(), at.y());
        }
        const QString shots = qEnvironmentVariable("SORVANE_FRAMES_SHOTS");
        if (!shots.isEmpty())
            g_win->grabWindow().save(QDir(shots).filePath(name + QStringLiteral("-not-shown.png")));
        return nullptr;
    }
    return item;
}

QStringList clickArgs(const QPoint &at)
{
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("1")};
}

bool clickAt(const QPoint &at) { return xdo(clickArgs(at)); }

bool click(QQuickItem *item) { return item && clickAt(centreOf(item)); }

bool clickNamed(const QString &name, QQuickItem *from = nullptr) { return click(shown(name, from)); }

bool key(const QString &keyName) { return xdo({QStringLiteral("key"), keyName}); }

// A click on a list box opens its list; Escape closes it and leaves the box with the focus
// (waited for each: an Escape that came before the list opened would leave the page).
void focusList(QQuickItem *combo)
{
    if (!combo)
        return;
    QObject *popup = combo->property("popup").value<QObject *>();
    const auto opened = [popup] { return popup && popup->property("opened").toBool(); };
    click(combo);
    waitFor(opened);
    spin(100);
    key(QStringLiteral("Escape"));
    waitFor([popup] { return popup && !popup->property("visible").toBool(); });
    spin(300);
}

// The main window's text of an item (a combo box's shown text, a label's text).
QString textOf(QQuickItem *item)
{
    if (!item)
        return QString();
    QVariant v = item->property("displayText");
    if (!v.isValid())
        v = item->property("text");
    return v.toString();
}

// A photo-like picture: soft gradients, shapes at every scale and a grain, so that it
// compresses like a photo (a few megabytes) and decodes like one.
QString makePhoto(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            const int grain = int(random.bounded(24)) - 12;
            const int r = int(120 + 90 * std::sin(fx * 7 + fy * 3)) + grain;
            const int g = int(110 + 80 * std::cos(fy * 9 - fx * 2)) + grain;
            const int b = int(100 + 70 * std::sin((fx + fy) * 13)) + grain;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 400; ++i) {
        const int side = 8 + int(random.bounded(width / 6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)),
                                60 + int(random.bounded(120))));
        painter.drawEllipse(int(random.bounded(width)), int(random.bounded(height)), side, side * 2 / 3);
    }
    painter.end();
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image) ? path : QString();
}


struct Figure
{
    QString name;
    QList<Gap> gaps;
};

QList<Figure *> g_figures;

Figure *figure(const QString &name)
{
    for (Figure *f : g_figures) {
        if (f->name == name)
            return f;
    }
    g_figures << new Figure{name, {}};
    return g_figures.last();
}

void note(const QString &name, int round, const Gap &gap)
{
    figure(name)->gaps << gap;
    printf("%s, round %d: frames %.0f ms, thread %.0f ms\n", qPrintable(name), round, gap.frames, gap.thread);
    // SORVANE_FRAMES_WHERE=1: where the longest gaps began on the monotonic clock, the clock of
    // perf record -k CLOCK_MONOTONIC, to find them in a profile
    if (qEnvironmentVariableIntValue("SORVANE_FRAMES_WHERE"))
        printf("    frames gap from %.3f s, thread gap from %.3f s (monotonic)\n", (g_clockBase + gap.framesAt) / 1e9,
               (g_clockBase + gap.threadAt) / 1e9);
    fflush(stdout);
}

void print(const Figure &f)
{
    QStringList frames, thread;
    double worstFrames = 0, worstThread = 0;
    for (const Gap &g : f.gaps) {
        frames << QString::number(g.frames, 'f', 0);
        thread << QString::number(g.thread, 'f', 0);
        worstFrames = std::max(worstFrames, g.frames);
        worstThread = std::max(worstThread, g.thread);
    }
    printf("| %s | %s | %.0f ms | %s | %.0f ms | %s |\n", qPrintable(f.name), qPrintable(frames.join(QStringLiteral(", "))),
           worstFrames, qPrintable(thread.join(QStringLiteral(", "))), worstThread,
           std::max(worstFrames, worstThread) <= kGoalMs ? "met" : "MISSED");
}

// A picture area at that place in the current program, current.
void addArea(LEDManager *m, int type, const QRect &r)
{
    m->addRect(type);
    m->setRectRect(r.x(), r.y(), r.width(), r.height());
}

// Watches the program's file chooser from inside its own loop: when it has been shown for
// a second, the operator's keys go to it (a path and Return, or Escape).
struct ChooserWatch
{
    qint64 clickAt = -1, shownAt = -1, keyAt = -1, goneAt = -1;
    bool stuck = false; // closed by the benchmark, not by the keys
    int retries = 0;    // keys sent again
    int keysLine = -1;  // the driver's number of the keys' command
    qint64 keysDoneAt = -1;
    QString typed;
    QTimer poll;

    void start(const QPoint &button, const QString &path)
    {
        typed = path;
        QObject::connect(&poll, &QTimer::timeout, [this] { tick(); });
        poll.start(5);
        clickAt = now();
        xdoLater(clickArgs(button));
    }
    // The pointer over the dialog and the operator's keys: Escape, or the path (in place of
    // what the name field holds when again) and Return.
    QString keysFor(QWidget *dialog, bool again) const
    {
        const QPoint c = dialog ? dialog->mapToGlobal(dialog->rect().center()) : QPoint();
        QString script = QStringLiteral("xdotool mousemove %1 %2; ").arg(c.x()).arg(c.y());
        if (typed.isEmpty())
            return script + QStringLiteral("xdotool key Escape");
        if (again)
            script += QStringLiteral("xdotool key ctrl+a; ");
        return script + QStringLiteral("xdotool type --delay 0 '%1'; xdotool key Return").arg(typed);
    }
    void tick()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool up = dialog && dialog->isVisible();
        if (up && shownAt < 0)
            shownAt = now();
        // A second after it is shown, and once it is the active window: keys typed before
        // the X server gives it the focus would go to the main window, which the dialog
        // blocks, and be lost (there is no window manager to hand the focus over).
        const bool active = up && QApplication::activeWindow() == dialog;
        if (shownAt >= 0 && keyAt < 0 && now() - shownAt > 1000000000LL
            && (active || now() - shownAt > 5000000000LL)) {
            keyAt = now();
            keysLine = sendLine(keysFor(dialog, false));
        }
        if (keyAt >= 0 && !up && goneAt < 0)
            goneAt = now();
        if (keyAt >= 0 && keysDoneAt < 0 && g_finished.contains(keysLine))
            keysDoneAt = now();
        // Still up 3 s after the keys, as the operator sees it: the path typed again when the
        // name field does not hold it (keys lost), else Return again (a Return that comes
        // while the field's completion list is shown only closes the list).
        if (keysDoneAt >= 0 && up && goneAt < 0 && !typed.isEmpty() && retries < 5
            && now() - keysDoneAt > (retries + 1) * 3000000000LL && g_finished.contains(g_sent)) {
            ++retries;
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            const bool holds = edit && edit->text() == typed;
            fprintf(stderr, "the file chooser is still up 3 s after the keys (name field \"%s\"): %s\n",
                    edit ? qPrintable(edit->text()) : "-", holds ? "Return again" : "the path typed again");
            sendLine(holds ? QStringLiteral("xdotool key Return") : keysFor(dialog, true));
        }
        // Still up long after the keys: what holds it is told, and every modal window is
        // closed, so that the benchmark goes on (it runs inside that window's own loop and
        // would wait there for ever).
        if (keyAt >= 0 && up && goneAt < 0 && now() - keyAt > 20000000000LL) {
            QWidget *focus = QApplication::focusWidget();
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            fprintf(stderr, "the file chooser is still up 20 s after the keys: %s \"%s\" on top, focus on %s \"%s\", "
                            "active window %s, name field \"%s\"\n",
                    dialog->metaObject()->className(), qPrintable(dialog->windowTitle()),
                    focus ? focus->metaObject()->className() : "nothing",
                    focus ? qPrintable(focus->objectName()) : "",
                    QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none",
                    edit ? qPrintable(edit->text()) : "-");
            const QString shots = qEnvironmentVariable("SORVANE_FRAMES_SHOTS");
            if (!shots.isEmpty())
                dialog->grab().save(QDir(shots).filePath(QStringLiteral("chooser-stuck.png")));
            stuck = true;
            while (QWidget *modal = QApplication::activeModalWidget()) {
                if (auto *d = qobject_cast<QDialog *>(modal))
                    d->reject();
                else
                    modal->close();
                if (QApplication::activeModalWidget() == modal)
                    break;
            }
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        g_clockBase = qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec - g_clock.nsecsElapsed();
    }
    // The window as a user sees it: on the X server with the default scene graph.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("QT_QUICK_BACKEND");
    }
    QApplication app(argc, argv);
    QString why;
    if (!testsupport::inPrivateNetwork(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !startDriver() || !xdo({QStringLiteral("version")})) {
        fprintf(stderr, "SKIP: the benchmark needs an X server and xdotool\n");
        return 77;
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString actions = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("fabcshw");
    const QString shots = qEnvironmentVariable("SORVANE_FRAMES_SHOTS");
    QmlHarness::prepareApplication();
    QQmlEngine engine;
    QmlHarness *harness = QmlHarness::install(&engine);
    LEDManager *m = harness->manager();

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/MainInterface.qml")));
    auto *win = qobject_cast<QQuickWindow *>(component.create());
    if (!win) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    g_win = win;
    win->setPosition(0, 0);
    win->resize(1280, 960);
    win->show();
    QQmlComponent turning(&engine);
    turning.setData("import QtQuick 2.15\n"
                    "Rectangle { width: 12; height: 12; color: 'red'\n"
                    "  NumberAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite } }",
                    QUrl());
    auto *spinner = qobject_cast<QQuickItem *>(turning.create());
    if (!spinner) {
        fprintf(stderr, "%s\n", qPrintable(turning.errorString()));
        return 1;
    }
    spinner->setParentItem(win->contentItem());
    spinner->setZ(1000);
    const auto shoot = [&](const char *name, int round) {
        if (shots.isEmpty())
            return;
        const QString suffix = round > 0 ? QStringLiteral("-%1").arg(round) : QString();
        win->grabWindow().save(QDir(shots).filePath(QString::fromLatin1(name) + suffix + QStringLiteral(".png")));
    };
    QObject::connect(win, &QQuickWindow::frameSwapped, win, [] {
        QMutexLocker lock(&g_mutex);
        g_frames.push_back(now());
    }, Qt::DirectConnection);

    // the window's thread: a 10 ms timer that comes round only when the thread is free, as a
    // window manager's ping is answered only then
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [] {
        QMutexLocker lock(&g_mutex);
        g_ticks.push_back(now());
    });
    ticker.start(10);

    const QString folder = qEnvironmentVariable("SORVANE_TEST_SANDBOX", QDir::tempPath());
    QElapsedTimer making;
    making.start();
    const bool needPhoto = actions.contains(QLatin1Char('a')) || actions.contains(QLatin1Char('b'))
                           || actions.contains(QLatin1Char('w'));
    const QString photo = !needPhoto ? QStringLiteral("-") : makePhoto(QDir(folder).filePath(QStringLiteral("photo.jpg")), 4000, 3000);
    if (photo.isEmpty()) {
        fprintf(stderr, "the picture could not be written\n");
        return 1;
    }
    printf("4000 x 3000 JPEG of %lld bytes made in %lld ms; load %s\n", QFileInfo(photo).size(),
           static_cast<long long>(making.elapsed()), [] {
               QFile f(QStringLiteral("/proc/loadavg"));
               return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
           }().constData());

    // The editing page of a full-colour screen.
    m->setMainViewEdition(2);
    m->setColorType(1);
    m->setScreenWidth(kScreenWidth);
    m->setScreenHeight(kScreenHeight);
    spin(1000);
    shoot("start", 0);
    // adding an area to one that holds the screen offers to divide it: not taken
    // What the preparation's new areas make the window offer or say (a division of the
    // screen, areas that overlap before they are moved to their places) is closed unanswered.
    const auto closeSplit = [&] {
        for (const char *name : {"splitPopup", "msgDlg"})
            for (QObject *popup : win->findChildren<QObject *>(QString::fromLatin1(name)))
                QMetaObject::invokeMethod(popup, "close");
    };
    // the program's own chooser from here on (the preparation answers it itself)
    const auto realChooser = [] { KAVFileChooser::setAnswer(KAVFileChooser::Answer()); };
    const auto pictureArea = [&] {
        m->setShowProgramIndex(0);
        m->clearRect(); // leaves one caption area
        m->setRectRect(256, 0, 256, 256);
        addArea(m, 1, QRect(0, 0, 256, 128));
        closeSplit();
        spin(300);
    };
    // the chooser from the picture panel's add button; the gaps while it opens and after the keys
    const auto chooser = [&](const QString &path, Gap *opening, Gap *after) {
        QQuickItem *add = shown(QStringLiteral("addPicture"));
        if (!add)
            return false;
        spin(200);
        ChooserWatch watch;
        watch.start(centreOf(add), path);
        if (!waitFor([&] { return watch.goneAt >= 0; }, 60000)) {
            fprintf(stderr, "the file chooser did not open and close\n");
            return false;
        }
        watch.poll.stop();
        if (watch.stuck)
            return false;
        settle(m);
        *opening = worstGap(watch.clickAt, watch.shownAt + 300000000LL);
        *after = worstGap(watch.keyAt, now());
        return true;
    };

    // Eight programs of eight areas: a picture area holding the photo, captions, clocks.
    const QString project = QStringLiteral("eight programs");
    while (needPhoto && m->programCount() > 1)
        m->delProgram(m->programCount() - 1);
    const int kinds[8] = {0, 1, 2, 3, 0, 2, 3, 0};
    for (int p = 0; p < 8 && needPhoto; ++p) {
        if (p > 0)
            m->addProgram();
        m->setShowProgramIndex(p);
        m->clearRect(); // leaves one caption area: the first of the eight
        m->setRectRect(0, 0, 128, 128);
        for (int s = 1; s < 8; ++s) {
            addArea(m, kinds[s], QRect((s % 4) * 128, (s / 4) * 128, 128, 128));
            if (kinds[s] == 1) {
                harness->answerFileChooser({photo});
                m->openFileDialog(0);
            }
        }
        closeSplit();
    }
    realChooser();
    spin(300);
    if (needPhoto) {
        m->saveToFile(project);
        spin(300);
        printf("project of %d programs saved\n", m->programCount());
    }
    while (m->programCount() > 1)
        m->delProgram(m->programCount() - 1);

    const auto openDrawer = [&] {
        clickNamed(QStringLiteral("btnPrograms"));
        return shown(QStringLiteral("footOpen")) != nullptr;
    };
    const auto closeDrawer = [&] {
        clickAt(win->mapToGlobal(QPoint(win->width() - 20, win->height() / 2)));
        QQuickItem *drawer = nullptr;
        waitFor([&] {
            drawer = findItem(win->contentItem(), QStringLiteral("footOpen"));
            return !drawer;
        });
        spin(200);
    };
    const auto settingsPage = [&] { return findItem(win->contentItem(), QStringLiteral("settingPage")); };

    for (int round = 0; round < rounds; ++round) {
        {
            // the floor: a second of nothing but the turning square
            spin(200);
            const qint64 from = now();
            spin(1000);
            note(QStringLiteral("0. nothing (the floor of this machine)"), round, worstGap(from, now()));
        }
        if (actions.contains(QLatin1Char('f'))) {
            pictureArea();
            Gap opening, back;
            if (chooser(QString(), &opening, &back)) {
                note(QStringLiteral("f. open the file chooser"), round, opening);
                note(QStringLiteral("f. Back to the editor (Escape)"), round, back);
            }
            shoot("f-chooser", round);
        }
        if (actions.contains(QLatin1Char('a'))) {
            pictureArea();
            Gap opening, import;
            if (chooser(photo, &opening, &import))
                note(QStringLiteral("a. import a 4000 × 3000 JPEG through the chooser"), round, import);
            shoot("a-import", round);
        }
        if (actions.contains(QLatin1Char('b'))) {
            // another project stands before it, as when the operator opens one
            m->setShowProgramIndex(0);
            while (m->programCount() > 1)
                m->delProgram(m->programCount() - 1);
            m->clearRect();
            spin(300);
            openDrawer();
            clickNamed(QStringLiteral("footOpen"));
            QQuickItem *open = shown(QStringLiteral("openPopupOk"));
            QQuickItem *row = nullptr;
            for (int i = 0; open && i < 100 && !row; ++i) {
                QQuickItem *r = findItem(win->contentItem(), QStringLiteral("savedFile") + QString::number(i));
                if (!r)
                    break;
                for (QQuickItem *c : r->childItems()) {
                    if (textOf(c).startsWith(project))
                        row = r;
                }
            }
            if (!row) {
                fprintf(stderr, "the project is not in the Open list\n");
                return 1;
            }
            click(row);
            spin(200);
            const qint64 from = now();
            click(shown(QStringLiteral("openPopupOk")));
            settle(m);
            note(QStringLiteral("b. open the eight-program project from the Open list"), round, worstGap(from, now()));
            if (m->programCount() != 8)
                fprintf(stderr, "the open project has %d programs\n", m->programCount());
            shoot("b-open", round);
            closeDrawer();
        }
        if (actions.contains(QLatin1Char('c'))) {
            openDrawer();
            clickNamed(QStringLiteral("programMenuButton0"));
            clickNamed(QStringLiteral("menuRow0"));
            spin(300);
            clickNamed(QStringLiteral("programMenuButton1"));
            QQuickItem *paste = shown(QStringLiteral("menuRow1"));
            spin(200);
            const qint64 from = now();
            click(paste);
            settle(m);
            note(QStringLiteral("c. paste a program from the program menu"), round, worstGap(from, now()));
            shoot("c-paste", round);
            closeDrawer();
        }
        if (actions.contains(QLatin1Char('s')) || actions.contains(QLatin1Char('h'))
            || actions.contains(QLatin1Char('w'))) {
            // the width is stepped on the screen of the eight-program project
            if (actions.contains(QLatin1Char('w')) && m->programCount() != 8) {
                m->openProjectFile(project);
                settle(m);
            }
            m->setShowProgramIndex(0);
            m->setScreenWidth(actions.contains(QLatin1Char('w')) ? 1024 : kScreenWidth);
            spin(300);
            clickNamed(QStringLiteral("btnSettings"));
            QQuickItem *row = shown(QStringLiteral("menuRow0")); // the settings menu's first row
            spin(200);
            const qint64 from = now();
            click(row);
            waitFor([&] { return settingsPage() != nullptr; });
            settle(m);
            if (actions.contains(QLatin1Char('s')))
                note(QStringLiteral("s. open the Settings page"), round, worstGap(from, now()));
            shoot("s-settings", round);
        }
        if (actions.contains(QLatin1Char('h')) && settingsPage()) {
            QQuickItem *combo = shown(QStringLiteral("heightCombo"));
            focusList(combo);
            const int before = m->screenHeight();
            const qint64 from = now();
            key(round % 2 ? QStringLiteral("Up") : QStringLiteral("Down"));
            waitFor([&] { return m->screenHeight() != before; }, 5000);
            settle(m);
            note(QStringLiteral("h. change the screen height by a key"), round, worstGap(from, now()));
            if (m->screenHeight() == before)
                fprintf(stderr, "the height did not change\n");
            shoot("h-height", round);
            // A lower screen moves the areas of the open project inside it, and the window says
            // when they come to overlap: the operator answers with OK. Left open, the message
            // would take the clicks of every later action (the Back button, the picture panel).
            if (findItem(win->contentItem(), QStringLiteral("dlgFirst"))) {
                spin(200);
                clickNamed(QStringLiteral("dlgFirst"));
                waitFor([&] { return findItem(win->contentItem(), QStringLiteral("dlgFirst")) == nullptr; });
                spin(200);
            }
        }
        if (actions.contains(QLatin1Char('w')) && settingsPage()) {
            QQuickItem *combo = shown(QStringLiteral("widthCombo"));
            focusList(combo);
            spin(700);
            const qint64 rssBefore = residentKb();
            qint64 rssPeak = rssBefore;
            QStringList args = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")};
            for (int i = 0; i < 224; ++i)
                args << QStringLiteral("Down");
            QList<int> seen;
            const qint64 from = now();
            QElapsedTimer took;
            took.start();
            const int keys = sendLine(xdoLine(args));
            QString shownText;
            waitFor([&] {
                rssPeak = std::max(rssPeak, residentKb());
                shownText = textOf(combo);
                const int v = shownText.toInt();
                if (seen.isEmpty() || seen.last() != v)
                    seen << v;
                return g_finished.contains(keys) && shownText == QString::number(m->screenWidth())
                       && !busy(m);
            }, 180000);
            const qint64 tookMs = took.elapsed();
            settle(m);
            note(QStringLiteral("w. step the width 1024 → 8192 by the arrow key (worst gap)"), round,
                 worstGap(from, now()));
            spin(3000);
            printf("w round %d: %lld ms until the field showed the width applied (field %s, width %d), %d widths "
                   "shown, memory %lld → %lld → %lld MB\n",
                   round, static_cast<long long>(tookMs), qPrintable(shownText), m->screenWidth(), int(seen.size()),
                   rssBefore / 1024, rssPeak / 1024, residentKb() / 1024);
            fflush(stdout);
        }
        if (settingsPage()) {
            QQuickItem *back = shown(QStringLiteral("backButton"), settingsPage());
            spin(200);
            const qint64 from = now();
            click(back);
            waitFor([&] { return settingsPage() == nullptr; });
            settle(m);
            if (actions.contains(QLatin1Char('s')))
                note(QStringLiteral("s. Back from the Settings page"), round, worstGap(from, now()));
            if (settingsPage())
                fprintf(stderr, "the Settings page is still open after Back\n");
            shoot("s-back", round);
        }
    }

    printf("\nlongest gap between frames of the main window, each round (the first is cold)\n");
    printf("goal: ≤ %.0f ms in every round\n", kGoalMs);
    printf("| action | frames, each round | worst | window's thread, each round | worst | |\n|---|---|---|---|---|---|\n");
    for (const Figure *f : g_figures)
        print(*f);
    fflush(stdout);
    delete win;
    return 0;
}
