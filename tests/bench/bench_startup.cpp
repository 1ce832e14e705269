// Start-up time of the main window against the floor of an empty Qt Quick window.
//   bench_startup [runs] [program]
//                        runs children of each kind in turn (7 pairs unless told) and prints
//                        the medians of both, their ratio beside the goal, and where the main
//                        window's time goes (run it under Xvfb in the private network:
//                        tools/in-netns.sh tools/test-sandbox.sh xvfb-run -a tests/bench_startup).
//                        With a program, its "main" child is measured in place of this one's
//                        (another build of this benchmark: the same start-up, other documents).
//   bench_startup main   one child: prints the monotonic clock at main() as "start <ms>",
//                        each step as "step <ms> <name>" and the first frame of the window
//                        as "frame <ms>", milliseconds since main()
//
// The floor (bench_startup_floor, beside this program) is what any Qt Quick program pays: a
// program linking Qt alone, the application, an engine and one empty window of the main
// window's size. The main child starts as the program does (the program's objects, the
// start-up document, the main window through its loader); it runs with the test harness in
// place of main() so that no first-run question covers the page. The parent measures each
// child from its start to the line of its first frame, so loading the libraries counts too.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "QmlHarness.h"
#include "support/TestSupport.h"

namespace {

QElapsedTimer g_clock;
constexpr double kGoal = 1.5;

void step(const char *name)
{
    printf("step %lld %s\n", static_cast<long long>(g_clock.elapsed()), name);
    fflush(stdout);
}

void watchFirstFrame(QQuickWindow *w)
{
    QObject::connect(w, &QQuickWindow::frameSwapped, qApp, [] {
        static bool once = false;
        if (once)
            return;
        once = true;
        printf("frame %lld\n", static_cast<long long>(g_clock.elapsed()));
        fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

int child(int argc, char **argv)
{
    printf("start %lld\n", static_cast<long long>(g_clock.msecsSinceReference()));
    QApplication app(argc, argv);
    QmlHarness::prepareApplication();
    QQmlEngine engine;
    step("application");
    QQmlComponent component(&engine);
    QmlHarness::install(&engine);
    step("program objects");
    component.loadUrl(QUrl(QStringLiteral("qrc:/winMain.qml")));
    QObject *root = component.create();
    if (!root) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    if (auto *w = qobject_cast<QQuickWindow *>(root)) {
        watchFirstFrame(w);
    } else {
        step("start-up document");
        // the start-up document: the main window comes from its loader
        QObject *loader = root->property("loader").value<QObject *>();
        QTimer *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [loader, poll] {
            auto *w = qobject_cast<QQuickWindow *>(loader->property("item").value<QObject *>());
            if (!w)
                return;
            poll->stop();
            step("main window made");
            watchFirstFrame(w);
        });
        poll->start(1);
    }
    QTimer::singleShot(30000, qApp, [] { fprintf(stderr, "no frame\n"); QCoreApplication::exit(1); });
    return app.exec();
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

struct Run
{
    double wall = -1;                    // the parent's clock: start of the child to its frame line
    double toMain = -1;                  // start of the child to its main()
    QList<QPair<QString, double>> steps; // the child's own clock, since main()
    double frame = -1;
};

Run runChild(const QString &program, const char *kind)
{
    Run run;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    const qint64 spawned = clock.msecsSinceReference();
    p.start(program, qstrcmp(kind, "main") == 0 ? QStringList{QStringLiteral("main")} : QStringList{});
    QByteArray out;
    while (run.wall < 0 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
        if (out.contains("frame "))
            run.wall = clock.elapsed();
    }
    p.waitForFinished(60000);
    out += p.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() >= 3 && f.at(0) == "step")
            run.steps.append({QString::fromLatin1(line.mid(line.indexOf(' ', 5) + 1)), f.at(1).toDouble()});
        else if (f.size() == 2 && f.at(0) == "start")
            run.toMain = f.at(1).toDouble() - spawned;
        else if (f.size() == 2 && f.at(0) == "frame" && run.frame < 0)
            run.frame = f.at(1).toDouble();
    }
    if (run.wall < 0 || run.frame < 0)
        fprintf(stderr, "%s run failed: %s\n", kind, p.readAllStandardError().constData());
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
    if (argc > 1 && qstrcmp(argv[1], "main") == 0)
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    QString why;
    if (!testsupport::inPrivateNetwork(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                     : QCoreApplication::applicationFilePath();
    const QString floor = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_floor");

    QList<double> mainWall, floorWall;
    QMap<QString, QList<double>> stepTimes; // the main child's steps, each from the one before
    QStringList stepOrder;
    // The first pair fills the QML disk cache (Qt's own documents) and the file cache; it is
    // printed but left out of the medians.
    for (int run = 0; run <= runs; ++run) {
        for (const char *kind : {"floor", "main"}) {
            const bool isMain = qstrcmp(kind, "main") == 0;
            const Run r = runChild(isMain ? program : floor, kind);
            if (r.wall < 0)
                return 1;
            printf("run %d %-5s %6.0f ms (main() after %4.0f ms, first frame %4.0f ms later)\n", run, kind,
                   r.wall, r.toMain, r.frame);
            if (run == 0)
                continue;
            (isMain ? mainWall : floorWall) << r.wall;
            if (!isMain)
                continue;
            double before = 0;
            for (const auto &s : r.steps) {
                if (!stepOrder.contains(s.first))
                    stepOrder << s.first;
                stepTimes[s.first] << s.second - before;
                before = s.second;
            }
            stepTimes[QStringLiteral("first frame")] << r.frame - before;
            // what passes before main() runs: starting the process, loading the program and
            // its libraries and their static initialisation
            stepTimes[QStringLiteral("before main()")] << r.toMain;
        }
    }
    stepOrder.prepend(QStringLiteral("before main()"));
    stepOrder << QStringLiteral("first frame");

    const double m = median(mainWall), f = median(floorWall);
    const double ratio = f > 0 ? m / f : 0;
    printf("\nwhere the main window's time goes (medians of %d runs)\n", runs);
    printf("| step | ms |\n|---|---|\n");
    for (const QString &s : stepOrder)
        printf("| %s | %.0f |\n", qPrintable(s), median(stepTimes.value(s)));
    printf("\n| case | main window median | empty window median | ratio | goal |\n"
           "|---|---|---|---|---|\n");
    printf("| empty project | %.0f ms | %.0f ms | %.2f | at most %.1f: %s |\n", m, f, ratio, kGoal,
           ratio <= kGoal ? "met" : "MISSED");
    return 0;
}
