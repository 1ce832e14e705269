/*
 * Tests how LEDManager switches the interface language. A switch is kept in the "SelectedLan"
 * setting and emits the change signals. The text seen through the application's translators
 * changes, and the time-zone and font lists are rebuilt in the new language. Messages pass through
 * untranslated, an index out of range gives English, and a translator installed before the manager
 * must not show through after a switch.
 */
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTranslator>

#include "app/LEDManager.h"
#include "support/TestSupport.h"

class TestLanguageSwitch : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;

    static QString addController()
    {
        // Looks up "AddController" with whatever translators are installed, so the result shows
        // which language is active.
        return QCoreApplication::translate("LEDManager", "AddController");
    }

private slots:
    void messagesTravelUnchanged()
    {
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 2);
        QSignalSpy spy(&m, SIGNAL(showMsgCalled(QString, int, QString)));
        // Each message goes out as its untranslated key, with 0 and an empty string filling any
        // omitted arguments.
        m.showMsg("SendSuccess");
        m.showMsg("ConfirmQuit", 6);
        m.showMsg("x", 17, "para");
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0), QVariantList({"SendSuccess", 0, ""}));
        QCOMPARE(spy.at(1), QVariantList({"ConfirmQuit", 6, ""}));
        QCOMPARE(spy.at(2), QVariantList({"x", 17, "para"}));
    }

    void switchToTraditionalChinese()
    {
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 2);
        QSignalSpy lang(&m, &LEDManager::languageIndexChanged);
        QSignalSpy programs(&m, &LEDManager::programCountChanged);
        QSignalSpy zones(&m, &LEDManager::infoTimeZoneChanged);
        // Before the switch, the first time-zone entry is the English "System default".
        QCOMPARE(m.infoTimeZone().first(), QString("System default"));
        m.setLanguageIndex(13);
        QCOMPARE(m.languageIndex(), 13);
        QCOMPARE(QSettings().value("SelectedLan").toInt(), 13);
        QCOMPARE(addController(), QString::fromUtf8("新增控制卡"));
        // The time-zone list is rebuilt in the new language, and each of the three signals fires
        // exactly once.
        QCOMPARE(m.infoTimeZone().first(), QString::fromUtf8("跟随系统(默认)"));
        QCOMPARE(lang.count(), 1);
        QCOMPARE(programs.count(), 1);
        QCOMPARE(zones.count(), 1);
    }

    void outOfRangeIsEnglish_data()
    {
        QTest::addColumn<int>("index");
        // Index 14 is one past the 14 table entries; like -1 and 99 it gives index 2, English,
        // which is also stored.
        QTest::newRow("-1") << -1;
        QTest::newRow("14") << 14;
        QTest::newRow("99") << 99;
    }
    void outOfRangeIsEnglish()
    {
        QFETCH(int, index);
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 12);
        m.setLanguageIndex(index);
        QCOMPARE(m.languageIndex(), 2);
        QCOMPARE(QSettings().value("SelectedLan").toInt(), 2);
        QCOMPARE(addController(), QString("Add Controller"));
    }

    // The language the program started in must not show through after a switch.
    void switchReplacesTheStartupLanguage()
    {
        QTranslator startup;
        // An Arabic translator is installed before any manager exists, as at program start.
        QVERIFY(startup.load(":/Arabic.qm"));
        QCoreApplication::installTranslator(&startup);
        QVERIFY(addController() != QString("Add Controller"));
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 0);
        // Gives the manager that translator; after switching to 0 and then 2, English must answer
        // in both the LEDManager and KAVScreen contexts.
        m.setStartupTranslator(&startup);
        m.setLanguageIndex(0);
        m.setLanguageIndex(2);
        QCOMPARE(addController(), QString("Add Controller"));
        QCOMPARE(QCoreApplication::translate("KAVScreen", "Auto"), QString("Auto"));
        QCOMPARE(QSettings().value("SelectedLan").toInt(), 2);
        // Removes the stack translator so later test functions start without it.
        QCoreApplication::removeTranslator(&startup);
    }

    // The built-in fonts and the system's font are named in the language switched to, and
    // the font list is announced again; "System" too is translated.
    void fontNamesFollowTheSwitch_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("simplified Chinese") << 12 << QStringList{u8"宋体", u8"黑体", u8"楷体", u8"标宋", u8"系统"};
        QTest::newRow("Russian") << 7 << QStringList{u8"Шрифт Сун", u8"Шрифт Хэй", u8"Шрифт Кай", u8"Шрифт Бяосун", u8"Системный"};
        QTest::newRow("Arabic") << 0 << QStringList{u8"خط سونغ تي", u8"خط هيي تي", u8"خط كاي تي", u8"خط بياو سونغ", u8"خط النظام"};
    }
    void fontNamesFollowTheSwitch()
    {
        QFETCH(int, index);
        QFETCH(QStringList, names);
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 2);
        m.setLanguageIndex(2);
        // In English the first five font names are the built-in ones followed by "System".
        QCOMPARE(m.allFonts().mid(0, 5), (QStringList{"SongTi", "HeiTi", "KaiTi", "Song", "System"}));
        QSignalSpy fonts(&m, &LEDManager::allFontsChanged);
        m.setLanguageIndex(index);
        // Switching must announce the font list again at least once.
        QVERIFY(fonts.count() >= 1);
        QCOMPARE(m.allFonts().mid(0, 5), names);
        m.setLanguageIndex(2);
        // Switching back gives the English names again, so the list is renamed in both directions.
        QCOMPARE(m.allFonts().mid(0, 5), (QStringList{"SongTi", "HeiTi", "KaiTi", "Song", "System"}));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
