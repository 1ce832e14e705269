#include "app/KAVLanguages.h"
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTranslator>

// Every exchange with a controller on one path, against the project's fake card: read back,
// the settings, commands and a send started together never hold two connections to one card;
// the window names each exchange while it runs; a command to a silent card ends with its
// line; nothing else the program runs delays an exchange's start; and what is still queued
// when the program quits is dropped.
class TestOnePath : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    QTranslator m_translator;
    std::unique_ptr<LEDManager> m_m;

    enum Card { Hall, Lobby, Hotspot };

    void listLanCard(const QString &num, const QString &ip, const QString &name)
    {
        NetworkControllerInfo *entry = m_m->controllerList().ensure(num);
        entry->ip = QHostAddress(ip);
        entry->name = name;
        entry->olState = 1;
    }
    void lanMode()
    {
        m_m->setCommunicationMode(1);
        listLanCard("A1B2C3", "10.47.0.1", "Hall");
        listLanCard("C0FFEE", "10.47.0.3", "Lobby");
    }
    // The connections each card took since the log was last cleared, and how many of them
    // came while another one to the same card was still open.
    QPair<int, int> connections(int card)
    {
        int all = 0, beside = 0;
        for (const QJsonValue &v : m_fake.log()) {
            const QJsonObject e = v.toObject();
            if (e.value("event").toString() != "connect" || e.value("card").toInt() != card)
                continue;
            ++all;
            if (e.value("alsoOpen").toInt() > 0)
                ++beside;
        }
        return {all, beside};
    }
    static QStringList linesOf(const QSignalSpy &spy, const QString &num)
    {
        QStringList out;
        for (const auto &args : spy)
            if (args.at(0).toString() == num)
                out << args.at(1).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 1500;
        t.pieceWaitMs = 2000;
        t.blockLimitMs = 3000;
        t.retryPauseMs = 20;
        t.transferReplyMs = 4000;
        KAVTimings::set(t);
        // the settings block the cards answer the parameter read with
        const QString settings(0x90 * 2, QLatin1Char('0'));
        const QJsonObject hall{{"address", "10.47.0.1"}, {"number", "A1B2C3"}, {"name", "Hall"},
                               {"holdsProgram", true}, {"screenPara", settings}};
        const QJsonObject lobby{{"address", "10.47.0.3"}, {"number", "C0FFEE"}, {"name", "Lobby"}};
        const QJsonObject hotspot{{"address", "192.168.47.1"}, {"number", "D4E5F6"}, {"password", "secret99"},
                                  {"holdsProgram", true}, {"screenPara", settings}};
        QString error;
        QVERIFY2(m_fake.start({{"cards", QJsonArray{hall, lobby, hotspot}}}, "op", {"10.47.0.2/24", "192.168.47.2/24"},
                              &error),
                 qPrintable(error));
        // Hall answers every request slowly, in three parts: exchanges that ran side by side
        // would overlap on it (the hotspot's logins take several round trips each); Lobby
        // accepts and never answers
        QVERIFY(m_fake.setFault(Hall, {{"transport", "lan"}, {"kind", "split"}, {"parts", 3}, {"pause", 0.08},
                                       {"repeat", true}}));
        QVERIFY(m_fake.setFault(Lobby, {{"transport", "lan"}, {"kind", "stall"}, {"seconds", 60}, {"repeat", true}}));
        if (m_translator.load(KAVLanguages::translationFile(KAVLanguages::kEnglish)))
            QCoreApplication::installTranslator(&m_translator);
        m_m = testsupport::freshManager(&m_engine);
        m_m->directLink().password = "secret99";
        m_m->directLink().controllerAddress = "192.168.47.1";
    }
    void init()
    {
        QVERIFY(m_m->exchanges().settle(60000));
        m_fake.ask({{"op", "clear"}});
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // Read back, the settings, commands and a send to one card, started together: the card
    // never holds two connections of the program at once, and every one of them ends.
    void oneConnectionAtATime_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("local network") << 1;
        QTest::newRow("hotspot") << 0;
    }
    void oneConnectionAtATime()
    {
        QFETCH(int, mode);
        QSignalSpy lines(m_m.get(), &LEDManager::sendByNetStateChanged);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        QSignalSpy started(m_m.get(), &LEDManager::exchangeStarted);
        int asked = 0;
        if (mode == 1) {
            lanMode();
            m_m->setClientNum("A1B2C3");
            m_m->cmd_readProgram("A1B2C3");
            m_m->readCmdSetting(0);
            m_m->cmd_setBright(200);
            m_m->cmd_powerOn(true);
            m_m->cmd_timerPower("1,07:00,22:30|0,14:00,18:00");
            m_m->setClientNum("A1B2C3@0");
            m_m->sendData(0);
            asked = 6;
        } else {
            m_m->setCommunicationMode(0);
            m_m->cmd_readProgram();
            m_m->cmd_readSetting();
            m_m->readCmdSetting(0);
            m_m->cmd_setBright(200);
            m_m->cmd_readVersion(false);
            asked = 5;
        }
        // the send generates its data first, then hands it to the card
        if (mode == 1)
            QTRY_VERIFY(linesOf(lines, "A1B2C3").contains(testsupport::managerText("SendSuccess"))
                        && m_m->exchanges().held() + m_m->exchanges().queued() == 0);
        QVERIFY(m_m->exchanges().settle(60000));
        const QPair<int, int> seen = connections(mode == 1 ? Hall : Hotspot);
        QVERIFY2(seen.first >= asked, qPrintable(QString("%1 connections").arg(seen.first)));
        QCOMPARE(seen.second, 0);
        // each exchange was named while it ran, with its bound
        QVERIFY2(started.count() >= asked, qPrintable(QString::number(started.count())));
        for (const auto &args : started) {
            QCOMPARE(args.at(0).toString(), QString(mode == 1 ? "A1B2C3" : "192.168.47.1"));
            QVERIFY(args.at(1).toInt() > 0);
        }
        QCOMPARE(got.count(), 1);
        if (mode == 1) {
            // the read back, the three commands and the send each ended with a line of theirs
            const QStringList hall = linesOf(lines, "A1B2C3");
            QVERIFY2(hall.count(testsupport::managerText("SendSuccess")) >= 4, qPrintable(hall.join(" | ")));
        }
        QVERIFY(!m_m->controllerWaiting());
    }

    // A send names its card in the window's wait while it runs, counting down its bound.
    void aSendIsNamedWhileItRuns()
    {
        lanMode();
        m_m->setClientNum("A1B2C3@0");
        QStringList waits;
        auto c = connect(m_m.get(), &LEDManager::controllerWaitChanged, this, [this, &waits] {
            if (m_m->controllerWaiting())
                waits << m_m->controllerWaitText();
        });
        QSignalSpy lines(m_m.get(), &LEDManager::sendByNetStateChanged);
        m_m->sendData(0);
        QTRY_VERIFY(linesOf(lines, "A1B2C3").contains(testsupport::managerText("SendSuccess")));
        disconnect(c);
        QVERIFY2(!waits.isEmpty() && waits.first().contains("Hall (A1B2C3)"), qPrintable(waits.join(" | ")));
    }

    // A command to one silent card: named with its bound when its work starts, and ended
    // with its line within that bound.
    void aSilentCardsCommandEndsWithItsLine()
    {
        lanMode();
        m_m->setClientNum("C0FFEE");
        QSignalSpy lines(m_m.get(), &LEDManager::sendByNetStateChanged);
        QSignalSpy started(m_m.get(), &LEDManager::exchangeStarted);
        QElapsedTimer clock;
        clock.start();
        m_m->cmd_setBright(100);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toString(), QString("C0FFEE"));
        const int bound = started.at(0).at(1).toInt();
        QCOMPARE(bound, KAVTimings::current().lanExchangeMs());
        QTRY_VERIFY(linesOf(lines, "C0FFEE").size() >= 2);
        QVERIFY2(clock.elapsed() <= bound + 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(linesOf(lines, "C0FFEE"),
                 (QStringList{testsupport::managerText("Sending..."), testsupport::managerText("SendFailed")}));
        QVERIFY(m_m->exchanges().settle(10000));
        QCOMPARE(connections(Lobby).second, 0);
    }

    // Other work of the program (every thread of the shared pool busy) does not hold an
    // exchange back: its answer comes as soon as the card gives it.
    void otherWorkHoldsNoExchange()
    {
        lanMode();
        m_m->setClientNum("A1B2C3");
        QThreadPool *pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([] { QThread::msleep(2500); });
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        QElapsedTimer clock;
        clock.start();
        m_m->readCmdSetting(0);
        QTRY_COMPARE(got.count(), 1);
        const qint64 took = clock.elapsed();
        QVERIFY(pool->waitForDone(10000));
        QVERIFY2(took < 2000, qPrintable(QString("the answer came after %1 ms").arg(took)));
    }

    // The added controllers' poll: a poll of a silent card that has not ended is not asked
    // again, so polls never pile up on it.
    void pollsDoNotPileUp()
    {
        lanMode();
        m_m->addNetworkController("10.47.0.3", 0);
        QVERIFY(m_m->exchanges().settle(20000));
        m_fake.ask({{"op", "clear"}});
        for (int i = 0; i < 5; ++i)
            m_m->pollAddedControllers();
        QVERIFY(m_m->exchanges().settle(20000));
        // one poll asked the card's name (a probe of the card found by its report may come
        // too, on the same card's path)
        int polls = 0;
        for (const QJsonValue &v : m_fake.received("lan"))
            if (v.toObject().value("card").toInt() == Lobby && v.toObject().value("command").toString() == "lan query")
                ++polls;
        QCOMPARE(polls, 1);
        QCOMPARE(connections(Lobby).second, 0);
        m_m->delNetworkController("10.47.0.3");
    }

    // Quitting while exchanges with a silent card wait their turn: the one that runs lets
    // go at once and the queued ones never reach the card.
    void quitDropsWhatIsQueued()
    {
        lanMode();
        m_m->setClientNum("C0FFEE");
        for (int i = 0; i < 12; ++i)
            m_m->cmd_setBright(uchar(100 + i));
        QTRY_COMPARE(connections(Lobby).first, 1);
        QElapsedTimer clock;
        clock.start();
        m_m.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString("quitting took %1 ms").arg(clock.elapsed())));
        // whatever else would still have run has had time to reach the card
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QTest::qWait(500);
        QCOMPARE(connections(Lobby).first, 1);
        m_m = testsupport::freshManager(&m_engine);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestOnePath)
#include "tst_onepath.moc"
