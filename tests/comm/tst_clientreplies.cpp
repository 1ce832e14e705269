/*
 * Tests LEDManager in communication mode 2, where a FakeCard logs in to the manager's TCP server
 * as client CLI1. replies() sends a first frame and may arm postSendAction as the follow-up owed
 * after the card answers 88. It then compares statuses, command results and the frames the card
 * took against frames built locally with KAVCommand. settingsReplies checks that reads answered
 * through the server decode to the expected texts. The read-back tests serve controller memory
 * built by memoryWith and check the read addresses and the resulting screen. progressFrames and
 * readBackAfterASend drive onClientData and number@screen selections.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVScreenJson.h"
#include "comm/KAVTransferTask.h"
#include "model/KAVPublicTools.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QQmlEngine>
#include <QtTest>

namespace {

// Translates in the LEDManager context, so expected strings match what the manager emits under any
// loaded translation.
QString tr(const char *key)
{
    return QCoreApplication::translate("LEDManager", key);
}

using testsupport::waitFor;

// Play data as a controller checks it (length at 15..18 less 12, byte sum at the end).
QByteArray playData(int size, int seed)
{
    // Byte i is (i*11+seed)&0xFF, so the seeds 1 and 2 give the job data and the image different
    // bytes.
    QByteArray d(size, 0);
    for (int i = 0; i < size; ++i)
        d[i] = char((i * 11 + seed) & 0xFF);
    // For 2500 bytes the declared length is 2488, written big-endian into bytes 15..18.
    const quint32 declared = quint32(size - 12);
    for (int k = 0; k < 4; ++k)
        d[15 + k] = char(declared >> (24 - 8 * k));
    // The sum is taken after the length is written, so it covers it; it excludes only the last
    // four bytes, which then hold it big-endian.
    quint32 sum = 0;
    for (int i = 0; i < size - 4; ++i)
        sum += quint8(d.at(i));
    for (int k = 0; k < 4; ++k)
        d[size - 4 + k] = char(sum >> (24 - 8 * k));
    return d;
}

QString hexOf(const QByteArray &b)
{
    // Upper case so the result compares directly with the hex texts used here.
    return QString::fromLatin1(b.toHex().toUpper());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which the callers' QVERIFY rejects.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parameter read's answer as a controller frames it: A5 00 5A, the settings block,
// A5 00 A5 00 AC 02 88 and one more byte. Brightness 11, heartbeat item 30.
QByteArray framedSettings()
{
    // 0x90 zero bytes. Brightness is stored as 255 less the value, so 244 at 0x34 decodes to 11;
    // the trailer then overwrites the last eight bytes.
    QByteArray b(0x90, '\0');
    b.replace(0, 3, QByteArray::fromHex("A5005A"));
    b[0x34] = char(255 - 11);
    b.replace(b.size() - 8, 8, QByteArray::fromHex("A500A500AC028800"));
    return b;
}

// Controller memory holding a summary block at 0x40 (two bytes, length, text); the cell
// 0x21 points at it.
QString memoryWith(const QByteArray &summary, qint64 declared = -1)
{
    // 0x40 zero bytes, then 00 01 at 0x40, a four-byte length at 0x42 and the summary from 0x46,
    // so the block has a six-byte head.
    QByteArray m(0x40, '\0');
    m.append('\0').append('\x01');
    // declared overrides the length written, letting a test claim 0x800000 bytes while the summary
    // stays short.
    KAVPublicTools::writeBigEndian(m, m.size(), int(quint32(declared < 0 ? summary.size() : declared)), 4);
    m.append(summary);
    // The pointer is written last, into the zero area, at offset 0x21.
    KAVPublicTools::writeBigEndian(m, 0x21, 0x40, 4);
    return hexOf(m);
}

QByteArray summaryOf(const QString &kind, const QByteArray &json)
{
    // The marker and separators are joined as given; only kind and json vary.
    return "DuvUvizeDiz-K)HPHMSG(V-" + kind.toUtf8() + "-K)HPHMSG(V-" + json;
}

} // namespace

// What the program answers to a controller connected to its server: the follow-ups after
// 88, the data it asks for, the refusals and the short replies it reports.
class TestClientReplies : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;

private slots:
    void initTestCase()
    {
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        // The card connects to the manager's server address, reports model 37 (0x25) and answers
        // 100 for heartbeat and status interval.
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.3.5", "number": "CLI1", "server": "10.47.3.2:36998", "version": [18, 53],
             "model": 37, "heartbeatSeconds": 100, "statusInterval": 100}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "r0", {"10.47.3.2/24"}, &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        // Mode 2 starts the server; no test runs until CLI1 has logged in.
        m_m->setCommunicationMode(2);
        QVERIFY(waitFor([&] { return m_m->tcpServer().loggedIn().contains("CLI1"); }));
        m_m->setClientNum("CLI1");
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    void replies_data()
    {
        QTest::addColumn<QString>("first");       // the frame the program sends first
        QTest::addColumn<int>("follow");          // the follow-up owed after 88 (0 none)
        QTest::addColumn<QString>("answer");      // the card's answer to a data check
        QTest::addColumn<bool>("job");            // the card's screen is queued with its own data
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("received"); // the frames the card took: hex, "@job", "@image"
        // Each row gives first frame, follow-up code, data-check answer, whether a job is queued,
        // expected statuses, results and frames.
        QTest::newRow("timer power after 88")
            << "clock" << 1 << "E1" << false << QStringList{tr("SendSuccess")} << QStringList()
            << QStringList{"@clock", "@timer"};
        QTest::newRow("data check of the job's own data after 88")
            << "clock" << 2 << "E1" << true << QStringList{tr("SendSuccess")} << QStringList()
            << QStringList{"@clock", "@check job", "@job"};
        QTest::newRow("E1 with a job: its data") << "check job" << 0 << "E1" << true
                                                 << QStringList{tr("SendSuccess")} << QStringList()
                                                 << QStringList{"@check job", "@job"};
        QTest::newRow("E1 without jobs: the transfer image") << "check image" << 0 << "E1" << false
                                                             << QStringList{tr("SendSuccess")} << QStringList()
                                                             << QStringList{"@check image", "@image"};
        QTest::newRow("E8 00: the image, type byte 0") << "check image" << 0 << "E800" << false
                                                       << QStringList{tr("SendSuccess")} << QStringList()
                                                       << QStringList{"@check image", "@image 0"};
        QTest::newRow("F0: dataError") << "check image" << 0 << "F0" << false << QStringList{tr("dataError")}
                                       << QStringList() << QStringList{"@check image"};
        QTest::newRow("E8 10: OutOfMaxBuffSize") << "check image" << 0 << "E810" << false << QStringList()
                                                 << QStringList{tr("OutOfMaxBuffSize")}
                                                 << QStringList{"@check image"};
        QTest::newRow("E8 7F: errorResult") << "check image" << 0 << "E87F" << false << QStringList()
                                            << QStringList{"errorResult"} << QStringList{"@check image"};
        QTest::newRow("version reply") << "version" << 0 << "E1" << false << QStringList{tr("SendSuccess")}
                                       << QStringList{"@card v2.35"} << QStringList{"@version"};
    }
    void replies()
    {
        QFETCH(QString, first);
        QFETCH(int, follow);
        QFETCH(QString, answer);
        QFETCH(bool, job);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, results);
        QFETCH(QStringList, received);
        // Sets the fake's answer to any data check for this row.
        QVERIFY(m_fake.set(0, {{"dataCheckAnswer", answer}}));
        // Only log records after this index belong to this row.
        const int logStart = m_fake.log().size();
        const QByteArray jobData = playData(2500, 1), image = playData(1800, 2);
        const QString schedule = "1,08:00,20:00|0,00:00,00:00";
        // Frames built with KAVCommand for the comparison below, keyed like the "received" column.
        KAVCommand c;
        QMap<QString, QByteArray> frames;
        c.correctTime(frames["@clock"]);
        c.timerPower(frames["@timer"], schedule);
        c.dataCheck(frames["@check job"], jobData);
        c.dataCheck(frames["@check image"], image);
        c.readVersion(frames["@version"]);
        frames["@job"] = jobData;
        frames["@image"] = image;
        // Same bytes as "@image"; the " type 0" suffix tells the two apart.
        frames["@image 0"] = image;

        // Cleared so a job queued by an earlier row cannot answer this row's check.
        m_m->sendQueue().clear();
        if (job) {
            auto j = std::make_shared<LEDManager::SendJob>();
            j->targets = QStringList{"CLI1"};
            j->data = jobData;
            m_m->sendQueue().insert("0", j);
        }
        // The transfer image is what the card gets after E1 when no job is queued.
        m_m->setTransferImage(image);
        QStringList seen, got;
        auto c1 = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                          [&seen](QString, QString s, int) { if (s != tr("Sending...")) seen << s; });
        auto c2 = connect(m_m.get(), &LEDManager::commandResult, this, [&got](uchar, QString s) { got << s; });
        // "clock" maps to "@clock"; every other first value gets an "@" prefix.
        m_m->sendFrameToTargets(frames.value(first == "clock" ? "@clock" : "@" + first), 1, true);
        // Armed after the send; the manager must consume it, leaving waiting empty and code 0.
        if (follow) {
            m_m->postSendAction().waiting = QStringList{"CLI1"};
            m_m->postSendAction().code = follow;
            m_m->postSendAction().schedule = schedule;
        }
        // The timeout is not asserted; the wait that follows gives late or surplus signals time to
        // arrive before the exact comparisons.
        waitFor([&] { return seen.size() >= statuses.size() && got.size() >= results.size(); }, 5000);
        QTest::qWait(400);
        disconnect(c1);
        disconnect(c2);
        QCOMPARE(seen, statuses);
        // The placeholder becomes the name for model 37 plus the version text.
        for (QString &r : results)
            if (r == "@card v2.35")
                r = m_m->cardNameText(37) + " v2.35";
        QCOMPARE(got, results);
        QVERIFY(m_m->postSendAction().waiting.isEmpty());
        QCOMPARE(m_m->postSendAction().code, 0);

        QStringList want, have;
        for (const QString &r : received)
            want << QString::fromLatin1(frames.value(r).toHex().toUpper()) + (r == "@image 0" ? " type 0" : "");
        const QJsonArray log = m_fake.log();
        for (int i = logStart; i < log.size(); ++i) {
            const QJsonObject e = log.at(i).toObject();
            // Only frames the card received over the client transport count; server acks are
            // skipped.
            if (e.value("transport").toString() != "client" || e.value("dir").toString() != "in"
                || e.value("command").toString() == "server ack")
                continue;
            QByteArray f = QByteArray::fromHex(e.value("hex").toString().toLatin1());
            // The type byte is read before unpackRpac, which unwraps f in place.
            const int type = quint8(f.at(6));
            QVERIFY(KAVPublicTools::unpackRpac(f));
            have << QString::fromLatin1(f.toHex().toUpper()) + (type == 0 ? " type 0" : "");
            // Data frames must also pass the card's own length and sum check.
            if (e.value("command").toString() == "data")
                QCOMPARE(e.value("verdict").toString(), QString("ok"));
        }
        // the clock frame carries the moment it was built: compare its command part only
        if (!have.isEmpty() && received.value(0) == "@clock") {
            // 14 hex digits are the first seven bytes, which the clock's time field does not
            // reach.
            QCOMPARE(have.first().left(14), want.first().left(14));
            have.removeFirst();
            want.removeFirst();
        }
        QCOMPARE(have, want);
    }

    // Settings, controller information and fine adjustment answered through the server
    // reach the same decoders as the direct and LAN reads.
    void settingsReplies_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected"); // "type:text" of getCmdSetting or "cmd:text" of commandResult
        // The seven network fields, joined by "|", that reads 4 and 8 report.
        const QString network = "1|255.255.255.0|10.47.0.254|10.47.0.1||10.47.0.2|36998";
        QTest::newRow("brightness from the parameter block") << "read 0" << "get 0:11";
        QTest::newRow("heartbeat, 12 bytes") << "read 5" << "get 5:30";
        QTest::newRow("network settings, 36 bytes") << "read 4" << "get 4:" + network;
        QTest::newRow("network and router settings, longer")
            << "read 8" << "get 8:" + network + "|Route|pass1234|861234|3|10.47.0.5|1";
        QTest::newRow("controller information") << "config" << "fd:@info";
        QTest::newRow("fine adjustment, 4 bytes") << "fine" << "87:258|16";
    }
    void settingsReplies()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        // The parameter block and the items the fake answers with; each row's expected text is
        // what the manager decodes from them.
        QVERIFY(m_fake.set(0, {{"screenPara", hexOf(framedSettings())}, {"lanQueryEnd", "0004"},
                               {"networkItems", QJsonObject{{"03", "1E"}, {"9F", "251235"},
                                                            {"01", "00FFFFFF000A2F00FE0A2F0001FFFFFFFF"},
                                                            {"02", "0A2F00029086"},
                                                            {"70", "05526F757465"},
                                                            {"71", "087061737331323334"},
                                                            {"A3", "383631323334"},
                                                            {"9E", "030000000000000000" "0A2F0005"},
                                                            {"9D", "06"}}}}));
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QStringList statuses;
        auto c = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                         [&statuses](QString, QString s, int) { if (s != tr("Sending...")) statuses << s; });
        // "read N" reads setting N, "config" reads controller information and anything else runs
        // the fine adjustment.
        if (call.startsWith("read "))
            m_m->readCmdSetting(call.mid(5).toInt());
        else if (call == "config")
            m_m->cmd_readConfig("CLI1");
        else
            m_m->cmd_test_WeiTiao(0);
        QVERIFY(m_m->exchanges().settle(60000));
        // Either signal counts as an answer; which one depends on the call.
        QVERIFY(waitFor([&] { return got.size() + results.size() > 0; }, 4000));
        QTest::qWait(200);
        disconnect(c);
        QStringList seen;
        // getCmdSetting becomes "get <type>:<text>"; commandResult becomes "<cmd in hex>:<text>",
        // so 0x87 prints as "87".
        for (const auto &a : got)
            seen << "get " + QString::number(a.at(0).toInt()) + ":" + a.at(1).toString();
        for (const auto &a : results)
            seen << QString::number(a.at(0).toInt(), 16) + ":" + a.at(1).toString();
        // The information text depends on translations, so only the entry count and two entries
        // are compared; mid(3) drops "fd:".
        if (expected == "fd:@info") {
            auto l = [](const char *key) { return tr(key) + ':'; };
            QCOMPARE(seen.size(), 1);
            const QStringList entries = seen.first().mid(3).split('|');
            QCOMPARE(entries.size(), 10);
            QCOMPARE(entries.first(), l("product_ver") + m_m->cardNameText(0x25) + " v2.35");
            QCOMPARE(entries.at(2), l("model_imei") + "861234");
            QCOMPARE(statuses, QStringList{tr("SendSuccess")});
        } else {
            QCOMPARE(seen, QStringList{expected});
        }
        // Restores the default items and end answer for later tests.
        QVERIFY(m_fake.set(0, {{"networkItems", QJsonObject{}}, {"lanQueryEnd", "04"}}));
    }

    // The read-back through the server gives the same screen as the direct read: the cell,
    // the head, then pieces of 282 less the number's length, the first no longer than the block.
    void readBackThroughTheServer()
    {
        // The card serves the checksummed screen, which must rebuild into the plain golden JSON.
        const QByteArray checksummed = readAll(testsupport::dataFile("screenjson/screen.checksummed.json"));
        const QByteArray golden = readAll(testsupport::dataFile("screenjson/screen.json"));
        QVERIFY(!checksummed.isEmpty() && !golden.isEmpty());
        const QByteArray summary = summaryOf("P", checksummed);
        QVERIFY(m_fake.set(0, {{"memory", memoryWith(summary)}}));
        auto currentJson = [this] {
            return KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(m_m->currentScreen()));
        };
        // Ensures the comparison after the read proves the screen was replaced.
        QVERIFY(currentJson() != golden);
        const int logStart = m_fake.log().size();
        QStringList statuses;
        auto c = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                         [&statuses](QString, QString s, int) { if (s != tr("Sending...")) statuses << s; });
        m_m->cmd_readProgram("CLI1");
        QVERIFY(m_m->exchanges().settle(60000));
        QVERIFY(waitFor([&] { return !statuses.isEmpty(); }, 8000));
        disconnect(c);
        QCOMPARE(statuses, QStringList{tr("SuccessReadProgram")});
        QCOMPARE(currentJson(), golden);
        QList<QPair<int, int>> reads;
        const QJsonArray log = m_fake.log();
        for (int i = logStart; i < log.size(); ++i) {
            const QJsonObject e = log.at(i).toObject();
            if (e.value("dir").toString() == "in" && e.value("name").toString() == "memory read")
                reads << qMakePair(e.value("address").toInt(), e.value("length").toInt());
        }
        // The summary plus the six-byte head.
        const int total = summary.size() + 6;
        QVERIFY(reads.size() > 3);
        // Pointer cell (0x21, 4), head (0x40, 6), then pieces from 0x40; with the four-character
        // "CLI1" the first piece is 282 less 4, so 278.
        QCOMPARE(reads.at(0), qMakePair(0x21, 4));
        QCOMPARE(reads.at(1), qMakePair(0x40, 6));
        QCOMPARE(reads.at(2), qMakePair(0x40, 278));
        int sum = 0;
        // Pieces must be contiguous from 0x40 and add up to the whole block.
        for (int i = 2; i < reads.size(); ++i) {
            QCOMPARE(reads.at(i).first, 0x40 + sum);
            sum += reads.at(i).second;
        }
        QCOMPARE(sum, total);
    }

    // A block too large starts nothing; a block that is no screen changes nothing.
    void readBackThroughTheServerRefused_data()
    {
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("reads");
        const QByteArray golden = readAll(testsupport::dataFile("screenjson/screen.checksummed.json"));
        // A declared 0x800000 stops after the pointer and head reads, with no status; a JSON array
        // is read in full (three reads) and reported as unreadable.
        QTest::newRow("total above the limit") << memoryWith(summaryOf("S", golden), 0x800000) << QStringList() << 2;
        QTest::newRow("JSON array") << memoryWith(summaryOf("S", "[1, 2]")) << QStringList{tr("CannotReadBackProgram")}
                                    << 3;
    }
    void readBackThroughTheServerRefused()
    {
        QFETCH(QString, memory);
        QFETCH(QStringList, statuses);
        QFETCH(int, reads);
        QVERIFY(m_fake.set(0, {{"memory", memory}}));
        KAVScreen *before = m_m->currentScreen();
        const int logStart = m_fake.log().size();
        QStringList seen;
        auto c = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                         [&seen](QString, QString s, int) { if (s != tr("Sending...")) seen << s; });
        m_m->cmd_readProgram("CLI1");
        QVERIFY(m_m->exchanges().settle(60000));
        waitFor([&] { return !seen.isEmpty(); }, 1500);
        QTest::qWait(300);
        disconnect(c);
        QCOMPARE(seen, statuses);
        // The current screen object must be the same pointer as before.
        QCOMPARE(m_m->currentScreen(), before);
        int n = 0;
        const QJsonArray log = m_fake.log();
        for (int i = logStart; i < log.size(); ++i)
            n += log.at(i).toObject().value("name").toString() == "memory read"
                 && log.at(i).toObject().value("dir").toString() == "in";
        QCOMPARE(n, reads);
    }

    // A progress frame shows as the controller's status; done = total shows nothing.
    void progressFrames()
    {
        QStringList seen;
        auto c = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                         [&seen](QString num, QString s, int) { seen << num + "|" + s; });
        // Done 500 of total 1000 shows "500/1000 50.00%"; the second frame, 1000 of 1000, adds
        // nothing.
        QByteArray p = QByteArray::fromHex("AA55AA55FF05") + QByteArray::fromHex("000003E8000001F40000");
        m_m->onClientData("CLI1", p);
        p = QByteArray::fromHex("AA55AA55FF05") + QByteArray::fromHex("000003E8000003E80000");
        m_m->onClientData("CLI1", p);
        m_m->onClientData("CLI1", QByteArray::fromHex("C3"));      // other bytes are ignored
        m_m->onClientData("CLI1", QByteArray::fromHex("1234"));
        disconnect(c);
        QCOMPARE(seen, QStringList{"CLI1|500/1000 50.00%"});
    }

    // After a send the selection is "number@screen": the read-back the window asks for
    // reaches the client of that number, and its result is said; a number no client has
    // is said too, with nothing sent.
    void readBackAfterASend()
    {
        const QByteArray checksummed = readAll(testsupport::dataFile("screenjson/screen.checksummed.json"));
        QVERIFY(m_fake.set(0, {{"memory", memoryWith(summaryOf("P", checksummed))}}));
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // "CLI1@0" is the number@screen form a send leaves; the read goes to CLI1.
        m_m->setClientNum("CLI1@0");
        m_m->cmd_readProgram();
        QVERIFY(m_m->exchanges().settle(60000));
        QVERIFY(waitFor([&] { return !results.isEmpty(); }, 8000));
        QCOMPARE(results.at(0).at(1).toString(), tr("SuccessReadProgram"));
        results.clear();
        const int logStart = m_fake.log().size();
        m_m->setClientNum("NOSUCH@0");
        m_m->cmd_readProgram();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), tr("CannotFindControllerNamed").arg("NOSUCH"));
        QTest::qWait(200);
        // The unknown number sends nothing, so the log does not grow.
        QCOMPARE(m_fake.log().size(), logStart);
        // Restores the plain client number for later tests.
        m_m->setClientNum("CLI1");
    }
};

SORVANE_NETWORK_TEST_MAIN(TestClientReplies)
#include "tst_clientreplies.moc"
