#include "app/LEDManager.h"
#include "comm/KAVDiscovery.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QNetworkInterface>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using testsupport::fromHex;

namespace {

using testsupport::waitFor;

// Settings answer of a full-colour card: scan 16, 64 × 32 (bytes 3..8, byte 32 = 2).
QString settingsBlock()
{
    // Given this block, searchAndStatusReports expects para=1-16-64-32 in the status rows of both
    // cards that carry it.
    QByteArray b(40, '\0');
    b.replace(3, 6, fromHex("001000400020"));
    b[32] = 2;
    // Returned as hex text because the scenario takes the settings as a string and puts it in
    // place of %1.
    return QString::fromLatin1(b.toHex());
}

} // namespace

// The controller list against fake cards on a private link: search, status reports,
// static-IP entries polled by address, network passwords and the command routes.
class TestControllers : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    // Created once in initTestCase, so the list, its settings and the mode carry over from one
    // test to the next.
    std::unique_ptr<LEDManager> m_m;
    // Rows pile up over the whole run; staticIpList notes the count before a step so that it
    // checks only rows added later.
    QStringList m_rows;

    QJsonArray fakeIn(int card, const QString &command)
    {
        QJsonArray out;
        for (const auto v : m_fake.log()) {
            const QJsonObject e = v.toObject();
            if (e.value("card").toInt() == card && e.value("dir").toString() == "in"
                && e.value("command").toString() == command)
                out << e;
        }
        return out;
    }
    void watch(LEDManager *m)
    {
        connect(m, &LEDManager::clientSearched, this, [this](QString num, QString name, QString mac, QString ip) {
            m_rows << QStringLiteral("clientSearched     num=%1 name=%2 mac=%3 ip=%4").arg(num, name, mac, ip);
        });
        connect(m, &LEDManager::clientStateChanged, this,
                [this](QString num, QString ip, QString name, QString para, int ol, QString, QString,
                       QString cardPwd, QString savedPwd, bool) {
                    // cardPwd and savedPwd come after ol, so a test can match a row by its prefix
                    // and leave the passwords out.
                    m_rows << QStringLiteral("clientStateChanged num=%1 ip=%2 name=%3 para=%4 ol=%5 cardPwd=%6 savedPwd=%7")
                                  .arg(num, ip, name, para).arg(ol).arg(cardPwd, savedPwd);
                });
    }
    // Counts the rows that contain text as a substring; each bool match adds 0 or 1.
    int rowsWith(const QString &text) const
    {
        int n = 0;
        for (const QString &r : m_rows)
            n += r.contains(text);
        return n;
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        // Short ticks let the four search cycles, the online checks and the polls finish in well
        // under a second of test time.
        t.searchTickMs = 100;
        t.onlineCheckMs = 200;
        t.pollMs = 300;
        t.connectMs = t.writeMs = t.replyMs = 1000;
        KAVTimings::set(t);
        // The second card uses numberForm "count" and an empty name, so its search row shows the
        // number 1a2b7 as its name too. The third has no mac and no statusInterval and is reached
        // only through the static-IP poll.
        const QJsonObject scenario = QJsonDocument::fromJson(QStringLiteral(R"({"cards": [
            {"address": "10.47.0.1", "number": "A1B2C3", "name": "Hall", "mac": "00-1A-2B-3C-4D-5E",
             "networkPassword": "pw1", "statusInterval": 0.2, "holdsProgram": true, "settings": "%1"},
            {"address": "10.47.0.3", "number": "1A2B07", "numberForm": "count", "name": "",
             "mac": "00-1A-2B-3C-4D-60", "networkPassword": "pw2", "statusInterval": 0.2,
             "holdsProgram": true, "settings": "%1"},
            {"address": "10.47.0.4", "number": "C0FFEE", "name": "Lobby", "networkPassword": "pw3"}]})")
                                                                 .arg(settingsBlock()).toUtf8()).object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "c0", {"10.47.0.2/24"}, &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        watch(m_m.get());
    }
    void cleanupTestCase()
    {
        qInfo("controller rows, step by step:\n%s", qPrintable(m_rows.join('\n')));
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // LAN mode 0: four search cycles, the replies, then status reports bring cards on line.
    void searchAndStatusReports()
    {
        LEDManager *m = m_m.get();
        m->setCommunicationMode(1);
        m->setLanMode(0);
        QSignalSpy searched(m, &LEDManager::clientSearched);
        m->findNetworkController(true);
        QVERIFY(waitFor([&] { return !m->searchTimer()->isActive(); }));
        QTest::qWait(300);
        const QJsonArray searches = fakeIn(0, "search");
        // Eight entries come from four cycles, each sent once as a limited and once as a directed
        // broadcast, and every one must carry searchPort's datagram.
        QCOMPARE(searches.size(), 8); // four cycles, limited and directed broadcast
        for (const auto v : searches) {
            QCOMPARE(v.toObject().value("hex").toString(),
                     QString::fromLatin1(KAVDiscovery::searchDatagram(m->searchPort()).toHex().toUpper()));
            QCOMPARE(v.toObject().value("verdict").toString(), QString("ok"));
        }
        // Each card answers every cycle, hence at least four rows.
        QVERIFY(rowsWith("clientSearched     num=A1B2C3 name=Hall mac=00-1A-2B-3C-4D-5E ip=10.47.0.1") >= 4);
        QVERIFY(rowsWith("clientSearched     num=1a2b7 name=1a2b7 mac=00-1A-2B-3C-4D-60 ip=10.47.0.3") >= 4);
        // The keys come out sorted, and C0FFEE is listed even though it has no mac.
        QCOMPARE(m->controllerList().keys(), (QStringList{"1a2b7", "A1B2C3", "C0FFEE"}));

        // the announcement as the card decoded it
        QVERIFY(waitFor([&] { return !fakeIn(0, "announce").isEmpty(); }));
        const QJsonObject a = fakeIn(0, "announce").first().toObject();
        QCOMPARE(a.value("verdict").toString(), QString("ok"));
        QCOMPARE(a.value("address").toString(), QString("10.47.0.2"));
        QCOMPARE(a.value("statusPort").toInt(), int(m->statusPort()));
        // The announced MAC must be the hardware address of interface svc0a, with colons turned to
        // dashes and in upper case.
        const QString mac = QNetworkInterface::interfaceFromName("svc0a").hardwareAddress().replace(':', '-');
        QCOMPARE(a.value("mac").toString(), mac.toUpper());

        // status reports: on line with the reported password; the probe's para follows
        m->setNetworkCardPwdToIni("A1B2C3", "pw1");
        QVERIFY(waitFor([&] { return rowsWith("num=A1B2C3 ip=10.47.0.1 name=Hall para=1-16-64-32 ol=1 cardPwd=pw1 savedPwd=pw1"); }));
        QVERIFY(waitFor([&] { return rowsWith("num=1a2b7 ip=10.47.0.3 name=1a2b7 para=1-16-64-32 ol=1 cardPwd=pw2"); }));
        // No row for A1B2C3 may have an empty ip; the first one already carried 10.47.0.1.
        QCOMPARE(rowsWith("clientStateChanged num=A1B2C3 ip= "), 0); // the first row had its address
        QCOMPARE(m->controllerList().find("A1B2C3")->olState, 1);
        QVERIFY(m->btnFindCaption().endsWith(QLatin1Char(' ') + QString::number(m->controllerList().onlineCount())));
        m->findNetworkController(false);
        QVERIFY(m->onlineTimer()->isActive()); // LAN mode 0 keeps checking
    }

    // Static IP: the stored list and records rebuild the list; a stray status report leaves it
    // whole; the poll reaches the card and takes its name and password.
    void staticIpList()
    {
        LEDManager *m = m_m.get();
        KAVPublicTools tools;
        // The list is split on "|", and the empty entry from "||" yields no controller. Records
        // read "x|name|password"; an empty name leaves the row showing the address as its name.
        tools.setStringValue("addedNetworkController", "10.47.0.4||10.47.0.9");
        tools.setStringValue("10.47.0.4", "x|Old|p1");
        tools.setStringValue("10.47.0.9", "x||");
        QSignalSpy rows(m, &LEDManager::clientStateChanged);
        m->setLanMode(1);
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.at(0).at(2).toString(), QString("Old"));
        QCOMPARE(rows.at(0).at(3).toString(), QString("p1"));
        QCOMPARE(rows.at(1).at(2).toString(), QString("10.47.0.9"));
        QCOMPARE(m->controllerList().keys(), (QStringList{"10.47.0.4", "10.47.0.9"}));

        m->addNetworkController("10.47.0.4", 0); // already listed: nothing
        m->addNetworkController("10.47.0.7", 0);
        m->addNetworkController("10.47.0.7", 0);
        QCOMPARE(tools.stringValue("addedNetworkController"), QString("10.47.0.4||10.47.0.9|10.47.0.7"));
        m->delNetworkController("10.47.0.9");
        QCOMPARE(tools.stringValue("addedNetworkController"), QString("10.47.0.4||10.47.0.7"));

        // A status report from A1B2C3, which is not in the static list, must not add it.
        QVERIFY(m_fake.ask({{"op", "status"}, {"card", 0}}).value("ok").toBool(true));
        QTest::qWait(300);
        QCOMPARE(m->controllerList().keys(), (QStringList{"10.47.0.4", "10.47.0.7"}));
        QVERIFY(waitFor([&] { return rowsWith("num=10.47.0.4 ip=10.47.0.4 name=Lobby para=p1 ol=1 cardPwd=pw3"); }));
        // The poll replaces the stored name with Lobby and leaves the password field p1 as it was.
        QCOMPARE(tools.stringValue("10.47.0.4"), QString("x|Lobby|p1"));
        QVERIFY(waitFor([&] { return rowsWith("num=10.47.0.7 ip=10.47.0.7 name=10.47.0.7 para= ol=0"); }));

        // a query under way while its controller is deleted reports to no record and no setting
        m->networkPasswordTimer()->stop();
        m_fake.ask({{"op", "clear"}});
        // The 0.5 s stall keeps the query pending while its controller is deleted.
        QVERIFY(m_fake.setFault(2, QJsonObject{{"transport", "lan"}, {"kind", "stall"}, {"seconds", 0.5}}));
        const int before = m_rows.size();
        m->pollAddedControllers();
        QVERIFY(waitFor([&] { return !fakeIn(2, "lan query").isEmpty() || !m_fake.received("lan").isEmpty(); }, 2000));
        m->delNetworkController("10.47.0.4");
        // This is longer than the stall and the 1000 ms reply time, so any late answer has already
        // arrived.
        QTest::qWait(1200);
        QVERIFY(!m->controllerList().contains("10.47.0.4"));
        for (int i = before; i < m_rows.size(); ++i)
            QVERIFY2(!m_rows.at(i).contains("num=10.47.0.4"), qPrintable(m_rows.at(i)));
        QCOMPARE(tools.stringValue("10.47.0.4"), QString("x|Lobby|p1"));
        m->addNetworkController("10.47.0.4", 0);
        m->delNetworkController("10.47.0.7");
    }

    // The name-and-password block as the card receives it.
    void networkPassword()
    {
        LEDManager *m = m_m.get();
        QSignalSpy status(m, &LEDManager::sendByNetStateChanged);
        // A 60-character name checks that the block cuts it to 56 bytes.
        m->controllerList().find("10.47.0.4")->name = QString(60, 'n');
        // "nobody" is not listed: it gets no stored password and no status signal.
        m->setNetworkPassword("newpw", "nobody,10.47.0.4");
        QVERIFY(waitFor([&] { return status.count() > 0; }));
        QCOMPARE(status.at(0).at(0).toString(), QString("10.47.0.4"));
        QCOMPARE(KAVPublicTools().stringValue("ntpwd10.47.0.4"), QString("newpw"));
        QCOMPARE(KAVPublicTools().stringValue("ntpwdnobody"), QString());
        QJsonArray writes = fakeIn(2, "lan write");
        QCOMPARE(writes.size(), 1);
        const QByteArray frame = fromHex(writes.first().toObject().value("hex").toString());
        // The last 73 bytes: an 8-byte header, 56 bytes of name, 8 bytes of password and one more
        // byte.
        const QByteArray payload = frame.right(8 + 64 + 1);
        QCOMPARE(payload.left(8).toHex(), QByteArray("aa55aa5502330540"));
        QCOMPARE(payload.mid(8, 56), QByteArray(56, 'n'));
        // The password is padded with zero bytes to 8.
        QCOMPARE(payload.mid(64, 8), QByteArray("newpw\0\0\0", 8));
        QCOMPARE(quint8(frame.at(6)), quint8(0)); // rpac type byte 0
    }

    // sendCommandToHost's outcomes, by what the card does.
    void commandOutcomes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("status"); // empty: a payload handed back
        QTest::newRow("88") << "10.47.0.1" << QJsonObject() << "SendSuccess";
        QTest::newRow("refused connection") << "10.47.0.9" << QJsonObject() << "ConnectFailed";
        QTest::newRow("other payload handed back") << "10.47.0.1"
            << QJsonObject{{"transport", "lan"}, {"kind", "refuse"}, {"bytes", "F0"}} << "";
        // Three seconds is longer than the 1000 ms reply time.
        QTest::newRow("stall") << "10.47.0.1"
            << QJsonObject{{"transport", "lan"}, {"kind", "stall"}, {"seconds", 3}} << "SendFailed";
    }
    void commandOutcomes()
    {
        QFETCH(QString, address);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, status);
        if (!fault.isEmpty())
            QVERIFY(m_fake.setFault(0, fault));
        QByteArray frame = fromHex("AA55AA5500000A0904");
        QString got;
        // The return value tells only whether the connection was made; the status comes back
        // through got, and the frame is either replaced by the card's payload or emptied.
        const bool connected = LEDManager::commandToHost(QHostAddress(address), frame, "A1B2C3", 1, true, &got);
        QCOMPARE(connected, status != "ConnectFailed");
        QCOMPARE(got, status);
        if (status.isEmpty())
            QCOMPARE(frame.toHex(), QByteArray("f0"));
        else
            QVERIFY(frame.isEmpty());
    }

    // The routes by mode; the LAN-mode flag sends over the LAN whatever the mode.
    void routes()
    {
        LEDManager *m = m_m.get();
        // Traced here, the setter drops one trailing comma: ",," becomes ",", and a single "," is
        // removed.
        m->setClientNum("10.47.0.4,,");
        QCOMPARE(m->clientNum(), QString("10.47.0.4,"));
        m->setClientNum("10.47.0.4,");
        QCOMPARE(m->clientNum(), QString("10.47.0.4"));
        m_fake.ask({{"op", "clear"}});
        testsupport::FakeCloud cloud;
        QString error;
        QVERIFY2(cloud.start(QJsonDocument::fromJson(R"({"accounts": [{"code": "u1", "password": "pw", "id": 3}],
            "devices": [{"number": 12648430}]})").object(), &error), qPrintable(error));
        m->setCloudServerIP(cloud.address());
        m->cloud_Login("u1", "pw");
        // The test waits for status 2 before sending.
        QTRY_COMPARE(m->cloudStatus(), 2);
        QVERIFY(cloud.clear());
        QSignalSpy status(m, &LEDManager::sendByNetStateChanged);
        m->sendFrameToTargets(fromHex("AA55AA5500000A0904"), 1, true, 3); // LAN flag on: LAN
        // Two signals are expected: "Sending..." and then the result.
        QVERIFY(waitFor([&] { return status.count() >= 2; }));
        QCOMPARE(status.last().at(1).toString(), QString("SendSuccess"));
        QTest::qWait(100);
        QCOMPARE(cloud.received().size(), 0); // nothing to the cloud
        m->setLanMode(0);
        m->setClientNum("12648430");
        // With the LAN flag off and LAN mode 0, the frame goes to the cloud relay, and its payload
        // arrives as lower-case hex.
        m->sendFrameToTargets(fromHex("AA55AA5500000A0904"), 1, false, 3);
        QTRY_COMPARE(cloud.received("relay").size(), 1);
        QCOMPARE(cloud.received("relay").at(0).toObject().value("payload").toString(), QString("aa55aa5500000a0904"));
        QVERIFY(cloud.clear());
        status.clear();
        // With 4 as the last argument, only "Sending..." is signalled and nothing reaches the
        // cloud.
        m->sendFrameToTargets(fromHex("AA55AA5500000A0904"), 1, false, 4);
        QCOMPARE(status.count(), 1); // "Sending..." only
        QTest::qWait(100);
        QCOMPARE(cloud.received().size(), 0);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestControllers)
#include "tst_controllers.moc"
