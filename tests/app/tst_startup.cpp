#include <QDir>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTimer>

#include "app/LEDManager.h"
#include "model/KAVPaths.h"
#include "support/TestSupport.h"

// Construction and leaving of the object QML drives. Each test function starts from the
// same sandboxed settings store and data folder, so the order of the functions matters
// where a later one builds on what an earlier one stored.
class TestStartup : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;

    LEDManager *make(int language = 2)
    {
        return new LEDManager(qobject_cast<QApplication *>(qApp), &engine, language);
    }

private slots:
    void firstStartOnAnEmptyFolder()
    {
        QSettings settings;
        QVERIFY(!settings.contains("CommunicationMode"));
        std::unique_ptr<LEDManager> m(make());
        const QString root = KAVPaths::applicationFolder();
        for (const char *folder : {"PwdHis", "Download", "Download/lace", "Download/XCZ",
                                   "Download/background", "Download/background/thumb",
                                   "Download/Font", "Download/Firmware"})
            QVERIFY2(QDir(root + folder).exists(), folder);
        settings.sync();
        QCOMPARE(settings.value("CommunicationMode").toInt(), 1);
        QCOMPARE(m->communicationMode(), 1);
        QCOMPARE(m->screenGroups().size(), 1);
        QVERIFY(m->currentScreen());
        QCOMPARE(m->screenGroups().first()->screenName, QString("screenName0"));
        QVERIFY(!m->autoSendTimer());
        QCOMPARE(m->version(), QString("v8.0.87"));
        QVERIFY(m->isAllReady());
        QVERIFY(!m->showGuideView());
        QCOMPARE(m->systemSeparator(), QString("-K)H(V-"));
        QCOMPARE(m->localSavedPath(), root);
        QCOMPARE(m->targetType(), 0);
    }

    void formatsTimeZonesAndKeys()
    {
        std::unique_ptr<LEDManager> m(make());
        QCOMPARE(m->dateFormats().size(), 14);
        QCOMPARE(m->dateFormats().first(), QString("yyyy年MM月dd日"));
        QCOMPARE(m->timeFormats(), QStringList({"HH时mm分ss秒", "HH时mm分", "HH:mm:ss", "HH:mm"}));
        QCOMPARE(m->timeZonesEnglish().size(), 132);
        QCOMPARE(m->timeZonesChinese().size(), 132);
        QCOMPARE(m->timeZonesEnglish().first(), QString("System default"));
        QVERIFY(m->timeZonesEnglish().at(1).startsWith("(UTC-12:00)"));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(m->downloadServiceKey()).hasMatch());
        QCOMPARE(m->substitutionAlphabet().size(), 80);
        QCOMPARE(m->defaultControllerPassword(), QString("40719263"));
    }

    void autoSendStartsItsTimer()
    {
        QSettings().setValue("AutoSend", 1);
        std::unique_ptr<LEDManager> m(make());
        QVERIFY(m->autoSendTimer());
        QVERIFY(m->autoSendTimer()->isActive());
        QCOMPARE(m->autoSendTimer()->interval(), 300000);
        QSettings().setValue("AutoSend", 0);
        std::unique_ptr<LEDManager> off(make());
        QVERIFY(!off->autoSendTimer());
    }

    void passwordHistoryIsRead()
    {
        const QString folder = KAVPaths::applicationFolder() + "PwdHis/";
        QDir().mkpath(folder);
        QFile f(folder + "AllUsagePwd");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("2026-03-04 05:06:07\nlast-used-K)H(V-2026-01-01 00:00:00\nolder");
        f.close();
        std::unique_ptr<LEDManager> m(make());
        QCOMPARE(m->passwordHistory().size(), 2);
        QCOMPARE(m->lastUsedPassword(), QString("last-used"));
    }

    void askDialogAndGuideSettings()
    {
        std::unique_ptr<LEDManager> m(make());
        QSignalSpy asked(m.get(), &LEDManager::isOpenAskDialogChanged);
        QVERIFY(m->isOpenAskDialog());
        m->setIsOpenAskDialog(false);
        QVERIFY(!m->isOpenAskDialog());
        QCOMPARE(QSettings().value("IsOpenAskDialog").toInt(), 1);
        QCOMPARE(asked.count(), 1);
        m->setShowGuideView(true);
        QVERIFY(!m->showGuideView());
        QCOMPARE(QSettings().value("showGuide").toInt(), 0);
    }

    void backKeyIsConsumed()
    {
        std::unique_ptr<LEDManager> m(make());
        QSignalSpy back(m.get(), &LEDManager::backPressed);
        QObject window;
        window.installEventFilter(m.get());
        QKeyEvent backKey(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QVERIFY(m->eventFilter(&window, &backKey));
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QVERIFY(!m->eventFilter(&window, &other));
        m->viewBack();
        QCOMPARE(back.count(), 2);
    }

    void leavingTwiceIsSafe()
    {
        std::unique_ptr<LEDManager> m(make());
        const int stops = m->tcpServer().stopCount();
        m->exitApplication();
        m->exitApplication();
        QCOMPARE(m->tcpServer().stopCount(), stops + 2);
        m.reset(); // the destructor does not release anything again
    }
};

SORVANE_NETWORK_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
