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
        return QCoreApplication::translate("LEDManager", "AddController");
    }

private slots:
    void messagesTravelUnchanged()
    {
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 2);
        QSignalSpy spy(&m, SIGNAL(showMsgCalled(QString, int, QString)));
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
        QCOMPARE(m.infoTimeZone().first(), QString("System default"));
        m.setLanguageIndex(13);
        QCOMPARE(m.languageIndex(), 13);
        QCOMPARE(QSettings().value("SelectedLan").toInt(), 13);
        QCOMPARE(addController(), QString::fromUtf8("新增控制卡"));
        QCOMPARE(m.infoTimeZone().first(), QString::fromUtf8("跟随系统(默认)"));
        QCOMPARE(lang.count(), 1);
        QCOMPARE(programs.count(), 1);
        QCOMPARE(zones.count(), 1);
    }

    void outOfRangeIsEnglish_data()
    {
        QTest::addColumn<int>("index");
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
        QVERIFY(startup.load(":/Arabic.qm"));
        QCoreApplication::installTranslator(&startup);
        QVERIFY(addController() != QString("Add Controller"));
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 0);
        m.setStartupTranslator(&startup);
        m.setLanguageIndex(0);
        m.setLanguageIndex(2);
        QCOMPARE(addController(), QString("Add Controller"));
        QCOMPARE(QCoreApplication::translate("KAVScreen", "Auto"), QString("Auto"));
        QCOMPARE(QSettings().value("SelectedLan").toInt(), 2);
        QCoreApplication::removeTranslator(&startup);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
