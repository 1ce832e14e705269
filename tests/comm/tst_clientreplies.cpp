#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "comm/KAVTransferTask.h"
#include "model/KAVPublicTools.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QtTest>

namespace {

QString tr(const char *key)
{
    return QCoreApplication::translate("LEDManager", key);
}

bool waitFor(const std::function<bool()> &done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

// Play data as a controller checks it (length at 15..18 less 12, byte sum at the end).
QByteArray playData(int size, int seed)
{
    QByteArray d(size, 0);
    for (int i = 0; i < size; ++i)
        d[i] = char((i * 11 + seed) & 0xFF);
    const quint32 declared = quint32(size - 12);
    for (int k = 0; k < 4; ++k)
        d[15 + k] = char(declared >> (24 - 8 * k));
    quint32 sum = 0;
    for (int i = 0; i < size - 4; ++i)
        sum += quint8(d.at(i));
    for (int k = 0; k < 4; ++k)
        d[size - 4 + k] = char(sum >> (24 - 8 * k));
    return d;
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
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.3.5", "number": "CLI1", "server": "10.47.3.2:36998", "version": [18, 53],
             "model": 37, "heartbeatSeconds": 100, "statusInterval": 100}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "r0", {"10.47.3.2/24"}, &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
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
        QVERIFY(m_fake.set(0, {{"dataCheckAnswer", answer}}));
        const int logStart = m_fake.log().size();
        const QByteArray jobData = playData(2500, 1), image = playData(1800, 2);
        const QString schedule = "1,08:00,20:00|0,00:00,00:00";
        KAVCommand c;
        QMap<QString, QByteArray> frames;
        c.correctTime(frames["@clock"]);
        c.timerPower(frames["@timer"], schedule);
        c.dataCheck(frames["@check job"], jobData);
        c.dataCheck(frames["@check image"], image);
        c.readVersion(frames["@version"]);
        frames["@job"] = jobData;
        frames["@image"] = image;
        frames["@image 0"] = image;

        m_m->sendQueue().clear();
        if (job) {
            auto j = std::make_shared<LEDManager::SendJob>();
            j->targets = QStringList{"CLI1"};
            j->data = jobData;
            m_m->sendQueue().insert("0", j);
        }
        m_m->setTransferImage(image);
        QStringList seen, got;
        auto c1 = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                          [&seen](QString, QString s, int) { if (s != tr("Sending...")) seen << s; });
        auto c2 = connect(m_m.get(), &LEDManager::commandResult, this, [&got](uchar, QString s) { got << s; });
        m_m->sendFrameToTargets(frames.value(first == "clock" ? "@clock" : "@" + first), 1, true);
        if (follow) {
            m_m->postSendAction().waiting = QStringList{"CLI1"};
            m_m->postSendAction().code = follow;
            m_m->postSendAction().schedule = schedule;
        }
        waitFor([&] { return seen.size() >= statuses.size() && got.size() >= results.size(); }, 5000);
        QTest::qWait(400);
        disconnect(c1);
        disconnect(c2);
        QCOMPARE(seen, statuses);
        for (QString &r : results)
            if (r == "@card v2.35")
                r = m_m->currentScreen()->cardName(37) + " v2.35";
        QCOMPARE(got, results);
        QVERIFY(m_m->postSendAction().waiting.isEmpty());
        QCOMPARE(m_m->postSendAction().code, 0);

        QStringList want, have;
        for (const QString &r : received)
            want << QString::fromLatin1(frames.value(r).toHex().toUpper()) + (r == "@image 0" ? " type 0" : "");
        const QJsonArray log = m_fake.log();
        for (int i = logStart; i < log.size(); ++i) {
            const QJsonObject e = log.at(i).toObject();
            if (e.value("transport").toString() != "client" || e.value("dir").toString() != "in"
                || e.value("command").toString() == "server ack")
                continue;
            QByteArray f = QByteArray::fromHex(e.value("hex").toString().toLatin1());
            const int type = quint8(f.at(6));
            QVERIFY(KAVPublicTools::unpackRpac(f));
            have << QString::fromLatin1(f.toHex().toUpper()) + (type == 0 ? " type 0" : "");
            if (e.value("command").toString() == "data")
                QCOMPARE(e.value("verdict").toString(), QString("ok"));
        }
        // the clock frame carries the moment it was built: compare its command part only
        if (!have.isEmpty() && received.value(0) == "@clock") {
            QCOMPARE(have.first().left(14), want.first().left(14));
            have.removeFirst();
            want.removeFirst();
        }
        QCOMPARE(have, want);
    }

    // A progress frame shows as the controller's status; done = total shows nothing.
    void progressFrames()
    {
        QStringList seen;
        auto c = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                         [&seen](QString num, QString s, int) { seen << num + "|" + s; });
        QByteArray p = QByteArray::fromHex("AA55AA55FF05") + QByteArray::fromHex("000003E8000001F40000");
        m_m->onClientData("CLI1", p);
        p = QByteArray::fromHex("AA55AA55FF05") + QByteArray::fromHex("000003E8000003E80000");
        m_m->onClientData("CLI1", p);
        m_m->onClientData("CLI1", QByteArray::fromHex("C3"));      // other bytes are ignored
        m_m->onClientData("CLI1", QByteArray::fromHex("1234"));
        disconnect(c);
        QCOMPARE(seen, QStringList{"CLI1|500/1000 50.00%"});
    }
};

SORVANE_NETWORK_TEST_MAIN(TestClientReplies)
#include "tst_clientreplies.moc"
