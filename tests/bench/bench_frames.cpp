// How long the main window goes without a new frame while the operator's heavier work runs.
//   bench_frames [rounds [actions]]   (5 rounds of actions "abcd" unless told)
// Run it under Xvfb in the private network:
//   tools/in-netns.sh tools/test-sandbox.sh xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bench_frames
//
// The real main window (qrc:/MainInterface.qml with the real LEDManager, the terms already
// accepted, a fresh home and data folder from the sandbox) is shown on the X server (xcb,
// the default scene graph). The benchmark adds a small square to the window's content that
// turns for ever with a NumberAnimation: that animation is driven by the window's thread
// (an Animator would turn on the render thread and hide a frozen window), so the window asks
// for a frame at every vsync for as long as its thread is free. For each action, several
// rounds, the longest gap between two QQuickWindow::frameSwapped of the main window counts
// from the last frame before the action to the end of the work: when the program hands work
// to a thread, until its busy sign ("busy" of LEDManager, where it has one) has gone off and
// a settling time has passed, so the reloaded preview counts too.
//   a. one 4000 x 3000 photo-like JPEG (made at run time) imported into a picture area through
//      the file chooser, as the picture panel's add button does;
//   b. a project of eight programs of eight areas each (captions, a picture area holding that
//      JPEG, clocks, dates), saved with the program's own save, opened as the open popup does;
//   c. a program of that project copied and pasted onto the shown program (the program menu);
//   d. the screen width set to 8192, as the screen settings page sets it.
// SORVANE_FRAMES_SHOTS=<folder> keeps a picture of the window just after each action's start.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "QmlHarness.h"
#include "app/LEDManager.h"
#include "support/TestSupport.h"

namespace {

constexpr double kGoalMs = 100;
// After the busy sign went off: long enough for a reloaded preview to be asked and drawn.
constexpr int kSettleMs = 400;
constexpr int kScreenWidth = 512;
constexpr int kScreenHeight = 256;

QElapsedTimer g_clock;
QMutex g_mutex;
std::vector<qint64> g_frames; // nanoseconds of g_clock at each frameSwapped

qint64 now() { return g_clock.nsecsElapsed(); }

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool busy(LEDManager *m)
{
    const QVariant v = m->property("busy");
    return v.isValid() && v.toBool();
}

// Runs action and returns the longest frame gap in ms from the last frame before it to the
// end of its work.
double longestGap(LEDManager *m, const std::function<void()> &action)
{
    spin(200); // frames going before
    const qint64 start = now();
    action();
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
    const qint64 end = now();
    QMutexLocker lock(&g_mutex);
    qint64 previous = -1;
    qint64 longest = 0;
    for (qint64 t : g_frames) {
        if (t < start) {
            previous = t;
            continue;
        }
        if (t > end)
            break;
        if (previous >= 0)
            longest = std::max(longest, t - previous);
        previous = t;
    }
    if (previous >= 0)
        longest = std::max(longest, end - previous);
    g_frames.clear();
    return longest / 1e6;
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
    const char *name;
    QList<double> gaps;
};

void print(const Figure &f)
{
    QList<double> v = f.gaps;
    std::sort(v.begin(), v.end());
    const double median = v.isEmpty() ? 0 : v.at(v.size() / 2);
    printf("| %s | %.0f ms (%.0f–%.0f, %d rounds) | ≤ %.0f ms | %s |\n", f.name, median,
           v.isEmpty() ? 0 : v.first(), v.isEmpty() ? 0 : v.last(), int(v.size()), kGoalMs,
           median <= kGoalMs ? "met" : "MISSED");
}

// A picture area at that place in the current program, current.
void addArea(LEDManager *m, int type, const QRect &r)
{
    m->addRect(type);
    m->setRectRect(r.x(), r.y(), r.width(), r.height());
}

} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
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
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString actions = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("abcd");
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
    // a picture of the window as the work runs (the first round of each action)
    const auto shoot = [&](const char *name, int round) {
        if (shots.isEmpty() || round > 0)
            return;
        spin(50);
        win->grabWindow().save(QDir(shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    };
    QObject::connect(win, &QQuickWindow::frameSwapped, win, [] {
        QMutexLocker lock(&g_mutex);
        g_frames.push_back(now());
    }, Qt::DirectConnection);

    const QString folder = qEnvironmentVariable("SORVANE_TEST_SANDBOX", QDir::tempPath());
    QElapsedTimer making;
    making.start();
    const QString photo = makePhoto(QDir(folder).filePath(QStringLiteral("photo.jpg")), 4000, 3000);
    if (photo.isEmpty()) {
        fprintf(stderr, "the picture could not be written\n");
        return 1;
    }
    printf("4000 x 3000 JPEG of %lld bytes made in %lld ms\n", QFileInfo(photo).size(),
           static_cast<long long>(making.elapsed()));

    // The editing page of a full-colour screen.
    m->setMainViewEdition(2);
    m->setColorType(2);
    m->setScreenWidth(kScreenWidth);
    m->setScreenHeight(kScreenHeight);
    spin(1000);
    shoot("start", 0);
    // adding an area to one that holds the screen offers to divide it: not taken
    const auto closeSplit = [&] {
        for (QObject *popup : win->findChildren<QObject *>(QStringLiteral("splitPopup")))
            QMetaObject::invokeMethod(popup, "close");
    };
    const auto importPicture = [&] {
        harness->answerFileChooser({photo});
        m->openFileDialog(0);
        harness->answerFileChooser({});
    };

    Figure a{"a. import a 4000 × 3000 JPEG into a picture area", {}};
    for (int round = 0; round < rounds && actions.contains(QLatin1Char('a')); ++round) {
        m->clearRect(); // leaves one caption area
        m->setRectRect(256, 0, 256, 256);
        addArea(m, 1, QRect(0, 0, 256, 128));
        closeSplit();
        spin(300);
        a.gaps << longestGap(m, [&] { importPicture(); shoot("a-import", round); });
        printf("a round %d: %.0f ms\n", round, a.gaps.last());
        fflush(stdout);
    }

    // Eight programs of eight areas: a picture area holding the photo, captions, clocks.
    while (m->programCount() > 1)
        m->delProgram(m->programCount() - 1);
    const int kinds[8] = {0, 1, 2, 3, 0, 2, 3, 0};
    for (int p = 0; p < 8; ++p) {
        if (p > 0)
            m->addProgram();
        m->setShowProgramIndex(p);
        m->clearRect(); // leaves one caption area: the first of the eight
        m->setRectRect(0, 0, 128, 128);
        for (int s = 1; s < 8; ++s) {
            addArea(m, kinds[s], QRect((s % 4) * 128, (s / 4) * 128, 128, 128));
            if (kinds[s] == 1)
                importPicture();
        }
        closeSplit();
    }
    spin(300);
    const QString project = QStringLiteral("eight programs");
    m->saveToFile(project);
    spin(300);
    printf("project of %d programs saved\n", m->programCount());

    Figure b{"b. open a project of eight programs", {}};
    for (int round = 0; round < rounds && actions.contains(QLatin1Char('b')); ++round) {
        // another project stands before it, as when the operator opens one
        m->delProgram(0);
        while (m->programCount() > 1)
            m->delProgram(m->programCount() - 1);
        spin(300);
        b.gaps << longestGap(m, [&] { m->openProjectFile(project); shoot("b-open", round); });
        printf("b round %d: %.0f ms (%d programs)\n", round, b.gaps.last(), m->programCount());
        fflush(stdout);
    }

    Figure c{"c. paste a program", {}};
    for (int round = 0; round < rounds && actions.contains(QLatin1Char('c')); ++round) {
        m->setShowProgramIndex(1);
        m->programEdit(0, 0);
        spin(300);
        c.gaps << longestGap(m, [&] { m->programEdit(1, 1); shoot("c-paste", round); });
        printf("c round %d: %.0f ms\n", round, c.gaps.last());
        fflush(stdout);
    }

    Figure d{"d. set the screen width to 8192", {}};
    for (int round = 0; round < rounds && actions.contains(QLatin1Char('d')); ++round) {
        m->setShowProgramIndex(0);
        m->setScreenWidth(kScreenWidth);
        spin(300);
        d.gaps << longestGap(m, [&] { m->setScreenWidth(8192); shoot("d-width", round); });
        printf("d round %d: %.0f ms\n", round, d.gaps.last());
        fflush(stdout);
    }

    printf("\nlongest gap between frames of the main window while the work runs\n");
    printf("| action | median (min–max) | goal | |\n|---|---|---|---|\n");
    for (const Figure *f : {&a, &b, &c, &d}) {
        if (!f->gaps.isEmpty())
            print(*f);
    }
    delete win;
    return 0;
}
