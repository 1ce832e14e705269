#include "comm/TCPClient.h"
#include "comm/TCPServer.h"
#include "model/KAVClock.h"
#include "model/KAVPublicTools.h"
#include "support/HostileInputs.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

using testsupport::fromHex;

namespace {

QByteArray rpac(QByteArray payload, quint8 type = 0, const QString &dst = QString())
{
    KAVPublicTools::packRpac(payload, QString(), dst, type, 4);
    return payload;
}

// A login payload: number field at 6, heartbeat byte at 38, name at 44.
QByteArray login(const QByteArray &numberField, int heartbeat, const QByteArray &name)
{
    QByteArray p(108, '\0');
    p.replace(0, 6, fromHex("AA55AA558103"));
    p.replace(6, numberField.size(), numberField);
    p[38] = char(heartbeat);
    p.replace(44, name.size(), name);
    return p;
}

using testsupport::waitFor;

// A frame as the independent peer writes it: type 0, flag 4, no first name.
QByteArray peerFrame(const QByteArray &data, const QByteArray &name2)
{
    bool ok = false;
    const QByteArray out = testsupport::runPeer(
        "rpac.py", {"encode", "0", "4", QString(), QString::fromLatin1(name2.toHex())}, data, &ok);
    return ok ? out : QByteArray();
}

// What a reader cut out of a stream, one line per frame as the peer prints them.
QStringList framesAsLines(const QList<QByteArray> &reads)
{
    TCPClient client(false);
    QStringList lines;
    QObject::connect(&client, &TCPClient::clientDataReceived,
                     [&lines](qintptr, QString src, QString dst, int type, QByteArray data) {
                         lines << QStringLiteral("%1 %2 %3 %4")
                                      .arg(QString::number(type), QString::fromLatin1(src.toUtf8().toHex()),
                                           QString::fromLatin1(dst.toUtf8().toHex()),
                                           QString::fromLatin1(data.toHex()));
                     });
    for (const QByteArray &r : reads)
        client.take(r);
    return lines;
}

// The same lines from the independent peer, which reads the whole stream at once.
QStringList peerFramesAsLines(const QByteArray &stream, bool *ok)
{
    QStringList lines;
    for (const QByteArray &line : testsupport::runPeer("rpac.py", {"stream"}, stream, ok).split('\n')) {
        const QJsonObject f = QJsonDocument::fromJson(line).object();
        if (f.contains("abort"))
            break; // the reader gives the stream up: nothing after is read
        if (!f.isEmpty())
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(QString::number(f.value("type").toInt()), f.value("names").toArray().at(0).toString(),
                              f.value("names").toArray().at(1).toString(), f.value("data").toString());
    }
    return lines;
}

// A stream of whole frames, frames with a wrong data or header sum, false starts whose
// header holds and whose declared data take in what follows, "rpac" of other versions,
// beginnings of "rpac" and stray bytes, in random order; now and then a header declaring
// more than a frame may hold.
QByteArray randomStream(QRandomGenerator &rng)
{
    QByteArray s;
    const int pieces = rng.bounded(1, 40);
    for (int i = 0; i < pieces; ++i) {
        QByteArray data(rng.bounded(0, 300), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        const QString name = QString::number(rng.bounded(1000));
        switch (rng.bounded(9)) {
        case 0:
        case 1:
        case 2: {
            QByteArray f = data;
            KAVPublicTools::packRpac(f, name, QStringLiteral("x"), quint8(rng.bounded(4)), 4);
            s += f;
            break;
        }
        case 3: { // the data sum one off
            QByteArray f = data;
            KAVPublicTools::packRpac(f, QString(), name, 0, 4);
            if (!data.isEmpty()) {
                f[f.size() - 1] = char(f.at(f.size() - 1) + 1);
                s += f;
            }
            break;
        }
        case 4: // a header that holds, declaring data that reach over what follows
            s += KAVPublicTools::rpacHeaderFor(quint32(rng.bounded(0, 2000)), rng.generate(), QByteArray(),
                                               name.toUtf8(), 0, 4);
            break;
        case 5: { // a header whose own sum is wrong
            QByteArray h = KAVPublicTools::rpacHeaderFor(quint32(data.size()), 0, QByteArray(), name.toUtf8(), 0, 4);
            h[h.size() - 2] = char(h.at(h.size() - 2) + 1);
            s += h + data;
            break;
        }
        case 6:
            s += QByteArray("rpac\x02") + data.left(20);
            break;
        case 7:
            s += QByteArray("rpac").left(rng.bounded(1, 4)) + data.left(5);
            break;
        default:
            if (rng.bounded(12) == 0)
                s += KAVPublicTools::rpacHeaderFor(KAVPublicTools::kRpacMaxData + 1, 0, QByteArray(), QByteArray(), 0, 4);
            else
                s += data.left(rng.bounded(0, 8));
        }
    }
    return s;
}

} // namespace

// The server for controllers in client mode, with test sockets playing the controllers.
class TestTcpServer : public QObject
{
    Q_OBJECT
    std::unique_ptr<TCPServer> m_server;

    std::unique_ptr<QTcpSocket> connectClient()
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, m_server->serverPort());
        if (!s->waitForConnected(3000))
            return nullptr;
        return s;
    }

    // Controllers A1 and B2 logged in, their acknowledgements read.
    bool loginTwo(std::unique_ptr<QTcpSocket> &a, std::unique_ptr<QTcpSocket> &b)
    {
        a = connectClient();
        b = connectClient();
        if (!a || !b)
            return false;
        a->write(rpac(login("A1", 10, "")));
        b->write(rpac(login("B2", 10, "")));
        if (!waitFor([&] { return m_server->loggedIn().size() == 2; }))
            return false;
        waitFor([&] { a->waitForReadyRead(10); b->waitForReadyRead(10); return false; }, 200);
        a->readAll();
        b->readAll();
        return true;
    }

private slots:
    void init()
    {
        KAVClock::setFixed(QDateTime::fromSecsSinceEpoch(1700000000));
        m_server = std::make_unique<TCPServer>();
        m_server->setPort(0);
        QVERIFY(m_server->start());
        QVERIFY(m_server->start()); // already listening
    }
    void cleanup()
    {
        m_server.reset();
        KAVClock::reset();
    }

    void loginForms_data()
    {
        QTest::addColumn<QByteArray>("numberField");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("text number") << QByteArray("A1B2C3") << QByteArray("Hall") << "A1B2C3" << "Hall";
        QTest::newRow("count form 04 12 AB 00 0F") << fromHex("0412AB000F") << QByteArray("") << "12ab0f"
                                                    << "12ab0f";
    }
    void loginForms()
    {
        QFETCH(QByteArray, numberField);
        QFETCH(QByteArray, name);
        QFETCH(QString, num);
        QFETCH(QString, shownName);
        QSignalSpy states(m_server.get(), &TCPServer::clientStateChanged);
        auto c = connectClient();
        QVERIFY(c);
        c->write(rpac(login(numberField, 10, name)));
        QVERIFY(states.wait(3000));
        QCOMPARE(states.at(0).at(0).toString(), num);
        QCOMPARE(states.at(0).at(1).toString(), QString("127.0.0.1"));
        QCOMPARE(states.at(0).at(2).toString(), shownName);
        QCOMPARE(states.at(0).at(4).toInt(), 1);
        // the acknowledgement: AA 55 AA 55 02 01 00 04 to the controller's number, type 0
        QVERIFY(waitFor([&] { return c->bytesAvailable() > 0 || c->waitForReadyRead(50); }));
        QCOMPARE(c->readAll().toHex(), rpac(fromHex("AA55AA5502010004"), 0, num).toHex());

        QSignalSpy reports(m_server.get(), &TCPServer::clientReport);
        c->write(rpac(fromHex("AA55AA558106002512350000")));
        QVERIFY(reports.wait(3000));
        QCOMPARE(reports.at(0).at(1).toInt(), 0x25);
        QCOMPARE(reports.at(0).at(2).toString(), QString("v2.35"));
        // a first version byte 0 tells no version (not "v-16.00")
        c->write(rpac(fromHex("AA55AA558106002500000000")));
        QVERIFY(reports.wait(3000));
        QCOMPARE(reports.at(1).at(1).toInt(), 0x25);
        QCOMPARE(reports.at(1).at(2).toString(), QString());

        c->disconnectFromHost();
        QVERIFY(waitFor([&] { return m_server->clientCount() == 0; }));
        QCOMPARE(states.last().at(0).toString(), num);
        QCOMPARE(states.last().at(4).toInt(), 0);
    }

    void heartbeatBeforeLoginCloses()
    {
        auto c = connectClient();
        QVERIFY(c);
        QVERIFY(waitFor([&] { return m_server->clientCount() == 1; }));
        c->write(rpac(fromHex("AA55AA5581010641314232433304")));
        QVERIFY(waitFor([&] { return c->state() == QAbstractSocket::UnconnectedState || !c->waitForReadyRead(20)
                                     && c->state() != QAbstractSocket::ConnectedState; }));
        QCOMPARE(m_server->clientCount(), 0);
        QCOMPARE(c->readAll(), QByteArray()); // no answer
    }

    void secondLoginEvictsTheFirst()
    {
        auto a = connectClient();
        auto b = connectClient();
        QVERIFY(a && b);
        a->write(rpac(login("A1", 10, "")));
        QVERIFY(waitFor([&] { return m_server->loggedIn().contains("A1"); }));
        b->write(rpac(login("A1", 10, "")));
        QVERIFY(waitFor([&] { a->waitForReadyRead(10); return a->state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(m_server->clientCount(), 1);
        QCOMPARE(m_server->loggedIn(), QStringList{"A1"});
    }

    void idleRule()
    {
        auto silent = connectClient();
        auto talker = connectClient();
        QVERIFY(silent && talker);
        QVERIFY(waitFor([&] { return m_server->clientCount() == 2; }));
        talker->write(rpac(login("T1", 10, ""))); // interval 30 s
        QVERIFY(waitFor([&] { return m_server->loggedIn().contains("T1"); }));
        KAVClock::setFixed(QDateTime::fromSecsSinceEpoch(1700000000 + 60));
        m_server->idleCheck(); // exactly twice the interval: kept
        QTest::qWait(100);
        QCOMPARE(m_server->clientCount(), 2);
        KAVClock::setFixed(QDateTime::fromSecsSinceEpoch(1700000000 + 61));
        m_server->idleCheck();
        QVERIFY(waitFor([&] { return m_server->clientCount() == 0; }));
    }

    void twoHundredClientsAtMost()
    {
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 201; ++i) {
            clients.push_back(connectClient());
            QVERIFY(clients.back());
            QCoreApplication::processEvents(); // the server accepts as they come
        }
        QVERIFY(waitFor([&] { return m_server->clientCount() == 200; }));
        QTest::qWait(200);
        QCOMPARE(m_server->clientCount(), 200);
        QVERIFY(waitFor([&] { clients.back()->waitForReadyRead(10);
                              return clients.back()->state() == QAbstractSocket::UnconnectedState; }));
    }

    void relayAndSendData()
    {
        std::unique_ptr<QTcpSocket> a, b;
        QVERIFY(loginTwo(a, b));
        // type byte 1: relayed unchanged to the controller named second
        a->write(rpac(QByteArray("hello"), 1, "B2"));
        QVERIFY(waitFor([&] { return b->bytesAvailable() > 0 || b->waitForReadyRead(20); }));
        QCOMPARE(b->readAll(), QByteArray("hello"));

        QByteArray frame = fromHex("AA55AA55000A0904");
        m_server->sendData(frame, "B2", 1);
        QVERIFY(waitFor([&] { return b->bytesAvailable() > 0 || b->waitForReadyRead(20); }));
        QCOMPARE(b->readAll().toHex(), rpac(fromHex("AA55AA55000A0904"), 1, "B2").toHex());
        m_server->sendData(frame, "ZZ", 1); // unknown: dropped
        QVERIFY(!a->waitForReadyRead(200) && !b->waitForReadyRead(10));
    }

    // A frame of megabytes goes out as the controller takes it, and what is sent after it
    // (a command, a relayed frame) follows it whole, never inside it.
    void largeFrameThenOthersInOrder()
    {
        std::unique_ptr<QTcpSocket> a, b;
        QVERIFY(loginTwo(a, b));
        // a slow reader: the system cannot take the frame at once
        b->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 16);
        QByteArray image(12 << 20, 0);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 7 + i / 65521) & 0xFF);
        QByteArray command = fromHex("AA55AA55000A0904");
        m_server->sendData(image, "B2", 1);
        m_server->sendData(command, "B2", 1);
        a->write(rpac(QByteArray("hello"), 1, "B2"));
        QByteArray expected = image;
        KAVPublicTools::packRpac(expected, QString(), "B2", 1, 5);
        expected += rpac(command, 1, "B2") + "hello";
        QByteArray got;
        QVERIFY(waitFor([&] {
            if (b->bytesAvailable() > 0 || b->waitForReadyRead(5))
                got += b->readAll();
            return got.size() >= expected.size();
        }, 10000));
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
    }

    void stopAndNotListening()
    {
        QSignalSpy state(m_server.get(), &TCPServer::serverStateChanged);
        m_server->stop();
        m_server->stop();
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0).at(0).toInt(), 0);
        QVERIFY(!m_server->isListening());
    }

    // The stream: frames whole whatever the reads, garbage skipped, huge lengths refused.
    void reassembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("payloads");
        const QByteArray f1 = rpac("one", 0, "x");
        const QByteArray f2 = rpac("two", 2, "y");
        QTest::newRow("two frames in one read") << QList<QByteArray>{f1 + f2} << QStringList{"one", "two"};
        QTest::newRow("one frame over three reads")
            << QList<QByteArray>{f1.left(3), f1.mid(3, 12), f1.mid(15)} << QStringList{"one"};
        QTest::newRow("garbage prefix") << QList<QByteArray>{"xxrp" + f1} << QStringList{"one"};
        QTest::newRow("header split at its end")
            << QList<QByteArray>{f1.left(f1.size() - 4), f1.right(4) + f2} << QStringList{"one", "two"};
        const QByteArray rpacData = rpac("rpacdata");
        QTest::newRow("continuation that begins with rpac")
            << QList<QByteArray>{rpacData.left(rpacData.size() - 8), rpacData.right(8)} << QStringList{"rpacdata"};
        // "rpac" in stray bytes: the stream finds its next frame
        QTest::newRow("stray rpac of another version")
            << QList<QByteArray>{"rpac" + fromHex("0051") + "xx" + f1.left(9), f1.mid(9) + f2}
            << QStringList{"one", "two"};
        const QByteArray falseStart = fromHex("727061630151000000000010000000000000AA"); // header sum 00, not 62
        QTest::newRow("false start declaring a megabyte")
            << QList<QByteArray>{falseStart + f1, f2} << QStringList{"one", "two"};
        QTest::newRow("bad sum dropped, next kept") << QList<QByteArray>{QByteArray(f1).replace("one", "onf") + f2}
                                                     << QStringList{"two"};
        // A stray "rpac" whose header adds up declares a length that takes in the frames
        // behind it; its data check fails, and those frames are found from the byte after it.
        const QByteArray p1 = peerFrame("one", "x"), p2 = peerFrame("two", "y");
        const int swallowed = p1.size() + p2.size();
        // the header of a frame of zeros: its data sum (0) is not that of the frames it covers
        const QByteArray zeros = peerFrame(QByteArray(swallowed, '\0'), QByteArray());
        const QByteArray stray = zeros.left(zeros.size() - swallowed);
        QTest::newRow("false start that adds up, in one read")
            << QList<QByteArray>{stray + p1 + p2} << QStringList{"one", "two"};
        QTest::newRow("false start that adds up, over reads")
            << QList<QByteArray>{stray + p1.left(5), p1.mid(5) + p2.left(3), p2.mid(3)}
            << QStringList{"one", "two"};
        const QByteArray longer = peerFrame(QByteArray(swallowed + 4, '\0'), QByteArray());
        QTest::newRow("false start that adds up, waiting past the frames")
            << QList<QByteArray>{longer.left(longer.size() - swallowed - 4) + p1 + p2, QByteArray("abcd")}
            << QStringList{"one", "two"};
    }
    void reassembly()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, payloads);
        TCPClient client(false);
        QStringList got;
        connect(&client, &TCPClient::clientDataReceived, this,
                [&got](qintptr, QString, QString, int, QByteArray data) { got << QString::fromLatin1(data); });
        for (const QByteArray &r : reads)
            client.take(r);
        QCOMPARE(got, payloads);
    }

    // Streams of every kind of good and bad frame, cut into reads of every size: the reader
    // takes out the frames the independent peer takes out of the whole stream.
    void reassemblyAgreesWithThePeer()
    {
        QRandomGenerator rng(90);
        for (int n = 0; n < 16; ++n) {
            const QByteArray stream = randomStream(rng);
            QList<QByteArray> reads;
            for (int at = 0; at < stream.size();) {
                const int piece = rng.bounded(1, 200);
                reads << stream.mid(at, piece);
                at += piece;
            }
            bool ok = false;
            const QStringList expected = peerFramesAsLines(stream, &ok);
            QVERIFY(ok);
            QCOMPARE(framesAsLines(reads), expected);
            QCOMPARE(framesAsLines({stream}), expected);
        }
    }

    // Header after header whose own sum holds and whose data sum is wrong, each declaring
    // the rest of the stream: the reader finds the frame at the end at once, read whole or
    // piece by piece (a new look at the whole stream per false start takes seconds for
    // 256 KiB and minutes for a few MiB).
    void falseStartsTakeNoLongerThanTheStream_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("piece");
        for (int kib : {256, 1024, 4096}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 KiB whole").arg(kib))) << kib * 1024 << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1 KiB in reads of 4 KiB").arg(kib))) << kib * 1024 << 4096;
        }
    }
    void falseStartsTakeNoLongerThanTheStream()
    {
        QFETCH(int, bytes);
        QFETCH(int, piece);
        const QByteArray stream = hostileinputs::falseStartStream(bytes, rpac("end", 0, "x"));
        TCPClient client(false);
        QStringList got;
        connect(&client, &TCPClient::clientDataReceived, this,
                [&got](qintptr, QString, QString, int, QByteArray data) { got << QString::fromLatin1(data); });
        QElapsedTimer clock;
        clock.start();
        const int step = piece > 0 ? piece : stream.size();
        for (int at = 0; at < stream.size(); at += step)
            client.take(stream.mid(at, step));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(got, QStringList{"end"});
    }

    void typeAndNumericNames()
    {
        TCPClient client(true);
        QSignalSpy frames(&client, &TCPClient::clientDataReceived);
        QByteArray f("x");
        KAVPublicTools::packRpacIds(f, 7, 300, 2, 4);
        client.take(f);
        QCOMPARE(frames.count(), 1);
        QCOMPARE(frames.at(0).at(1).toString(), QString("7"));
        QCOMPARE(frames.at(0).at(2).toString(), QString("300"));
        QCOMPARE(frames.at(0).at(3).toInt(), 2); // the type byte, not the kind byte 81
    }

    void hugeDeclaredLengthDropsTheConnection()
    {
        auto c = connectClient();
        QVERIFY(c);
        QVERIFY(waitFor([&] { return m_server->clientCount() == 1; }));
        QByteArray h = rpac("abc");
        h[10] = char(0x7F);
        h[11] = char(0xFF);
        h[12] = char(0xFF);
        h[13] = char(0xFF);
        quint32 sum = 0; // a header that holds together, declaring too much
        for (int i = 4; i < 16; ++i)
            sum += quint8(h.at(i));
        h[16] = char(sum & 0xFF);
        c->write(h.left(18) + QByteArray(4096, 'z'));
        QVERIFY(waitFor([&] { c->waitForReadyRead(10); return c->state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(waitFor([&] { return m_server->clientCount() == 0; }));
    }
};

QTEST_GUILESS_MAIN(TestTcpServer)
#include "tst_tcpserver.moc"
