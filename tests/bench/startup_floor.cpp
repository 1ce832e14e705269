// An empty Qt Quick window of the main window's size in a program that links Qt alone: the
// start-up benchmark's other empty window where qmlscene is missing
// (tests/bench_startup 9 sorvane floor). Prints the monotonic clock at main() as "start <ms>"
// and the window's first frame as "frame <ms>", milliseconds since main(), and stays until it is
// ended: the benchmark pictures the window until it has settled, as it does the program's.
#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    printf("start %lld\n", static_cast<long long>(clock.msecsSinceReference()));
    QApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                      "ApplicationWindow { visible: true; width: 1024; height: 768 }\n",
                      QUrl());
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    bool framed = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&clock, &framed] {
        if (framed)
            return;
        framed = true;
        printf("frame %lld\n", static_cast<long long>(clock.elapsed()));
        fflush(stdout);
    });
    QTimer::singleShot(30000, &app, [&framed] {
        if (framed)
            return;
        fprintf(stderr, "no frame\n");
        QCoreApplication::exit(1);
    });
    return app.exec();
}
