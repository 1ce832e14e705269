#include <QtQuickTest>

#include "model/KAVPaths.h"

// Runs every tests/qml/tst_*.qml with the program's QML documents in the resources.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
        sorvaneInitResources();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(sorvane, Setup)
#include "tst_quick.moc"
