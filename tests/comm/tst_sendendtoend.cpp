#include "app/KAVDriveExport.h"
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "comm/KAVTransferTask.h"
#include "model/KAVProgram.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {


// The cards of one fake process: two on the local network, one in client mode that logs
// in to the program's server, and the direct-mode controller on its hotspot.
enum Card { Lan1, Lan2, Client, Direct };
const QStringList kNumbers{"E2E001", "E2E002", "E2E003", "D4E5F6"};

} // namespace

// One screen of three programs (one of them played by the clock) goes to every kind of
// controller: each fake checks what it took (rpac sums, the data check's length, the final
// sum, the play-data reader's walk), and reading it back gives the screen that was sent.
class TestSendEndToEnd : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m;

    QByteArray currentJson() const
    {
        return KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(m->currentScreen()));
    }
    // What one card took in on a transport, in order.
    QList<QJsonObject> taken(Card card, const QString &transport)
    {
        QList<QJsonObject> out;
        for (const auto v : m_fake.received(transport))
            if (v.toObject().value("card").toInt() == card)
                out << v.toObject();
        return out;
    }
    // The command of each frame a card took: "07" the clock, "78" the data check, "data"
    // the play data; memory reads and logins left out.
    QStringList sendSteps(Card card, const QString &transport)
    {
        QStringList out;
        for (const QJsonObject &e : taken(card, transport)) {
            const QString c = e.value("command").toString();
            if (c == "07" || c == "78" || c == "data")
                out << c;
        }
        return out;
    }
    // The card's checks of the play data it took last: its length is the data check's value
    // plus 12, the final sum holds, the reader walks it through three programs.
    void checkTaken(Card card, const QString &transport, int size)
    {
        const QList<QJsonObject> entries = taken(card, transport);
        QJsonObject check, data;
        for (const QJsonObject &e : entries) {
            if (e.value("command").toString() == "78")
                check = e;
            if (e.value("command").toString() == "data")
                data = e;
            QVERIFY2(!e.value("verdict").toString().startsWith("bad"), qPrintable(e.value("verdict").toString()));
        }
        QCOMPARE(check.value("verdict").toString(), QString("ok"));
        QCOMPARE(data.value("verdict").toString(), QString("ok"));
        QCOMPARE(data.value("length").toInt(), check.value("value").toInt() + 12);
        QCOMPARE(data.value("length").toInt(), size);
        QCOMPARE(data.value("walk").toString(), QString("ok"));
        QCOMPARE(data.value("programs").toInt(), 3);
    }
    QStringList statuses(const SignalRecorder &rec, const QString &num) const
    {
        QStringList out;
        for (const auto &e : rec.entries())
            if (e.name == QLatin1String("sendByNetStateChanged") && e.args.value(0).toString() == num)
                out << e.args.value(1).toString();
        return out;
    }
    // Reads the screen back from a card and compares it with the one sent.
    void readBackEquals(const QByteArray &sent, const QString &from)
    {
        m->addScreen(); // the read-back replaces a screen of another group
        QVERIFY(currentJson() != sent);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        SignalRecorder rec(m.get());
        m->setClientNum(from); // as the controller list selects the one to read
        m->cmd_readProgram(from);
        QVERIFY(m->exchanges().settle(60000));
        // through the server the answers come back as the card's status
        if (m->communicationMode() == 2)
            QTRY_VERIFY_WITH_TIMEOUT(statuses(rec, from).contains(testsupport::managerText("SuccessReadProgram")), 20000);
        else
            QCOMPARE(results.value(results.size() - 1), (QVariantList{uchar(0xAC), testsupport::managerText("SuccessReadProgram")}));
        QCOMPARE(currentJson(), sent);
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 1500;
        t.retryPauseMs = 10;
        KAVTimings::set(t);
        QJsonArray cards;
        const QStringList lanAddresses{"10.47.3.1", "10.47.3.3", "10.47.3.5"};
        for (int i = Lan1; i <= Client; ++i)
            cards.append(QJsonObject{{"address", lanAddresses.at(i)}, {"number", kNumbers.at(i)},
                                     {"statusInterval", 100}, {"walkPlayData", true}});
        QJsonObject client = cards.at(Client).toObject();
        client["server"] = "10.47.3.2:36998";
        client["heartbeatSeconds"] = 0.5;
        cards[Client] = client;
        cards.append(QJsonObject{{"address", "192.168.47.1"}, {"netmask", "255.255.255.0"},
                                 {"number", kNumbers.at(Direct)}, {"password", "secret99"},
                                 {"encrypted", true}, {"walkPlayData", true}});
        QString error;
        QVERIFY2(m_fake.start({{"cards", cards}}, "ee", {"10.47.3.2/24", "192.168.47.2/24"}, &error),
                 qPrintable(error));
        m = testsupport::freshManager(&m_engine);
        m->directLink().password = "secret99";
        m->setMainViewEdition(2);
        // Borders as the reader gives them back: a new program's "0-0-0-0" (no border) is
        // read as the other form of no border, "0-0-0".
        m->setInfoContent("First program");
        m->setProgramLacePara("0-0-0");
        m->addProgram();
        m->setInfoContent("Second program, by the clock");
        m->setProgramPlayMode(1);
        m->setProgramLacePara("0-0-0");
        m->addProgram();
        m->setInfoContent("Third program");
        m->setProgramLacePara("0-0-0");
        QCOMPARE(m->currentScreen()->programs.size(), 3);
        QCOMPARE(m->checkScreenBeforeSend(m->currentScreen()), QString());
    }
    void cleanupTestCase()
    {
        m.reset();
        m_fake.stop();
        KAVTimings::reset();
        KAVDriveExport::setProvider({});
        KAVDriveExport::setSystemRoot(QString());
    }

    void threeProgramScreenInEveryMode()
    {
        const QByteArray sent = currentJson();

        // Local network: both controllers at once. Each holds its first answer back for a
        // while, so the second transfer starts before the first ends only when they run
        // side by side.
        m->setCommunicationMode(1);
        for (Card c : {Lan1, Lan2}) {
            m->controllerList().ensure(kNumbers.at(c))->ip = QHostAddress(QStringLiteral("10.47.3.%1").arg(2 * c + 1));
            QVERIFY(m_fake.setFault(c, {{"transport", "lan"}, {"request", 1}, {"kind", "split"}, {"parts", 3},
                                        {"pause", 0.4}}));
        }
        SignalRecorder rec(m.get());
        const auto handed = testsupport::recordHandedOn(m.get());
        m->setClientNum(kNumbers.at(Lan1) + "@0," + kNumbers.at(Lan2) + "@0");
        m->sendData();
        for (Card c : {Lan1, Lan2})
            QTRY_COMPARE_WITH_TIMEOUT(statuses(rec, kNumbers.at(c)),
                                      (QStringList{testsupport::managerText("Sending..."), testsupport::managerText("SendSuccess")}), 20000);
        const int size = handed->value("0").size();
        for (Card c : {Lan1, Lan2}) {
            QCOMPARE(sendSteps(c, "lan"), (QStringList{"07", "78", "data"}));
            checkTaken(c, "lan", size);
        }
        const double firstOfSecond = taken(Lan2, "lan").first().value("t").toDouble();
        const double dataOfFirst = taken(Lan1, "lan").last().value("t").toDouble();
        const double firstOfFirst = taken(Lan1, "lan").first().value("t").toDouble();
        const double dataOfSecond = taken(Lan2, "lan").last().value("t").toDouble();
        QVERIFY2(firstOfSecond < dataOfFirst && firstOfFirst < dataOfSecond, "the transfers ran one after the other");
        for (Card c : {Lan1, Lan2})
            readBackEquals(sent, kNumbers.at(c));

        // Client mode: the server sends the clock frame, the data check follows its
        // acknowledgement, and the data follows the card's E1.
        m->setCommunicationMode(2);
        QVERIFY(m->tcpServer().isListening());
        QTRY_VERIFY_WITH_TIMEOUT(m->tcpServer().loggedIn().contains(kNumbers.at(Client)), 20000);
        rec.clear();
        m->setClientNum(kNumbers.at(Client) + "@0");
        m->sendData();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(rec, kNumbers.at(Client)).value(statuses(rec, kNumbers.at(Client)).size() - 1),
                                  testsupport::managerText("SendSuccess"), 20000);
        QCOMPARE(sendSteps(Client, "client"), (QStringList{"07", "78", "data"}));
        checkTaken(Client, "client", m->sendQueue().value("0")->data.size());
        readBackEquals(sent, kNumbers.at(Client));

        // Direct mode: pushed once, then pulled in requests of 4 KiB.
        m->setCommunicationMode(0);
        for (int pull : {0, 4096}) {
            m_fake.ask({{"op", "clear"}});
            QVERIFY(m_fake.set(Direct, {{"pullSize", pull}}));
            QSignalSpy results(m.get(), &LEDManager::commandResult);
            m->sendData();
            QTRY_VERIFY_WITH_TIMEOUT(results.count() >= 1, 30000);
            QString reminder = testsupport::managerText("Kind reminder: The current controller password is (_data_)");
            reminder.replace("_data_", "secret99");
            // the reminder follows a push; a pulled transfer ends with its own answer
            QCOMPARE(results.at(0), pull ? (QVariantList{uchar(0), testsupport::managerText("SendSuccess")})
                                         : (QVariantList{uchar(36), reminder}));
            const QStringList steps = sendSteps(Direct, "direct");
            QCOMPARE(steps.mid(0, 2), (QStringList{"07", "78"}));
            QCOMPARE(steps.last(), QString("data"));
            checkTaken(Direct, "direct", m->transferImage().size());
            if (pull) {
                int pulled = 0;
                for (const QJsonObject &e : taken(Direct, "direct"))
                    pulled += e.value("command").toString() == "pulled block";
                // every request but the last one, which completes the data
                QCOMPARE(pulled + 1, (m->transferImage().size() + pull - 1) / pull);
            }
        }
        readBackEquals(sent, "192.168.47.1");
    }

    // "LedRom" on a stand-in drive holds the whole image; from its fourth byte on it is play
    // data a controller takes: sent as the LAN transfer sends it, the card's checks pass.
    void ledRomAcceptedByTheCard()
    {
        QCOMPARE(m->currentScreen()->programs.size(), 3);
        // a file system of the test's own, a stick mounted under its media folder
        QTemporaryDir fakeRoot;
        const QString root = QDir(fakeRoot.path()).filePath("media/operator/USB1");
        QVERIFY(QDir().mkpath(root));
        KAVDriveExport::setSystemRoot(fakeRoot.path());
        KAVDriveExport::setProvider([root] { return QList<KAVDriveExport::Volume>{{"USB (1)", root}}; });
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->saveDataToFile("USB (1)(" + root + ")");
        QCOMPARE(results.value(0), (QVariantList{uchar(0), testsupport::managerText("ExportWritten")
                                                               .arg(QDir::toNativeSeparators(QDir(root).filePath("LedRom")))}));
        QFile f(QDir(root).filePath("LedRom"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray image = f.readAll();
        const int head = (quint8(image[0]) << 16) | (quint8(image[1]) << 8) | quint8(image[2]);
        QCOMPARE(head, image.size() - 15);

        m_fake.ask({{"op", "clear"}});
        KAVHostTransfer job;
        job.address = QHostAddress("10.47.3.1");
        job.number = kNumbers.at(Lan1);
        job.data = image.mid(3);
        auto report = std::shared_ptr<KAVTransferReporter>(new KAVTransferReporter,
                                                           [](KAVTransferReporter *r) { r->deleteLater(); });
        QStringList status;
        connect(report.get(), &KAVTransferReporter::status, this, [&status](QString, QString text) { status << text; });
        QThreadPool::globalInstance()->start([job, report] { KAVTransferTask::toHost(job, report); });
        QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), 20000);
        QCOMPARE(status, QStringList{testsupport::managerText("SendSuccess")});
        checkTaken(Lan1, "lan", image.size() - 3);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestSendEndToEnd)
#include "tst_sendendtoend.moc"