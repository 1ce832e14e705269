/*
 * Integration tests that drive LEDManager commands against a fake controller (FakeCard) and a fake
 * cloud server (FakeCloud). Each test checks the frames the fakes log, in hex, against frames
 * built by KAVCommand. It also checks the messages LEDManager emits through commandResult and
 * related signals. initTestCase fixes the clock, shortens the timeouts and starts both fakes and
 * one manager, which all tests share. Most tests begin with freshSession to clear the fake's log
 * and pick a communication mode. Many then wait with exchanges().settle before reading the logs.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVClock.h"
#include "support/FakeCard.h"
#include "support/FakeCloud.h"
#include "support/RenderSupport.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>

#include <functional>

// Commands to a direct-mode controller (the fake on its hotspot network): the frame the
// controller receives after the login, and the one message each command reports.
static const char kCard[] = "D4E5F6";
// Power schedule: the first entry is enabled, the second disabled.
static const char kPowerSchedule[] = "1,08:00,20:00|0,14:00,18:00";
// Brightness schedule entries as flag, time, level.
static const char kBrightSchedule[] = "1,06:00,15|1,12:00,8|0,18:00,0|1,21:00,15";

class TestCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::FixedClock> m_clock;
    // A single fake card serves both the hotspot transport ("direct") and the local network
    // ("lan"). Its log is the evidence for every test.
    testsupport::FakeCard m_fake;
    testsupport::FakeCloud m_cloud;
    QQmlEngine m_engine;
    // Created after the fakes have started and destroyed before the card stops in cleanupTestCase.
    std::unique_ptr<LEDManager> m_m;

    // Frames the card received that are neither probes nor logins.
    QStringList commandFrames()
    {
        QStringList out;
        // receivedCommands already leaves out probes and logins, so only frames from commands are
        // left.
        for (const auto v : m_fake.receivedCommands("direct"))
            out << v.toObject().value("hex").toString();
        return out;
    }

    // Pairs a manager slot with the KAVCommand builder for the frame the card should see.
    // reportsSuccess says whether a successful send emits SendSuccess.
    struct Row
    {
        std::function<void(LEDManager *)> call;
        std::function<void(const KAVCommand &, QByteArray &)> frame;
        bool reportsSuccess;
    };
    // Returned as a map so the data function and the test can look up the same row by name.
    QMap<QString, Row> rows() const
    {
        return {
            {"setBright 9", {[](LEDManager *m) { m->cmd_setBright(9); },
                             [](const KAVCommand &c, QByteArray &f) { c.setBright(f, 9); }, true}},
            {"setFrequency 3", {[](LEDManager *m) { m->cmd_setFrequency(3); },
                                [](const KAVCommand &c, QByteArray &f) { c.setFrequency(f, 3); }, true}},
            {"Brightening 1", {[](LEDManager *m) { m->cmd_Brightening(1); },
                               [](const KAVCommand &c, QByteArray &f) { c.brightening(f, 1); }, true}},
            {"closeWiFi 1", {[](LEDManager *m) { m->cmd_setCloseWiFi(1); },
                             [](const KAVCommand &c, QByteArray &f) { c.closeWiFi(f, 1, true); }, true}},
            {"test AllBright", {[](LEDManager *m) { m->cmd_test_AllBright(); },
                                [](const KAVCommand &c, QByteArray &f) { c.testPattern(f, 2); }, false}},
            {"test Left", {[](LEDManager *m) { m->cmd_test_Left(); },
                           [](const KAVCommand &c, QByteArray &f) { c.testPattern(f, 0); }, false}},
            {"test exit", {[](LEDManager *m) { m->cmd_test_exit(); },
                           [](const KAVCommand &c, QByteArray &f) { c.timerPowerOn(f); }, false}},
            {"TracingPoint 1", {[](LEDManager *m) { m->cmd_TracingPoint(1); },
                                [](const KAVCommand &c, QByteArray &f) { c.tracingPoint(f, 1); }, true}},
            {"correctiontime", {[](LEDManager *m) { m->cmd_correctiontime(); },
                                [](const KAVCommand &c, QByteArray &f) { c.correctTime(f); }, true}},
            {"powerOn now", {[](LEDManager *m) { m->cmd_powerOn(true); },
                             [](const KAVCommand &c, QByteArray &f) { c.powerOn(f); }, true}},
            {"powerOn timed", {[](LEDManager *m) { m->cmd_powerOn(); },
                               [](const KAVCommand &c, QByteArray &f) { c.timerPowerOn(f); }, true}},
            {"powerDown now", {[](LEDManager *m) { m->cmd_powerDown(true); },
                               [](const KAVCommand &c, QByteArray &f) { c.powerOff(f); }, true}},
            {"powerDown timed", {[](LEDManager *m) { m->cmd_powerDown(); },
                                 [](const KAVCommand &c, QByteArray &f) { c.timerPowerOff(f); }, true}},
            {"timerBright", {[](LEDManager *m) { m->cmd_timerBright(kBrightSchedule); },
                             [](const KAVCommand &c, QByteArray &f) { c.timerBright(f, kBrightSchedule); }, true}},
            {"SetWeiTiao 1028", {[](LEDManager *m) { m->cmd_test_SetWeiTiao(1028); },
                                 [](const KAVCommand &c, QByteArray &f) { c.testSetWeiTiao(f, 1028); }, false}},
        };
    }


    // Entries of the fake's log that came in on a transport, with the given command name.
    QList<QJsonObject> entries(const QString &transport, const QString &key, const QString &value)
    {
        // Only entries with direction "in" (sent to the card) count. key and value select by
        // logged name or command.
        QList<QJsonObject> out;
        for (const auto v : m_fake.received(transport)) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() == "in" && e.value(key).toString() == value)
                out << e;
        }
        return out;
    }
    // Payloads of the rpac frames the card received on the local network, in hex.
    QStringList lanPayloads()
    {
        QStringList out;
        for (const auto v : m_fake.received("lan")) {
            const QJsonObject e = v.toObject();
            // The log keeps the frame in hex. unpackRpac strips the rpac wrapping in place and
            // returns false for frames that are not rpac, which are skipped.
            QByteArray frame = QByteArray::fromHex(e.value("hex").toString().toLatin1());
            if (e.value("dir").toString() == "in" && KAVPublicTools::unpackRpac(frame))
                out << QString::fromLatin1(frame.toHex().toUpper());
        }
        return out;
    }
    // The first signal argument is the command code as uchar, the second the text. A negative code
    // keeps every message.
    QStringList messagesOf(const QSignalSpy &spy, int code = -1)
    {
        QStringList out;
        for (const auto &args : spy)
            if (code < 0 || int(args.at(0).value<uchar>()) == code)
                out << args.at(1).toString();
        return out;
    }
    // Clears the fake's log, sets the mode and the matching password, and selects the card with
    // its hotspot address. Every test scenario starts from here.
    void freshSession(int mode)
    {
        m_fake.ask({{"op", "clear"}});
        m_m->setCommunicationMode(mode);
        m_m->directLink().password = "secret99";
        m_m->setClientNum(kCard);
        m_m->controllerList().ensure(kCard)->ip = QHostAddress("192.168.47.1");
    }
    // Cloud mode logged in to the fake cloud server, devices 101 and 102 selected.
    bool cloudSession()
    {
        // Mode 3 is cloud. A new login happens only when the status is not 2, so repeated calls
        // reuse the session.
        freshSession(3);
        if (m_m->cloudStatus() != 2 && !testsupport::cloudLogin(m_m.get(), m_cloud, "u1", "pw"))
            return false;
        // Both fake cloud devices are selected, so every command goes out to each of them.
        m_m->setClientNum("101,102");
        // The cloud log is cleared after the login so that only the command's relays remain.
        return m_cloud.clear();
    }
    // Frames the fake cloud server relayed to a device, in order ("number:HEX").
    QStringList relayed()
    {
        QStringList out;
        for (const QJsonValue v : m_cloud.received("relay")) {
            const QJsonObject e = v.toObject();
            // The receiver number and the payload in upper-case hex make each entry easy to
            // compare.
            out << QString::number(e.value("receiver").toInt()) + ':' + e.value("payload").toString().toUpper();
        }
        return out;
    }
    // Builds a frame and returns it as upper-case hex, the form the fake's log uses.
    static QString hexOf(const std::function<void(QByteArray &)> &build)
    {
        QByteArray f;
        build(f);
        return QString::fromLatin1(f.toHex().toUpper());
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        // Shorter connect, write and reply timeouts keep the no-answer cases fast.
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        // Fixed clock, so the clock frames the manager sends match frames built here with
        // KAVCommand().correctTime.
        m_clock = std::make_unique<testsupport::FixedClock>(QDateTime(QDate(2026, 4, 4), QTime(4, 4, 4)));
        // The card on the hotspot network. Its number and password match kCard and freshSession,
        // and it expects enciphered frames.
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "192.168.47.1", "netmask": "255.255.255.0", "number": "D4E5F6",
             "name": "Hotspot", "password": "secret99", "encrypted": true}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "k0", {"192.168.47.2/24"}, &error), qPrintable(error));
        const QJsonObject cloud = QJsonDocument::fromJson(R"({"accounts": [{"code": "u1", "password": "pw", "id": 77}],
            "devices": [{"number": 101}, {"number": 102}]})").object();
        QVERIFY2(m_cloud.start(cloud, &error), qPrintable(error));
        // The manager starts in direct mode (0).
        m_m = testsupport::freshManager(&m_engine);
        m_m->setCommunicationMode(0);
    }
    void cleanupTestCase()
    {
        // The clock is dropped before the manager, and the fake card is stopped after it.
        m_clock.reset();
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // Each command row runs three times: direct with the right password, direct with a wrong one,
    // and in mode 4 (Bluetooth).
    void slotByMode_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        for (const QString &name : rows().keys()) {
            QTest::newRow(qPrintable(name + " direct")) << name << 0 << "secret99";
            QTest::newRow(qPrintable(name + " wrong password")) << name << 0 << "nomatch1";
            QTest::newRow(qPrintable(name + " bluetooth")) << name << 4 << "secret99";
        }
    }
    // Sends one command and checks the frames the card receives and the messages emitted.
    void slotByMode()
    {
        QFETCH(QString, slot);
        QFETCH(int, mode);
        QFETCH(QString, password);
        // The row is looked up by name because the data column can only carry the key.
        const Row row = rows().value(slot);
        m_fake.ask({{"op", "clear"}});
        m_m->setCommunicationMode(mode);
        m_m->directLink().password = password;
        // Removes the stored "Find" setting before the call.
        QSettings().remove(tr("Find"));
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        row.call(m_m.get());
        // The wait lets any frame reach the card before its log is read.
        QTest::qWait(150);
        // Only direct mode with the card's password gets past the login. In every other case no
        // command frame is expected.
        const bool accepted = mode == 0 && password == "secret99";
        QStringList expectedFrames;
        if (accepted) {
            KAVCommand c;
            // The manager enciphers in direct mode, so the expected frame is built with the flag
            // at 1.
            c.setEncrypt(1);
            QByteArray f;
            row.frame(c, f);
            expectedFrames << QString::fromLatin1(f.toHex().toUpper());
        }
        QTRY_COMPARE(commandFrames(), expectedFrames); // write-only frames are logged once read
        const auto messages = [&results] {
            QStringList out;
            for (const auto &args : results)
                out << args.at(1).toString();
            return out;
        };
        QStringList expected;
        // Only rows marked reportsSuccess emit SendSuccess. Test-pattern rows stay silent.
        if (accepted && row.reportsSuccess)
            expected << tr("SendSuccess");
        // A failed login in direct mode emits this single message. Bluetooth emits nothing.
        if (mode == 0 && !accepted)
            expected << "error_PasswordWrong";
        // the card's answer may come after its frame was logged
        QTRY_COMPARE(messages(), expected);
    }

    // Fine adjustment: the read reports both values, a step is silent on a bare 88.
    void fineAdjustment()
    {
        // The card answers a read with its default value 01020010.
        freshSession(0);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // 0 reads the current values and 1 steps once. Each call is settled before the next.
        m_m->cmd_test_WeiTiao(0);
        QVERIFY(m_m->exchanges().settle(60000));
        m_m->cmd_test_WeiTiao(1);
        QVERIFY(m_m->exchanges().settle(60000));
        // The four answer bytes give two 16-bit values: 0x0102 = 258 and 0x0010 = 16. The step
        // adds no message.
        QCOMPARE(messagesOf(results), QStringList{"258|16"});
        // The message carries the command code 0x87.
        QCOMPARE(int(results.at(0).at(0).value<uchar>()), 0x87);
        QCOMPARE(entries("direct", "name", "fine adjust step").size(), 1);
        // A read answered with anything but four bytes shows nothing.
        QVERIFY(m_fake.set(0, {{"fineAdjust", "0102"}}));
        m_m->cmd_test_WeiTiao(0);
        QVERIFY(m_m->exchanges().settle(60000));
        // Still the single earlier message.
        QCOMPARE(results.size(), 1);
        // Restores the card's default answer for the local-network check below.
        QVERIFY(m_fake.set(0, {{"fineAdjust", "01020010"}}));
        // On the local network the reply comes back from the pool.
        freshSession(1);
        m_m->cmd_test_WeiTiao(0);
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(messagesOf(results).size(), 2);
        QCOMPARE(messagesOf(results).last(), QString("258|16"));
        // Exactly one rpac payload: the read frame, built with enciphering on by default.
        QCOMPARE(lanPayloads(), QStringList{hexOf([](QByteArray &f) { KAVCommand().testWeiTiao(f, 0); })});
    }

    // The padded password is reported only when a return is wanted and no data follows the
    // operation.
    void wifiPassword_data()
    {
        QTest::addColumn<bool>("needReturn");
        QTest::addColumn<bool>("sendsDataAfter");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("reported") << true << false << QStringList{"ab~~~~~~"};
        QTest::newRow("no return wanted") << false << false << QStringList{};
        QTest::newRow("data follows") << true << true << QStringList{};
    }
    void wifiPassword()
    {
        QFETCH(bool, needReturn);
        QFETCH(bool, sendsDataAfter);
        QFETCH(QStringList, messages);
        freshSession(0);
        // The data-follows flag is read when the command starts, so it is cleared again right
        // after the call.
        m_m->setNeedToSendDataAfterOperator(sendsDataAfter);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy set(m_m.get(), &LEDManager::wifiPasswordSet);
        QCOMPARE(m_m->cmd_changeWifiPwd("ab", needReturn), -1); // the answer comes aside
        m_m->setNeedToSendDataAfterOperator(false);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(set.size(), 1);
        // Argument 0 of wifiPasswordSet is the result code.
        QCOMPARE(set.at(0).at(0).toInt(), 0);
        // Written without a reply: the card logs it when it has read it.
        QTRY_COMPARE(entries("direct", "command", "wifi password").size(), 1);
        const auto got = entries("direct", "command", "wifi password");
        QCOMPARE(got.first().value("text").toString(), QString("ab~~~~~~")); // deciphered by the card
        QCOMPARE(got.first().value("verdict").toString(), QString("ok"));
        QCOMPARE(messagesOf(results), messages);
        if (!messages.isEmpty())
            QCOMPARE(int(results.at(0).at(0).value<uchar>()), 0x77);
        // After the change, the manager logs in with the padded new password.
        QCOMPARE(m_m->directLink().password, QString("ab~~~~~~"));
        // Only in direct mode.
        freshSession(1);
        // Outside direct mode the call returns 0 and sends nothing on either transport.
        QCOMPARE(m_m->cmd_changeWifiPwd("ab", true), 0);
        QTest::qWait(100);
        QCOMPARE(m_fake.received("lan").size() + entries("direct", "command", "wifi password").size(), 0);
    }

    // The Wi-Fi name goes only to a direct-mode card. The other modes send nothing and report
    // nothing.
    void wifiName()
    {
        freshSession(0);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_changeWifiName("Shop 7");
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(entries("direct", "command", "wifi name").size(), 1);
        const auto got = entries("direct", "command", "wifi name");
        QCOMPARE(got.first().value("text").toString(), QString("Shop 7"));
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).at(0).value<uchar>()), 0x80);
        // Modes 1, 2 and 3 must neither send frames nor emit messages.
        for (int mode : {1, 2, 3}) {
            freshSession(mode);
            m_m->cmd_changeWifiName("Shop 8");
            QVERIFY(m_m->exchanges().settle(60000));
        }
        QTest::qWait(100);
        QCOMPARE(m_fake.received("lan").size() + m_fake.received("direct").size(), 0);
        // Still only the message from the direct send.
        QCOMPARE(results.size(), 1);
    }

    // type 1 is the first step, which needs an 88 answer. type 0 is the popup button. An empty
    // answer makes the card drop the frame.
    void initCard_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        // An 88 answer to the first step gives initSuccessOn8. Any other answer gives
        // initMustIn1Min.
        QTest::newRow("first step, 88") << 1 << "88" << "initSuccessOn8";
        QTest::newRow("first step, other") << 1 << "10" << "initMustIn1Min";
        QTest::newRow("popup button") << 0 << "88" << "SendSuccess";
        // reported once, naming who did not answer
        QTest::newRow("first step, no answer") << 1 << "" << LEDManager::tr("didNotAnswer").arg(LEDManager::tr("theControllerAt").arg("192.168.47.1"));
    }
    // Sets the card's answer or a drop fault, sends the init frame, and checks that exactly one
    // message comes back.
    void initCard()
    {
        QFETCH(int, type);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        freshSession(0);
        // With no answer set, the fake drops direct frames, so the manager's reply timeout runs
        // out.
        if (answer.isEmpty())
            QVERIFY(m_fake.setFault(0, QJsonObject{{"transport", "direct"}, {"kind", "drop"}}));
        else
            QVERIFY(m_fake.set(0, {{"initAnswer", answer}}));
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_test_InitCard(type);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messagesOf(results), QStringList{message});
        // The frame goes out once even when unanswered, with no retry.
        QCOMPARE(entries("direct", "name", "init card").size(), 1);
        // The first step needs no login: nothing but the frame went out.
        if (type == 1)
            QCOMPARE(m_fake.received("direct").size(), 1);
        // Restores the default answer for later tests.
        QVERIFY(m_fake.set(0, {{"initAnswer", "88"}}));
    }

    // Power schedule in every mode: a clock frame, then the schedule frame.
    void timerPower()
    {
        QByteArray clock, schedule;
        // Built now, while the fixed clock holds, so the manager's clock frame will match it.
        KAVCommand().correctTime(clock);
        KAVCommand().timerPower(schedule, kPowerSchedule);
        const QStringList both{QString::fromLatin1(clock.toHex().toUpper()),
                               QString::fromLatin1(schedule.toHex().toUpper())};
        // Direct: clock frame, then the schedule, then one message.
        freshSession(0);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_timerPower(kPowerSchedule);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(commandFrames(), both);
        QCOMPARE(entries("direct", "name", "timer power").size(), 1);
        // The two frames produce one message between them, not one each.
        QCOMPARE(messagesOf(results), QStringList{tr("SendSuccess")});
        // Local network: the same two frames to the one selected controller.
        freshSession(1);
        // On the local network, progress is reported per controller through sendByNetStateChanged
        // and not through commandResult.
        QSignalSpy states(m_m.get(), &LEDManager::sendByNetStateChanged);
        m_m->cmd_timerPower(kPowerSchedule);
        QVERIFY(m_m->exchanges().settle(60000));
        // the controller's row follows it as every command: sending, then the answer
        QTRY_COMPARE(states.size(), 2);
        QCOMPARE(states.first().at(1).toString(), tr("Sending..."));
        QCOMPARE(states.last().at(1).toString(), tr("SendSuccess"));
        QCOMPARE(lanPayloads(), both);
        // A number with no known controller fails on its own row.
        m_m->setClientNum("NOTHERE");
        m_m->cmd_timerPower(kPowerSchedule);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(states.last().at(0).toString(), QString("NOTHERE"));
        QCOMPARE(states.last().at(1).toString(), tr("SendFailed"));
        // Server and cloud modes: the clock frame goes out, the schedule waits for its answer.
        QVERIFY(cloudSession());
        m_m->cmd_timerPower(kPowerSchedule);
        QVERIFY(m_m->exchanges().settle(60000));
        // Code 1 means a schedule is waiting. It goes to each listed device once that device
        // acknowledges the clock frame.
        QCOMPARE(m_m->postSendAction().code, 1);
        QCOMPARE(m_m->postSendAction().schedule, QString(kPowerSchedule));
        QCOMPARE(m_m->postSendAction().waiting, (QStringList{"101", "102"}));
        // each device's 88 through the cloud sends it the schedule once
        QTRY_COMPARE(relayed().size(), 4);
        QStringList got = relayed();
        QCOMPARE(got.filter("101:"), (QStringList{"101:" + both.at(0), "101:" + both.at(1)}));
        QCOMPARE(got.filter("102:"), (QStringList{"102:" + both.at(0), "102:" + both.at(1)}));
        // Once every device has been served, the pending action is cleared.
        QCOMPARE(m_m->postSendAction().code, 0);
        QVERIFY(m_m->postSendAction().schedule.isEmpty());
        // Nothing is left to send, so no follow-up goes to device 101.
        QVERIFY(!m_m->sendFollowUp("101"));
        // Bluetooth: nothing at all.
        freshSession(4);
        m_m->cmd_timerPower(kPowerSchedule);
        QVERIFY(m_m->exchanges().settle(60000));
        QTest::qWait(100);
        // Bluetooth sends nothing to the fake card.
        QCOMPARE(m_fake.log().size(), 0);
        // The count is still the direct message from the start of the test.
        QCOMPARE(messagesOf(results).size(), 1);
        // Clears the pending action so later tests start without one.
        m_m->postSendAction() = LEDManager::PostSendAction();
    }

    // The heartbeat interval goes out as a 02 33 frame. 0x32 in the frame is the 50 passed in.
    void heartbeat()
    {
        // Expected rpac payload: preamble, 02 33, then the item bytes and the end byte 04.
        const QString frame = "AA55AA550233030132" "04";
        freshSession(1);
        m_m->cmd_setHeratBeat("50");
        QTRY_COMPARE(lanPayloads(), QStringList{frame});
        // The card stores item 03 from the frame.
        QCOMPARE(entries("lan", "command", "lan write").first().value("stored").toArray().first().toString(),
                 QString("03"));
        // In cloud mode the same frame is relayed to the selected device.
        QVERIFY(cloudSession());
        m_m->setClientNum("101");
        m_m->cmd_setHeratBeat("50");
        QTRY_COMPARE(relayed(), QStringList{"101:" + frame});
        QVERIFY(m_cloud.clear());
        // Bluetooth mode has no cloud link: the login is asked for, nothing is sent
        freshSession(4);
        // Waits until switching to mode 4 has dropped the cloud connection.
        QTRY_VERIFY(!m_m->cloudConnection());
        QSignalSpy status(m_m.get(), &LEDManager::cloudStatusChanged);
        m_m->cmd_setHeratBeat("50");
        // With no cloud link, the manager asks for a login once by emitting a status change, and
        // sends nothing.
        QCOMPARE(status.size(), 1);
        QTest::qWait(100);
        QCOMPARE(m_cloud.received().size(), 0);
    }

    // The screen-parameter text reaches the controller as one 97 08 frame; on the local network
    // only the first selected controller gets it and stays selected.
    void scanParameters()
    {
        // The current screen's parameter text, which also fixes the expected 97 08 frame.
        const QString para = m_m->currentScreen()->paraString(true);
        const QString frame = hexOf([&](QByteArray &f) { KAVCommand().setScanPara(f, para); });
        QStringList values;
        // The card logs each value as a byte, so the expected list keeps only the low 8 bits.
        for (const QString &v : para.split(','))
            values << QString::number(v.toInt() & 0xFF);
        freshSession(1);
        // Two controllers and a trailing comma. Only the first gets the frame, and the selection
        // shrinks to it.
        m_m->setClientNum(QString(kCard) + ",A1B2C3,");
        QSignalSpy named(m_m.get(), &LEDManager::currentScreenNameChanged);
        m_m->cmd_setScanPara(para);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(m_m->clientNum(), QString(kCard));
        QTRY_COMPARE(lanPayloads(), QStringList{frame});
        const auto got = entries("lan", "name", "scan parameters");
        QCOMPARE(got.first().value("values").toString(), values.join(','));
        QCOMPARE(got.first().value("verdict").toString(), QString("ok"));
        // Direct: the same frame after the login, and no message.
        freshSession(0);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_setScanPara(para);
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(commandFrames(), QStringList{frame});
        QCOMPARE(results.size(), 0);
        // A screen-parameter change in the editor sends its new text.
        m_fake.ask({{"op", "clear"}});
        // Flipping OE is a parameter change, so the manager sends the new parameter text by
        // itself.
        m_m->setScreenOE(m_m->currentScreen()->oe() ? 0 : 1);
        QTRY_COMPARE(commandFrames(), QStringList{hexOf([&](QByteArray &f) {
                     KAVCommand().setScanPara(f, m_m->currentScreen()->paraString(true)); })});
        // Cloud mode does not send scan parameters to the card.
        freshSession(3);
        m_m->cmd_setScanPara(para);
        QVERIFY(m_m->exchanges().settle(60000));
        QTest::qWait(100);
        QCOMPARE(m_fake.log().size(), 0);
        QCOMPARE(named.size(), 3 + 1);
    }

    // Configuration replies come in either framing: F0 02 32 or 02 32 xx.
    void configuration()
    {
        // The fake answers in both reply framings. Both must parse into the same message.
        for (const char *form : {"F0", "0232"}) {
            QVERIFY(m_fake.set(0, {{"lanForm", form}}));
            freshSession(1);
            // Items keyed by configuration code. Only these have values; the other fields show
            // empty or default text.
            QVERIFY(m_fake.set(0, {{"networkItems", QJsonObject{{"9F", "251205"}, {"A0", "07"},
                                                                  {"A2", "0000001F00000002"},
                                                                  {"A3", "383631"}, {"A4", "FF"},
                                                                  {"A7", "00000064"}}}}));
            QSignalSpy results(m_m.get(), &LEDManager::commandResult);
            m_m->cmd_readConfig(kCard);
            QVERIFY(m_m->exchanges().settle(60000));
            QTRY_COMPARE(results.size(), 1);
            // Configuration results carry the code 0xFD.
            QCOMPARE(int(results.at(0).at(0).value<uchar>()), 0xFD);
            const QString card = m_m->cardNameText(0x25);
            // Each field is a translated label followed by a colon and the value, and the fields
            // are joined with '|'.
            auto l = [](const char *key) { return QCoreApplication::translate("LEDManager", key) + ':'; };
            QCOMPARE(results.at(0).at(1).toString().split('|'),
                     (QStringList{l("product_ver") + card + " v2.05", l("model_signal") + "31,2", l("model_imei") + "861",
                                  l("model_iccid") + QCoreApplication::translate("LEDManager", "Nothing"),
                                  l("model_imsi"), l("model_number"), l("model_service") + "100",
                                  l("model_location") + "0,0,0", l("model_type") + "7", l("model_ver")}));
            // The query asks for every configuration item, in the order the card logs them.
            QCOMPARE(entries("lan", "command", "lan query").first().value("items").toString(),
                     QString("9F03A208A318A418A510A610A704A80CA001A118"));
        }
        // Restores the default framing and clears the items.
        QVERIFY(m_fake.set(0, {{"lanForm", "F0"}, {"networkItems", QJsonObject{}}}));
    }

    // Programmer commands always travel over the hotspot link with a login, whatever the mode.
    void programmerCommand()
    {
        const QString items = "(2)129_(2)1_0;(2)129_(2)3_0";
        freshSession(1); // always direct, whatever the mode
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->sendProgramerCommand(items);
        QVERIFY(m_m->exchanges().settle(60000));
        QByteArray f;
        QVERIFY(KAVCommand().programmerCommand(f, items));
        QCOMPARE(commandFrames(), QStringList{QString::fromLatin1(f.toHex().toUpper())});
        // Success is silent.
        QCOMPARE(results.size(), 0);
        m_fake.ask({{"op", "clear"}});
        m_m->directLink().password = "nomatch1";
        // Removes the stored "Find" setting before the wrong-password send.
        QSettings().remove(tr("Find"));
        m_m->sendProgramerCommand(items);
        QVERIFY(m_m->exchanges().settle(60000));
        // A failed login still gives the password error.
        QCOMPARE(messagesOf(results), QStringList{"error_PasswordWrong"});
    }

    // Every screen-parameter change that the controller must follow reaches it as one 97 08
    // frame with the screen's parameter text; a refused value or the same value sends nothing.
    void parameterChangesReachTheController_data()
    {
        // Each row sets one manager property. A value of -1 stands for the opposite of the current
        // flag value.
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("sent");
        // Rows with sent true must produce exactly one scan-parameter frame; the others none.
        QTest::newRow("width") << "screenWidth" << 256 << true;
        QTest::newRow("height") << "screenHeight" << 48 << true;
        QTest::newRow("OE") << "screenOE" << -1 << true;
        QTest::newRow("data polarity") << "screenDataPolarity" << -1 << true;
        QTest::newRow("card") << "screenCard" << 3 << true;
        QTest::newRow("work mode") << "screenWork" << 1 << true;
        // 65535 is the largest width, the 16-bit maximum.
        QTest::newRow("width 16 bits") << "screenWidth" << 65535 << true;
        // Negative, over 16 bits, and zero height are all refused, so nothing is sent.
        QTest::newRow("width negative") << "screenWidth" << -64 << false;
        QTest::newRow("width beyond 16 bits") << "screenWidth" << 70000 << false;
        QTest::newRow("height 0") << "screenHeight" << 0 << false;
    }
    void parameterChangesReachTheController()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(bool, sent);
        freshSession(0);
        const QByteArray name = property.toLatin1();
        // A flag property is set to the other of 0 and 1, which forces a change.
        if (value == -1) // a flag: the other value
            value = 1 - m_m->property(name.constData()).toInt();
        auto scanFrames = [this] { return entries("direct", "name", "scan parameters"); };
        // Setting the property through QObject runs the same path as the editor.
        m_m->setProperty(name.constData(), value);
        if (sent) {
            QTRY_COMPARE(scanFrames().size(), 1);
            QStringList values;
            // The card logs bytes, so each expected value keeps only its low 8 bits.
            for (const QString &v : m_m->currentScreen()->paraString(true).split(','))
                values << QString::number(v.trimmed().toInt() & 0xFF);
            QCOMPARE(scanFrames().first().value("values").toString(), values.join(','));
            QCOMPARE(scanFrames().first().value("verdict").toString(), QString("ok"));
            // Setting the same value again must not send a second frame.
            m_m->setProperty(name.constData(), m_m->property(name.constData()));
        }
        // Gives any late or unwanted frame time to arrive before the final count.
        QTest::qWait(150);
        QCOMPARE(scanFrames().size(), sent ? 1 : 0);
    }

    // Server mode: the clock frame reaches a card logged in as a client; the schedule waits
    // as the follow-up for that card's acknowledgement.
    void timerPowerThroughTheServer()
    {
        // A second fake card acts as a client that connects to the manager's TCP server.
        testsupport::FakeCard client;
        QString error;
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.0.5", "number": "5566AA", "name": "Gate", "server": "10.47.0.2:36998",
             "heartbeatSeconds": 0.3}]})").object();
        QVERIFY2(client.start(scenario, "k1", {"10.47.0.2/24"}, &error), qPrintable(error));
        // The manager announces a connecting client by emitting clientStateChanged.
        QSignalSpy rows(m_m.get(), &LEDManager::clientStateChanged);
        // Mode 2 starts the server; the test waits up to 10 s for the client to show up.
        m_m->setCommunicationMode(2);
        QTRY_VERIFY_WITH_TIMEOUT(!rows.isEmpty(), 10000);
        m_m->setClientNum("5566AA");
        QSignalSpy states(m_m.get(), &LEDManager::sendByNetStateChanged);
        m_m->cmd_timerPower(kPowerSchedule);
        QVERIFY(m_m->exchanges().settle(60000));
        // As in cloud mode, the schedule is held until the client acknowledges the clock frame.
        QCOMPARE(m_m->postSendAction().code, 1);
        QCOMPARE(m_m->postSendAction().waiting, QStringList{"5566AA"});
        QCOMPARE(m_m->postSendAction().schedule, QString(kPowerSchedule));
        auto clockFrames = [&client] {
            int n = 0;
            for (const auto v : client.received("client"))
                n += v.toObject().value("dir").toString() == "in" && v.toObject().value("command").toString() == "07";
            return n;
        };
        // The clock frame, command 07, reaches the client once.
        QTRY_COMPARE(clockFrames(), 1);
        // the card's 88 brings the schedule, whose own 88 is the success
        QByteArray schedule;
        KAVCommand().timerPower(schedule, kPowerSchedule);
        auto scheduleFrames = [&client, &schedule] {
            QStringList out;
            for (const auto v : client.received("client")) {
                const QJsonObject e = v.toObject();
                if (e.value("dir").toString() == "in" && e.value("name").toString() == "timer power") {
                    QByteArray f = QByteArray::fromHex(e.value("hex").toString().toLatin1());
                    // Frames from the server arrive wrapped in rpac; unwrapping lets them be
                    // compared with the bare frame.
                    KAVPublicTools::unpackRpac(f);
                    out << QString::fromLatin1(f.toHex());
                }
            }
            return out;
        };
        // The client's 88 for the clock frame triggers the schedule, sent once.
        QTRY_COMPARE(scheduleFrames(), QStringList{QString::fromLatin1(schedule.toHex())});
        auto statusTexts = [&states] {
            QStringList out;
            for (const auto &a : states)
                out << a.at(1).toString();
            return out;
        };
        // The 88 for the schedule gives SendSuccess. On failure, the texts received are printed.
        QTRY_VERIFY2(statusTexts().contains(tr("SendSuccess")), qPrintable(statusTexts().join(',')));
        QVERIFY(m_m->postSendAction().waiting.isEmpty());
        QCOMPARE(m_m->postSendAction().code, 0);
        // Stops the server and clears the pending action before the client goes, so later tests
        // start clean.
        m_m->stopTcpServer();
        m_m->postSendAction() = LEDManager::PostSendAction();
        client.stop();
    }

    // One direct session, logged for the record: login, brightness, timer power, Wi-Fi
    // password, a test-scan step.
    void oneDirectSession()
    {
        // Logs the card's view of a whole direct session, one line per frame with its notable
        // fields.
        freshSession(0);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_setBright(0xF0);
        QVERIFY(m_m->exchanges().settle(60000));
        m_m->cmd_timerPower(kPowerSchedule);
        QVERIFY(m_m->exchanges().settle(60000));
        // Direct mode returns -1 and reports the password on the side.
        QCOMPARE(m_m->cmd_changeWifiPwd("ab", true), -1);
        QVERIFY(m_m->exchanges().settle(60000));
        // The password change switched the login to the padded new password, so the card's
        // password is set back.
        m_m->directLink().password = "secret99";
        m_m->setTestScanIndex(0);
        m_m->sendTestScanCmd();
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(entries("direct", "command", "wifi password").size(), 1);
        // Three messages: brightness, timer power and the reported password. The test-scan step
        // adds none.
        QCOMPARE(results.size(), 3);
        QStringList lines;
        for (const auto v : m_fake.received("direct")) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() != "in")
                continue;
            QString line = e.value("command").toString();
            for (const char *key : {"name", "password", "result", "text", "clock", "testBytes", "verdict"})
                if (e.contains(key))
                    line += QStringLiteral(" %1=%2").arg(key, e.value(key).toVariant().toString());
            lines << line;
        }
        qInfo("direct session at the card:\n%s", qPrintable(lines.join('\n')));
        // No frame reached the card before a login.
        QVERIFY(!lines.filter("verdict=not logged in").size());
    }
};

// The network variant of the test main, which the fake cards' address setup requires.
SORVANE_NETWORK_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
