#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVClock.h"
#include "model/KAVProgram.h"
#include "model/KAVScreen.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

using testsupport::waitFor;

// Looks keys up in the "LEDManager" translation context, so expected captions are the same text
// the manager shows under whatever translation is installed.
QString tr(const char *key)
{
    return QCoreApplication::translate("LEDManager", key);
}

} // namespace

// The communication modes: the mode setter, the TCP server with a card in client mode,
// status reports and the off-line rule in the search list, the Find button's caption.
class TestServerClients : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    // Seconds since the epoch that the installed clock returns; statusAndSilence moves it 31
    // seconds forward to age list entries and moves it back at its end, so later tests see the
    // same time.
    qint64 m_now = 1700000000;

private slots:
    void initTestCase()
    {
        // The clock reads m_now on every call, so changing the field moves the manager's time at
        // once.
        KAVClock::set([this] { return QDateTime::fromSecsSinceEpoch(m_now); });
        KAVTimings t;
        // Short online-check and connect, write and reply times keep each test's waits within a
        // few seconds.
        t.onlineCheckMs = 100;
        t.connectMs = t.writeMs = t.replyMs = 500;
        KAVTimings::set(t);
    }
    void cleanupTestCase()
    {
        KAVClock::reset();
        KAVTimings::reset();
    }

    void modeSetter_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("onlineTimer");
        QTest::addColumn<bool>("listCleared");
        // Only TCP server mode listens and only LAN mode starts the online timer; cloud and LAN
        // clear the controller list, while direct mode and an unchanged mode keep it.
        QTest::newRow("same mode: nothing, timer untouched") << 1 << 1 << false << false << false;
        QTest::newRow("to TCP server") << 1 << 2 << true << false << true;
        QTest::newRow("to direct") << 1 << 0 << false << false << false;
        QTest::newRow("to cloud") << 0 << 3 << false << false << true;
        QTest::newRow("to LAN") << 0 << 1 << false << true << true;
    }
    void modeSetter()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, listening);
        QFETCH(bool, onlineTimer);
        QFETCH(bool, listCleared);
        auto m = testsupport::freshManager(&m_engine);
        m->setCommunicationMode(from);
        // A known row plus a direct-link version give the switch something to clear, so the list
        // size and cardVersion show whether it was cleared.
        m->controllerList().ensure("A1");
        m->directLink().modelCode = 0x25; // a controller read over the direct link
        m->directLink().major = 2;
        m->directLink().minor = 0x35;
        const QString version = m->cardVersion();
        QVERIFY(!version.isEmpty());
        QSignalSpy modeChanged(m.get(), &LEDManager::communicationModeChanged);
        QSignalSpy canSend(m.get(), &LEDManager::canSendDataChanged);
        m->setCommunicationMode(to);
        // The mode signal fires only on a real change, and canSendDataChanged only then as well.
        QCOMPARE(modeChanged.count(), from == to ? 0 : 1);
        QCOMPARE(canSend.count() > 0, from != to);
        QCOMPARE(m->tcpServer().isListening(), listening);
        QCOMPARE(m->onlineTimer()->isActive(), onlineTimer);
        QCOMPARE(m->controllerList().size(), listCleared ? 0 : 1);
        QCOMPARE(m->cardVersion(), listCleared ? QString() : version);
        // After clearing, wifiName(true) falls back to the Find caption; otherwise it is the
        // trimmed version text.
        QCOMPARE(m->wifiName(true), listCleared ? tr("Find") : version.trimmed());
        // The chosen mode is stored in the settings read back through KAVPublicTools.
        QCOMPARE(KAVPublicTools().intValue("CommunicationMode"), to);
        // Sending is possible in every mode except TCP server mode without a listening server.
        QCOMPARE(m->canSendData(), to != 2 || listening);
        // Leaving the application must close the server in every row, including the one that
        // listens.
        m->exitApplication();
        QVERIFY(!m->tcpServer().isListening());
    }

    void portUsed()
    {
        QTcpServer holder;
        // Holding port 36998 first makes the manager's own listen on it fail.
        QVERIFY(holder.listen(QHostAddress::AnyIPv4, 36998));
        auto m = testsupport::freshManager(&m_engine);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->setCommunicationMode(2);
        // The failure is reported once through commandResult with the PortUsed text, and sending
        // stays off.
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(1).toString(), tr("PortUsed"));
        QVERIFY(!m->canSendData());
    }

    // A card in client mode logs in; the row, its version report, a command frame to it.
    void cardLogsIn()
    {
        testsupport::FakeCard fake;
        QString error;
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.0.5", "number": "5566AA", "name": "Gate", "server": "10.47.0.2:36998",
             "version": [18, 53], "heartbeatSeconds": 0.3}]})").object();
        QVERIFY2(fake.start(scenario, "s0", {"10.47.0.2/24"}, &error), qPrintable(error));
        auto m = testsupport::freshManager(&m_engine);
        QStringList rows;
        // Formats each row from the number, address, name, parameter, on-line flag and last-row
        // flag; the other arguments are ignored.
        connect(m.get(), &LEDManager::clientStateChanged, this,
                [&rows](QString num, QString ip, QString name, QString para, int ol, QString, QString,
                        QString, QString, bool isLast) {
                    rows << QStringLiteral("clientStateChanged num=%1 ip=%2 name=%3 para=%4 ol=%5 last=%6")
                                .arg(num, ip, name, para).arg(ol).arg(isLast);
                });
        QSignalSpy reports(m.get(), &LEDManager::clientReport);
        m->setCommunicationMode(2);
        QVERIFY(m->canSendData());
        QVERIFY(waitFor([&] { return !rows.isEmpty() && reports.count() > 0; }));
        // The first row shows the logged-in card on line with an empty parameter and as the last
        // row.
        QCOMPARE(rows.first(), QString("clientStateChanged num=5566AA ip=10.47.0.5 name=Gate para= ol=1 last=1"));
        QCOMPARE(reports.at(0).at(0).toString(), QString("5566AA"));
        QCOMPARE(reports.at(0).at(2).toString(), QString("v2.35"));
        // With one of three and the server running, the caption starts with the Running text and
        // the count, followed by the local addresses, among them the server host.
        m->refreshBtnCaption(1, 3);
        QVERIFY(m->btnFindCaption().startsWith(tr("Running") + "(1/3) IP:"));
        QVERIFY(m->btnFindCaption().contains("10.47.0.2"));

        // a frame to the logged-in card, through the server; an acknowledgement came back
        m->postSendAction().waiting = QStringList{"5566AA"};
        m->setClientNum("5566AA");
        m->sendFrameToTargets(QByteArray::fromHex("AA55AA5500000A0904"), 1, false);
        QVERIFY(m->postSendAction().waiting.isEmpty());
        // Waits until the fake logs the incoming frame with command 0A on its client connection.
        QVERIFY(waitFor([&] {
            for (const auto v : fake.log())
                if (v.toObject().value("transport").toString() == "client"
                    && v.toObject().value("dir").toString() == "in"
                    && v.toObject().value("command").toString() == "0A")
                    return true;
            return false;
        }));
        qInfo("TCP server rows:\n%s", qPrintable(rows.join('\n')));
        // Stopping the server turns sending off and brings the card's row off line.
        m->stopTcpServer();
        QVERIFY(!m->canSendData());
        QVERIFY(waitFor([&] { return rows.last().endsWith("ol=0 last=1"); }));
        fake.stop();
    }

    // Search list: reports bring the card on line; silence of more than three intervals
    // marks it off-line on every tick, never while searching; probes stop after three.
    void statusAndSilence()
    {
        testsupport::FakeCard fake;
        QString error;
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.0.1", "number": "A1B2C3", "name": "Hall", "networkPassword": "pw1",
             "statusInterval": 0.1, "version": [18, 53]}]})").object();
        QVERIFY2(fake.start(scenario, "s1", {"10.47.0.2/24"}, &error), qPrintable(error));
        // Every LAN frame to the card is dropped, so probes go unanswered; the count stays at
        // three.
        QVERIFY(fake.setFault(0, QJsonObject{{"transport", "lan"}, {"kind", "drop"}, {"repeat", true}}));
        auto m = testsupport::freshManager(&m_engine);
        m->setCommunicationMode(1);
        m->setLanMode(0);
        QSignalSpy rows(m.get(), &LEDManager::clientStateChanged);
        QSignalSpy reports(m.get(), &LEDManager::clientReport);
        QVERIFY(waitFor([&] { return rows.count() >= 6 && reports.count() > 0; }));
        QCOMPARE(rows.at(0).at(4).toInt(), 1);
        // The row's eighth argument carries the card's network password.
        QCOMPARE(rows.at(0).at(7).toString(), QString("pw1"));
        QCOMPARE(reports.at(0).at(2).toString(), QString("v2.35"));
        // The 1.5 s wait leaves room for more probes, but only three arrive.
        QTest::qWait(1500);
        int probes = 0;
        for (const auto v : fake.log())
            probes += v.toObject().value("transport").toString() == "lan"
                      && v.toObject().value("dir").toString() == "in";
        QCOMPARE(probes, 3);
        QCOMPARE(m->controllerList().find("A1B2C3")->probeCount, 3);
        QCOMPARE(m->btnFindCaption(), QString(" %1 1").arg(tr("onLine")));

        // A very long status interval makes the card fall silent for the rest of the test.
        fake.set(0, QJsonObject{{"statusInterval", 1000}});
        QTest::qWait(300);
        rows.clear();
        // Moves the clock 31 seconds forward, so the card's last report is now older than the
        // silence limit.
        m_now += 31;
        // While searching, no row may show the card off line, even though it is silent.
        m->findNetworkController(true); // searching: no off-line marks
        QTest::qWait(400);
        for (const auto &r : rows)
            QVERIFY(r.at(4).toInt() != 0);
        m->setLanMode(0); // stops searching, keeps the timer; the list is rebuilt by reports
        // A1B2C3 is aged 31 seconds and an entry that was never seen is added; the rows that
        // follow name only A1B2C3, all off line.
        m->controllerList().ensure("A1B2C3")->lastSeen = m_now - 31;
        m->controllerList().ensure("10.47.0.50")->lastSeen = 0;
        rows.clear();
        QVERIFY(waitFor([&] { return rows.count() >= 2; }));
        for (const auto &r : rows) {
            QCOMPARE(r.at(0).toString(), QString("A1B2C3"));
            QCOMPARE(r.at(4).toInt(), 0);
        }
        QCOMPARE(m->btnFindCaption(), QString(" %1 0").arg(tr("onLine")));
        // In static-IP mode the caption is prefixed with the StaticIPMode text.
        m->setLanMode(1);
        QCOMPARE(m->btnFindCaption(), QString("%1 %2 0").arg(tr("StaticIPMode"), tr("onLine")));
        m_now -= 31;
        fake.stop();
    }

    // Two screens through the server: the first plays by the clock, so its controller is owed
    // the data check after acknowledging the clock. That acknowledgement comes late, after
    // the second screen's data check went out; the first controller still gets its own data
    // before it is shown a success.
    void lateClockAnswerStillGetsItsData()
    {
        testsupport::FakeCard fake;
        QString error;
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.0.5", "number": "A5", "server": "10.47.0.2:36998", "heartbeatSeconds": 100},
            {"address": "10.47.0.6", "number": "B6", "server": "10.47.0.2:36998", "heartbeatSeconds": 100}]})")
                                         .object();
        QVERIFY2(fake.start(scenario, "s2", {"10.47.0.2/24"}, &error), qPrintable(error));
        auto m = testsupport::freshManager(&m_engine);
        m->addScreen();
        for (int i = 0; i < 2; ++i) {
            m->setCurrentScreenIndex(i);
            m->setInfoContent(QString("Screen %1").arg(i));
        }
        // Screen 0 plays by the clock, so its controller gets the clock frame first and is owed
        // the data check.
        m->screenGroups().at(0)->currentScreen()->programs.at(0)->playMode = 1;
        m->setCommunicationMode(2);
        auto acks = [&](int card) {
            int n = 0;
            for (const auto v : fake.received("client"))
                n += v.toObject().value("card").toInt() == card
                     && v.toObject().value("command").toString() == "server ack";
            return n;
        };
        // Waits until each card has taken at least two server acknowledgements, so both are
        // connected before the send starts.
        QVERIFY(waitFor([&] { return acks(0) >= 2 && acks(1) >= 2; }, 10000));
        // the first card answers the clock frame a second and a half late
        QVERIFY(fake.setFault(0, QJsonObject{{"transport", "client"}, {"kind", "split"}, {"parts", 2}, {"pause", 1.5}}));
        QMap<QString, QStringList> status;
        connect(m.get(), &LEDManager::sendByNetStateChanged, this,
                [&status](QString num, QString text, int) { status[num] << text; });
        m->setClientNum("A5@0,B6@1");
        m->sendData();
        // Takes the first data frame logged for the card and returns whether it was judged ok.
        auto dataOk = [&](int card) {
            for (const auto v : fake.received("client"))
                if (v.toObject().value("card").toInt() == card && v.toObject().value("command").toString() == "data")
                    return v.toObject().value("verdict").toString() == "ok";
            return false;
        };
        // Order checked: B6 gets its data and a success first, then A5 gets its data, and only
        // then its success.
        QVERIFY(waitFor([&] { return dataOk(1) && status.value("B6").endsWith(tr("SendSuccess")); }, 10000));
        QVERIFY(waitFor([&] { return dataOk(0); }, 10000));
        QVERIFY(waitFor([&] { return status.value("A5").endsWith(tr("SendSuccess")); }, 10000));
        // no success was shown before the data went
        QCOMPARE(status.value("A5").count(tr("SendSuccess")), 1);
        fake.stop();
    }

    void captionsOfOtherModes()
    {
        auto m = testsupport::freshManager(&m_engine);
        m->setCommunicationMode(0);
        QCOMPARE(m->btnFindCaption(), tr("Find")); // no hotspot name known yet
        m->setCommunicationMode(3);
        // In cloud mode without a login, the caption is NotLogin whatever counts are given.
        m->refreshBtnCaption(1, 2);
        QCOMPARE(m->btnFindCaption(), tr("NotLogin"));
        m->setCommunicationMode(4);
        // Mode 4 has an empty caption.
        QCOMPARE(m->btnFindCaption(), QString());
        m->setCommunicationMode(2);
        m->stopTcpServer();
        m->refreshBtnCaption(0, 0);
        // With the server stopped, the caption is ServerStop, the counts and every local address
        // joined by spaces.
        QCOMPARE(m->btnFindCaption(), tr("ServerStop") + "(0/0) IP:" + m->localIPAddress().join(' '));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestServerClients)
#include "tst_serverclients.moc"
