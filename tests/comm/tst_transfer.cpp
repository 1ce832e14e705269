/*
 * Runs the LAN transfer of play data, and a firmware image, against simulated controllers and
 * checks both what the manager reports and what the controller received. The pure helpers
 * `progressStatus`, `progressText` and `takeFrame` are tested on their own first. The `replies`
 * rows then set the fake card's answer and an optional fault, queue one send job and call
 * `transferToHost`, comparing the state texts, the command results and the fake's log of incoming
 * frames. `answerWhileSending` uses a hand-written loopback server instead, because the fake card
 * answers only after a frame is whole. The test case shortens the timings in `initTestCase`, and
 * each row marks the log before it starts so that only its own entries are read.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "comm/KAVTransferTask.h"
#include "model/KAVProgram.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtTest>

namespace {

// Translates in the "LEDManager" context, so the expected strings match the texts the manager
// emits, in whatever language is loaded.
QString tr(const char *key)
{
    return QCoreApplication::translate("LEDManager", key);
}

using testsupport::waitFor;

// 16 << 20 is 16 MiB, that is 16777216 bytes.
constexpr int kImage = 16 << 20; // the largest a frame takes

// Play data as a controller checks it: bytes 15..18 give the length less 12, and the last
// four bytes the sum of all before them.
QByteArray playData(int size)
{
    // Fills with a running pattern so that any dropped or reordered byte changes the content and
    // the sum.
    QByteArray d(size, 0);
    for (int i = 0; i < size; ++i)
        d[i] = char((i * 7 + 3) & 0xFF);
    // For size 3000 the declared value is 2988, written big-endian into bytes 15 to 18.
    const quint32 declared = quint32(size - 12);
    for (int k = 0; k < 4; ++k)
        d[15 + k] = char(declared >> (24 - 8 * k));
    // The sum covers every byte before the trailing four, including the length field just written,
    // and wraps modulo 2^32.
    quint32 sum = 0;
    for (int i = 0; i < size - 4; ++i)
        sum += quint8(d.at(i));
    for (int k = 0; k < 4; ++k)
        d[size - 4 + k] = char(sum >> (24 - 8 * k));
    return d;
}

// Unsigned byte sum that wraps, returned as a signed value because the send job's `sum` field
// takes one.
qint32 byteSum(const QByteArray &d)
{
    quint32 s = 0;
    for (char c : d)
        s += quint8(c);
    return qint32(s);
}

QByteArray progressFrame(quint32 total, quint32 done)
{
    // Builds the payload of a progress reply: this lead, then total and done as big-endian 32-bit
    // values, then two zero bytes, 16 bytes in all.
    QByteArray p = QByteArray::fromHex("AA55AA55FF05");
    for (quint32 v : {total, done})
        for (int k = 0; k < 4; ++k)
            p.append(char(v >> (24 - 8 * k)));
    p.append(QByteArray(2, 0));
    return p;
}

} // namespace

// The LAN transfer of play data to one controller (the fake on the local network): what
// each reply of the controller makes of it, and what the controller received.
class TestTransfer : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;
    // Log size at the start of the current row; `fresh` returns only entries after it.
    int m_logSeen = 0;

    // Entries of the fake's log since the row began.
    QJsonArray fresh()
    {
        // Copies entries from index `m_logSeen` to the end; it is empty if nothing was logged
        // since the mark.
        const QJsonArray all = m_fake.log();
        QJsonArray out;
        for (int i = m_logSeen; i < all.size(); ++i)
            out.append(all.at(i));
        return out;
    }
    int lastLanRequest()
    {
        // Highest "request" number over every log entry, whatever its transport; it is 0 on an
        // empty log. `replies` numbers its faults from it.
        int n = 0;
        for (const auto v : m_fake.log())
            n = qMax(n, v.toObject().value("request").toInt());
        return n;
    }

private slots:
    // Sets short timings before the fake starts, so every exchange in the test case uses them.
    void initTestCase()
    {
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        t.transferReplyMs = 1500;
        // `set` makes these the current timings; `cleanupTestCase` undoes it with
        // `KAVTimings::reset`.
        KAVTimings::set(t);
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.1.1", "number": "A1B2C3", "name": "Hall", "statusInterval": 100}]})").object();
        QString error;
        // Starts the fake with one card on the 10.47.1.x network; on failure the reason is printed
        // and the test case stops.
        QVERIFY2(m_fake.start(scenario, "t0", {"10.47.1.2/24"}, &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        // Mode 1 is the LAN route, the same mode `TestUpgrade::begin` picks for its "lan" rows.
        m_m->setCommunicationMode(1);
        // Registers the controller under its number with the fake card's address, so that its
        // `lastSeen` can be read and reset later.
        m_m->controllerList().ensure("A1B2C3")->ip = QHostAddress("10.47.1.1");
    }
    void cleanupTestCase()
    {
        // The manager is released before the fake stops, so that none of its sockets still points
        // at a fake that is gone.
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // The protocol's own waits stay as they are; the tests only shorten them.
    void productionWaits()
    {
        // A default-built `KAVTimings` carries the fixed values even though `initTestCase` has set
        // shorter ones, so `set` changes only the current timings.
        const KAVTimings t;
        QCOMPARE(t.transferReplyMs, 120000);
        QCOMPARE(t.headerReplyMs, 40000);
        QCOMPARE(t.pieceWriteMs, 10000);
        QCOMPARE(t.pullPieceWriteMs, 5000);
        QCOMPARE(t.finalReplyMs, 30000);
        QCOMPARE(t.reconnectAfterMs, 30000);
        QCOMPARE(t.cloudAnswerMs, 30000);
        QCOMPARE(t.smsAnswerMs, 30000);
    }

    void progressTexts()
    {
        using KAVTransferTask::progressStatus;
        // The text is "done/total percent" with two decimals, e.g. 100 of 400 gives 25.00%.
        QCOMPARE(progressStatus(progressFrame(400, 100)), QString("100/400 25.00%"));
        QCOMPARE(progressStatus(progressFrame(3, 1)), QString("1/3 33.33%"));
        // A finished count, a zero total and a frame cut to 15 of its 16 bytes all give an empty
        // text.
        QCOMPARE(progressStatus(progressFrame(400, 400)), QString());
        QCOMPARE(progressStatus(progressFrame(0, 0)), QString());
        QCOMPARE(progressStatus(progressFrame(400, 100).left(15)), QString());
        using KAVTransferTask::progressText;
        // The results stay between 20.00% at the start and 99.00% at the end, whatever the count.
        QCOMPARE(progressText(0, 1000), QString("20.00%"));
        QCOMPARE(progressText(5, 1000), QString("20.00%"));   // never below the start
        QCOMPARE(progressText(500, 1000), QString("59.00%"));
        QCOMPARE(progressText(1000, 1000), QString("99.00%"));
        QCOMPARE(progressText(1, 3), QString("45.67%"));
        QCOMPARE(progressText(138125, 1000000), QString("30.05%")); // a zero among the digits
    }

    // Whole frames are taken from a buffer that holds parts, several or stray bytes.
    void frameTaking()
    {
        // `a` holds a single 0x88 byte and `b` a progress payload, each packed into an rpac frame.
        QByteArray a(1, char(0x88)), b = progressFrame(10, 5);
        KAVPublicTools::packRpac(a, QString(), QString(), 0, 4);
        KAVPublicTools::packRpac(b, QString(), QString(), 0, 4);
        // Leading junk plus the first 9 bytes of `b` is not yet a whole frame, so the first call
        // must return 0.
        QByteArray buf = "junk" + b.left(9);
        QByteArray p;
        // The return values are 0 when more bytes are needed, 1 when a frame's payload was written
        // to `p`, and -1 when the frame cannot be taken.
        QCOMPARE(KAVTransferTask::takeFrame(buf, &p), 0);
        buf += b.mid(9) + a.left(3);
        // Once `b` is complete the call returns 1 with its payload, even though the first 3 bytes
        // of `a` follow it.
        QCOMPARE(KAVTransferTask::takeFrame(buf, &p), 1);
        QCOMPARE(p, progressFrame(10, 5));
        // Only a part of `a` is left now, so the call waits again.
        QCOMPARE(KAVTransferTask::takeFrame(buf, &p), 0);
        buf += a.mid(3);
        QCOMPARE(KAVTransferTask::takeFrame(buf, &p), 1);
        QCOMPARE(p, QByteArray(1, char(0x88)));
        // An empty buffer shows that the junk and both frames were all consumed.
        QVERIFY(buf.isEmpty());
        // a frame that declares more than any reply may hold fails at once
        QByteArray huge = a;
        // Overwrites the byte nine places from the end of the packed single-byte frame.
        huge[huge.size() - 1 - 8] = char(0x7F);
        QCOMPARE(KAVTransferTask::takeFrame(huge, &p), -1);
        // A hand-built header with no payload after it also gives -1 at once, rather than 0 and a
        // wait for more bytes.
        QByteArray flood = QByteArray("rpac\x01\x81\x00", 7) + QByteArray(3, 0) + QByteArray::fromHex("00010000") + QByteArray(4, 0);
        QCOMPARE(KAVTransferTask::takeFrame(flood, &p), -1);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("answer");       // the card's answer to the data check
        QTest::addColumn<QJsonObject>("fault");    // on the data frame ("at": "check" on the check)
        QTest::addColumn<int>("progressFrames");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<QStringList>("statuses"); // "@p1" … the card's progress texts
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<int>("dataFrames");
        const QJsonObject none;
        // Each row gives the data-check answer, a fault, the number of progress frames, whether
        // the program plays by the clock, the state texts and command results expected, and how
        // many data frames the card must receive.
        QTest::newRow("88 to the data check: success without data")
            << "88" << none << 0 << false << QStringList{tr("SendSuccess")} << QStringList() << 0;
        QTest::newRow("E1: data, then success") << "E1" << none << 0 << false << QStringList{tr("SendSuccess")}
                                               << QStringList() << 1;
        QTest::newRow("E8 00 asks like E1") << "E800" << none << 0 << false << QStringList{tr("SendSuccess")}
                                            << QStringList() << 1;
        // The askAgain fault makes the card ask for the data frame again, so it arrives twice,
        // each time whole.
        QTest::newRow("E1 twice: the whole frame twice")
            << "E1" << QJsonObject{{"kind", "askAgain"}} << 0 << false << QStringList{tr("SendSuccess")}
            << QStringList() << 2;
        // After this answer no data frame is sent; the result text is reported besides the
        // failure.
        QTest::newRow("E8 10: reported, the transfer waits on")
            << "E810" << none << 0 << false << QStringList{tr("SendFailed")} << QStringList{tr("OutOfMaxBuffSize")} << 0;
        QTest::newRow("E8 7F: errorResult") << "E87F" << none << 0 << false << QStringList{tr("SendFailed")}
                                            << QStringList{"errorResult"} << 0;
        QTest::newRow("F0: its signed value") << "F0" << none << 0 << false << QStringList{"-16"} << QStringList() << 0;
        QTest::newRow("10: the capacity of the data sent")
            << "10" << none << 0 << false
            << QStringList{"The controller cannot hold the programs' 0.01 MB. Delete some program content and send "
                           "them again."}
            << QStringList() << 0;
        QTest::newRow("progress frames, then success")
            << "E1" << none << 2 << false << QStringList{"@1", "@2", tr("SendSuccess")} << QStringList() << 1;
        // The card holds back its reply for 3 seconds, longer than the 1500 ms transfer reply
        // wait, so the failure comes after the data frame was sent.
        QTest::newRow("a stall: SendFailed after the wait")
            << "E1" << QJsonObject{{"kind", "stall"}, {"seconds", 3}} << 0 << false << QStringList{tr("SendFailed")}
            << QStringList() << 1;
        // The card's reply is cut into 3 parts sent 0.15 s apart, so the progress frame and 88
        // must be put together again from partial reads.
        QTest::newRow("a progress frame and 88 split mid-frame")
            << "E1" << QJsonObject{{"kind", "split"}, {"parts", 3}, {"pause", 0.15}} << 1 << false
            << QStringList{"@1", tr("SendSuccess")} << QStringList() << 1;
        // With "at": "check" the stray bytes come before the reply to the data check, not before
        // the reply to the data frame.
        QTest::newRow("stray bytes before the reply")
            << "E1" << QJsonObject{{"prefix", "DEADBEEF0088"}, {"at", "check"}} << 0 << false
            << QStringList{tr("SendSuccess")} << QStringList() << 1;
        QTest::newRow("a program playing by the clock: the clock first")
            << "E1" << none << 0 << true << QStringList{tr("SendSuccess")} << QStringList() << 1;
    }
    void replies()
    {
        QFETCH(QString, answer);
        QFETCH(QJsonObject, fault);
        QFETCH(int, progressFrames);
        QFETCH(bool, clock);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, results);
        QFETCH(int, dataFrames);
        // Marks the log, so that `fresh` reads only this row's entries.
        m_logSeen = m_fake.log().size();
        // Card 0 is the only card in the scenario.
        QVERIFY(m_fake.set(0, {{"dataCheckAnswer", answer}, {"progressFrames", progressFrames}}));
        const QByteArray data = playData(3000);
        if (!fault.isEmpty()) {
            QJsonObject f = fault;
            // The clock, when set, takes the next request number, so the check is base + 1 and the
            // data frame base + 2.
            const int base = lastLanRequest() + (clock ? 1 : 0);
            // `take` removes "at" from the fault, so the fake never sees that key; only "check"
            // moves the fault onto the check request.
            f.insert("request", base + (f.take("at").toString() == "check" ? 1 : 2));
            f.insert("transport", "lan");
            QVERIFY(m_fake.setFault(0, f));
        }
        KAVScreen *screen = m_m->screenGroups().at(0)->currentScreen();
        QVERIFY(screen && !screen->programs.isEmpty());
        // Play mode 1 makes the transfer send the clock first, which the row checks through the
        // first command logged.
        screen->programs.first()->playMode = clock ? 1 : 0;
        auto job = std::make_shared<LEDManager::SendJob>();
        job->targets = QStringList{"A1B2C3"};
        job->data = data;
        // The sum is taken over the whole of `data`, including its own trailing check bytes.
        job->sum = byteSum(data);
        // The job is queued under key "0", the key that the `transferToHost` call below names.
        m_m->sendQueue().clear();
        m_m->sendQueue().insert("0", job);

        QStringList seen;
        auto c = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                         [&seen](QString num, QString status, int) { seen << num + "|" + status; });
        QSignalSpy resultSpy(m_m.get(), &LEDManager::commandResult);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // Clearing `lastSeen` makes the check further down show that this transfer updated it.
        m_m->controllerList().find("A1B2C3")->lastSeen = 0;
        m_m->transferToHost(QHostAddress("10.47.1.1"), "0", "A1B2C3", 0);
        // Waits up to 8 s for as many state texts as expected; extra texts that come later are
        // caught by the short wait that follows.
        QVERIFY(waitFor([&] { return seen.size() >= statuses.size(); }, 8000));
        QTest::qWait(300);
        disconnect(c);

        QStringList expected;
        for (int k = 0; k < statuses.size(); ++k) {
            QString s = statuses.at(k);
            if (s.startsWith('@')) {
                const quint32 total = quint32(data.size());
                // Progress row "@k" is expected at k/(frames+1) of the data. For 3000 bytes and 2
                // frames, "@1" is 1000 and "@2" is 2000, giving "1000/3000 33.33%" and "2000/3000
                // 66.67%".
                const quint32 done = total * s.mid(1).toUInt() / quint32(progressFrames + 1);
                s = KAVTransferTask::progressStatus(progressFrame(total, done));
            }
            expected << "A1B2C3|" + s;
        }
        QCOMPARE(seen, expected);
        QStringList gotResults;
        for (const auto &args : resultSpy)
            gotResults << args.at(1).toString();
        QCOMPARE(gotResults, results);
        // A transfer that ended in SendFailed does not need to have refreshed the controller's
        // `lastSeen`.
        QVERIFY(m_m->controllerList().find("A1B2C3")->lastSeen >= before || statuses.first() == tr("SendFailed"));

        // what the card received: the pre-frames, then the data frame(s), byte for byte
        QStringList commands;
        int frames = 0;
        // Only frames the card received over the LAN count; each data frame must pass the card's
        // checks with the full length.
        for (const auto v : fresh()) {
            const QJsonObject e = v.toObject();
            if (e.value("transport").toString() != "lan" || e.value("dir").toString() != "in")
                continue;
            commands << e.value("command").toString();
            if (e.value("command").toString() == "data") {
                ++frames;
                QCOMPARE(e.value("verdict").toString(), QString("ok"));
                QCOMPARE(e.value("length").toInt(), data.size());
            }
        }
        QCOMPARE(frames, dataFrames);
        // The first command is "07" when the clock comes first and "78" otherwise.
        QCOMPARE(commands.first(), clock ? QString("07") : QString("78"));
    }

    // A controller that answers while a firmware image is still coming in: a refusal (it
    // stops reading) ends the transfer at once; a progress frame lets the rest follow, the
    // frame whole and in order. A stand-in card on the loopback, as the fake card reads
    // whole frames before it answers.
    void answerWhileSending_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("statuses");
        const QString capacity = "The controller cannot hold the programs' 16.00 MB. Delete some program content and "
                                 "send them again.";
        QTest::newRow("refusal") << true << QStringList{capacity};
        QTest::newRow("progress") << false << QStringList{"1/2 50.00%", tr("UpgradeSuccess")};
    }
    void answerWhileSending()
    {
        QFETCH(bool, refuse);
        QFETCH(QStringList, statuses);
        // 16 MiB through a small receive buffer may take seconds on a busy machine; a missed reply
        // would cost the whole wait, so the wait is made long enough to tell the two apart
        KAVTimings longWait = KAVTimings::current();
        // The short value is kept so that the guard can put it back when the row ends, including
        // an early return from a failed check.
        const int shortReplyMs = longWait.transferReplyMs;
        longWait.transferReplyMs = 15000;
        KAVTimings::set(longWait);
        auto restore = qScopeGuard([shortReplyMs] {
            KAVTimings t = KAVTimings::current();
            t.transferReplyMs = shortReplyMs;
            KAVTimings::set(t);
        });
        // The buffer is the image plus 4 bytes, because `toHost` takes the data with its length
        // field in front; the pattern changes every 4093 bytes so that shifted data would not
        // match.
        QByteArray image(kImage + 4, 0); // with its length field
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 13 + i / 4093) & 0xFF);
        QTcpServer card;
        QVERIFY(card.listen(QHostAddress("127.0.0.2"), KAVTransferTask::kLanPort));
        QTcpSocket *peer = nullptr;
        QByteArray in;
        // -1 the version read, 0 the upgrade header, 1 the data, 2 answered mid-way, 3 done
        int phase = -1;
        // Packs each payload into an rpac frame before it is written to the connected peer.
        auto reply = [&peer](const QByteArray &payload) {
            QByteArray f = payload;
            KAVPublicTools::packRpac(f, QString(), QString(), 0, 4);
            peer->write(f);
        };
        connect(&card, &QTcpServer::newConnection, this, [&] {
            peer = card.nextPendingConnection();
            // small buffers on this side: the image cannot all be taken by the system at once
            peer->setReadBufferSize(1 << 16);
            peer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 16);
            connect(peer, &QTcpSocket::readyRead, this, [&] {
                // Phase 3 after the final answer, and phase 2 after a refusal, read nothing more;
                // the sender's writes then back up behind the small buffers.
                if (phase == 3 || (phase == 2 && refuse))
                    return; // reads no more
                in += peer->readAll();
                int l1, l2, kind, l3, at;
                quint32 length;
                // The first whole frame is the version read. It is dropped, and the reply carries
                // the image's model byte, taken from the fourth byte from its end.
                if (phase == -1 && KAVPublicTools::parseRpacHeader(in, l1, l2, kind, l3, at, length)
                    && in.size() >= at + int(length)) {
                    in.remove(0, at + int(length));
                    phase = 0;
                    // a controller of the image's model
                    reply(QByteArray(1, image.at(image.size() - 4)) + QByteArray::fromHex("1205"));
                } else if (phase == 0 && KAVPublicTools::parseRpacHeader(in, l1, l2, kind, l3, at, length)
                    && in.size() >= at + int(length)) {
                    in.remove(0, at + int(length));
                    phase = 1;
                    reply(QByteArray(1, char(0xE1)));
                } else if (phase == 1 && in.size() > (1 << 20)) {
                    // Once more than 1 MiB of the image has come in, the server answers
                    // mid-transfer: 0x10 to refuse, or the same bytes as `progressFrame(2, 1)`,
                    // which gives "1/2 50.00%".
                    phase = 2;
                    reply(refuse ? QByteArray(1, char(0x10)) : QByteArray::fromHex("AA55AA55FF05000000020000000100000000"));
                } else if (phase == 2 && KAVPublicTools::parseRpacHeader(in, l1, l2, kind, l3, at, length)
                           && in.size() >= at + int(length)) {
                    // After a progress reply the rest must arrive as exactly one frame that passes
                    // `checkRpac` and whose payload is the image without its 4-byte length; it is
                    // answered 0x88, otherwise 0x10.
                    phase = 3;
                    const bool whole = in.size() == at + int(length) && KAVPublicTools::checkRpac(in)
                                       && in.mid(at) == image.mid(4);
                    reply(QByteArray(1, whole ? char(0x88) : char(0x10)));
                }
            });
        });
        KAVHostTransfer job;
        job.address = QHostAddress("127.0.0.2");
        job.number = "A1B2C3";
        job.upgradeType = 1;
        job.data = image;
        // The reporter is a QObject used from the pool thread, so its deleter hands deletion to
        // the event loop instead of deleting it in place.
        auto report = std::shared_ptr<KAVTransferReporter>(new KAVTransferReporter,
                                                           [](KAVTransferReporter *r) { r->deleteLater(); });
        QStringList seen;
        bool finished = false;
        connect(report.get(), &KAVTransferReporter::status, this, [&seen](QString, QString text) { seen << text; });
        connect(report.get(), &KAVTransferReporter::finished, this, [&finished] { finished = true; });
        QElapsedTimer t;
        t.start();
        // `toHost` runs on a pool thread with copies of the job and the reporter's shared pointer,
        // while this thread's event loop serves the server above.
        QThreadPool::globalInstance()->start([job, report] { KAVTransferTask::toHost(job, report); });
        // The 40 s limit covers the 15 s reply wait and a slow 16 MiB write.
        QVERIFY(waitFor([&] { return finished; }, 40000));
        QCOMPARE(seen, statuses);
        // Ending within the 15 s wait shows the mid-transfer answer was acted on at once, not
        // found only after a reply wait ran out.
        QVERIFY2(t.elapsed() < KAVTimings::current().transferReplyMs, "no wait for a reply that had come");
        if (peer)
            peer->abort();
    }

    // A job key the queue does not hold never connects.
    void unknownJob()
    {
        // With the queue empty, key "3" cannot be found.
        m_m->sendQueue().clear();
        QSignalSpy spy(m_m.get(), &LEDManager::sendByNetStateChanged);
        m_m->transferToHost(QHostAddress("10.47.1.1"), "3", "A1B2C3", 0);
        // Exactly one state change, ConnectFailed, comes back and nothing more follows.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), tr("ConnectFailed"));
    }
};

// Defines `main` for this test class through the project's network test macro.
SORVANE_NETWORK_TEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
