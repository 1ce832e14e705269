#include "comm/KAVCommand.h"
#include "model/KAVPublicTools.h"
#include "support/FakeCard.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTcpSocket>

using testsupport::fromHex;
using testsupport::toHex;

// The fake's scripted faults as a client meets them. It binds the same fixed ports,
// link names and addresses as the other fake-card test: the two pass side by side only
// because each test has a network namespace of its own.
class TestFakeFaults : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;

    // Sends one packed frame on a new connection and gathers bytes until checkRpac accepts them,
    // the peer closes, or timeoutMs passes. Returns whatever arrived, which may be empty, or the
    // text "no connection".
    QByteArray exchange(const QByteArray &payload, int timeoutMs = 2000)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress("10.47.0.1"), 36990);
        if (!socket.waitForConnected(3000))
            return "no connection";
        QByteArray frame = payload;
        KAVPublicTools::packRpac(frame, QString(), "A1B2C3", 0, 4);
        socket.write(frame);
        QByteArray buf;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
            // Polls in 50 ms steps so a reply cut into timed parts is gathered piece by piece.
            socket.waitForReadyRead(50);
            buf += socket.readAll();
            if (KAVPublicTools::checkRpac(buf))
                break;
        }
        // Picks up bytes that came after the last check, such as those sent just before the peer
        // closed.
        buf += socket.readAll();
        return buf;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // A single card with only its address; faults address it as card 0.
        QVERIFY2(m_fake.start(QJsonDocument::fromJson(R"({"cards": [{"address": "10.47.0.1"}]})").object(),
                              "f0", {"10.47.0.2/24"}, &error),
                 qPrintable(error));
    }

    void faults_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("outcome");
        // Outcome "nothing" means an empty reply, "bad frame" a reply that fails to unpack,
        // anything else the hex of the expected unpacked payload.
        QTest::newRow("none") << QJsonObject() << "88";
        QTest::newRow("refusal F0") << QJsonObject{{"kind", "refuse"}, {"bytes", "F0"}} << "F0";
        QTest::newRow("refusal E8 10") << QJsonObject{{"kind", "refuse"}, {"bytes", "E810"}} << "E810";
        QTest::newRow("drop") << QJsonObject{{"kind", "drop"}} << "nothing";
        QTest::newRow("wrong sum") << QJsonObject{{"kind", "corrupt"}, {"how", "sum"}} << "bad frame";
        QTest::newRow("cut") << QJsonObject{{"kind", "cut"}} << "bad frame";
        // Three parts 0.1 s apart still arrive well inside exchange's 2000 ms and reassemble into
        // 88.
        QTest::newRow("split") << QJsonObject{{"kind", "split"}, {"parts", 3}, {"pause", 0.1}} << "88";
        QTest::newRow("huge length") << QJsonObject{{"kind", "hugeLength"}} << "bad frame";
        QTest::newRow("wrong code") << QJsonObject{{"kind", "corrupt"}, {"how", "code"}} << "77";
        QTest::newRow("truncated") << QJsonObject{{"kind", "corrupt"}, {"how", "truncate"}} << "bad frame";
        QTest::newRow("stall") << QJsonObject{{"kind", "stall"}, {"seconds", 1}} << "nothing";
        QTest::newRow("second request only") << QJsonObject{{"kind", "drop"}, {"request", 1000}} << "88";
    }
    void faults()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, outcome);
        if (!fault.isEmpty()) {
            // Every row's fault targets the LAN transport, so the rows need not name it.
            fault.insert("transport", "lan");
            QVERIFY(m_fake.setFault(0, fault));
        }
        KAVCommand command;
        QByteArray frame;
        command.powerOn(frame);
        QByteArray reply = exchange(frame);
        if (outcome == "nothing") {
            QVERIFY(reply.isEmpty());
        } else if (outcome == "bad frame") {
            QVERIFY(!reply.isEmpty());
            QVERIFY(!KAVPublicTools::unpackRpac(reply));
        } else {
            // On failure the raw reply is printed in hex.
            QVERIFY2(KAVPublicTools::unpackRpac(reply), qPrintable(toHex(reply)));
            QCOMPARE(toHex(reply), toHex(fromHex(outcome)));
        }
    }

    // A data frame whose length differs from the data check's value plus 12 is refused
    // and the verdict names the lengths, so a test fails on the bytes, not on a time-out.
    void dataLengthChecked()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress("10.47.0.1"), 36990);
        QVERIFY(socket.waitForConnected(3000));
        KAVCommand command;
        QByteArray block(20, '\0');
        block[18] = 8; // 8 + 12 = 20 bytes expected
        QByteArray frame;
        // The data check announces the block; its reply is drained unread before the data frame is
        // sent.
        command.dataCheck(frame, block);
        KAVPublicTools::packRpac(frame, QString(), "A1B2C3", 0, 4);
        socket.write(frame);
        QVERIFY(socket.waitForReadyRead(3000));
        socket.readAll();
        // 19 bytes, one short of the 20 announced by the block.
        QByteArray data(19, 'x');
        KAVPublicTools::packRpac(data, QString(), "A1B2C3", 0, 5);
        socket.write(data);
        // Waiting for the refusal makes sure the verdict is in the log before it is read.
        QVERIFY(socket.waitForReadyRead(3000));
        const QJsonArray in = m_fake.received("lan");
        QCOMPARE(in.last().toObject().value("verdict").toString(), QString("length 19, expected 20"));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestFakeFaults)
#include "tst_fakefaults.moc"
