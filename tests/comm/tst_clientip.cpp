/*
 * Tests LEDManager's network-settings commands against a FakeCard and a FakeCloud. The FakeCard
 * logs every frame it receives, by transport. The FakeCloud records each payload it is sent.
 * initTestCase shortens the exchange timings, starts both fakes with one card and builds a fresh
 * manager. Each test first calls session(), which clears the fake's log, sets the communication
 * mode and re-registers the card's address and MAC. entries() and readBack() then read the results
 * back: the frames the manager sent, and the settings a fresh read reports.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>

// A controller's network settings against a fake card: reading them, writing them (the
// card keeps what it was sent, so a read shows it back), the address reset and the alias.
class TestClientIP : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    // Receives the payloads sent in communication mode 3, once cloudLogin has succeeded against
    // its one account.
    testsupport::FakeCloud m_cloud;
    QQmlEngine m_engine;
    // Held by pointer so cleanupTestCase can destroy the manager before the fake card stops.
    std::unique_ptr<LEDManager> m_m;
    // Matches the scenario card's "number"; it serves as both the client number and the
    // controller-list key.
    static constexpr const char *kCard = "D4E5F6";

    // Returns, in log order, only incoming records (frames the manager sent) on one transport
    // whose command name matches, so counts reflect this program's sends alone.
    QList<QJsonObject> entries(const QString &transport, const QString &command)
    {
        QList<QJsonObject> out;
        for (const auto v : m_fake.received(transport)) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() == "in" && e.value("command").toString() == command)
                out << e;
        }
        return out;
    }
    // The tests check mode 0 on the "direct" transport, mode 1 on "lan" and "udp", and mode 3
    // through the cloud.
    void session(int mode)
    {
        // Clearing first makes entries() and the log sizes count only what the current test sends.
        m_fake.ask({{"op", "clear"}});
        m_m->setCommunicationMode(mode);
        // Matches the "password" of the encrypted scenario card.
        m_m->directLink().password = "secret99";
        m_m->setClientNum(kCard);
        // A change of mode starts the list afresh.
        NetworkControllerInfo *c = m_m->controllerList().ensure(kCard);
        // Address and MAC must match the scenario card for a request by number to reach it.
        c->ip = QHostAddress("192.168.47.1");
        c->mac = "00-1A-2B-3C-4D-5E";
    }
    // The settings a read reports: name, type, ip, mask, gateway, dns, server, port.
    QStringList readBack()
    {
        // The spy exists before the call, so an emission made during the call is still counted.
        QSignalSpy got(m_m.get(), &LEDManager::clientIPSettingGot);
        m_m->getClientIPSetting(kCard, "192.168.47.255");
        // A timeout or a wrong count comes back as a one-string list, so the caller's QCOMPARE
        // prints the reason instead of a field mismatch.
        if (!m_m->exchanges().settle(60000))
            return {"the read did not end"};
        // Exactly one report is accepted; two reports, for instance, return "2 reports".
        if (got.size() != 1)
            return {QString("%1 reports").arg(got.size())};
        QStringList out;
        const QList<QVariant> a = got.at(0);
        // Argument 0 must be the card number and argument 9 must be empty; the eight arguments
        // between them are the fields returned.
        if (a.at(0).toString() != kCard || !a.at(9).toString().isEmpty())
            return {"number or MAC wrong"};
        for (int i = 1; i < 9; ++i)
            out << a.at(i).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // 800 ms for connect, write and reply keeps waits short when the card is made silent.
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        // One encrypted card whose items 01 and 02 hold the starting settings that read() expects
        // back.
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "192.168.47.1", "netmask": "255.255.255.0", "number": "D4E5F6",
             "mac": "00-1A-2B-3C-4D-5E", "name": "Hotspot", "password": "secret99", "encrypted": true,
             "networkItems": {"01": "00FFFFFF00C0A82FFEC0A82F01FFFFFFFF", "02": "2F0102039086"}}]})").object();
        QString error;
        // On failure the fake fills error, and QVERIFY2 prints it.
        QVERIFY2(m_fake.start(scenario, "i0", {"192.168.47.2/24"}, &error), qPrintable(error));
        // One account u1/pw and one device; later tests select that device's number as the client
        // number in cloud mode.
        QVERIFY2(m_cloud.start(QJsonDocument::fromJson(R"({"accounts": [{"code": "u1", "password": "pw", "id": 9}],
            "devices": [{"number": 305419896}]})").object(), &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        // Registered with the scenario's address and MAC so the first session() finds the entry
        // already filled.
        NetworkControllerInfo *c = m_m->controllerList().ensure(kCard);
        c->ip = QHostAddress("192.168.47.1");
        c->mac = "00-1A-2B-3C-4D-5E";
    }
    void cleanupTestCase()
    {
        // The manager goes first, then the fake, and finally the timings return to their defaults.
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    void read_data()
    {
        // The lanForm the fake uses to answer the query; both rows must decode to the same
        // settings.
        QTest::addColumn<QString>("form");
        QTest::newRow("F0 02 32") << "F0";
        QTest::newRow("02 32") << "0232";
    }
    void read()
    {
        QFETCH(QString, form);
        session(1);
        // Index 0 is the only card in the scenario.
        QVERIFY(m_fake.set(0, {{"lanForm", form}}));
        QCOMPARE(readBack(), (QStringList{"Hotspot", "1", "192.168.47.1", "255.255.255.0", "192.168.47.254", "",
                                          "47.1.2.3", "36998"}));
        // The query must ask for the same items whichever answer form the card uses.
        QCOMPARE(entries("lan", "lan query").first().value("items").toString(), QString("011102060540"));
        // Restores the default form so later tests read with F0.
        QVERIFY(m_fake.set(0, {{"lanForm", "F0"}}));
    }

    void readFailures()
    {
        session(1);
        QSignalSpy failed(m_m.get(), &LEDManager::getClientIPSettingFailed);
        QSignalSpy messages(m_m.get(), &LEDManager::showMsgCalled);
        // A known entry not at the fake card's address; its read ends in getClientIPSettingFailed,
        // carrying its MAC and the broadcast address passed.
        NetworkControllerInfo *closed = m_m->controllerList().ensure("CLOSED");
        closed->ip = QHostAddress("127.0.0.1");
        closed->mac = "00-11-22-33-44-55";
        m_m->getClientIPSetting("CLOSED", "10.0.0.255");
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0), (QList<QVariant>{"00-11-22-33-44-55", "10.0.0.255"}));
        // A number absent from the controller list emits no failure signal and shows one message
        // instead.
        m_m->getClientIPSetting("UNKNOWN", "10.0.0.255");
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), tr("Please search again and try again"));
        // A card that answers nothing: no signal, no message.
        QVERIFY(m_fake.setFault(0, QJsonObject{{"transport", "lan"}, {"kind", "drop"}}));
        QSignalSpy got(m_m.get(), &LEDManager::clientIPSettingGot);
        m_m->getClientIPSetting(kCard, "192.168.47.255");
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(got.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(messages.size(), 1);
    }

    // What is written is what the card reads back.
    void writeOnTheNetwork()
    {
        session(1);
        QSignalSpy states(m_m.get(), &LEDManager::sendByNetStateChanged);
        // The first argument matches the session's mode (1 here, 0 and 3 below); the rest follow
        // readBack's order from type to port.
        m_m->setClientIP(1, 1, "192.168.47.1", "255.255.255.0", "192.168.47.254", "", "", 0);
        QVERIFY(m_m->exchanges().settle(60000));
        // QTRY_COMPARE because the fake may record the write only after settle returns.
        QTRY_COMPARE(entries("lan", "lan write").size(), 1);
        const QJsonObject w = entries("lan", "lan write").first();
        QCOMPARE(w.value("verdict").toString(), QString("ok"));
        // A write without router fields stores only items 01 and 02.
        QCOMPARE(w.value("stored").toArray(), (QJsonArray{"01", "02"}));
        QCOMPARE(readBack(), (QStringList{"Hotspot", "1", "192.168.47.1", "255.255.255.0", "192.168.47.254",
                                          "0.0.0.0", "", ""}));
        // With type 0, only server and port are given, and the three address fields read back
        // empty.
        m_m->setClientIP(1, 0, "", "", "", "", "47.1.2.3", 36998);
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(entries("lan", "lan write").size(), 2);
        QCOMPARE(readBack(), (QStringList{"Hotspot", "0", "", "", "", "", "47.1.2.3", "36998"}));
        // The four-address form.
        m_m->setClientIP("192.168.47.1", "255.255.255.0", "192.168.47.254", "8.8.8.8");
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(entries("lan", "lan write").size(), 3);
        // mid(1, 5) skips the name and checks type through DNS.
        QCOMPARE(readBack().mid(1, 5), (QStringList{"1", "192.168.47.1", "255.255.255.0", "192.168.47.254",
                                                    "8.8.8.8"}));
    }

    void writeDirect()
    {
        // Mode 0 sends over the direct transport, where the write is logged under "direct".
        session(0);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // A router name and password add items 70 and 71 to the two network items.
        m_m->setClientIP(0, 0, "", "", "", "", "", 0, "Shop router", "pass1234");
        QVERIFY(m_m->exchanges().settle(60000));
        const auto w = entries("direct", "lan write");
        QCOMPARE(w.size(), 1);
        QCOMPARE(w.first().value("stored").toArray(), (QJsonArray{"01", "02", "70", "71"}));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), tr("SendSuccess"));
        // A router name longer than its item is refused before anything is sent.
        m_fake.ask({{"op", "clear"}});
        // 18 characters, 54 bytes in UTF-8; the manager answers ParaError without sending.
        m_m->setClientIP(0, 0, "", "", "", "", "", 0, QString("路由").repeated(9), "pass1234");
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(results.size(), 2);
        // ParaError is compared untranslated, unlike SendSuccess.
        QCOMPARE(results.at(1).at(1).toString(), QString("ParaError"));
        // The log was cleared just before, so an empty log shows nothing reached the card.
        QCOMPARE(m_fake.log().size(), 0);
    }

    void writeThroughTheCloud()
    {
        // Mode 3 routes the write through the cloud, which needs a logged-in session.
        session(3);
        QVERIFY(testsupport::cloudLogin(m_m.get(), m_cloud, "u1", "pw"));
        // In cloud mode the client number is the cloud device's number.
        m_m->setClientNum("305419896");
        // Clears earlier payloads so the two counted are this write's.
        QVERIFY(m_cloud.clear());
        m_m->setClientIP(3, 0, "", "", "", "", "", 0);
        QVERIFY(m_m->exchanges().settle(60000));
        // The write goes out as two payloads, each addressed to the device.
        QTRY_COMPARE(m_cloud.received().size(), 2);
        const QJsonArray got = m_cloud.received();
        for (const QJsonValue v : got)
            QCOMPARE(v.toObject().value("receiver").toInt(), 305419896);
        // Only the first payload's prefix is fixed; the second is compared whole.
        QVERIFY(got.at(0).toObject().value("payload").toString().startsWith("aa55aa55023301"));
        QCOMPARE(got.at(1).toObject().value("payload").toString(), QString("aa55aa55024000" "0004"));
    }

    void addressReset()
    {
        session(1);
        // Resetting by MAC goes out over udp; the fake logs two reset frames, and both must be
        // accepted and matched to this card.
        m_m->clearClientIPSetting("00-1A-2B-3C-4D-5E");
        QTRY_COMPARE(entries("udp", "address reset").size(), 2);
        for (const QJsonObject &e : entries("udp", "address reset")) {
            QCOMPARE(e.value("verdict").toString(), QString("ok"));
            QCOMPARE(e.value("forThisCard").toBool(), true);
        }
        QSignalSpy messages(m_m.get(), &LEDManager::showMsgCalled);
        // A MAC with five groups is refused with one message.
        m_m->clearClientIPSetting("00-1A-2B-3C-4D");
        QCOMPARE(messages.size(), 1);
        // Returns at once because two frames exist; the wait that follows gives any stray send
        // time to be logged before the count stays at 2.
        testsupport::waitFor([&] { return entries("udp", "address reset").size() >= 2; });
        QTest::qWait(100);
        QCOMPARE(entries("udp", "address reset").size(), 2);
    }

    void alias()
    {
        session(1);
        // The alias goes out as a LAN write and reads back as the name field.
        m_m->setClientAlias("Front door");
        QTRY_COMPARE(entries("lan", "lan write").size(), 1);
        QCOMPARE(readBack().first(), QString("Front door"));
        // A controller added by address keeps a three-field record with the new name.
        const QString ip = "192.168.47.1";
        m_m->controllerList().ensure(ip)->ip = QHostAddress(ip);
        // The controller is keyed by its address and marked as added, so setClientAlias also
        // updates its stored record.
        m_m->controllerList().markAdded(ip);
        // Both the four-field and the three-field stored forms must end with the new name and keep
        // para 1-32-64-32.
        for (const QString &stored : {QString("x|Old|1-32-64-32|extra"), QString("x|Old|1-32-64-32")}) {
            // The record is stored in QSettings under the address as key.
            QSettings().setValue(ip, stored);
            m_m->setClientNum(ip);
            m_m->setClientAlias("Back door");
            QString name, para;
            QVERIFY(m_m->controllerList().storedRecord(ip, &name, &para));
            QCOMPARE(name, QString("Back door"));
            QCOMPARE(para, QString("1-32-64-32"));
            QCOMPARE(m_m->controllerList().find(ip)->name, QString("Back door"));
        }
        // Lets pending LAN traffic finish before the mode changes.
        QTest::qWait(200);
        // Cloud: 00 13, the number, the length and the text.
        session(3);
        // writeThroughTheCloud may already have logged in, so login runs only when cloudStatus is
        // not 2.
        if (m_m->cloudStatus() != 2)
            QVERIFY(testsupport::cloudLogin(m_m.get(), m_cloud, "u1", "pw"));
        m_m->setClientNum("305419896");
        QVERIFY(m_cloud.clear());
        m_m->setClientAlias("Hall");
        QTRY_COMPARE(m_cloud.received().size(), 1);
        QCOMPARE(m_cloud.received().at(0).toObject().value("payload").toString(), QString("0013123456780448616c6c"));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestClientIP)
#include "tst_clientip.moc"
