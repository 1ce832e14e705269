/*
 * Tests what LEDManager does when it is built and when it is left. This covers the folders and
 * settings it creates on a first start, the fixed lists and keys it offers, the auto-send timer,
 * the password history it reads, two user settings, the back key, the phone-only calls QML makes,
 * and shutting down twice. Several cases build one manager after another to see what a later start
 * reads back from settings or from the saved project.
 */
#include <QDir>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSet>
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

    // The caller owns the result, and every case wraps it in a unique_ptr; the language is 2
    // unless given.
    LEDManager *make(int language = 2)
    {
        return new LEDManager(qobject_cast<QApplication *>(qApp), &engine, language);
    }

private slots:
    void firstStartOnAnEmptyFolder()
    {
        QSettings settings;
        // This holds only on a store that no earlier manager has written to.
        QVERIFY(!settings.contains("CommunicationMode"));
        std::unique_ptr<LEDManager> m(make());
        const QString root = KAVPaths::applicationFolder();
        // The constructor is expected to have created each of these folders under the application
        // folder.
        for (const char *folder : {"PwdHis", "Download", "Download/lace", "Download/XCZ",
                                   "Download/background", "Download/background/thumb",
                                   "Download/Font", "Download/Firmware"})
            QVERIFY2(QDir(root + folder).exists(), folder);
        // sync reloads the store, so this object sees what the manager wrote through its own
        // QSettings.
        settings.sync();
        QCOMPARE(settings.value("CommunicationMode").toInt(), 1);
        QCOMPARE(m->communicationMode(), 1);
        QCOMPARE(m->screenGroups().size(), 1);
        QVERIFY(m->currentScreen());
        QCOMPARE(m->screenGroups().first()->screenName, QString("screenName0"));
        // Auto-send is off by default, so no timer object exists.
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
        // Both languages list the same 132 time zones: the system default first, then UTC-12:00
        // onwards.
        QCOMPARE(m->timeZonesEnglish().size(), 132);
        QCOMPARE(m->timeZonesChinese().size(), 132);
        QCOMPARE(m->timeZonesEnglish().first(), QString("System default"));
        QVERIFY(m->timeZonesEnglish().at(1).startsWith("(UTC-12:00)"));
        // The key is 32 lowercase hexadecimal digits.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(m->downloadServiceKey()).hasMatch());
        QCOMPARE(m->defaultControllerPassword(), QString("40719263"));

        // the alphabet is a permutation of the ten digits, the 52 letters and 18 marks
        const QString alphabet = m->substitutionAlphabet();
        QCOMPARE(alphabet.size(), 80);
        QSet<QChar> seen;
        int digits = 0, letters = 0, marks = 0;
        for (QChar c : alphabet) {
            // Each character is printable ASCII other than space, and the set below must show all
            // 80 are distinct.
            QVERIFY(c.unicode() > 32 && c.unicode() < 127);
            seen.insert(c);
            digits += c.isDigit();
            letters += c.isLetter();
            marks += c.isPunct() || c.isSymbol();
        }
        QCOMPARE(seen.size(), 80);
        QCOMPARE(digits, 10);
        QCOMPARE(letters, 52);
        QCOMPARE(marks, 18);

        // the download service key is a setting whose default is the built-in digest
        const QString builtIn = m->downloadServiceKey();
        QSettings().setValue("DownloadServiceKey", "0123456789abcdef0123456789abcdef");
        // A new manager is made after each settings change to see which key it reads.
        std::unique_ptr<LEDManager> configured(make());
        QCOMPARE(configured->downloadServiceKey(), QString("0123456789abcdef0123456789abcdef"));
        QSettings().remove("DownloadServiceKey");
        std::unique_ptr<LEDManager> plain(make());
        QCOMPARE(plain->downloadServiceKey(), builtIn);
    }

    void autoSendStartsItsTimer()
    {
        // With AutoSend at 1, construction creates a timer that is already running, with an
        // interval of 300000 ms, five minutes; at 0 no timer exists.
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
        // Of these three lines, two are expected as history entries. The text before the system
        // separator on the second line is expected as the last used password.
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
        // The getter turns false while the stored IsOpenAskDialog stays 1, and the change signal
        // fires once.
        m->setIsOpenAskDialog(false);
        QVERIFY(!m->isOpenAskDialog());
        QCOMPARE(QSettings().value("IsOpenAskDialog").toInt(), 1);
        QCOMPARE(asked.count(), 1);
        // Asking to show the guide is expected to leave it hidden and to store 0.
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
        // The back key is consumed (the filter returns true) and emits backPressed, while other
        // keys pass through; viewBack emits it a second time, making two.
        QVERIFY(m->eventFilter(&window, &backKey));
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QVERIFY(!m->eventFilter(&window, &other));
        m->viewBack();
        QCOMPARE(back.count(), 2);
    }

    // QML of the phone builds calls these; here they exist and do nothing.
    void phoneMembersDoNothing()
    {
        std::unique_ptr<LEDManager> m(make());
        engine.rootContext()->setContextProperty("ledManager", m.get());
        QSignalSpy messages(m.get(), SIGNAL(showMsgCalled(QString, int, QString)));
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        // The expression ends in 1, so evaluating to 1 shows the whole sequence ran.
        QQmlExpression calls(engine.rootContext(), nullptr,
                             "ledManager.openCameraToScan(); ledManager.showAllWiFi();"
                             "ledManager.checkPermissionAndEmit(3); ledManager.openSystemWifi();"
                             "ledManager.getWifiInfo(); ledManager.openAndroidSettingPage();"
                             "ledManager.shareEWM(); ledManager.openIOSWiFiNameDlg();"
                             "ledManager.openIOSPasswordDlg(); ledManager.openIOSWiFiPwdDlg();"
                             "ledManager.iosAddCaption(\"x\"); ledManager.setRectSplitValue(1, 2); 1");
        QCOMPARE(calls.evaluate().toInt(), 1);
        QVERIFY2(!calls.hasError(), qPrintable(calls.error().toString()));
        // None of the calls may show a message or report a command result.
        QCOMPARE(messages.count() + results.count(), 0);
        // The context property is cleared before m is destroyed, so the root context keeps no
        // pointer to a deleted manager.
        engine.rootContext()->setContextProperty("ledManager", nullptr);
    }

    void leavingTwiceIsSafe()
    {
        std::unique_ptr<LEDManager> m(make());
        m->tcpServer().setPort(0); // any free port: other tests share this namespace
        QVERIFY(m->startTcpServer());
        QVERIFY(m->tcpServer().isListening());
        m->exitApplication();
        // The second call must not fail after the first has already stopped the server.
        m->exitApplication();
        QVERIFY(!m->tcpServer().isListening());
        // the destructor releases nothing again, but saves what changed since leaving
        m->addScreen();
        // The count is taken before destruction; the next manager must read the same number from
        // the saved project.
        const int groups = m->screenGroups().size();
        m.reset();
        std::unique_ptr<LEDManager> again(make());
        QCOMPARE(again->screenGroups().size(), groups);
    }

    // The screen group worked on last is current again at the next start.
    void lastScreenGroupIsCurrentAgain()
    {
        {
            std::unique_ptr<LEDManager> m(make());
            m->addScreen();
            m->addScreen();
            m->setCurrentScreenIndex(1);
            // Selecting a group stores its index as ScreenIndex at once.
            QCOMPARE(QSettings().value("ScreenIndex").toInt(), 1);
        }
        std::unique_ptr<LEDManager> again(make());
        // At least 3, because groups saved by earlier cases in the same sandbox come back as well.
        QVERIFY(again->screenGroups().size() >= 3);
        QCOMPARE(again->currentScreenIndex(), 1);
        QCOMPARE(again->currentScreen(), again->screenGroups().at(1)->currentScreen());
        again.reset();

        QSettings().setValue("ScreenIndex", 99); // a group the project no longer has
        std::unique_ptr<LEDManager> outside(make());
        // An index past the last group falls back to 0.
        QCOMPARE(outside->currentScreenIndex(), 0);
        QCOMPARE(outside->currentScreen(), outside->screenGroups().first()->currentScreen());
    }
};

SORVANE_NETWORK_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
