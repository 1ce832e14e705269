// Start-up time of the main window against the floor of an empty ApplicationWindow.
//   bench_startup            runs five children of each kind, interleaved, and prints both
//                            medians and their ratio (run it under Xvfb in the private
//                            network: tools/in-netns.sh xvfb-run -a tests/bench_startup)
//   bench_startup main|floor one child: milliseconds from the start of main() to the first
//                            frame of the window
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

int child(const QString &kind, int argc, char **argv)
{
    QApplication app(argc, argv);
    QmlHarness::prepareApplication();
    QQmlEngine engine;
    QmlHarness::install(&engine);
    QQmlComponent component(&engine);
    if (kind == QLatin1String("floor"))
        component.setData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                          "ApplicationWindow { visible: true; width: 1024; height: 768 }\n",
                          QUrl());
    else
        component.loadUrl(QUrl(QStringLiteral("qrc:/winMain.qml")));
    QObject *root = component.create();
    if (!root) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto watch = [](QQuickWindow *w) {
        QObject::connect(w, &QQuickWindow::frameSwapped, qApp, [] {
            static bool once = false;
            if (once)
                return;
            once = true;
            printf("%lld\n", static_cast<long long>(g_clock.elapsed()));
            fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    };
    if (auto *w = qobject_cast<QQuickWindow *>(root)) {
        watch(w);
    } else {
        // the start-up document: the main window comes from its loader
        QObject *loader = root->property("loader").value<QObject *>();
        QTimer *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [loader, poll, watch] {
            auto *w = qobject_cast<QQuickWindow *>(loader->property("item").value<QObject *>());
            if (!w)
                return;
            poll->stop();
            watch(w);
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

} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
    if (argc > 1)
        return child(QString::fromLatin1(argv[1]), argc, argv);

    QCoreApplication app(argc, argv);
    QString why;
    if (!testsupport::inPrivateNetwork(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    QList<double> mainTimes, floorTimes;
    for (int run = 0; run < 5; ++run) {
        for (const char *kind : {"floor", "main"}) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kind)});
            p.waitForFinished(60000);
            bool ok = false;
            // the first frame's line; a second frame may follow before the child quits
            const double ms = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')).value(0).toDouble(&ok);
            if (!ok) {
                fprintf(stderr, "%s run failed: %s\n", kind, p.readAllStandardError().constData());
                return 1;
            }
            (qstrcmp(kind, "main") == 0 ? mainTimes : floorTimes) << ms;
            printf("run %d %-5s %6.0f ms\n", run + 1, kind, ms);
        }
    }
    const double m = median(mainTimes), f = median(floorTimes);
    printf("| case | main window median | empty window median | ratio |\n|---|---|---|---|\n");
    printf("| empty project | %.0f ms | %.0f ms | %.2f |\n", m, f, f > 0 ? m / f : 0);
    return 0;
}
