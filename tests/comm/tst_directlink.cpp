/*
 * Drives LEDManager's direct-link code against testsupport::FakeCard, a fake controller serving
 * three cards at separate addresses, with short timings installed for the whole case. fresh()
 * rebuilds the manager, deletes the previous manager's password history file and asks the fake to
 * clear, so each slot starts from its own traffic. logins() and passwords() read the fake's log
 * back to show which passwords reached a card, and from which local peer. connectDirect's return
 * code and the link state it leaves are checked per scenario. requestReply is tested on its own
 * against a local server thread that sends its reply in two writes.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>
#include <thread>

// The direct link against a fake controller on its hotspot network: the probe and its
// answers, plain and enciphered logins, the passwords offered, the subnet test; then the
// password bookkeeping and the bounded reply reader.
class TestDirectLink : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    // Every manager made by fresh() gets this engine, which lives as long as the test object.
    QQmlEngine m_engine;
    // fresh() replaces it, and cleanupTestCase drops it before the fake stops.
    std::unique_ptr<LEDManager> m_m;

    // The login attempts card `card` received: {password, peer} in order.
    QList<QPair<QString, QString>> logins(int card)
    {
        QList<QPair<QString, QString>> out;
        // Only direct-transport entries for the given card that are plain or enciphered logins
        // count, kept in arrival order.
        for (const auto v : m_fake.received("direct")) {
            const QJsonObject e = v.toObject();
            const QString c = e.value("command").toString();
            if (e.value("card").toInt() == card && (c == "plain login" || c == "enciphered login"))
                out << qMakePair(e.value("password").toString(), e.value("peer").toString());
        }
        return out;
    }
    QStringList passwords(int card)
    {
        QStringList out;
        for (const auto &p : logins(card))
            out << p.first;
        return out;
    }
    void fresh()
    {
        // The history file is removed while the old manager exists, because its path comes from
        // that manager's passwordFolder.
        if (m_m)
            QFile::remove(m_m->passwordFolder() + KAVPasswordHistory::fileName());
        m_m.reset();
        m_m = testsupport::freshManager(&m_engine);
        m_m->setCommunicationMode(0);
        m_fake.ask({{"op", "clear"}});
    }

private slots:
    void initTestCase()
    {
        // Connect, write and reply waits are 800 ms for the whole case. cleanupTestCase puts the
        // defaults back with KAVTimings::reset.
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "192.168.47.1", "netmask": "255.255.255.0", "number": "D4E5F6",
             "name": "Hotspot", "password": "secret99", "encrypted": true},
            {"address": "192.168.48.1", "netmask": "255.255.255.0", "number": "D4E5F7",
             "password": "40719263", "encrypted": false},
            {"address": "10.47.5.1", "netmask": "255.255.0.0", "number": "D4E5F8",
             "password": "40719263", "encrypted": false}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "d0", {"192.168.47.2/24", "10.47.0.2/16"}, &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    void connectDirect_data()
    {
        QTest::addColumn<QJsonObject>("card");
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<QString>("given");
        // result is connectDirect's return code, offered is the passwords card 0 received in
        // order, and encrypt is the link's encryptState afterwards.
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("encrypt");
        const QJsonObject plainQ{{"encrypted", false}, {"plainProbe", "Q"}, {"password", "secret99"}};
        const QJsonObject plainA5{{"encrypted", false}, {"plainProbe", "A5"}, {"password", "secret99"}};
        const QJsonObject ciphered{{"encrypted", true}, {"password", "secret99"}};
        const QJsonObject none{{"kind", "none"}};
        auto refuse = [](const char *hex) { return QJsonObject{{"kind", "refuse"}, {"bytes", hex}}; };
        QTest::newRow("probe Q, plain A1") << plainQ << QJsonArray{} << "secret99" << 0 << QStringList{"secret99"} << 0;
        QTest::newRow("probe A5, plain A1") << plainA5 << QJsonArray{} << "secret99" << 0 << QStringList{"secret99"} << 0;
        QTest::newRow("probe other") << plainQ << QJsonArray{refuse("A5005A0000005700AC")} << "secret99" << 2
                                     << QStringList{} << -1;
        QTest::newRow("probe silence") << plainQ << QJsonArray{QJsonObject{{"kind", "drop"}}} << "secret99" << 2
                                       << QStringList{} << -1;
        // The umlauts make this password longer in UTF-8 bytes than in characters, which is what
        // the row name refers to.
        QTest::newRow("plain, length in UTF-8 bytes")
            << QJsonObject{{"encrypted", false}, {"plainProbe", "Q"}, {"password", "pässwörd"}} << QJsonArray{}
            << "pässwörd" << 0 << QStringList{"pässwörd"} << 0;
        QTest::newRow("plain A2") << plainQ << QJsonArray{none, refuse("A5005A00000051A2AC")} << "x1" << 0
                                  << QStringList{"x1"} << 0;
        // A refused given password falls through to the default 40719263, one login each, and 1 is
        // returned once all candidates are refused.
        QTest::newRow("plain A3 to every candidate") << plainQ << QJsonArray{} << "abc" << 1
                                                     << QStringList{"abc", "40719263"} << -1;
        // The given password equals the default, and it is offered only once, so candidates hold
        // no duplicates.
        QTest::newRow("plain A4") << plainQ << QJsonArray{none, QJsonObject{{"kind", "wait"}}} << "40719263" << 3
                                  << QStringList{"40719263"} << -1;
        QTest::newRow("enciphered accepted") << ciphered << QJsonArray{} << "secret99" << 0
                                             << QStringList{"secret99"} << 1;
        // A refused enciphered login still leaves encryptState at 1, unlike the plain failures.
        QTest::newRow("enciphered refused") << ciphered << QJsonArray{} << "bad" << 1
                                            << QStringList{"bad", "40719263"} << 1;
    }
    void connectDirect()
    {
        QFETCH(QJsonObject, card);
        QFETCH(QJsonArray, faults);
        QFETCH(QString, given);
        QFETCH(int, result);
        QFETCH(QStringList, offered);
        QFETCH(int, encrypt);
        fresh();
        // Card 0 is reconfigured for each row. Each fault is tagged for the direct transport
        // before it is installed.
        QVERIFY(m_fake.set(0, card));
        for (const auto f : faults) {
            QJsonObject fault = f.toObject();
            fault.insert("transport", "direct");
            QVERIFY(m_fake.setFault(0, fault));
        }
        QTcpSocket socket;
        QCOMPARE(m_m->connectDirect(&socket, given, 800, true), result);
        QCOMPARE(passwords(0), offered);
        QCOMPARE(m_m->directLink().encryptState, encrypt);
        if (result == 0) {
            QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
            QCOMPARE(m_m->command().encrypt(), encrypt);
            QCOMPARE(m_m->directLink().password, given);
            // A successful login also stores the password in QSettings under the translated key
            // "Find".
            QCOMPARE(QSettings().value(tr("Find")).toString(), given);
        }
        // One attempt per connection in plain mode, a fresh challenge per attempt enciphered.
        QSet<QString> peers;
        for (const auto &p : logins(0))
            peers << p.second;
        // The peer strings carry our local address and port, so one distinct peer per password
        // means each attempt used its own connection.
        QCOMPARE(peers.size(), offered.size());
    }

    // Only the passwords meant for this controller: never the account's, the history's or
    // another controller's.
    void onlyTheDecidedCandidatesAreOffered()
    {
        fresh();
        QVERIFY(m_fake.set(0, {{"encrypted", false}, {"plainProbe", "Q"}, {"password", "nomatch"}}));
        QSettings().setValue("openid", "accountpw");
        QSettings().setValue("OtherHotspot", "otherpw");
        m_m->recordPasswordUsage("history1");
        m_m->setPassword("saved123");           // saved under this controller's name, now current
        m_m->recordPasswordUsage("history2");    // current now history2, saved key history2
        QSettings().setValue(tr("Find"), "saved123");
        QTcpSocket socket;
        QCOMPARE(m_m->connectDirect(&socket, "given1", 800, true), 1);
        // The order is the given password, the current one (history2), the default and the value
        // under "Find". history1, the account value and the other hotspot's value are not offered.
        QCOMPARE(passwords(0), (QStringList{"given1", "history2", "40719263", "saved123"}));
        // with the version known, the older key of the name with its version suffix too
        m_m->directLink().modelCode = 0x25;
        m_m->directLink().major = 2;
        m_m->directLink().minor = 0x35;
        QVERIFY(m_m->wifiName(true) != m_m->wifiName(false));
        QSettings().setValue(m_m->wifiName(true), "versioned7");
        m_m->buildPasswordCandidates("given1");
        QCOMPARE(m_m->directLink().candidates, (QStringList{"given1", "history2", "40719263", "saved123", "versioned7"}));
        m_m->directLink().modelCode = 0;
    }

    void hotspotIsASubnetTest()
    {
        fresh();
        m_m->directLink().controllerAddress = "192.168.48.1";
        QVERIFY(!m_m->isOnControllerHotspot());
        QTcpSocket socket;
        // connectDirect returns 4 here. The log check after a 200 ms wait shows that nothing
        // reached card 1.
        QCOMPARE(m_m->connectDirect(&socket, "40719263", 800, true), 4);
        QTest::qWait(200);
        for (const auto v : m_fake.log())
            QVERIFY(v.toObject().value("card").toInt() != 1);
        // 10.47.5.1 on our 10.47.0.2/16: the same network, though the texts differ early.
        m_m->directLink().controllerAddress = "10.47.5.1";
        QVERIFY(m_m->isOnControllerHotspot());
        QCOMPARE(m_m->connectDirect(&socket, "40719263", 800, true), 0);
        QCOMPARE(passwords(2), QStringList{"40719263"});
        QVERIFY(logins(2).first().second.startsWith("10.47.0.2:"));
    }

    void passwordBookkeeping()
    {
        fresh();
        m_m->setPassword("abc");
        // setPassword pads a short password with '~' to eight characters and stores the padded
        // form under "Find". Ten characters stay as given.
        QCOMPARE(m_m->directLink().password, QString("abc~~~~~"));
        QCOMPARE(QSettings().value(tr("Find")).toString(), QString("abc~~~~~"));
        m_m->setPassword("0123456789");
        QCOMPARE(m_m->directLink().password, QString("0123456789"));
        m_m->recordPasswordUsage("40719263");
        m_m->recordPasswordUsage("abc~~~~~");
        // Each of the two records ends with a newline and its password. The default 40719263 gets
        // no record, as the file check below also shows.
        QCOMPARE(m_m->allPwdUsageRecord().size(), 2);
        QVERIFY(m_m->allPwdUsageRecord().first().endsWith("\nabc~~~~~"));
        QVERIFY(m_m->allPwdUsageRecord().last().endsWith("\n0123456789"));
        QFile file(m_m->passwordFolder() + KAVPasswordHistory::fileName());
        QVERIFY(file.exists());
        // The history file must carry no group or other read or write bits.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("40719263"));
        QVERIFY(text.indexOf("abc~~~~~") < text.indexOf("0123456789"));
        // The default password is a setting with the same default.
        QSettings().setValue("DefaultControllerPassword", "dflt0001");
        // With an empty given password, the DefaultControllerPassword setting replaces 40719263
        // among the candidates.
        m_m->buildPasswordCandidates("");
        QVERIFY(m_m->directLink().candidates.contains("dflt0001"));
        QVERIFY(!m_m->directLink().candidates.contains("40719263"));
    }

    void dealerCode()
    {
        fresh();
        QSignalSpy changed(m_m.get(), &LEDManager::isIgnoreSimplePasswordChanged);
        // A rejected code emits no change signal. 374 is accepted while no DealerCode setting
        // exists, which raises the flag and stores IgnoreSimplePassword as 1.
        QVERIFY(!m_m->ignoreSimplePassword("375"));
        QCOMPARE(changed.size(), 0);
        QVERIFY(m_m->ignoreSimplePassword("374"));
        QVERIFY(m_m->isIgnoreSimplePassword());
        QCOMPARE(QSettings().value("IgnoreSimplePassword").toInt(), 1);
        m_m->setIsIgnoreSimplePassword(false);
        QSettings().setValue("DealerCode", "9090");
        // Once DealerCode is set, only its value is accepted and 374 no longer is.
        QVERIFY(!m_m->ignoreSimplePassword("374"));
        QVERIFY(m_m->ignoreSimplePassword("9090"));
        const QString r = m_m->generateRandomPassword();
        // The generated password has 12 characters without 'Y' or 'Z', and ranomPwd() also returns
        // 12 characters.
        QCOMPARE(r.size(), 12);
        QVERIFY(!r.contains('Y') && !r.contains('Z'));
        QCOMPARE(m_m->ranomPwd().size(), 12);
    }

    // requestReply: all-equal short cut, the announced length (-2), n bytes, and the bound.
    void requestReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("length");
        // The first part has 3 equal bytes, and reading stops with those 3 although 20 were asked
        // for.
        QTest::newRow("all equal") << QByteArray(5, char(0x88)) << 20 << 3;
        // With expected -2 the reply's leading bytes announce its length. Here 00 05 yields 8 of
        // the 9 bytes sent.
        QTest::newRow("announced 00 05 waits for 8") << QByteArray::fromHex("000501020304050607") << -2 << 8;
        // A positive expected value reads exactly that many bytes, across both writes.
        QTest::newRow("n bytes") << QByteArray::fromHex("A5005A0102030405") << 8 << 8;
        // An announced FFFF exceeds the limit, so only KAVDirectLink::maxReply of the 70000 bytes
        // sent are kept.
        QTest::newRow("bounded") << QByteArray("\xFF\xFF", 2) + QByteArray(69998, 'a') << -2
                                 << int(KAVDirectLink::maxReply);
    }
    void requestReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, expected);
        QFETCH(int, length);
        std::promise<quint16> port;
        // The server uses blocking calls on its own thread. The promise hands its port to the
        // client before the server waits for a connection.
        std::thread peer([&port, reply] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            port.set_value(server.serverPort());
            if (!server.waitForNewConnection(3000))
                return;
            QTcpSocket *s = server.nextPendingConnection();
            s->waitForReadyRead(3000);
            // The reply arrives in two parts.
            s->write(reply.left(3));
            s->waitForBytesWritten(1000);
            // The 150 ms gap makes the two parts arrive separately, so requestReply must keep
            // reading after the first.
            QThread::msleep(150);
            s->write(reply.mid(3));
            while (s->bytesToWrite() > 0 && s->waitForBytesWritten(1000)) {
            }
            // The connection stays open while the client finishes reading.
            QThread::msleep(500);
        });
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port.get_future().get());
        QVERIFY(client.waitForConnected(1000));
        // frame holds the request on entry and the reply on return, as the comparison with
        // reply.left(length) shows.
        QByteArray frame("\xAA\x55", 2);
        const int n = KAVDirectLink::requestReply(&client, frame, 2000, expected);
        // The server thread is joined before the results are compared.
        peer.join();
        QCOMPARE(n, length);
        QCOMPARE(frame, reply.left(length));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestDirectLink)
#include "tst_directlink.moc"
