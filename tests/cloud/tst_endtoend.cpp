/*
 * Drives a real LEDManager against a local fake cloud server from start to finish. Each test logs
 * in, picks devices with setClientNum and starts a send. It then checks two things: what the
 * server recorded, through its uploads and received queries, and which sendByNetStateChanged texts
 * the manager emitted. init builds a fresh manager and starts the server with one account and
 * three devices, the third without a cardCode. Sending is asynchronous, so tests poll with QTRY
 * macros until the expected uploads exist and the send queue has stopped walking.
 */
#include "app/LEDManager.h"
#include "model/KAVClock.h"
#include "model/KAVProgram.h"
#include "model/KAVScreen.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QUrl>


// Sending through the cloud with the real generator: the uploads the fake server takes
// apart, the answers that walk the queue on, automatic sending and a firmware upload.
class TestCloudEndToEnd : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    // The manager under test; init rebuilds it for every test and cleanup destroys it before the
    // server.
    std::unique_ptr<LEDManager> m;
    // The server the manager talks to; it also keeps the requests, uploads, log and problems the
    // tests inspect.
    std::unique_ptr<testsupport::FakeCloud> cloud;

    // Only adds groups until there are count of them and never removes extras. Each index is made
    // current first, so that setInfoContent labels that group, and each group gets a distinct
    // "Screen i" text. Index 0 is left current at the end.
    void groups(int count)
    {
        while (m->screenGroups().size() < count)
            m->addScreen();
        for (int i = 0; i < count; ++i) {
            m->setCurrentScreenIndex(i);
            m->setInfoContent(QString("Screen %1").arg(i));
        }
        m->setCurrentScreenIndex(0);
    }
    // Yields an empty array when the server's answer has no "uploads" key.
    QJsonArray uploads() { return cloud->ask({{"op", "uploads"}}).value("uploads").toArray(); }
    // The play data of an upload, read by the independent reader.
    QJsonObject readPlayData(const QJsonObject &upload)
    {
        // Returns an empty object if the temporary file can't be opened or the reader process
        // fails; callers treat that as the reader refusing the upload.
        QTemporaryFile f;
        if (!f.open())
            return {};
        // The server keeps the upload's bytes as hex text, so they are turned back into bytes
        // before the reader sees them.
        f.write(QByteArray::fromHex(upload.value("data").toString().toLatin1()));
        // Closing flushes the bytes so the separate reader process sees the whole file; the file
        // itself is removed when f leaves scope.
        f.close();
        bool ok = false;
        const QByteArray out = testsupport::runPeer("playdata.py", {"read", f.fileName(), "--sent"}, {}, &ok);
        return ok ? QJsonDocument::fromJson(out).object() : QJsonObject();
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&m_engine);
        cloud = std::make_unique<testsupport::FakeCloud>();
        QString error;
        // Device 303 has no cardCode; firmwareGoesToItsModelOnly relies on this when it expects
        // 303 to be reported as of unknown model.
        QVERIFY2(cloud->start(QJsonDocument::fromJson(R"({
            "accounts": [{"code": "u1", "password": "pw", "id": 4660}],
            "devices": [{"number": 101, "text2": "101", "cardCode": 37}, {"number": 202, "text2": "202", "cardCode": 68},
                        {"number": 303, "text2": "303"}]})").object(), &error),
                 qPrintable(error));
    }
    void cleanup()
    {
        // SORVANE_CLOUD_LOG=<folder>: the fake server's decoded log of each test, for reading
        const QString folder = qEnvironmentVariable("SORVANE_CLOUD_LOG");
        if (!folder.isEmpty()) {
            QFile f(folder + '/' + QTest::currentTestFunction() + ".json");
            if (f.open(QIODevice::WriteOnly))
                f.write(QJsonDocument(cloud->log()).toJson());
        }
        // Any protocol problem the fake server noticed fails the test here, even if its own checks
        // passed.
        QCOMPARE(cloud->problems(), QJsonArray());
        m.reset();
        cloud.reset();
        // Clears the fixed time that automaticSending sets, so it can't leak into later tests.
        KAVClock::reset();
    }

    void sendTwoGroups()
    {
        groups(2);
        QVERIFY(testsupport::cloudLogin(m.get(), *cloud, "u1", "pw"));
        SignalRecorder rec(m.get());
        // Device 101 goes to group 0 and devices 202 and 303 to group 1, so two uploads are
        // expected, one per group.
        m->setClientNum("101@0,202@1,303@1");
        m->sendData();
        // The test waits for the queue to stop as well as for the uploads, so every server answer
        // has been handled before the checks.
        QTRY_VERIFY_WITH_TIMEOUT(uploads().size() == 2 && !m->sendQueueWalking(), 20000);
        const QJsonArray got = uploads();
        for (int i = 0; i < 2; ++i) {
            const QJsonObject u = got.at(i).toObject();
            KAVScreen *screen = m->screenGroups().at(i)->currentScreen();
            const QJsonArray devices = i == 0 ? QJsonArray{101} : QJsonArray{202, 303};
            QCOMPARE(u.value("devices").toArray(), devices);
            QCOMPARE(u.value("description").toString(), screen->cloudScreenPara());
            QCOMPARE(u.value("name").toString(), screen->programs.first()->contentText());
            const QJsonObject doc = QJsonDocument::fromJson(u.value("json").toString().toUtf8()).object();
            // The upload's json text must parse to exactly the object writeScreenJson builds for
            // that group's screen.
            QCOMPARE(doc, m->writeScreenJson(screen));
            const QJsonObject read = readPlayData(u);
            QVERIFY2(!read.isEmpty(), "the play data reader refused the upload");
        }
        // Pins the command field the manager sends with the first UploadData request.
        QCOMPARE(cloud->received("UploadData").at(0).toObject().value("command").toInt(), 15);
        // each answer reports the group's devices and moves to the next screen
        QStringList done;
        // Collects, in emission order, every device reported with UploadSuccess; 101 before 202
        // and 303 shows the answers follow the queue's group order.
        for (const auto &e : rec.entries())
            if (e.name == "sendByNetStateChanged" && e.args.at(1).toString() == testsupport::managerText("UploadSuccess"))
                done << e.args.at(0).toString();
        QCOMPARE(done, (QStringList{"101", "202", "303"}));
        // One screen-parameter signal per device; the first carries device 101 and group 0's
        // cloudScreenPara.
        QCOMPARE(rec.count("net_ScreenParaChanged"), 3);
        QCOMPARE(rec.entries().at(rec.indexOf("net_ScreenParaChanged")).args,
                 (QVariantList{"101", m->screenGroups().at(0)->currentScreen()->cloudScreenPara()}));
    }

    // One operator's session, in the order the server sees it.
    void session()
    {
        groups(1);
        QVERIFY(testsupport::cloudLogin(m.get(), *cloud, "u1", "pw"));
        m->cloud_GetDevices();
        // Waits for the Renewal that follows the device list, so the request order checked at the
        // end is deterministic.
        QTRY_COMPARE(cloud->received("Renewal").size(), 1);
        QSignalSpy states(m.get(), &LEDManager::sendByNetStateChanged);
        m->setClientNum("101@0");
        m->sendData();
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(1).toString() == testsupport::managerText("UploadSuccess"), 20000);
        // A bare number with no @group is used for the brightness command.
        m->setClientNum("101");
        m->cmd_setBright(5);
        // Waits up to 60 seconds for the command exchange to finish before looking at the final
        // state.
        QVERIFY(m->exchanges().settle(60000));
        QTRY_VERIFY(states.last().at(1).toString() == testsupport::managerText("SendSuccess"));
        QStringList order;
        for (const QJsonValue v : cloud->received())
            order << v.toObject().value("request").toString();
        // The brightness command reaches the server as a "relay" request, after the upload.
        QCOMPARE(order, (QStringList{"Login", "GetDevice", "Renewal", "UploadData", "relay"}));
    }

    // A busy answer ends that screen's run with the busy message; the queue goes on to the
    // next screen, and a later send is taken.
    void busyDevices()
    {
        groups(2);
        QVERIFY(testsupport::cloudLogin(m.get(), *cloud, "u1", "pw"));
        // Scripts the server to answer an upload with result 0 while reporting device 101 as busy.
        QVERIFY(cloud->script("UploadData", {{"result", 0}, {"busy", QJsonArray{101}}}));
        QMap<QString, QStringList> states;
        connect(m.get(), &LEDManager::sendByNetStateChanged, this,
                [&states](QString num, QString text, int) { states[num] << text; });
        // 101 and 202 share group 0; 303 alone is in group 1.
        m->setClientNum("101@0,202@0,303@1");
        m->sendData();
        QTRY_VERIFY_WITH_TIMEOUT(uploads().size() == 2 && !m->sendQueueWalking(), 20000);
        // The busy device gets the busy text, its group-mate 202 gets SendFailed, and group 1
        // still goes out and succeeds.
        QCOMPARE(states.value("101").last(), testsupport::managerText("controllerIsSending"));
        QCOMPARE(states.value("202").last(), testsupport::managerText("SendFailed"));
        QCOMPARE(states.value("303").last(), testsupport::managerText("UploadSuccess"));
        QCOMPARE(uploads().at(1).toObject().value("devices").toArray(), QJsonArray{303});
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->setClientNum("101@0");
        m->sendData();
        QTRY_VERIFY_WITH_TIMEOUT(uploads().size() == 3 && !m->sendQueueWalking(), 20000);
        // The retry of 101 alone is expected to emit no commandResult and to end in UploadSuccess.
        QCOMPARE(results.size(), 0);
        QCOMPARE(states.value("101").last(), testsupport::managerText("UploadSuccess"));
    }

    void brightnessRelayed()
    {
        QVERIFY(testsupport::cloudLogin(m.get(), *cloud, "u1", "pw"));
        QSignalSpy states(m.get(), &LEDManager::sendByNetStateChanged);
        m->setClientNum("101");
        m->cmd_setBright(7);
        QVERIFY(m->exchanges().settle(60000));
        QTRY_VERIFY(!states.isEmpty() && states.last().at(1).toString() == testsupport::managerText("SendSuccess"));
        const QJsonObject relay = cloud->received("relay").at(0).toObject();
        // The server decodes the relayed frame; the test pins its command field and the server's
        // verdict on it.
        QCOMPARE(relay.value("card_command").toString(), QString("0A"));
        QCOMPARE(relay.value("card_verdict").toString(), QString("ok"));
    }

    void automaticSending()
    {
        groups(2);
        m->setCloudServerIP(cloud->address());
        m->setCommunicationMode(3);
        // Only 202 is moved to group 1; the expected selection shows the other devices default to
        // group 0.
        m->setCloudCardUsedScreenIndex("202", 1);
        // 2026-05-06 is a Wednesday
        KAVClock::setFixed(QDateTime(QDate(2026, 5, 6), QTime(8, 31)));
        // Removes any day mark left over from an earlier run, which would otherwise stop the send.
        QFile::remove(m->lastSentFile());
        m->setAutoSendPara("u1,pw,3,08:30");
        QSignalSpy states(m.get(), &LEDManager::sendByNetStateChanged);
        m->fnAutoSend();
        // login, device list, the selection as number@group, and the uploads
        QTRY_VERIFY_WITH_TIMEOUT(uploads().size() == 2, 20000);
        QCOMPARE(m->clientNum(), QString("101@0,202@1,303@0"));
        const QJsonArray got = uploads();
        QCOMPARE(got.at(0).toObject().value("devices").toArray(), (QJsonArray{101, 303}));
        QCOMPARE(got.at(1).toObject().value("devices").toArray(), QJsonArray{202});
        QTRY_VERIFY(!m->sendQueueWalking());
        // the server took the uploads: the day is marked, and the next check in the window
        // neither logs in nor uploads again
        QFile f(m->lastSentFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("2026-05-06"));
        // Five minutes later on the same day, still after 08:30.
        KAVClock::setFixed(QDateTime(QDate(2026, 5, 6), QTime(8, 36)));
        m->fnAutoSend();
        // Nothing should happen here, so there is no condition to poll; a fixed wait gives any
        // stray request time to arrive.
        QTest::qWait(500);
        QCOMPARE(cloud->received("Login").size(), 1);
        QCOMPARE(uploads().size(), 2);
    }

    void firmwareUpload()
    {
        QVERIFY(testsupport::cloudLogin(m.get(), *cloud, "u1", "pw"));
        QTemporaryFile fw;
        QVERIFY(fw.open());
        // Twelve bytes; the assertions below pin the exact data and description the manager
        // derives from them.
        fw.write(QByteArray::fromHex("000102030405060708090A0B"));
        fw.close();
        QSignalSpy states(m.get(), &LEDManager::sendByNetStateChanged);
        m->setClientNum("101,202");
        m->cloud_Upload(m->clientNum(), fw.fileName(), 2);
        // Compared without waiting, so these states are emitted synchronously inside cloud_Upload.
        QCOMPARE(states.size(), 3); // "Sending...", then "Uploading" for each device
        QCOMPARE(states.at(1), (QVariantList{"101", testsupport::managerText("Uploading"), -1}));
        QTRY_COMPARE(uploads().size(), 1);
        const QJsonObject u = uploads().at(0).toObject();
        QCOMPARE(u.value("data").toString(), QString("0405060708090a0b"));
        QCOMPARE(u.value("description").toString(), QString("8|9|10"));
        QCOMPARE(u.value("name").toString(), testsupport::managerText("Upgrade"));
        // The upload type passed to cloud_Upload reaches the request unchanged, and no JSON length
        // is reported.
        QCOMPARE(cloud->received("UploadData").at(0).toObject().value("uploadType").toInt(), 2);
        QCOMPARE(cloud->received("UploadData").at(0).toObject().value("jsonLength").toInt(), 0);
    }

    // A firmware file chosen for devices of the list goes only to those of its model, as
    // the account's device list reports them; the others are told why.
    void firmwareGoesToItsModelOnly()
    {
        QVERIFY(testsupport::cloudLogin(m.get(), *cloud, "u1", "pw"));
        QSignalSpy listed(m.get(), &LEDManager::clientStateChanged);
        m->cloud_GetDevices();
        // One state change per listed device, so the cardCodes are known before the file is
        // chosen.
        QTRY_COMPARE(listed.size(), 3);
        QTemporaryFile fw;
        QVERIFY(fw.open());
        // length 8, eight image bytes ending with model 0x25, version 0x1A 0x01 and one more
        fw.write(QByteArray::fromHex("00000008" "0405060725" "1A0100"));
        fw.close();
        QSignalSpy states(m.get(), &LEDManager::sendByNetStateChanged);
        m->setClientNum("101,202,303");
        m->selectFileByDialog(8, QUrl::fromLocalFile(fw.fileName()).toString());
        QTRY_COMPARE(uploads().size(), 1);
        // Only 101 receives the file: its cardCode 37 is 0x25, the model in the file. 202's 68 is
        // 0x44, which the expected text below shows.
        QCOMPARE(uploads().at(0).toObject().value("devices").toArray(), QJsonArray{101});
        QStringList told;
        for (const auto &s : states)
            if (s.at(0).toString() == "202" || s.at(0).toString() == "303")
                told << s.at(0).toString() + ": " + s.at(1).toString();
        const QString other = testsupport::managerText("upgradeFileNotMatch") + "\n"
                              + testsupport::managerText("upgradeFileModel") + ":" + testsupport::managerText("unknownModel").arg("0x25") + "\n"
                              + testsupport::managerText("controllerModel") + ":Orvask A120E (0x44)";
        QCOMPARE(told, (QStringList{"202: " + other, "303: " + testsupport::managerText("upgradeModelUnknown")}));
        // the server's answer is the upload's device's alone
        QTRY_VERIFY(states.last().at(1).toString() == testsupport::managerText("UploadSuccess"));
        // A short wait lets any late UploadSuccess for another device show up before the count.
        QTest::qWait(100);
        told.clear();
        for (const auto &s : states)
            if (s.at(1).toString() == testsupport::managerText("UploadSuccess"))
                told << s.at(0).toString();
        QCOMPARE(told, QStringList{"101"});
    }
};

// Because the test class is declared in this .cpp, the moc output must be included here.
SORVANE_NETWORK_TEST_MAIN(TestCloudEndToEnd)
#include "tst_endtoend.moc"
