/*
 * Tests the manager's cloud account: each slot gets a new LEDManager from the fixture in init and
 * drops it in cleanup. The settings slot checks that the account properties are written to
 * QSettings and that the server address signals its change. The digests slot checks md5Code
 * against values printed by a peer script. The last two slots check how cloud device numbers are
 * spread over the screen groups' usedControllerNum lists, and the scan parameters read per group.
 */
#include "app/LEDManager.h"
#include "model/KAVScreen.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QQmlEngine>
#include <QSignalSpy>

// The cloud account's settings, the password digest and the assignment of cloud devices
// to screen groups.
class TestCloudAccount : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    // Made anew in init and reset in cleanup, so no slot sees the manager a previous slot left
    // behind.
    std::unique_ptr<LEDManager> m;

    // The alphabet the program derives the account value with.
    static constexpr const char *kAlphabet =
        "S3Jgt+y)%VaR&j=[$5qsTKz@]oZndAvL8f4(UWQC7*p1I#ruh!60{E9c_P-kbD2lmw^HFxOMXY}iGeBN";

private slots:
    void init() { m = testsupport::freshManager(&m_engine); }
    void cleanup() { m.reset(); }

    void settings()
    {
        QSignalSpy changed(m.get(), &LEDManager::cloudServerIPChanged);
        QCOMPARE(m->property("cloudServerIP").toString(), QString());
        QVERIFY(m->setProperty("cloudServerIP", "127.0.0.9:40000"));
        QCOMPARE(QSettings().value("CloudServerIP").toString(), QString("127.0.0.9:40000"));
        QCOMPARE(changed.size(), 1);
        m->setCloudUser("u9");
        QCOMPARE(m->cloudUser(), QString("u9"));
        QVERIFY(!m->cloudSavePwd());
        m->setCloudSavePwd(true);
        QCOMPARE(QSettings().value("CloudSavePwd").toInt(), 1);
        QVERIFY(m->cloudSavePwd());
        m->setCloudSavePwd(false);
        QCOMPARE(QSettings().value("CloudSavePwd").toInt(), 0);
        m->setCloudPwd("p1");
        QCOMPARE(m->cloudPwd(), QString("p1"));
        // Any argument other than 0 (here 1 and 7) gives the password set in memory; 0 reads the
        // stored CloudPwd setting.
        QCOMPARE(m->cloudPwd(1), QString("p1"));
        QSettings().setValue("CloudPwd", "stored");
        QCOMPARE(m->cloudPwd(0), QString("stored"));
        QCOMPARE(m->cloudPwd(7), QString("p1"));
        QCOMPARE(m->openid(), QString());
        QSettings().setValue("openid", "abc");
        QCOMPARE(m->openid(true), QString("abc"));
    }

    void digests()
    {
        // An empty input gives an empty result in both modes.
        QCOMPARE(m->md5Code("", false), QString());
        QCOMPARE(m->md5Code("", true), QString());
        QCOMPARE(m->md5Code("123456", false), QString("e10adc3949ba59abbe56e057f20f883e"));
        const QStringList phones{"13800138000", "15912345678", "18600000001"};
        bool ok = false;
        // The peer gets the alphabet followed by the phone numbers and prints one value per line;
        // SkipEmptyParts drops the empty part after the last newline.
        const QStringList expected =
            QString::fromUtf8(testsupport::runPeer("openid.py", QStringList{kAlphabet} + phones, {}, &ok))
                .split('\n', Qt::SkipEmptyParts);
        QVERIFY(ok);
        QCOMPARE(expected.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Each derived value is 12 characters long.
            QCOMPARE(expected.at(i).size(), 12);
            QCOMPARE(m->md5Code(phones.at(i).toUtf8(), true), expected.at(i));
        }
        // the statement's acceptance stores the value derived from the phone number
        m->agreeStatement(phones.at(0));
        QCOMPARE(m->openid(), expected.at(0));
    }

    void groupAssignment()
    {
        // The assignments below use group indexes 0 to 2, so at least three groups must exist.
        while (m->screenGroups().size() < 3)
            m->addScreen();
        auto lists = [this] {
            QList<QStringList> out;
            for (const ScreenGroup *g : m->screenGroups())
                out << g->usedControllerNum;
            return out;
        };
        QCOMPARE(m->cloudCardUsedScreenIndex("101"), 0); // unassigned reads as group 0
        m->setCloudCardUsedScreenIndex("101", 1);
        m->setCloudCardUsedScreenIndex("202", 1);
        m->setCloudCardUsedScreenIndex("303", 0);
        QCOMPARE(m->cloudCardUsedScreenIndex("101"), 1);
        QCOMPARE(m->cloudCardUsedScreenIndex("303"), 0);
        // moving to its own group puts it once, at the end
        m->setCloudCardUsedScreenIndex("101", 1);
        QCOMPARE(lists(), (QList<QStringList>{{"303"}, {"202", "101"}, {}}));
        // Moving 202 to group 2 also takes it out of group 1, so it stays in one list only.
        m->setCloudCardUsedScreenIndex("202", 2);
        QCOMPARE(lists(), (QList<QStringList>{{"303"}, {"101"}, {"202"}}));
        // an index outside the groups changes nothing
        m->setCloudCardUsedScreenIndex("101", 3);
        m->setCloudCardUsedScreenIndex("101", -1);
        QCOMPARE(lists(), (QList<QStringList>{{"303"}, {"101"}, {"202"}}));
    }

    void screenScanPara()
    {
        m->addScreen();
        // The reference value comes straight from group 1's current screen; three dashes mean four
        // fields.
        const QString para = m->screenGroups().at(1)->currentScreen()->cloudScreenPara();
        QCOMPARE(m->cloud_ScreenScanPara(1), para);
        QVERIFY(para.count('-') == 3);
        // Index 2 and index -1 both give an empty string.
        QCOMPARE(m->cloud_ScreenScanPara(2), QString());
        QCOMPARE(m->cloud_ScreenScanPara(-1), QString());
    }
};

SORVANE_NETWORK_TEST_MAIN(TestCloudAccount)
#include "tst_account.moc"
