#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QThreadPool>

#include <memory>

#include "app/LEDManager.h"
#include "generate/BigBuffer.h"
#include "generate/GenerateData.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVScreen.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"


// The send queue: selections become jobs by screen-group index, walked in key order; each
// screen is generated, checked against its own card and handed to the mode's route.
class TestSendQueue : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;
    testsupport::FakeCard m_fake;

    // Status lines per controller, in order.
    static QStringList statuses(const SignalRecorder &rec, const QString &num)
    {
        QStringList out;
        for (const auto &e : rec.entries())
            if (e.name == QLatin1String("sendByNetStateChanged") && e.args.value(0).toString() == num)
                out << e.args.value(1).toString();
        return out;
    }
    // The play data the fake took, by the controller number the frame was named for.
    QMap<QString, QJsonObject> dataReceived()
    {
        QMap<QString, QJsonObject> out;
        for (const auto v : m_fake.received("lan")) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() == "in" && e.value("command").toString() == "data")
                out.insert(e.value("names").toArray().at(1).toString(), e);
        }
        return out;
    }
    // The program's commands to controllers run on the thread pool: once it is idle and the
    // answers they queued are handled, every frame the program meant to send is out and
    // answered (or given up), so that what did not come will not come.
    static void commandsDone()
    {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Each controller a card of its own: a card keeps one transfer's state at a time.
    void known(const QString &num)
    {
        m->controllerList().ensure(num)->ip = QHostAddress(QString("10.47.0.%1").arg(9 + num.at(0).unicode() - 'A'));
    }
    void groups(int count)
    {
        while (m->screenGroups().size() < count)
            m->addScreen();
        for (int i = 0; i < count; ++i) {
            m->setCurrentScreenIndex(i);
            m->setInfoContent(QString("Screen %1").arg(i));
        }
        m->setCurrentScreenIndex(0);
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        t.transferReplyMs = 3000;
        KAVTimings::set(t);
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.0.9", "number": "A1B2C3", "statusInterval": 100},
            {"address": "10.47.0.10", "number": "B1B2C3", "statusInterval": 100},
            {"address": "10.47.0.11", "number": "C1B2C3", "statusInterval": 100}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "sq", {"10.47.0.2/24"}, &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        m_fake.stop();
        KAVTimings::reset();
    }
    void init()
    {
        m = testsupport::freshManager(&engine);
        m_fake.ask({{"op", "clear"}});
    }
    void cleanup() { m.reset(); }

    // Keys in text order: screen 10 goes before screen 2; targets in selection order.
    void keyOrder()
    {
        groups(11);
        m->setCommunicationMode(1);
        for (const QString &n : {"A", "B", "C"})
            known(n);
        m->setClientNum("A@2,B@10,C@2");
        const auto handed = testsupport::recordHandedOn(m.get());
        // what the transfers were given, as the last screen's were started
        QByteArray imageHandedOn;
        QByteArray dataOfJob2;
        connect(m->generator(), &GenerateData::genComplete, this, [&] {
            imageHandedOn = m->transferImage();
            dataOfJob2 = m->sendQueue().value("2")->data;
        });
        m->sendData();
        QVERIFY(m->sendQueueWalking());
        QCOMPARE(m->sendPosition(), QString("10"));
        SignalRecorder rec(m.get());
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
        // each controller took its own screen's data
        for (const QString &n : {"A", "B", "C"})
            QTRY_COMPARE_WITH_TIMEOUT(statuses(rec, n).value(statuses(rec, n).size() - 1), testsupport::managerText("SendSuccess"), 20000);
        const QMap<QString, QJsonObject> got = dataReceived();
        QCOMPARE(got.keys(), (QStringList{"A", "B", "C"}));
        for (const QString &n : {"A", "B", "C"})
            QCOMPARE(got.value(n).value("verdict").toString(), QString("ok"));
        QCOMPARE(got.value("B").value("length").toInt(), handed->value("10").size());
        QCOMPARE(got.value("A").value("length").toInt(), handed->value("2").size());
        const auto job = m->sendQueue().value("2");
        QCOMPARE(job->targets, (QStringList{"A", "C"}));
        quint32 sum = 0;
        for (char c : handed->value("2"))
            sum += quint8(c);
        QCOMPARE(job->sum, qint32(sum));
        // the data handed on is the image from its fourth byte, and the transfer image
        QCOMPARE(dataOfJob2, handed->value("2"));
        QCOMPARE(imageHandedOn, handed->value("2"));
    }

    // Once the transfers have ended nothing of the send is held: neither the jobs' data nor
    // the transfer image, nor the generator's image and the rooms it keeps for a next run.
    void endedSendLetsGoOfItsData()
    {
        groups(2);
        m->setCommunicationMode(1);
        known("A");
        known("B");
        m->setClientNum("A@0,B@1");
        SignalRecorder rec(m.get());
        m->sendData();
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
        for (const QString &n : {"A", "B"})
            QTRY_COMPARE_WITH_TIMEOUT(statuses(rec, n).value(statuses(rec, n).size() - 1), testsupport::managerText("SendSuccess"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m->sendQueue().value("0")->data.isEmpty(), 5000);
        QVERIFY(m->sendQueue().value("1")->data.isEmpty());
        QCOMPARE(m->sendQueue().value("1")->targets, QStringList{"B"});
        QCOMPARE(m->transferImage(), QByteArray());
        QCOMPARE(m->generator()->data, QByteArray());
        QCOMPARE(BigBuffer::keptRoomCount(), 0);
        QCOMPARE(dataReceived().keys(), (QStringList{"A", "B"}));
    }

    void invalidEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("no @") << "A";
        QTest::newRow("empty index") << "A@";
        QTest::newRow("not a number") << "A@x";
        QTest::newRow("number and text") << "A@1x";
        QTest::newRow("negative") << "A@-1";
        QTest::newRow("beyond the groups") << "A@2";
        QTest::newRow("spaces") << "A@ 1";
    }
    void invalidEntries()
    {
        QFETCH(QString, entry);
        groups(2);
        m->setCommunicationMode(1);
        known("A");
        SignalRecorder rec(m.get());
        m->setClientNum(entry);
        m->sendData();
        QCOMPARE(statuses(rec, "A"), QStringList{testsupport::managerText("pleaseSelectScreenToSend")});
        QVERIFY(!m->sendQueueWalking());
        QVERIFY(m->sendQueue().isEmpty());
    }

    void nothingToDo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("selection");
        QTest::newRow("empty selection") << 1 << "";
        QTest::newRow("Bluetooth") << 4 << "A@0";
    }
    void nothingToDo()
    {
        QFETCH(int, mode);
        QFETCH(QString, selection);
        m->setInfoContent("x");
        m->setCommunicationMode(mode);
        m->setClientNum(selection);
        SignalRecorder rec(m.get());
        m->sendData();
        QTest::qWait(100);
        QCOMPARE(rec.namesAmong({"commandResult", "sendByNetStateChanged", "generateCurrentScreenData"}), QStringList());
        QVERIFY(!m->sendQueueWalking());
    }

    void refusedWhileWalking()
    {
        groups(1);
        m->setCommunicationMode(1);
        m->setClientNum("A@0");
        m->sendData();
        QVERIFY(m->sendQueueWalking());
        SignalRecorder rec(m.get());
        m->sendData();
        QCOMPARE(rec.entries().at(rec.indexOf("commandResult")).args, (QVariantList{0, testsupport::managerText("WaitForUploadFinished")}));
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
    }

    void cloudNeedsLogin()
    {
        groups(1);
        m->setCommunicationMode(3);
        m->setClientNum("A@0");
        SignalRecorder rec(m.get());
        m->sendData();
        QCOMPARE(rec.entries().at(rec.indexOf("commandResult")).args, (QVariantList{0, testsupport::managerText("Cloud_NeedLogin")}));
        QVERIFY(!m->sendQueueWalking());
    }

    void missingControllerNotConnected()
    {
        groups(1);
        m->setCommunicationMode(1);
        known("A");
        m->setClientNum("A@0,Z@0");
        SignalRecorder rec(m.get());
        m->sendData();
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
        QCOMPARE(statuses(rec, "Z"), QStringList{testsupport::managerText("NotConnected")});
        QTRY_COMPARE_WITH_TIMEOUT(statuses(rec, "A"), (QStringList{testsupport::managerText("Sending..."), testsupport::managerText("SendSuccess")}), 20000);
        QCOMPARE(dataReceived().keys(), QStringList{"A"});
    }

    // A queued screen that fails its check reports to its targets and the queue goes on.
    void failingScreenReportedQueueGoesOn()
    {
        groups(2);
        m->screenGroups().at(0)->currentScreen()->clearPrograms();
        const QString problem = m->checkScreenBeforeSend(m->screenGroups().at(0)->currentScreen());
        QVERIFY(!problem.isEmpty());
        m->setCommunicationMode(1);
        known("A");
        known("B");
        m->setClientNum("A@0,B@1");
        SignalRecorder rec(m.get());
        m->sendData();
        QCOMPARE(statuses(rec, "A"), QStringList{problem});
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
        QCOMPARE(statuses(rec, "B").value(0), testsupport::managerText("Sending..."));
    }

    // The capacity of the queued screen's card: exactly its memory is sent, one byte more
    // is refused with the size.
    void capacity_data()
    {
        QTest::addColumn<int>("extra");
        QTest::newRow("exactly the memory") << 0;
        QTest::newRow("one byte more") << 1;
    }
    void capacity()
    {
        QFETCH(int, extra);
        groups(2);
        m->setCommunicationMode(1);
        known("A");
        m->setClientNum("A@1");
        KAVScreen *queued = m->screenGroups().at(1)->currentScreen();
        const qint64 memory = qint64(queued->cardMemorySize()) * 1048576;
        QVERIFY(memory > 0);
        // the editor shows another screen with a smaller card: the queued one's card counts
        m->setCurrentScreenIndex(0);
        for (int i = 0; i < m->allCard().size() && m->currentScreen()->cardMemorySize() >= queued->cardMemorySize(); ++i)
            m->setScreenCard(i);
        QVERIFY(m->currentScreen()->cardMemorySize() < queued->cardMemorySize());
        // the test completes the generation with an image of the size under test
        QObject::disconnect(m->generator(), &GenerateData::genComplete, m.get(), &LEDManager::generateComplete);
        SignalRecorder rec(m.get());
        m->sendData();
        m->generator()->waitForJobs();
        QVERIFY(m->sendQueueWalking());
        m->generator()->data = QByteArray(int(memory + extra + 3), '\x01');
        m->generateComplete(true);
        QVERIFY(!m->sendQueueWalking());
        if (extra == 0) {
            QCOMPARE(statuses(rec, "A"), QStringList{testsupport::managerText("Sending...")});
            QCOMPARE(m->sendQueue().value("1")->data.size(), int(memory));
        } else {
            // the size in MB (a byte over reads as over) and the card's memory
            QCOMPARE(statuses(rec, "A"),
                     QStringList{QString("The programs take %1.01 MB, more than the %1 MB the controller can hold. "
                                         "Delete some program content and send them again.")
                                     .arg(memory / 1048576)});
            QVERIFY(m->sendQueue().value("1")->data.isEmpty());
            commandsDone();
            // A was chosen for screen 1: the card changes of screen 0 above sent it nothing,
            // and nothing of the refused send reached it either
            QStringList frames;
            for (const auto v : m_fake.received("lan"))
                frames << v.toObject().value("name").toString();
            QCOMPARE(frames, QStringList());
        }
    }

    // A change of a screen's card sends its scan parameters to the controller the last send
    // chose for that screen, and to none chosen for another; no controller row shows that
    // push as the state of an operation.
    void scanParametersFollowTheirScreen_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("reached"); // "" for none
        QTest::newRow("chosen for this screen") << "A@0" << "A";
        QTest::newRow("chosen for another screen") << "A@1" << "";
        QTest::newRow("the one chosen for this screen, after one for another") << "A@1,B@0" << "B";
        QTest::newRow("made current by hand") << "A" << "A";
    }
    void scanParametersFollowTheirScreen()
    {
        QFETCH(QString, selection);
        QFETCH(QString, reached);
        groups(2);
        m->setCommunicationMode(1);
        known("A");
        known("B");
        m->setClientNum(selection);
        SignalRecorder rec(m.get());
        const int card = m->screenCard();
        m->setScreenCard(card == 0 ? 1 : 0);
        commandsDone();
        auto pushedTo = [this] {
            QStringList to;
            for (const auto v : m_fake.received("lan")) {
                const QJsonObject e = v.toObject();
                if (e.value("dir").toString() == "in" && e.value("name").toString() == "scan parameters")
                    to << e.value("names").toArray().at(1).toString();
            }
            return to;
        };
        // a push that went out was answered, so the card has logged it by now
        QCOMPARE(pushedTo(), reached.isEmpty() ? QStringList() : QStringList{reached});
        QCOMPARE(rec.count("sendByNetStateChanged"), 0);
    }

    // The server route: the data check, or with a program playing by the clock the clock
    // frame first and the data check owed as its follow-up.
    void serverRoute_data()
    {
        QTest::addColumn<int>("playMode");
        QTest::newRow("data check") << 0;
        QTest::newRow("clock first") << 1;
    }
    void serverRoute()
    {
        QFETCH(int, playMode);
        groups(2);
        m->screenGroups().at(1)->currentScreen()->programs.at(0)->playMode = playMode;
        m->setCommunicationMode(2);
        m->setClientNum("A@1,B@1");
        SignalRecorder rec(m.get());
        m->sendData();
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
        QCOMPARE(statuses(rec, "A"), QStringList{testsupport::managerText("Sending...")});
        QCOMPARE(m->postSendAction().code, playMode == 1 ? 2 : 0);
        QCOMPARE(m->postSendAction().waiting, playMode == 1 ? (QStringList{"A", "B"}) : QStringList());
        QVERIFY(!m->sendQueue().value("1")->data.isEmpty());
    }
};

SORVANE_NETWORK_TEST_MAIN(TestSendQueue)
#include "tst_sendqueue.moc"
