#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "model/KAVPaths.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
    QGuiApplication app(argc, argv);
    sorvaneInitResources();

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/winMain.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
