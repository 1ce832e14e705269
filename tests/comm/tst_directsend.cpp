#include "app/KAVDirectSend.h"
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVScreen.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/ScreenFixtures.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A settings reply of the controller: 60 bytes, the length in bytes 0–1, the sum at the end.
QByteArray settingsReply(int card, int scan, int width, int height, bool locked)
{
    QByteArray r(60, '\0');
    r[0] = 0;
    r[1] = 57;
    r[3] = char(scan >> 8);
    r[4] = char(scan);
    r[5] = char(width >> 8);
    r[6] = char(width);
    r[7] = char(height >> 8);
    r[8] = char(height);
    r[28] = locked ? 1 : 0;
    r[30] = char(card);
    r[40] = 0;
    r[41] = 1;
    r[42] = 2;
    quint32 sum = 0;
    for (int i = 2; i <= r.size() - 2; ++i)
        sum += quint8(r[i]);
    r[r.size() - 1] = char(sum);
    return r;
}
} // namespace

// The direct send of play data: the factory-password refusal, the scan-parameter check of
// a locked controller, and the generated data handed to the transfer.
class TestDirectSend : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m;

    // The play data the fake took: its "data" entry, or an empty object.
    QJsonObject dataReceived()
    {
        for (const auto v : m_fake.received("direct")) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() == "in" && e.value("command").toString() == "data")
                return e;
        }
        return QJsonObject();
    }
    bool dataReached() { return !dataReceived().isEmpty(); }
    bool anythingReceived()
    {
        for (const auto v : m_fake.received("direct"))
            if (v.toObject().value("dir").toString() == "in")
                return true;
        return false;
    }
    void card(const QJsonObject &values) { QVERIFY(m_fake.set(0, values)); }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "192.168.47.1", "netmask": "255.255.255.0", "number": "D4E5F6",
             "name": "Hotspot", "password": "secret99", "encrypted": true}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "ds", {"192.168.47.2/24"}, &error), qPrintable(error));
    }
    void init()
    {
        m = testsupport::freshManager(&m_engine);
        m->setCommunicationMode(0);
        m->setInfoContent("Direct 5");
        m->directLink().password = "secret99";
        card({{"password", "secret99"}, {"holdsProgram", false}, {"settings", ""}});
        m_fake.ask({{"op", "clear"}});
    }
    void cleanup() { m.reset(); }
    void cleanupTestCase()
    {
        m_fake.stop();
        KAVTimings::reset();
    }

    // The scan text as the controller's settings reply gives it, with the work-mode rule.
    void scanText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("works");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withWork");
        const QByteArray base = settingsReply(5, 8, 64, 32, true);
        QTest::newRow("work mode kept") << base << 4 << "5|8|0|64|32|0,1,2|1|0|0|0" << true;
        QByteArray work = base;
        work[31] = 6;
        work[59] = char(quint8(work[59]) + 6);
        QTest::newRow("work mode beyond the card's") << work << 4 << "5|8|64|32|0,1,2|1|0|0|0" << false;
        QTest::newRow("work mode within") << work << 7 << "5|8|6|64|32|0,1,2|1|0|0|0" << true;
        QByteArray half = base;
        half[27] = 1;
        half[59] = char(quint8(half[59]) + 1);
        QTest::newRow("width halved") << half << 4 << "5|8|0|32|32|0,1,2|1|0|0|0" << true;
        QByteArray bad = base;
        bad[59] = char(quint8(bad[59]) + 1);
        QTest::newRow("wrong sum") << bad << 4 << "" << true;
        QTest::newRow("short") << base.left(50) << 4 << "" << true;
    }
    void scanText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, works);
        QFETCH(QString, text);
        QFETCH(bool, withWork);
        bool kept = true;
        QCOMPARE(KAVDirectSend::scanText(reply, QVector<int>(256, works), &kept), text);
        if (!text.isEmpty())
            QCOMPARE(kept, withWork);
    }

    // A controller still on its factory password receives nothing.
    void factoryPassword_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QString>("openid");
        QTest::newRow("no account") << false << "";
        QTest::newRow("account") << false << "abc123";
        QTest::newRow("dealer mode") << true << "";
    }
    void factoryPassword()
    {
        QFETCH(bool, ignore);
        QFETCH(QString, openid);
        card({{"password", "40719263"}});
        m->directLink().password = "40719263";
        QSettings().setValue("openid", openid);
        m->setIsIgnoreSimplePassword(ignore);
        QCOMPARE(m->isIgnoreSimplePassword(), ignore);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy dialog(m.get(), &LEDManager::canChangeWiFiPwd);
        QSignalSpy closed(m.get(), &LEDManager::progressDialogClose);
        m->transferPlayDataDirect(0);
        if (ignore) {
            QTRY_COMPARE(dialog.count(), 1);
            QCOMPARE(dialog.at(0).at(0).toString(), QString("40719263"));
            QCOMPARE(closed.count(), 1);
            QVERIFY(m->needToSendDataAfterOperator());
            QCOMPARE(results.count(), 0);
        } else {
            QTRY_COMPARE(results.count(), 1);
            if (openid.isEmpty())
                QCOMPARE(results.at(0), (QVariantList{uchar(0), "PwdMustChange"}));
            else
                QCOMPARE(results.at(0).at(0).value<uchar>(), uchar(34));
        }
        QTest::qWait(100);
        QVERIFY(!dataReached());
    }

    // A locked controller whose parameters differ from the screen's: the screen is locked
    // and nothing is sent, unless the operator released the lock.
    void scanParametersDiffer_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("lock on") << false;
        QTest::newRow("lock released") << true;
    }
    void scanParametersDiffer()
    {
        QFETCH(bool, released);
        card({{"holdsProgram", true},
              {"settings", QString::fromLatin1(settingsReply(99, 3, 640, 48, true).toHex())}});
        if (released) {
            m->setScreenSettingLock(true);
            m->setScreenSettingLock(false);
            QVERIFY(m->settingLockReleased());
        }
        QCOMPARE(m->screenSettingLock(), false);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy locks(m.get(), &LEDManager::screenSettingLockChanged);
        m->transferPlayDataDirect(0);
        if (!released) {
            QTRY_COMPARE(results.count(), 1);
            QCOMPARE(results.at(0), (QVariantList{uchar(0), "scanParaNotEqualNeedReadProgram"}));
            QVERIFY(m->screenSettingLock());
            QCOMPARE(locks.count(), 1);
            QTest::qWait(100);
            QVERIFY(!dataReached());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(dataReached(), 20000);
            QVERIFY(!m->settingLockReleased());
            QVERIFY(!m->screenSettingLock());
        }
    }

    // The data of the screen as it was when the send started reaches the controller, which
    // finds it whole; the controller's phone messages go into the new data's phone section;
    // the controller's code is recorded and the reminder of the password in use is shown.
    void generatedDataReachesTheCard()
    {
        QTemporaryDir dir;
        QFile screen(dir.filePath("held.json"));
        QVERIFY(screen.open(QIODevice::WriteOnly));
        screen.write("{}");
        screen.close();
        card({{"phoneScreen", screen.fileName()}, {"phoneMessage", "DuvUvizeDiz:firstDuvUvizeDiz:second"},
              {"walkPlayData", true}});
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->transferPlayDataDirect(0);
        m->setInfoContent("Changed meanwhile");
        QTRY_VERIFY_WITH_TIMEOUT(results.count() >= 1, 20000);
        QString reminder = testsupport::managerText("Kind reminder: The current controller password is (_data_)");
        reminder.replace("_data_", "secret99");
        QCOMPARE(results.at(0), (QVariantList{uchar(36), reminder}));
        const QJsonObject data = dataReceived();
        QCOMPARE(data.value("verdict").toString(), QString("ok"));
        QCOMPARE(data.value("walk").toString(), QString("ok"));
        QVERIFY(data.value("phoneMessage").toString().startsWith("DuvUvizeDiz:firstDuvUvizeDiz:second"));
        QCOMPARE(m->directLink().modelCode, 0x25);
        // what the controller holds is the transfer image now, and the screen as it was
        const QByteArray memory = QByteArray::fromHex(m_fake.ask({{"op", "memory"}}).value("memory").toString().toLatin1());
        QCOMPARE(memory.mid(2), m->transferImage());
        QFile f(dir.filePath("sent.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m->transferImage());
        f.close();
        bool ok = false;
        const QByteArray out = testsupport::runPeer("playdata.py", {"read", f.fileName(), "--sent"}, {}, &ok);
        QVERIFY(ok);
        const QString json = QJsonDocument::fromJson(out).object()["phone"].toObject()["json"].toString();
        QVERIFY(json.contains("Direct 5"));
        QVERIFY(!json.contains("Changed meanwhile"));
        card({{"memory", ""}, {"walkPlayData", false}, {"phoneScreen", ""}});
    }

    // In dealer mode the reminder after a push offers the factory password back (35); the
    // transfer's progress comes before it, from 20%.
    void dealerReminder()
    {
        m->setIsIgnoreSimplePassword(true);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy progress(m.get(), &LEDManager::progressChanged);
        m->transferPlayDataDirect(0);
        QTRY_VERIFY_WITH_TIMEOUT(results.count() >= 1, 20000);
        QCOMPARE(results.at(0).at(0).value<uchar>(), uchar(35));
        QVERIFY(dataReached());
        QVERIFY(progress.contains(QVariantList{"20.00%", 0, progress.last().at(2), false}));
        QCOMPARE(progress.last().at(0).toString(), QString("99.00%"));
    }

    // Send in direct mode: the screen's check, the hotspot test, then the transfer after
    // the delay asked for.
    void sendDataRoute()
    {
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->sendData(1);
        QVERIFY(!m->sendQueueWalking());
        QTest::qWait(600);
        QVERIFY(!anythingReceived());
        QTRY_VERIFY_WITH_TIMEOUT(results.count() >= 1, 20000);
        QCOMPARE(results.at(0).at(0).value<uchar>(), uchar(36));
        QVERIFY(dataReached());
        m_fake.ask({{"op", "clear"}});
        m->directLink().controllerAddress = "192.168.99.1";
        m->sendData();
        QCOMPARE(results.value(1), (QVariantList{uchar(0), "NoConnectedMsg"}));
        m->directLink().controllerAddress = "192.168.47.1";
        m->currentScreen()->clearPrograms();
        const QString problem = m->checkScreenBeforeSend(m->currentScreen());
        m->sendData();
        QCOMPARE(results.value(2), (QVariantList{uchar(0), problem}));
        QTest::qWait(300);
        QVERIFY(!anythingReceived());
    }

    // Content that had to be cut is said, as on every other road; the data still goes.
    void cutContentIsSaid()
    {
        QTemporaryDir dir;
        fixtures::pictureRepeatedTooOften(m->currentRect(), dir.filePath("p.png"));
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->transferPlayDataDirect(0);
        QTRY_VERIFY_WITH_TIMEOUT(dataReached() && results.count() >= 2, 20000);
        QCOMPARE(results.at(0), (QVariantList{uchar(0), QCoreApplication::translate("GenerateData", "dataCut")}));
        QCOMPARE(results.at(1).at(0).value<uchar>(), uchar(36));
        QCOMPARE(dataReceived().value("verdict").toString(), QString("ok"));
    }

    void wrongPassword()
    {
        m->directLink().password = "nomatch1";
        QSettings().remove(tr("Find"));
        card({{"password", "other777"}});
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->transferPlayDataDirect(0);
        QTRY_VERIFY_WITH_TIMEOUT(results.count() >= 1, 10000);
        QCOMPARE(results.at(0), (QVariantList{uchar(0), "error_PasswordWrong"}));
        QVERIFY(!dataReached());
    }

    // The task drops the last reference to its report on its worker. A result still
    // queued when the report is deleted reaches the manager all the same, without the report.
    void resultOutlivesItsReport()
    {
        m->directLink().password = "nomatch1";
        card({{"password", "other777"}});
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->transferPlayDataDirect(0);
        // the GUI thread takes no event until the task has ended; then the deletion goes first
        QVERIFY(m->exchanges().waitForWorkers(20000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // the freed report's memory taken again and filled, so that reading it shows
        std::vector<std::unique_ptr<char[]>> reuse;
        for (int i = 0; i < 16; ++i) {
            reuse.emplace_back(new char[sizeof(KAVDirectSendReport)]);
            memset(reuse.back().get(), 0xA5, sizeof(KAVDirectSendReport));
        }
        QTRY_COMPARE(results.count(), 1);
        QCOMPARE(results.at(0), (QVariantList{uchar(0), "error_PasswordWrong"}));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestDirectSend)
#include "tst_directsend.moc"
