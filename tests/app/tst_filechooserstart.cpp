#include <QApplication>
#include <QFileDialog>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QWindow>
#include <QtTest>

#include "app/KAVFileChooser.h"
#include "app/KAVStartupIncubation.h"

// The file chooser built ahead of its first request waits for the end of the start: neither
// the splash nor a main window still being completed counts as a window left alone.
class TestFileChooserStart : public QObject
{
    Q_OBJECT

private slots:
    void notBuiltDuringTheStart()
    {
        QQuickWindow mainWindow; // outlives the engine, which ends on its pacing
        QQmlEngine engine;
        KAVStartupIncubation start;
        start.install(&engine);
        KAVFileChooser::prepareWhenIdle(100);

        QWindow splash;
        splash.setFlags(Qt::SplashScreen);
        splash.resize(120, 60);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // the builder looked often enough to have built it, were the window its own
        int looked = KAVFileChooser::idleLooks();
        QTRY_VERIFY_WITH_TIMEOUT(KAVFileChooser::idleLooks() >= looked + 3, 30000);
        QVERIFY2(!KAVFileChooser::dialog(), "the dialog was built while only the splash showed");

        mainWindow.resize(240, 120);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        // … and were the start over
        looked = KAVFileChooser::idleLooks();
        QTRY_VERIFY_WITH_TIMEOUT(KAVFileChooser::idleLooks() >= looked + 3, 30000);
        QVERIFY2(!KAVFileChooser::dialog(), "the dialog was built before the start was over");

        splash.hide();
        QVERIFY(KAVStartupIncubation::handOver(&engine, &mainWindow));
        QTRY_VERIFY_WITH_TIMEOUT(KAVFileChooser::dialog(), 3000);
        QVERIFY(!KAVFileChooser::dialog()->isVisible());
    }
};

QTEST_MAIN(TestFileChooserStart)
#include "tst_filechooserstart.moc"
