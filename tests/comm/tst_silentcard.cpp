/*
 * Runs the manager's read back and settings read against fake controllers that stall on every
 * connection, over the hotspot and on the local network. Each row of roads sets the communication
 * mode and target address, then starts one command while a 10 ms timer records the longest gap
 * between ticks. It waits for the manager's exchanges to settle, then checks that the gap stayed
 * under 100 ms and that the failure text names each silent card. Timings and the fake's stall
 * faults are set once in initTestCase, and every row relies on them.
 */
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
#include <QTimer>
#include <QTranslator>

#include <algorithm>

// Cards that accept a connection and never answer: read back and the settings read, over
// the hotspot and on the local network, leave the window's event loop turning throughout
// (a 10 ms timer never waits 100 ms), and each ends with a failure that names who did not
// answer.
class TestSilentCard : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    QTranslator m_translator;
    std::unique_ptr<LEDManager> m_m;

    // Puts a card into the manager's controller list under num, with its address and name, so a
    // mode 1 command can reach it; roads does this for both cards before naming them in
    // setClientNum.
    void listLanCard(const QString &num, const QString &ip, const QString &name)
    {
        NetworkControllerInfo *entry = m_m->controllerList().ensure(num);
        entry->ip = QHostAddress(ip);
        entry->name = name;
        entry->olState = 1;
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        // Connect, write and reply waits of 600 ms make each stalled exchange fail long before the
        // 60000 ms settle limit in roads, and a 10 ms retry pause adds little to that.
        t.connectMs = t.writeMs = t.replyMs = 600;
        t.pieceWaitMs = 1000;
        t.retryPauseMs = 10;
        KAVTimings::set(t);
        // One card is reached directly at the hotspot address with the password set on the manager
        // below; Lobby and Yard sit on 10.47.0.x; the fake takes an address on each network so
        // both roads exist.
        const QJsonObject direct{{"address", "192.168.47.1"}, {"number", "D4E5F6"}, {"password", "secret99"}};
        const QJsonObject lobby{{"address", "10.47.0.3"}, {"number", "C0FFEE"}, {"name", "Lobby"},
                                {"networkPassword", "pw2"}};
        const QJsonObject yard{{"address", "10.47.0.4"}, {"number", "D00D42"}, {"name", "Yard"},
                               {"networkPassword", "pw3"}};
        QString error;
        QVERIFY2(m_fake.start({{"cards", QJsonArray{direct, lobby, yard}}}, "sw", {"192.168.47.2/24", "10.47.0.2/24"},
                              &error),
                 qPrintable(error));
        // Every card stalls on both transports, repeatedly, for 60 s per fault, so no connection
        // in any row ever gets an answer.
        for (int card : {0, 1, 2})
            for (const char *transport : {"direct", "lan"})
                QVERIFY(m_fake.setFault(card, {{"transport", transport}, {"kind", "stall"}, {"seconds", 60},
                                               {"repeat", true}}));
        // A translation file that does not load is tolerated: the translator is installed only
        // when loading succeeds.
        if (m_translator.load(KAVLanguages::translationFile(KAVLanguages::kEnglish)))
            QCoreApplication::installTranslator(&m_translator);
        m_m = testsupport::freshManager(&m_engine);
        m_m->directLink().password = "secret99";
    }
    void cleanupTestCase()
    {
        // The manager goes first, before the fake it talks to is stopped, and the timings return
        // to their defaults last.
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    void roads_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("road");
        // what the failure says: each silent card's line, or one message naming the card
        QTest::addColumn<QStringList>("said");
        // An expected text containing ": " is matched whole against a "number: line" built from
        // sendByNetStateChanged; any other text only has to appear inside some commandResult
        // message.
        const QString noRead = testsupport::managerText("readNotAnswered");
        QTest::newRow("settings read, two silent cards on the local network")
            << 1 << "settings" << QStringList{"C0FFEE: " + noRead, "D00D42: " + noRead};
        QTest::newRow("read back on the local network") << 1 << "read back" << QStringList{"Lobby (C0FFEE)"};
        QTest::newRow("settings read over the hotspot") << 0 << "stored settings" << QStringList{"192.168.47.1"};
        QTest::newRow("read back over the hotspot") << 0 << "read back" << QStringList{"192.168.47.1"};
        // on the hotspot's network, and nothing answers at the controller's address
        QTest::newRow("settings read, nothing at the hotspot address")
            << 0 << "stored settings at 192.168.47.9" << QStringList{"192.168.47.9"};
    }
    void roads()
    {
        QFETCH(int, mode);
        QFETCH(QString, road);
        QFETCH(QStringList, said);
        m_m->setCommunicationMode(mode);
        m_m->directLink().controllerAddress = road.contains(" at ") ? road.section(" at ", 1) : QString("192.168.47.1");
        // Mode 1 rows list both cards and name them together as the clients, so the settings read
        // meets two silent cards and must report a line for each.
        if (mode == 1) {
            listLanCard("C0FFEE", "10.47.0.3", "Lobby");
            listLanCard("D00D42", "10.47.0.4", "Yard");
            m_m->setClientNum("C0FFEE,D00D42");
        }
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy lines(m_m.get(), &LEDManager::sendByNetStateChanged);

        // the window's event loop: a timer every 10 ms and the longest gap between two ticks
        QElapsedTimer clock;
        qint64 last = 0, worst = 0;
        QTimer tick;
        tick.setInterval(10);
        // Each tick records the gap since the previous one, so a blocked event loop shows up as
        // one long gap; a 600 ms blocking wait, for example, would leave worst at 600 or more.
        connect(&tick, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            worst = qMax(worst, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        // "settings" uses readCmdSetting(0), any road starting with "stored settings" uses
        // cmd_readSetting, and the rest read back with cmd_readProgram.
        if (road == "settings")
            m_m->readCmdSetting(0);
        else if (road.startsWith("stored settings"))
            m_m->cmd_readSetting();
        else
            m_m->cmd_readProgram();
        // Right after the call the manager must report that it is waiting, with a text naming
        // C0FFEE in mode 1 or the direct address otherwise.
        QVERIFY(m_m->controllerWaiting());
        QVERIFY(m_m->controllerWaitText().contains(mode == 1 ? QString("C0FFEE") : m_m->directLink().controllerAddress));
        QVERIFY(m_m->exchanges().settle(60000));
        tick.stop();
        // The gap from the last tick to the end counts as well, so a stall after the final tick is
        // not missed.
        worst = qMax(worst, clock.elapsed() - last);
        QVERIFY2(worst < 100, qPrintable(QString("the event loop stood still %1 ms").arg(worst)));

        // the failure says who did not answer, in each controller's line or in a message
        QStringList messages, rows;
        // The second commandResult argument is the message; the sendByNetStateChanged arguments
        // are joined as "C0FFEE: text" to match the rows' form.
        for (const auto &args : results)
            messages << args.at(1).toString();
        for (const auto &args : lines)
            rows << args.at(0).toString() + ": " + args.at(1).toString();
        for (const QString &text : said) {
            const bool found = text.contains(": ") ? rows.contains(text)
                                                   : std::any_of(messages.cbegin(), messages.cend(),
                                                                 [&](const QString &m) { return m.contains(text); });
            QVERIFY2(found, qPrintable(text + " in:\n" + (messages + rows).join('\n')));
        }
        // Once everything has settled, the waiting state must be cleared.
        QVERIFY(!m_m->controllerWaiting());
    }
};

QTEST_MAIN(TestSilentCard)
#include "tst_silentcard.moc"
