/*
 * Starts one FakeCard process holding two cards: a plain card on the 10.47.0.x link and a
 * password-protected, enciphered card on the 192.168.47.x link. Each test builds a request with
 * KAVCommand, wraps it with KAVPublicTools and sends it on a real socket. It then checks both the
 * reply the client gets and the entry the fake card logged under its transport ("udp", "lan" or
 * "direct"). The fake runs from initTestCase to cleanupTestCase, so its log keeps earlier tests'
 * entries, and each check reads the newest one with last().
 */
#include "app/LEDManager.h"
#include "comm/KAVCommand.h"
#include "model/KAVPublicTools.h"
#include "support/FakeCard.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QUdpSocket>

using testsupport::fromHex;
using testsupport::toHex;

namespace {

// Reads until the buffer holds a whole rpac frame (or the time is up).
QByteArray readRpac(QTcpSocket &s, int timeoutMs = 3000)
{
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        int l1, l2, kind, l3, start;
        quint32 length;
        // The header parse gives where the body starts and its declared length. The frame is whole
        // once the buffer reaches start + length bytes; any bytes past that come back with it.
        if (KAVPublicTools::parseRpacHeader(buf, l1, l2, kind, l3, start, length)
            && buf.size() >= start + int(length))
            return buf;
        // An empty 100 ms wait only ends the loop once the peer is no longer connected; otherwise
        // the overall time limit decides.
        if (!s.waitForReadyRead(100) && s.state() != QAbstractSocket::ConnectedState)
            break;
        buf += s.readAll();
    }
    // On time-out the partial buffer is returned, so the caller's unpackRpac is what reports the
    // incomplete frame.
    return buf;
}

// Asks read() only for the bytes still missing, so any bytes after the first n stay in the socket
// for the next call; returns fewer than n if the time runs out.
QByteArray readExactly(QTcpSocket &s, int n, int timeoutMs = 3000)
{
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    while (buf.size() < n && t.elapsed() < timeoutMs) {
        // Waits only when nothing is already buffered, so bytes that arrived together with an
        // earlier read are used at once.
        if (s.bytesAvailable() == 0)
            s.waitForReadyRead(100);
        buf += s.read(n - buf.size());
    }
    return buf;
}

} // namespace

// One fake process playing a card on the local network and a card in direct mode,
// driven by the program's own frame builders: a search, a LAN command and an
// enciphered direct login, each checked from both ends.
class TestFakeCard : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;

private slots:
    void initTestCase()
    {
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.0.1", "number": "A1B2C3", "name": "Hall"},
            {"address": "192.168.47.1", "netmask": "255.255.255.0", "number": "D4E5F6",
             "name": "Hotspot", "password": "secret99", "encrypted": true}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "f0", {"10.47.0.2/24", "192.168.47.2/24"}, &error),
                 qPrintable(error));
        qInfo("fake ready line: %s", m_fake.readyLine().constData());
    }
    void cleanupTestCase()
    {
        // The log is dumped before stop, while the fake can still give it, so a failed run shows
        // what each card received.
        qInfo("fake log: %s", QJsonDocument(m_fake.log()).toJson(QJsonDocument::Indented).constData());
        m_fake.stop();
    }

    void searchReachesTheCardByBroadcast()
    {
        QUdpSocket socket;
        // Port 0 lets the system pick a free port; that port goes into the search frame so the
        // cards know where to answer.
        QVERIFY(socket.bind(QHostAddress("10.47.0.2"), 0));
        KAVCommand command;
        QByteArray frame;
        command.search(frame, socket.localPort());
        // Unlike the LAN command below, no card number is given, because the broadcast is meant
        // for every card.
        QVERIFY(KAVPublicTools::packRpac(frame, QString(), QString(), 0, 4));
        QCOMPARE(socket.writeDatagram(frame, QHostAddress::Broadcast, 36996), qint64(frame.size()));
        // Both cards hear the broadcast; each answers from its own address, never loopback.
        QMap<QString, QByteArray> replies;
        QElapsedTimer t;
        t.start();
        // Replies are keyed by sender, so a repeated answer from one card replaces its entry
        // instead of counting as the second card.
        while (replies.size() < 2 && t.elapsed() < 3000) {
            if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(200))
                continue;
            QHostAddress sender;
            QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
            socket.readDatagram(datagram.data(), datagram.size(), &sender);
            replies.insert(sender.toString(), datagram);
        }
        // QMap keeps its keys sorted, so this order is string order, not the order the answers
        // arrived in.
        QCOMPARE(replies.keys(), QStringList({"10.47.0.1", "192.168.47.1"}));
        QByteArray reply = replies.value("10.47.0.1");
        // unpackRpac strips the frame in place; the offsets below index the payload.
        QVERIFY(KAVPublicTools::unpackRpac(reply));
        QCOMPARE(toHex(reply.mid(4, 2)), toHex(fromHex("81 03")));
        // Bytes 6 to 11 carry the card number and bytes 44 onward the name, as the scenario gave
        // them.
        QCOMPARE(reply.mid(6, 6), QByteArray("A1B2C3"));
        QCOMPARE(reply.mid(44, 4), QByteArray("Hall"));
        const QJsonArray in = m_fake.received("udp");
        QVERIFY(!in.isEmpty());
        QCOMPARE(in.last().toObject().value("command").toString(), QString("search"));
        QCOMPARE(in.last().toObject().value("verdict").toString(), QString("ok"));
    }

    void lanCommandAnswered88()
    {
        QTcpSocket socket;
        // Port 36990 is the card's LAN command port; 36996 above is its search port.
        socket.connectToHost(QHostAddress("10.47.0.1"), 36990);
        QVERIFY(socket.waitForConnected(3000));
        KAVCommand command;
        QByteArray frame;
        command.setBright(frame, 9);
        // Here the frame carries the card number A1B2C3, matching card 0.
        QVERIFY(KAVPublicTools::packRpac(frame, QString(), "A1B2C3", 0, 4));
        socket.write(frame);
        QByteArray reply = readRpac(socket);
        QVERIFY(KAVPublicTools::unpackRpac(reply));
        // The whole unpacked payload must be the single byte 0x88.
        QCOMPARE(toHex(reply), toHex(fromHex("88")));
        const QJsonArray in = m_fake.received("lan");
        // The fake names this brightness command by its code "0A".
        QCOMPARE(in.last().toObject().value("command").toString(), QString("0A"));
        QCOMPARE(in.last().toObject().value("verdict").toString(), QString("ok"));
    }

    void encipheredDirectLogin()
    {
        KAVCommand command; // enciphered form
        // The wrong password goes first; each attempt opens a new connection, so the failed login
        // leaves no state for the right one.
        for (const QString &password : {QString("wrong"), QString("secret99")}) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress("192.168.47.1"), 25622);
            QVERIFY(socket.waitForConnected(3000));
            QByteArray frame;
            command.probe(frame);
            socket.write(frame);
            // Reads up to 18 bytes, but only asks for more than 10 with 'Y' at offset 6 before
            // answering.
            QByteArray challenge = readExactly(socket, 18);
            QVERIFY(challenge.size() > 10);
            QCOMPARE(challenge.at(6), 'Y');
            // answerChallenge rewrites the challenge buffer in place into the answer that is
            // written back.
            QVERIFY(command.answerChallenge(password, challenge));
            socket.write(challenge);
            const QByteArray verdict = readExactly(socket, 9);
            QCOMPARE(verdict.size(), 9);
            // Byte 7 of the 9-byte verdict is 0xA1 for the right password and 0xA3 for the wrong
            // one.
            QCOMPARE(quint8(verdict.at(7)), quint8(password == "secret99" ? 0xA1 : 0xA3));
            if (password != "secret99")
                continue;
            // Logged in: the hotspot password goes out enciphered and arrives whole.
            QVERIFY(command.setWiFiAccessPwd(frame, "newpass1"));
            socket.write(frame);
            const QByteArray accepted = readExactly(socket, 11);
            // The 11-byte reply must pass checkReplyFrame for code 0x89.
            QVERIFY(LEDManager::checkReplyFrame(accepted, 0x89));
        }
        QJsonArray logins;
        // Only the login entries are kept; the direct log also holds the probe and the
        // password-set request.
        for (const QJsonValue &v : m_fake.received("direct"))
            if (v.toObject().value("command").toString() == "enciphered login")
                logins.append(v);
        QCOMPARE(logins.size(), 2);
        QCOMPARE(logins.at(0).toObject().value("password").toString(), QString("wrong"));
        QCOMPARE(logins.at(1).toObject().value("password").toString(), QString("secret99"));
        for (const QJsonValue &v : logins)
            QCOMPARE(v.toObject().value("verdict").toString(), QString("ok")); // the challenge matched
        const QJsonArray direct = m_fake.received("direct");
        // The last direct entry is the password-set request, whose deciphered text is compared.
        QCOMPARE(direct.last().toObject().value("text").toString(), QString("newpass1"));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestFakeCard)
#include "tst_fakecard.moc"
