#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVPublicTools.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using testsupport::managerText;
using testsupport::waitFor;

// A firmware file: N (big-endian), N bytes of image whose last four are the model code,
// the two version bytes and one more.
QByteArray firmware(int imageSize, quint8 model)
{
    QByteArray f;
    for (int k = 0; k < 4; ++k)
        f.append(char(quint32(imageSize) >> (24 - 8 * k)));
    for (int i = 0; i < imageSize; ++i)
        f.append(char((i * 7 + 3) & 0xFF));
    f[f.size() - 4] = char(model);
    f[f.size() - 3] = char(0x1A);
    f[f.size() - 2] = char(0x01);
    return f;
}

// The parameter block the LAN cards answer a parameter read with; brightness byte 255 − 4.
QString paramBlock()
{
    QByteArray b(0x90, '\0');
    b[0x34] = char(255 - 4);
    return QString::fromLatin1(b.toHex());
}

} // namespace

// Commands and their answers where more than one controller is concerned, and results that
// name what happened: the settings read with two controllers ticked, the server-mode
// upgrade that only the controllers of the file's model take, the scan parameters pushed
// quietly, the stored-settings read outside the direct link.
class TestCommandTruth : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m;
    QTemporaryDir m_dir;

    // Entries the fake took on a transport from card index card, with the command given.
    QList<QJsonObject> received(const QString &transport, int card, const QString &command)
    {
        QList<QJsonObject> out;
        for (const auto v : m_fake.received(transport)) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() == "in" && e.value("card").toInt() == card
                && e.value("command").toString() == command)
                out << e;
        }
        return out;
    }
    static QByteArray payloadOf(const QJsonObject &e)
    {
        QByteArray f = QByteArray::fromHex(e.value("hex").toString().toLatin1());
        KAVPublicTools::unpackRpac(f);
        return f;
    }
    static QStringList statuses(const SignalRecorder &rec, const QString &num)
    {
        QStringList out;
        for (const auto &e : rec.entries())
            if (e.name == QLatin1String("sendByNetStateChanged") && e.args.value(0).toString() == num
                && e.args.value(1).toString() != managerText("Sending..."))
                out << e.args.value(1).toString();
        return out;
    }
    static QStringList results(const SignalRecorder &rec)
    {
        QStringList out;
        for (const auto &e : rec.entries())
            if (e.name == QLatin1String("commandResult"))
                out << e.args.value(1).toString();
        return out;
    }
    void lan()
    {
        m->setCommunicationMode(1);
        m->controllerList().ensure("A1A1A1")->ip = QHostAddress("10.48.0.1");
        m->controllerList().ensure("B2B2B2")->ip = QHostAddress("10.48.0.3");
        // listed, but nothing answers at its address
        m->controllerList().ensure("DEAD01")->ip = QHostAddress("127.0.0.1");
    }
    bool server()
    {
        m->setCommunicationMode(2);
        return waitFor([&] {
            return m->tcpServer().loggedIn().contains("CLI1") && m->tcpServer().loggedIn().contains("CLI2");
        });
    }
    QString file(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath("fw.bin");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        t.transferReplyMs = 3000;
        t.retryPauseMs = 50;
        KAVTimings::set(t);
        QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.48.0.1", "number": "A1A1A1", "statusInterval": 100},
            {"address": "10.48.0.3", "number": "B2B2B2", "statusInterval": 100},
            {"address": "10.48.0.5", "number": "CLI1", "server": "10.48.0.2:36998", "cardCode": 37,
             "heartbeatSeconds": 100, "statusInterval": 100},
            {"address": "10.48.0.6", "number": "CLI2", "server": "10.48.0.2:36998", "cardCode": 68, "model": 68,
             "heartbeatSeconds": 100, "statusInterval": 100}]})").object();
        QJsonArray cards = scenario.value("cards").toArray();
        for (int i = 0; i < 2; ++i) {
            QJsonObject c = cards.at(i).toObject();
            c.insert("screenPara", paramBlock());
            cards.replace(i, c);
        }
        scenario.insert("cards", cards);
        QString error;
        QVERIFY2(m_fake.start(scenario, "ct", {"10.48.0.2/24"}, &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        m_fake.stop();
        KAVTimings::reset();
    }
    void init()
    {
        m = testsupport::freshManager(&m_engine);
        m_fake.ask({{"op", "clear"}});
    }
    void cleanup() { m.reset(); }

    // A setting read with several controllers ticked opens its popup with the first one that
    // answers; what is set there reaches every ticked controller, each with its own result.
    void readWithSeveralTicked_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("failed"); // a ticked controller that cannot be read
        QTest::newRow("two on line") << "A1A1A1,B2B2B2" << "";
        QTest::newRow("the first does not answer") << "DEAD01,A1A1A1,B2B2B2" << "DEAD01";
    }
    void readWithSeveralTicked()
    {
        QFETCH(QString, selection);
        QFETCH(QString, failed);
        lan();
        // what one controller alone gives
        m->setClientNum("A1A1A1");
        QSignalSpy alone(m.get(), &LEDManager::getCmdSetting);
        m->readCmdSetting(0);
        QVERIFY(m->exchanges().settle(60000));
        QCOMPARE(alone.count(), 1);
        m_fake.ask({{"op", "clear"}});

        m->setClientNum(selection);
        SignalRecorder rec(m.get());
        QSignalSpy read(m.get(), &LEDManager::getCmdSetting);
        m->readCmdSetting(0);
        QVERIFY(m->exchanges().settle(60000));
        QVERIFY2(results(rec).isEmpty(), qPrintable(results(rec).join(" / ")));
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.at(0).at(0).toInt(), 0);
        QCOMPARE(read.at(0).at(1), alone.at(0).at(1));
        if (!failed.isEmpty())
            QCOMPARE(statuses(rec, failed), QStringList{managerText("ConnectFailed")});
        // one read is enough: the second card is not asked
        QCOMPARE(received("lan", 1, "AC").size(), 0);

        m->cmd_setBright(9);
        QVERIFY(m->exchanges().settle(60000));
        for (const QString &num : {"A1A1A1", "B2B2B2"})
            QVERIFY2(waitFor([&] { return statuses(rec, num).contains(managerText("SendSuccess")); }),
                     qPrintable(num + ": " + statuses(rec, num).join(" / ")));
        for (int card : {0, 1}) {
            const QList<QJsonObject> sets = received("lan", card, "0A");
            QCOMPARE(sets.size(), 1);
            QByteArray expected;
            KAVCommand().setBright(expected, 9);
            QCOMPARE(payloadOf(sets.first()).toHex(), expected.toHex());
        }
    }

    // A server-mode upgrade: a file no selected controller may take changes nothing (the
    // queue and the play data stay); one that some may take reaches only those, ends
    // "Successful upgrade", and a refused controller asking for data (E1 or E8 00) is never
    // given firmware bytes.
    void serverUpgradeOnlyToTheChecked_data()
    {
        QTest::addColumn<int>("model");     // of the file; CLI1 is 0x25, CLI2 0x44
        QTest::addColumn<QString>("answer"); // how the refused CLI2 asks for data later
        QTest::newRow("no controller of the file's model, E1") << 0x30 << "E1";
        QTest::newRow("no controller of the file's model, E8 00") << 0x30 << "E800";
        QTest::newRow("one of two, E1") << 0x25 << "E1";
        QTest::newRow("one of two, E8 00") << 0x25 << "E800";
    }
    void serverUpgradeOnlyToTheChecked()
    {
        QFETCH(int, model);
        QFETCH(QString, answer);
        QVERIFY(server());
        // play data whose bytes 15 to 18 give its length less 12, as the data check reads it
        QByteArray play = QByteArray(240, '\x5A');
        play.replace(0, 4, "play");
        play.replace(15, 4, QByteArray::fromHex("000000E4"));
        m->setTransferImage(play);
        auto job = std::make_shared<LEDManager::SendJob>();
        job->targets = QStringList{"CLI9"};
        job->data = play;
        m->sendQueue().insert("0", job);
        const QByteArray fw = firmware(3000, quint8(model));
        m->setClientNum("CLI1,CLI2");
        SignalRecorder rec(m.get());
        m->upgradeController(QUrl::fromLocalFile(file(fw)).toString(), 1);
        const bool some = model == 0x25;
        if (some) {
            QVERIFY2(waitFor([&] { return !statuses(rec, "CLI1").isEmpty(); }), "CLI1 not upgraded");
            QCOMPARE(statuses(rec, "CLI1"), QStringList{managerText("UpgradeSuccess")});
            const QList<QJsonObject> taken = received("client", 2, "firmware");
            QCOMPARE(taken.size(), 1);
            QCOMPARE(taken.first().value("verdict").toString(), QString("ok"));
        } else {
            // nothing was cleared or kept
            QCOMPARE(m->sendQueue().size(), 1);
            QCOMPARE(m->transferImage(), play);
        }
        QCOMPARE(received("client", 3, "upgrade header").size(), 0);
        QCOMPARE(statuses(rec, "CLI2").size(), 1); // the refusal

        // the refused controller asks for data after a data check: never the firmware
        m->sendQueue().clear();
        QVERIFY(m_fake.set(3, {{"dataCheckAnswer", answer}}));
        QByteArray check;
        KAVCommand().dataCheck(check, play);
        m->sendFrameTo({"CLI2"}, check, 1, true);
        QVERIFY(waitFor([&] { return !received("client", 3, "data").isEmpty(); }));
        QTest::qWait(300);
        for (const QJsonObject &e : received("client", 3, "data")) {
            const QByteArray got = payloadOf(e);
            QVERIFY2(!fw.contains(got.left(64)), "CLI2 was given firmware bytes");
            QCOMPARE(got, play);
        }
        QVERIFY(received("client", 3, "firmware").isEmpty());
        QVERIFY(m_fake.set(3, {{"dataCheckAnswer", "E1"}}));
    }

    // The scan parameters follow a change of the screen without a row to show them; a
    // controller that does not take them is told in a message all the same.
    void quietScanParametersFailureIsTold()
    {
        lan();
        m->setClientNum("DEAD01");
        SignalRecorder rec(m.get());
        m->setScreenCard(m->screenCard() == 0 ? 1 : 0);
        const QString told = managerText("ScanParaNotSent").arg("DEAD01", managerText("ConnectFailed"));
        QVERIFY2(waitFor([&] { return results(rec).contains(told); }), qPrintable(results(rec).join(" / ")));
        QCOMPARE(results(rec), QStringList{told});
        // a controller that takes them: nothing is said, no row shows it
        m->setClientNum("A1A1A1");
        SignalRecorder ok(m.get());
        m->setScreenCard(m->screenCard() == 0 ? 1 : 0);
        QVERIFY(waitFor([&] { return !received("lan", 0, "97").isEmpty(); }));
        QTest::qWait(300);
        QCOMPARE(results(ok), QStringList());
        QCOMPARE(statuses(ok, "A1A1A1"), QStringList());
    }

    // Reading the stored settings needs the direct link: elsewhere it says so at once and
    // nothing is tried.
    void readSettingsOutsideTheDirectLink_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("local network") << 1;
        QTest::newRow("server") << 2;
        QTest::newRow("cloud") << 3;
    }
    void readSettingsOutsideTheDirectLink()
    {
        QFETCH(int, mode);
        m->setCommunicationMode(mode);
        m->setClientNum("A1A1A1,B2B2B2");
        SignalRecorder rec(m.get());
        m->cmd_readSetting();
        QVERIFY(m->exchanges().settle(60000));
        QCOMPARE(results(rec), QStringList{managerText("ReadSettingsNeedsDirect")});
    }
};

SORVANE_NETWORK_TEST_MAIN(TestCommandTruth)
#include "tst_commandtruth.moc"
