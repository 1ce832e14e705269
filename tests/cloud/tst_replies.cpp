/*
 * Drives a logged-in LEDManager against a FakeCloud whose scenario describes three devices, and
 * checks how the server's answers and frames pushed from devices turn into state, signals and
 * messages. init builds a new manager and starts the fake before each test. cleanup requires the
 * fake to have logged no protocol problems, then destroys both and resets KAVTimings, so a
 * shortened wait stays within its test. Tests steer the fake with script (an answer for a
 * request), fault (a disturbance of its next answer) and push (an unasked frame, from the server
 * for sender 0 or else from that device), then read back with received and log. Signals are
 * observed through QSignalSpy or a SignalRecorder that keeps every emission in order.
 */
#include "app/LEDManager.h"
#include "comm/KAVCommand.h"
#include "comm/KAVTimings.h"
#include "comm/TCPClient.h"
#include "model/KAVScreen.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>

using testsupport::fromHex;

namespace {
// The hex digest as text, the form in which the fake reports each password it received.
QString md5(const char *text) { return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex()); }
} // namespace

// The answers of the fake cloud server and of the fake cards behind it, as the program
// turns them into state and messages.
class TestCloudReplies : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    // Both are made anew by init and destroyed by cleanup; programReadBack replaces the fake with
    // one of its own scenario.
    std::unique_ptr<LEDManager> m;
    std::unique_ptr<testsupport::FakeCloud> cloud;

    static QJsonObject scenario()
    {
        // Device 101 is on line with version bytes 17 and 35 and a renewal mark, 202 is off line
        // with a renewal mark, and 303 has card code 207, which is 0xCF.
        return QJsonDocument::fromJson(R"({
            "accounts": [{"code": "u1", "password": "pw", "id": 4660}],
            "devices": [
              {"number": 101, "text1": "Hall", "text2": "101", "text3": "1-16-64-32", "cardCode": 0,
               "version": [17, 35], "online": 1, "renewal": true},
              {"number": 202, "text1": "Gate", "text2": "202", "text3": "0-8-32-16", "renewal": true,
               "online": 0},
              {"number": 303, "text2": "303", "cardCode": 207}]})").object();
    }
    bool loggedIn()
    {
        // Logs in through the helper and empties the fake's record, so each test sees only its own
        // requests.
        return testsupport::cloudLogin(m.get(), *cloud, "u1", "pw") && cloud->clear();
    }
    // The rows of clientStateChanged: number, text 2, isLast.
    static QStringList rows(const SignalRecorder &rec)
    {
        QStringList out;
        for (const auto &e : rec.entries())
            if (e.name == "clientStateChanged")
                out << QString("%1/%2/%3").arg(e.args.at(0).toString(), e.args.at(2).toString(),
                                               e.args.at(9).toBool() ? "last" : "-");
        return out;
    }
    // Each send state as "number:text", leaving out the interim "Sending..." states.
    static QStringList statuses(const SignalRecorder &rec)
    {
        QStringList out;
        for (const auto &e : rec.entries())
            if (e.name == "sendByNetStateChanged" && e.args.at(1).toString() != testsupport::managerText("Sending..."))
                out << e.args.at(0).toString() + ":" + e.args.at(1).toString();
        return out;
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&m_engine);
        cloud = std::make_unique<testsupport::FakeCloud>();
        QString error;
        QVERIFY2(cloud->start(scenario(), &error), qPrintable(error));
    }
    void cleanup()
    {
        // Checked before the fake is destroyed, so that a protocol problem fails the test that
        // just ran.
        if (cloud)
            QCOMPARE(cloud->problems(), QJsonArray());
        m.reset();
        cloud.reset();
        // Some tests set a shorter answer wait globally; the reset keeps it from reaching the next
        // test.
        KAVTimings::reset();
    }

    void loginFailures_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message"); // "" for none
        // The common start of a failed login's message; each row appends its reason.
        const QString failed = testsupport::managerText("Login") + " " + testsupport::managerText("Failed") + "\n" + testsupport::managerText("Reason") + ":";
        QTest::newRow("0") << 0 << failed + testsupport::managerText("PwdWrong");
        QTest::newRow("2") << 2 << failed + testsupport::managerText("UserNotExit");
        // Result 3 shows no message at all.
        QTest::newRow("3") << 3 << "";
        QTest::newRow("4") << 4 << testsupport::managerText("anotherLogin");
        QTest::newRow("5") << 5 << testsupport::managerText("UserDisabled");
        // An unknown result code gives the start of the message with no reason.
        QTest::newRow("9") << 9 << failed;
    }
    void loginFailures()
    {
        QFETCH(int, result);
        QFETCH(QString, message);
        m->setCloudServerIP(cloud->address());
        m->setCommunicationMode(3);
        // The fake answers Login with the given result code instead of success.
        QVERIFY(cloud->script("Login", {{"result", result}}));
        SignalRecorder rec(m.get());
        m->cloud_Login("u1", "pw");
        // Waits for two events in total, then gives any late one a moment more.
        QTRY_VERIFY(rec.count("commandResult") + rec.count("cloudStatusChanged") >= 2);
        QTest::qWait(100);
        QCOMPARE(rec.count("commandResult"), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(rec.entries().at(rec.indexOf("commandResult")).args, (QVariantList{0, message}));
        // the connect's change, and the login asked for again (3) or the link gone (4)
        QCOMPARE(rec.count("cloudStatusChanged"), result == 3 || result == 4 ? 2 : 1);
        QCOMPARE(m->cloudStatus(), result == 4 ? 0 : 1);
        QCOMPARE(bool(m->cloudConnection()), result != 4);
        QCOMPARE(rec.count("cloudOperate"), 0);
        const QJsonObject sent = cloud->received("Login").at(0).toObject();
        // Whatever the outcome, the password went out as its MD5 hex digest.
        QCOMPARE(sent.value("digest").toString(), md5("pw"));
    }

    void loginSuccess()
    {
        m->setCloudServerIP(cloud->address());
        m->setCommunicationMode(3);
        SignalRecorder rec(m.get());
        m->cloud_Login("u1", "pw");
        QTRY_COMPARE(m->cloudStatus(), 2);
        QCOMPARE(m->cloudId(), 4660u);
        // Among these three signals only: the caption changes twice, around two status changes and
        // the login's cloudOperate.
        QCOMPARE(rec.namesAmong({"cloudStatusChanged", "cloudOperate", "btnFindCaptionChanged"}),
                 (QStringList{"btnFindCaptionChanged", "cloudStatusChanged", "cloudStatusChanged", "cloudOperate",
                              "btnFindCaptionChanged"}));
        // Operation 0 with "1" reports the login.
        QCOMPARE(rec.entries().at(rec.indexOf("cloudOperate")).args, (QVariantList{0, "1"}));
        // cloudPwd(1) returns the password of the session.
        QCOMPARE(m->cloudPwd(1), QString("pw"));
        QVERIFY(m->btnFindCaption().startsWith(testsupport::managerText("LoginOK")));
        // every later frame carries the id
        m->cloud_GetDevices();
        QTRY_COMPARE(cloud->received("GetDevice").size(), 1);
        QCOMPARE(cloud->received("GetDevice").at(0).toObject().value("sender").toInt(), 4660);
    }

    void registration()
    {
        m->setCloudServerIP(cloud->address());
        m->setCommunicationMode(3);
        QSignalSpy operate(m.get(), &LEDManager::cloudOperate);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->cloud_Register("new1", "Name", "secret", "13800000000");
        QTRY_COMPARE(operate.size(), 1);
        // Operation 18 with an empty text reports a successful registration.
        QCOMPARE(operate.at(0), (QVariantList{18, ""}));
        const QJsonObject sent = cloud->received("Register").at(0).toObject();
        QCOMPARE(sent.value("digest").toString(), md5("secret"));
        QCOMPARE(sent.value("phone").toString(), QString("13800000000"));
        // u1 already exists in the scenario, so this registration fails with UserExist under code
        // 18.
        m->cloud_Register("u1", "Name", "secret", "1");
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), 18);
        QCOMPARE(results.at(0).at(1).toString(),
                 testsupport::managerText("Register") + " " + testsupport::managerText("Failed") + "\n" + testsupport::managerText("Reason") + ":" + testsupport::managerText("UserExist"));
        QCOMPARE(m->cloudStatus(), 1); // registering logs nobody in
    }

    void addDevice()
    {
        // Adds screen groups until index 2 exists.
        while (m->screenGroups().size() < 3)
            m->addScreen();
        QVERIFY(loggedIn());
        SignalRecorder rec(m.get());
        // Adds 101 with an empty name for screen group 2.
        m->cloud_AddDevice("101", "", 2);
        QTRY_COMPARE(rec.count("cloudOperate"), 1);
        // With an empty name, the number itself is sent as the name.
        QCOMPARE(cloud->received("AddController").at(0).toObject().value("name").toString(), QString("101"));
        QCOMPARE(m->cloudCardUsedScreenIndex("101"), 2);
        QCOMPARE(m->screenGroups().at(2)->usedControllerNum, QStringList{"101"});
        const QVariantList args = rec.entries().at(rec.indexOf("clientStateChanged")).args;
        // The number, the scenario's three texts, then 1 for a device on line.
        QCOMPARE(args.mid(0, 5), (QVariantList{"101", "Hall", "101", "1-16-64-32", 1}));
        // Card code 0 is named through the current screen.
        QCOMPARE(args.at(5).toString(), m->currentScreen()->cardName(0));
        // Version bytes 17 and 35 are shown as v1.23, and the last field marks the single record
        // as the last.
        QCOMPARE(args.mid(6), (QVariantList{"v1.23", "", "", true}));
        // Operation 2 with "1" is the add's success.
        QCOMPARE(rec.entries().at(rec.indexOf("cloudOperate")).args, (QVariantList{2, "1"}));
        // a number the server does not know
        rec.clear();
        m->cloud_AddDevice("999", "x", 1);
        QTRY_COMPARE(rec.count("commandResult"), 1);
        QCOMPARE(rec.entries().at(rec.indexOf("commandResult")).args, (QVariantList{2, testsupport::managerText("CannotAddTheController")}));
        // A number the server refused is tied to no screen group, and its lookup answers 0.
        QCOMPARE(m->cloudCardUsedScreenIndex("999"), 0);
        QCOMPARE(m->screenGroups().at(1)->usedControllerNum, QStringList());
    }

    void deviceLists_data()
    {
        QTest::addColumn<QJsonObject>("script");
        QTest::addColumn<QStringList>("expected");
        // records limits the fake's answer to that many devices.
        QTest::newRow("none") << QJsonObject{{"records", 0}} << QStringList();
        QTest::newRow("one") << QJsonObject{{"records", 1}} << QStringList{"101/101/last"};
        QTest::newRow("three") << QJsonObject{} << QStringList{"101/101/-", "202/202/-", "303/303/last"};
        // truncate cuts the answer so that only two records stay whole, the second then marked
        // last.
        QTest::newRow("truncated") << QJsonObject{{"truncate", 2}} << QStringList{"101/101/-", "202/202/last"};
    }
    void deviceLists()
    {
        QFETCH(QJsonObject, script);
        QFETCH(QStringList, expected);
        QVERIFY(loggedIn());
        QVERIFY(cloud->script("GetDevice", script));
        SignalRecorder rec(m.get());
        m->cloud_GetDevices();
        // the renewal list is asked for after every device list; its answer marks the devices
        QTRY_COMPARE(rec.count("clientPaymentIsRequired"), 1);
        QCOMPARE(rows(rec), expected);
        QCOMPARE(cloud->received("Renewal").size(), 1);
        // Only 101 and 202 carry a renewal mark in the scenario.
        QCOMPARE(rec.entries().at(rec.indexOf("clientPaymentIsRequired")).args, QVariantList{"101,202"});
    }

    // A card type code of 0x80 and above (0xCF is a model of the firmware table) is a model
    // like any other: the list comes whole and names the card.
    void modelCodesPast0x7F()
    {
        QVERIFY(loggedIn());
        SignalRecorder rec(m.get());
        m->cloud_GetDevices();
        QTRY_COMPARE(rec.count("clientPaymentIsRequired"), 1);
        QCOMPARE(rows(rec), (QStringList{"101/101/-", "202/202/-", "303/303/last"}));
        // The name the screen gives card code 0xCF, the 207 of device 303.
        const QString name = m->currentScreen()->cardName(0xCF);
        QVERIFY(!name.isEmpty());
        for (const auto &e : rec.entries())
            if (e.name == "clientStateChanged" && e.args.at(0).toString() == "303")
                QCOMPARE(e.args.at(5).toString(), name);
    }

    void refreshCountsOnline()
    {
        QVERIFY(loggedIn());
        QJsonArray numbers;
        for (int i = 0; i < 200; ++i)
            numbers.append(5000 + i);
        // The fake answers the on-line test with 200 numbers, none of them from the selection.
        QVERIFY(cloud->script("TestOLStatus", {{"numbers", numbers}}));
        SignalRecorder rec(m.get());
        // The empty and the non-numeric entries drop out, so only 101 and 202 are asked about.
        m->setClientNum("101,,x,202");
        m->cloud_Refresh();
        // Both selected devices first report off line, then each of the 200 answered numbers on
        // line: 202 signals.
        QTRY_COMPARE(rec.count("cloudOLStateChanged"), 202);
        const int first = rec.indexOf("cloudOLStateChanged");
        QCOMPARE(rec.entries().at(first).args, (QVariantList{"101", false}));
        // The third signal is the first number answered.
        QCOMPARE(rec.entries().at(rec.indexOf("cloudOLStateChanged", first + 2)).args, (QVariantList{"5000", true}));
        const QJsonObject sent = cloud->received("TestOLStatus").at(0).toObject();
        QCOMPARE(sent.value("numbers").toArray(), (QJsonArray{101, 202}));
        // a count larger than the numbers present is cut to them
        QVERIFY(cloud->script("TestOLStatus", {{"numbers", QJsonArray{7, 8}}, {"count", 500}}));
        rec.clear();
        m->cloud_Refresh();
        QTRY_COMPARE(rec.count("cloudOLStateChanged"), 4);
        QTest::qWait(100);
        QCOMPARE(rec.count("cloudOLStateChanged"), 4);
    }

    void passwordChange_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<int>("result");
        QTest::newRow("remembered, changed") << true << 1;
        QTest::newRow("not remembered, changed") << false << 1;
        QTest::newRow("remembered, refused") << true << 0;
        QTest::newRow("not remembered, refused") << false << 0;
    }
    void passwordChange()
    {
        QFETCH(bool, remember);
        QFETCH(int, result);
        // Whether the password is remembered decides what cloudPwd() returns after the change.
        m->setCloudSavePwd(remember);
        if (remember)
            m->setCloudPwd("pw");
        QVERIFY(loggedIn());
        QVERIFY(cloud->script("ModifyPwd", {{"result", result}}));
        QSignalSpy operate(m.get(), &LEDManager::cloudOperate);
        // Operation 0 takes the old and the new password joined by the system separator.
        m->cloud_Operate(0, "pw" + m->systemSeparator() + "n3w");
        // The new password is taken as the session's at once, before any answer arrives.
        QCOMPARE(m->cloudPwd(1), QString("n3w"));
        QTRY_COMPARE(operate.size(), 1);
        const QJsonObject sent = cloud->received("ModifyPwd").at(0).toObject();
        QCOMPARE(sent.value("old").toString(), md5("pw"));
        QCOMPARE(sent.value("new").toString(), md5("n3w"));
        QCOMPARE(operate.at(0).at(0).toInt(), 8);
        if (result == 1) {
            QCOMPARE(operate.at(0).at(1).toString(), testsupport::managerText("ChangePwdSuccess"));
            QCOMPARE(m->cloudPwd(1), QString("n3w"));
            // A successful change reaches the remembered password only when remembering is on;
            // otherwise it stays empty.
            QCOMPARE(m->cloudPwd(), remember ? QString("n3w") : QString());
        } else {
            QCOMPARE(operate.at(0).at(1).toString(),
                     testsupport::managerText("ModifyPwd") + " " + testsupport::managerText("Failed") + "\n" + testsupport::managerText("Reason") + ":" + testsupport::managerText("PwdWrong"));
            // the password of the login stays the current one, remembered or not
            QCOMPARE(m->cloudPwd(1), QString("pw"));
            QCOMPARE(m->cloudPwd(), remember ? QString("pw") : QString());
        }
    }

    void logoutAndDrop()
    {
        QVERIFY(loggedIn());
        SignalRecorder rec(m.get());
        // Operation 2 logs out: status 0, no message, one status change and one caption change.
        m->cloud_Operate(2, "");
        QTRY_COMPARE(m->cloudStatus(), 0);
        QCOMPARE(rec.count("commandResult"), 0);
        QCOMPARE(rec.count("cloudStatusChanged"), 1);
        QCOMPARE(rec.count("btnFindCaptionChanged"), 1);
        QVERIFY(!m->cloudConnection());
        // The account id is forgotten with the link.
        QCOMPARE(m->cloudId(), 0u);
        // the server drops the link: the same reset
        QVERIFY(loggedIn());
        rec.clear();
        // The fake drops the link at its next answer, which the device-list request below brings
        // out.
        QVERIFY(cloud->fault("drop"));
        m->cloud_GetDevices();
        QTRY_COMPARE(m->cloudStatus(), 0);
        QCOMPARE(rec.count("cloudStatusChanged"), 1);
        QCOMPARE(rec.count("btnFindCaptionChanged"), 1);
        // which the operator is told, unlike a log-out
        QVERIFY(rec.indexOf("commandResult") >= 0);
        QCOMPARE(rec.entries().at(rec.indexOf("commandResult")).args,
                 (QVariantList{0, testsupport::managerText("CloudConnectionLost")}));
        // sending without a link only asks for the login
        rec.clear();
        m->cloud_GetDevices();
        // With no link, the request emits only cloudStatusChanged.
        QCOMPARE(rec.names(), QStringList{"cloudStatusChanged"});
        // a new address drops a connected link
        QVERIFY(loggedIn());
        // Setting the address, even to the same one, drops a connected link.
        m->setCloudServerIP(cloud->address());
        QTRY_COMPARE(m->cloudStatus(), 0);
        // leaving cloud mode drops it too
        QVERIFY(loggedIn());
        m->setCommunicationMode(1);
        QTRY_VERIFY(!m->cloudConnection());
        // The client object goes too, not only the connection.
        QTRY_COMPARE(m->findChildren<TCPClient *>().size(), 0);
    }

    void programReadBack_data()
    {
        QTest::addColumn<int>("slot");
        QTest::newRow("simple, single or dual colour") << 0;
        QTest::newRow("simple, full colour") << 1;
        QTest::newRow("professional, single or dual colour") << 2;
        QTest::newRow("professional, full colour") << 3;
    }
    void programReadBack()
    {
        // Each row picks one of group 0's four screen slots.
        QFETCH(int, slot);
        // the document of a screen of that slot's edition and colour class
        KAVScreen *model = m->screenGroups().at(0)->screen(slot);
        QVERIFY(model);
        QCOMPARE(ScreenGroup::slotOf(model), slot);
        // The slot's own screen, written as compact JSON, becomes device 101's stored program,
        // while 202 stores an array, which is no screen document.
        const QJsonObject doc = m->writeScreenJson(model);
        const QString text = QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
        QJsonObject sc = scenario();
        QJsonArray devices = sc.value("devices").toArray();
        QJsonObject d0 = devices.at(0).toObject();
        d0.insert("program", text);
        devices.replace(0, d0);
        QJsonObject d1 = devices.at(1).toObject();
        d1.insert("program", "[1, 2]");
        devices.replace(1, d1);
        sc.insert("devices", devices);
        // Assigning destroys the fake that init started, and cleanup then checks only this one.
        cloud = std::make_unique<testsupport::FakeCloud>();
        QString error;
        QVERIFY2(cloud->start(sc, &error), qPrintable(error));
        QVERIFY(loggedIn());
        QSignalSpy operate(m.get(), &LEDManager::cloudOperate);
        // a wrong length field, and a document that is no screen, change nothing
        ScreenGroup *group = m->screenGroups().at(0);
        // A copy of the screen pointers, to tell later which slots were replaced.
        const auto before = group->screens;
        // lengthDelta 1 makes the fake's length field one more than the program it sends, which
        // the reader refuses.
        QVERIFY(cloud->script("GetProgramFile", {{"lengthDelta", 1}}));
        m->setClientNum("101");
        m->cmd_readProgram();
        // settle lets the manager's pending exchanges run out before the next step.
        QVERIFY(m->exchanges().settle(60000));
        m->cloud_GetProgramFile("202");
        // The bad length for 101 and the array from 202 both give operation 14 with the read-back
        // failure.
        QTRY_COMPARE(operate.size(), 2);
        for (const auto &a : operate)
            QCOMPARE(a, (QVariantList{14, testsupport::managerText("CannotReadBackProgram")}));
        QVERIFY(group->screens == before);
        // the read-back of the controller's program through the cloud
        SignalRecorder rec(m.get());
        // The script applied to one answer only, so this read of 101 gets the whole document.
        m->cmd_readProgram();
        QVERIFY(m->exchanges().settle(60000));
        QTRY_COMPARE(operate.size(), 3);
        QCOMPARE(operate.last(), (QVariantList{14, testsupport::managerText("SuccessReadProgram")}));
        QVERIFY(rec.count("currentScreenNameChanged") >= 1);
        // The document read back lands in its own slot, which becomes current, while the other
        // slots keep their screens.
        QCOMPARE(group->curIndex, slot);
        QVERIFY(group->screens.at(slot) != before.at(slot));
        QCOMPARE(m->currentScreen(), group->screens.at(slot));
        for (int i = 0; i < 4; ++i)
            if (i != slot)
                QVERIFY(group->screens.at(i) == before.at(i));
        QCOMPARE(cloud->received("GetProgramFile").at(0).toObject().value("number").toInt(), 101);

        // after a send the selection is "number@screen": the request still names the device
        const int asked = cloud->received("GetProgramFile").size();
        m->setClientNum("101@0");
        m->cmd_readProgram();
        QVERIFY(m->exchanges().settle(60000));
        QTRY_COMPARE(operate.size(), 4);
        QCOMPARE(operate.last(), (QVariantList{14, testsupport::managerText("SuccessReadProgram")}));
        QCOMPARE(cloud->received("GetProgramFile").size(), asked + 1);
        QCOMPARE(cloud->received("GetProgramFile").last().toObject().value("number").toInt(), 101);
        // nothing chosen: said, not silently dropped
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->setClientNum("");
        m->cmd_readProgram();
        QVERIFY(m->exchanges().settle(60000));
        // An empty selection gives a single result.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), testsupport::managerText("CannotFindControllerNoneTicked"));
    }

    void uploadAnswers()
    {
        QVERIFY(loggedIn());
        SignalRecorder rec(m.get());
        m->setClientNum("101,202");
        // no queue entry is being sent: the selection's devices
        QVERIFY(cloud->push(0, fromHex("00 0F 01")));
        QTRY_COMPARE(statuses(rec).size(), 2);
        QCOMPARE(statuses(rec), (QStringList{"101:" + testsupport::managerText("UploadSuccess"), "202:" + testsupport::managerText("UploadSuccess")}));
        QCOMPARE(rec.count("net_ScreenParaChanged"), 0);
        rec.clear();
        // Result 0 followed by 0x65 and 0xCA, that is 101 and 202: those devices are still
        // sending.
        QVERIFY(cloud->push(0, fromHex("00 0F 00 000065 0000CA 00")));
        QTRY_COMPARE(statuses(rec).size(), 2);
        QCOMPARE(statuses(rec), (QStringList{"101:" + testsupport::managerText("controllerIsSending"), "202:" + testsupport::managerText("controllerIsSending")}));
        // codes above 22 by number
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QVERIFY(cloud->push(0, fromHex("00 28 00")));
        QTRY_COMPARE(results.size(), 1);
        // 0x28 is 40, reported as "40 Failed" under code 40.
        QCOMPARE(results.at(0), (QVariantList{40, "40 " + testsupport::managerText("Failed")}));
    }

    // Every request someone waits for ends: a silent server or an answer that is none
    // fails the request with a message, and a login without its account id is no login.
    void unansweredRequests()
    {
        // A shorter answer wait for this test only, since cleanup resets it.
        KAVTimings t;
        t.cloudAnswerMs = 1500;
        KAVTimings::set(t);
        const QString failed = testsupport::managerText("Failed") + "\n" + testsupport::managerText("Reason") + ":";
        const QString noAnswer = failed + testsupport::managerText("CloudNoValidAnswer");
        m->setCloudServerIP(cloud->address());
        m->setCommunicationMode(3);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy waiting(m.get(), &LEDManager::cloudWaitingChanged);
        // stall makes the fake stop answering.
        QVERIFY(cloud->fault("stall"));
        m->cloud_Login("u1", "pw");
        // the pages can show that an answer is awaited (the link first), until the wait ends
        QVERIFY(m->cloudWaiting());
        QCOMPARE(waiting.size(), 1);
        QTRY_COMPARE(m->cloudStatus(), 1);
        QVERIFY(m->cloudWaiting());
        QCOMPARE(waiting.size(), 1);
        // The single result comes once cloudAnswerMs has passed, well within the ten seconds
        // allowed.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 10000);
        QCOMPARE(results.at(0), (QVariantList{0, testsupport::managerText("Login") + " " + failed
                                                     + testsupport::managerText("CloudNoAnswerWithin")}));
        QVERIFY(!m->cloudWaiting());
        // The end of the wait is the second change.
        QCOMPARE(waiting.size(), 2);
        // the silent link is dropped, so the login popup comes back for another try
        QTRY_COMPARE(m->cloudStatus(), 0);
        QTest::qWait(200);
        QCOMPARE(results.size(), 1);

        results.clear();
        // The raw payload replaces the fake's answer to Login.
        QVERIFY(cloud->script("Login", {{"hex", "000001"}})); // success, but no account id
        m->cloud_Login("u1", "pw");
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.at(0), (QVariantList{0, testsupport::managerText("Login") + " " + noAnswer}));
        // nobody is logged in: the link is closed as after a time-out, without a second message
        QTRY_COMPARE(m->cloudStatus(), 0);
        QVERIFY(!m->cloudConnection());
        QTest::qWait(t.cloudAnswerMs + 500); // answered, if badly: no time-out follows
        QCOMPARE(results.size(), 1);
    }

    // A refresh the server never answers: the devices keep the states last known (none turns
    // off line at the question), and the operator is told that nothing came.
    void silentRefreshKeepsTheStates()
    {
        KAVTimings t;
        t.cloudAnswerMs = 1500;
        KAVTimings::set(t);
        QVERIFY(loggedIn());
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        SignalRecorder rec(m.get());
        m->setClientNum("101,202");
        QVERIFY(cloud->fault("stall"));
        m->cloud_Refresh();
        // Asking changes no device's state.
        QCOMPARE(rec.count("cloudOLStateChanged"), 0);
        QVERIFY(m->cloudWaiting());
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 10000);
        QCOMPARE(results.at(0),
                 (QVariantList{20, testsupport::managerText("TestOLStatus") + " " + testsupport::managerText("Failed")
                                       + "\n" + testsupport::managerText("Reason") + ":"
                                       + testsupport::managerText("CloudNoAnswerWithin") + "\n"
                                       + testsupport::managerText("lastKnownStatesKept")}));
        // The time-out changes none either, and the waiting flag ends.
        QCOMPARE(rec.count("cloudOLStateChanged"), 0);
        QVERIFY(!m->cloudWaiting());
    }

    // The link drops in the middle of an upload: the operator is told, the run ends for its
    // devices, and after a new login a send is taken.
    void dropDuringUpload()
    {
        QVERIFY(loggedIn());
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        // Every state text of each device, in order.
        QMap<QString, QStringList> states;
        connect(m.get(), &LEDManager::sendByNetStateChanged, this,
                [&states](QString num, QString text, int) { states[num] << text; });
        QVERIFY(cloud->fault("drop"));
        // "101@0" selects device 101 for screen 0, the form a selection takes after a send.
        m->setClientNum("101@0");
        m->sendData();
        QTRY_COMPARE_WITH_TIMEOUT(m->cloudStatus(), 0, 20000);
        // The walk through the send queue stops with the link.
        QVERIFY(!m->sendQueueWalking());
        QCOMPARE(states.value("101").last(), testsupport::managerText("SendFailed"));
        QVERIFY(states.value("101").contains(testsupport::managerText("Uploading")));
        // Only the lost link is told as a result; the failed send shows in the device's states.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), testsupport::managerText("CloudConnectionLost"));
        QVERIFY(testsupport::cloudLogin(m.get(), *cloud, "u1", "pw"));
        m->sendData();
        // After a new login the second send runs to success with no further result.
        QTRY_COMPARE_WITH_TIMEOUT(states.value("101").last(), testsupport::managerText("UploadSuccess"), 20000);
        QCOMPARE(results.size(), 1);
    }

    void deviceRules_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("expected"); // statuses, then "result:" entries, "ol:" entries
        const QString sendSuccess = testsupport::managerText("SendSuccess");
        // One-byte answers: 88 a success, F0 a data error, FE a controller that cannot be upgraded
        // over the net, 10 a capacity message, 89 an on-line mark, and any other byte nothing.
        QTest::newRow("88") << "88" << QStringList{"101:" + sendSuccess};
        QTest::newRow("F0") << "F0" << QStringList{"101:" + testsupport::managerText("dataError")};
        QTest::newRow("FE") << "FE" << QStringList{"101:" + testsupport::managerText("cannotUpgradeNetController")};
        QTest::newRow("10") << "10"
                            << QStringList{"101:The controller cannot hold the programs' 0.01 MB. Delete some program "
                                           "content and send them again."};
        QTest::newRow("89") << "89" << QStringList{"ol:101"};
        QTest::newRow("other byte") << "55" << QStringList();
        // Three bytes give a success and a result of the card's name and version; @0 is replaced
        // by the name of card code 0.
        QTest::newRow("3 bytes") << "00 11 23" << QStringList{"101:" + sendSuccess, "result:0:@0 v1.23"};
        // Four bytes only carry values while a read is pending, and none is here.
        QTest::newRow("4 bytes, no read") << "01 02 00 10" << QStringList();
        // 0x64 done of 0x190, that is 100 of 400, shown with its percent; done equal to the total
        // shows nothing, nor does a frame whose byte 14 announces more bytes.
        QTest::newRow("progress") << "AA55AA55 FF05 00000190 00000064 0000" << QStringList{"101:100/400 25.00%"};
        QTest::newRow("progress done") << "AA55AA55 FF05 00000190 00000190 0000" << QStringList();
        QTest::newRow("progress short") << "AA55AA55 FF05 00000190 00000064 0200" << QStringList();
        // An F00232 frame with 9F gives a success and a product-version result under 253; another
        // code in that place gives nothing.
        QTest::newRow("info 9F") << "AA55AA55 F00232 9F 0000 04" << QStringList{"101:" + sendSuccess, "result:253:product_ver:"};
        QTest::newRow("other frame") << "AA55AA55 F00232 77 0000 04" << QStringList();
    }
    void deviceRules()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, expected);
        QVERIFY(loggedIn());
        // A queue entry for 101 under key "0", so that the push has a job to answer to.
        auto job = std::make_shared<LEDManager::SendJob>();
        job->targets = QStringList{"101"};
        job->data = "12345";
        m->sendQueue().insert("0", job);
        SignalRecorder rec(m.get());
        // The frame arrives as if sent by device 101.
        QVERIFY(cloud->push(101, fromHex(payload)));
        const auto seen = [&] {
            QStringList got = statuses(rec);
            for (const auto &e : rec.entries()) {
                if (e.name == "commandResult")
                    got << QString("result:%1:%2").arg(e.args.at(0).toInt()).arg(e.args.at(1).toString());
                if (e.name == "cloudOLStateChanged" && e.args.at(1).toBool())
                    got << "ol:" + e.args.at(0).toString();
            }
            return got;
        };
        // @0 stands for the name of card code 0.
        for (QString &s : expected)
            s.replace("@0", m->currentScreen()->cardName(0));
        // what the push sets off, however slowly it comes, and a moment for anything more
        testsupport::waitFor([&] { return seen().size() >= expected.size(); });
        QTest::qWait(300);
        QCOMPARE(seen(), expected);
        // Every settled send state carries 1 as its third argument.
        for (const auto &e : rec.entries())
            if (e.name == "sendByNetStateChanged" && e.args.at(1).toString() != testsupport::managerText("Sending..."))
                QCOMPARE(e.args.at(2).toInt(), 1);
        // Empties the queue this row filled.
        m->sendQueue().clear();
    }

    void followUps()
    {
        QVERIFY(loggedIn());
        // kind 1: the stored schedule after the 88 of each waiting device
        m->postSendAction().code = 1;
        m->postSendAction().schedule = "1,08:00,20:00";
        // Only devices listed as waiting get the follow-up.
        m->postSendAction().waiting = QStringList{"101"};
        SignalRecorder rec(m.get());
        QVERIFY(cloud->push(101, fromHex("88")));
        QTRY_COMPARE(cloud->received("relay").size(), 1);
        QByteArray expected;
        // The expected relay is the schedule frame built from the same text.
        KAVCommand().timerPower(expected, "1,08:00,20:00");
        QCOMPARE(cloud->received("relay").at(0).toObject().value("payload").toString(),
                 QString::fromLatin1(expected.toHex()));
        // Once sent, the follow-up is over and its code returns to 0.
        QCOMPARE(m->postSendAction().code, 0);
        // the fake card answers the schedule with 88: now a success
        QTRY_COMPARE(statuses(rec), QStringList{"101:" + testsupport::managerText("SendSuccess")});
        // kind 2: the data check of the device's own queue entry
        QVERIFY(cloud->clear());
        auto job = std::make_shared<LEDManager::SendJob>();
        job->targets = QStringList{"202"};
        // Forty bytes of data, the input of the data-check frame.
        job->data = QByteArray(40, '\x11');
        m->sendQueue().insert("0", job);
        m->postSendAction().code = 2;
        m->postSendAction().waiting = QStringList{"202"};
        QVERIFY(cloud->push(202, fromHex("88")));
        QTRY_COMPARE(cloud->received("relay").size(), 1);
        KAVCommand().dataCheck(expected, job->data);
        QCOMPARE(cloud->received("relay").at(0).toObject().value("payload").toString(),
                 QString::fromLatin1(expected.toHex()));
        // The fake logs the relay under the label "data check".
        QCOMPARE(cloud->received("relay").at(0).toObject().value("card_name").toString(), QString("data check"));
        m->sendQueue().clear();
    }

    void pendingRead()
    {
        // a read of kind 4 is pending: four bytes from a device are its two values
        QVERIFY(loggedIn());
        m->setClientNum("101");
        // A read of kind 4 is relayed to 101 and left pending.
        m->readCmdSetting(4);
        QVERIFY(m->exchanges().settle(60000));
        QCOMPARE(m->pendingReadType(), 4);
        QTRY_COMPARE(cloud->received("relay").size(), 1);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QVERIFY(cloud->push(101, fromHex("01 02 00 10")));
        QTRY_COMPARE(results.size(), 1);
        // 0x0102 and 0x0010 are 258 and 16, joined by a bar under code 0x87.
        QCOMPARE(results.at(0), (QVariantList{0x87, "258|16"}));
    }

    void streamFaults()
    {
        QVERIFY(loggedIn());
        SignalRecorder rec(m.get());
        // A fault is for the fake's next answer: each device list is followed by the renewal
        // request, whose answer has to be out before the next fault is asked for.
        auto renewalsAnswered = [this] {
            int n = 0;
            for (const QJsonValue &v : cloud->log()) {
                const QJsonObject e = v.toObject();
                n += e.value("dir").toString() == "out"
                     && e.value("decoded").toObject().value("answer").toString() == "Renewal";
            }
            return n;
        };
        const int renewals = renewalsAnswered();
        // With split the answer still has to give the three rows.
        QVERIFY(cloud->fault("split"));
        m->cloud_GetDevices();
        QTRY_COMPARE(rows(rec).size(), 3);
        QTRY_COMPARE(renewalsAnswered(), renewals + 1);
        rec.clear();
        // With two the rows reach six and two more renewals are answered, so both device lists
        // were read.
        QVERIFY(cloud->fault("two"));
        m->cloud_GetDevices();
        QTRY_COMPARE(rows(rec).size(), 6);
        QTRY_COMPARE(renewalsAnswered(), renewals + 3);
        // a frame declaring more than any frame may hold ends the link
        QVERIFY(cloud->fault("huge"));
        m->cloud_GetDevices();
        QTRY_COMPARE(m->cloudStatus(), 0);
    }

    // Seeded random and mutated payloads from the server and from devices.
    void robustness()
    {
        QVERIFY(loggedIn());
        // Seeds that resemble server answers and device frames; each round takes one and replaces,
        // shortens or alters it.
        const QList<QByteArray> seeds{
            fromHex("00 07 01 01 03 0A 01 000065 00 11 23") + "H101" + "1-16-64-32",
            fromHex("00 02 01 01 000065 0001 03 00 25 12 05") + "a101",
            fromHex("00 14 00 05 00000001 00000002"), fromHex("00 21 01 000065"), fromHex("00 0E 01 00000002") + "{}",
            fromHex("00 0F 00 000065"), fromHex("00 00 01 00 00 12 34"), fromHex("AA55AA55 FF05 00000190 00000064 0000"),
            fromHex("AA55AA55 F00232 01") + QByteArray(28, 1), fromHex("A5 00 A5 00 E1 02 88 00 11 22")};
        // A fixed seed, so that a failing round comes again.
        QRandomGenerator rng(4401);
        m->setClientNum("101");
        for (int i = 0; i < 5000; ++i) {
            QByteArray p = seeds.at(int(rng.bounded(seeds.size())));
            // Kind 0 is up to 39 random bytes, kind 1 a random shorter prefix, and kinds 2 and 3
            // three bytes changed at random places.
            const int kind = int(rng.bounded(4));
            if (kind == 0) {
                p = QByteArray(int(rng.bounded(40)), 0);
                for (char &c : p)
                    c = char(rng.bounded(256));
            } else if (kind == 1 && !p.isEmpty()) {
                p.truncate(int(rng.bounded(p.size())));
            } else if (!p.isEmpty()) {
                for (int k = 0; k < 3; ++k)
                    p[int(rng.bounded(p.size()))] = char(rng.bounded(256));
            }
            const bool server = rng.bounded(2) == 0;
            // straight into the handler: nothing of it may read past the payload
            if (p.size() >= 2 && quint8(p.at(1)) == 0 && server)
                p[1] = 7; // not a login: the test keeps its session
            // a copy of exactly its size, so that under the address sanitizer a read past the
            // payload is a read past its block (a truncated array keeps its old capacity)
            m->cloud_DataReceived(0, server ? "0" : "101", "4660", 0, QByteArray(p.constData(), p.size()));
        }
        // After the 5000 payloads the session is still logged in.
        QCOMPARE(m->cloudStatus(), 2);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestCloudReplies)
#include "tst_replies.moc"
