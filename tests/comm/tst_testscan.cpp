/*
 * Drives the manager's test scan against one fake encrypted controller at 192.168.47.1. It checks,
 * from the frames the fake logs, which scan candidate each step sent, the position reported
 * through correctScan, and when scanStateChanged says scanning ended. Before each test, session
 * resets the fake's log, the communication mode, the password and a stored setting. bytesFor
 * builds the bytes expected for a candidate from the current screen's parameters. Every test waits
 * for exchanges().settle before reading the fake's log.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>

// The test scan mode against a fake controller: which candidate each step sends, the
// position QML is told, and when scanning stops.
class TestTestScan : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;

    // The test-scan frames the card received, direct or on the local network.
    QStringList scanFrames(const QString &transport)
    {
        // Only entries the fake logged as incoming and named "test scan" count; their testBytes
        // are compared with the hex strings from bytesFor.
        QStringList out;
        for (const auto v : m_fake.received(transport)) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() == "in" && e.value("name").toString() == "test scan")
                out << e.value("testBytes").toString();
        }
        return out;
    }
    QString bytesFor(int candidate) const
    {
        // Rebuilds the test bytes for a candidate: scanNumbers gives the scan number at that
        // index, and the other arguments are fixed values or read from the current screen; the
        // result is uppercase hex.
        const KAVScreen *s = m_m->currentScreen();
        QByteArray b;
        s->scanTestBytes(0, 65535, 65535, s->scanNumbers().at(candidate).toInt(), 2, s->colorWay(), s->hxyPara(),
                         s->settingLock(), b);
        return QString::fromLatin1(b.toHex().toUpper());
    }
    void session(int mode, const QString &password = "secret99")
    {
        // Clearing the fake's log lets each test see only its own frames; the stored "Find"
        // setting is removed and D4E5F6 is listed again at the card's address before every test.
        m_fake.ask({{"op", "clear"}});
        m_m->setCommunicationMode(mode);
        m_m->directLink().password = password;
        QSettings().remove(tr("Find"));
        m_m->controllerList().ensure("D4E5F6")->ip = QHostAddress("192.168.47.1");
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        // Connect, write and reply waits of 800 ms make a failed step end far inside the 60000 ms
        // settle limit.
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        // One encrypted card whose password is session's default, secret99; the tests that pass
        // nomatch1 expect error_PasswordWrong.
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "192.168.47.1", "netmask": "255.255.255.0", "number": "D4E5F6",
             "password": "secret99", "encrypted": true}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "t0", {"192.168.47.2/24"}, &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        m_m->controllerList().ensure("D4E5F6")->ip = QHostAddress("192.168.47.1");
        // steps_data and theScanShownIsKept need at least three candidates, so that next, prev and
        // wrap-around land on different ones.
        QVERIFY(m_m->currentScreen()->scanNumbers().size() >= 3);
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // From the index before a step: the candidate sent and the position reported.
    void steps_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("sent");
        // As the rows show, index counts positions from 1 (next from 1 sends candidate 1, prev
        // from 2 sends 0), while sent is a 0-based candidate; next from the last position wraps to
        // 0, and prev never goes below 0.
        const int last = m_m->currentScreen()->scanNumbers().size();
        QTest::newRow("next from the first") << 1 << true << 1;
        QTest::newRow("next from the last wraps") << last << true << 0;
        QTest::newRow("prev from the second") << 2 << false << 0;
        QTest::newRow("prev from the first stays") << 1 << false << 0;
        QTest::newRow("prev from nothing") << 0 << false << 0;
    }
    void steps()
    {
        QFETCH(int, index);
        QFETCH(bool, next);
        QFETCH(int, sent);
        session(0);
        QSignalSpy positions(m_m.get(), &LEDManager::correctScan);
        m_m->setTestScanIndex(index);
        m_m->moveTestScanIndex(next);
        QVERIFY(m_m->exchanges().settle(60000));
        // Exactly one test-scan frame, the one for sent, must reach the card, and correctScan
        // reports that same candidate once.
        QCOMPARE(scanFrames("direct"), QStringList{bytesFor(sent)});
        QCOMPARE(positions.size(), 1);
        QCOMPARE(positions.at(0).at(0).toInt(), sent);
    }

    void startAndStop()
    {
        session(0);
        QSignalSpy states(m_m.get(), &LEDManager::scanStateChanged);
        QSignalSpy positions(m_m.get(), &LEDManager::correctScan);
        // Starting reports true once, arms the step timer at 4000 ms, and sends the screen's own
        // scanIndex first rather than candidate 0.
        m_m->cmd_startTestScan();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).at(0).toBool(), true);
        QVERIFY(m_m->testScanTimer()->isActive());
        QCOMPARE(m_m->testScanTimer()->interval(), 4000);
        const int first = m_m->currentScreen()->scanIndex(); // the screen's own scan first
        QCOMPARE(positions.at(0).at(0).toInt(), first);
        QCOMPARE(scanFrames("direct"), QStringList{bytesFor(first)});
        // Each step clears the follow-up owed to server-mode controllers.
        m_m->postSendAction().code = 1;
        m_m->postSendAction().waiting = QStringList{"D4E5F6"};
        m_m->sendTestScanCmd();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(m_m->postSendAction().code, 0);
        QVERIFY(m_m->postSendAction().waiting.isEmpty());
        // Stopping disarms the timer, and the last scanStateChanged carries false.
        m_m->cmd_stopTestScan();
        QVERIFY(!m_m->testScanTimer()->isActive());
        QCOMPARE(states.last().at(0).toBool(), false);
    }

    // The scan the controller shows when the test ends becomes the screen's, whether the
    // scan was stopped or stepped by hand, and the card is given it as its scan; while the
    // test runs the screen keeps its own.
    void theScanShownIsKept()
    {
        session(0);
        const QStringList candidates = m_m->currentScreen()->scanNumbers();
        const int start = m_m->currentScreen()->scanIndex();
        m_m->cmd_startTestScan();
        QVERIFY(m_m->exchanges().settle(60000));
        m_m->sendTestScanCmd(); // the timer's next step
        QVERIFY(m_m->exchanges().settle(60000));
        // Start sends start and one timer step sends the next, so the card shows (start + 1)
        // modulo the count; for example, start 2 of 3 candidates gives 0. Meanwhile the screen's
        // scanIndex stays at start.
        const int shown = (start + 1) % candidates.size();
        QCOMPARE(m_m->currentScreen()->scanIndex(), start);
        // The log is cleared so the check below sees only a scan parameters frame sent after the
        // stop.
        m_fake.ask({{"op", "clear"}});
        QSignalSpy scanChanged(m_m.get(), &LEDManager::screenScanChanged);
        // The stop adopts the shown candidate's scan number and emits screenScanChanged once.
        m_m->cmd_stopTestScan();
        QCOMPARE(m_m->currentScreen()->scanNumber(), candidates.at(shown).toInt());
        QCOMPARE(scanChanged.size(), 1);
        auto scanParameters = [this] {
            for (const auto v : m_fake.received("direct"))
                if (v.toObject().value("name").toString() == "scan parameters")
                    return true;
            return false;
        };
        // QTRY_VERIFY polls the log until the scan parameters frame has arrived.
        QTRY_VERIFY(scanParameters());
        // Next twice by hand, then the popup closes
        m_m->moveTestScanIndex(true);
        QVERIFY(m_m->exchanges().settle(60000));
        m_m->moveTestScanIndex(true);
        QVERIFY(m_m->exchanges().settle(60000));
        // Manual steps leave the screen's scan at shown until the stop, which then adopts shown +
        // 2 wrapped around, the candidate the last step sent.
        QCOMPARE(m_m->currentScreen()->scanNumber(), candidates.at(shown).toInt());
        m_m->cmd_stopTestScan();
        QCOMPARE(m_m->currentScreen()->scanNumber(), candidates.at((shown + 2) % candidates.size()).toInt());
        // a second stop changes nothing
        m_m->cmd_stopTestScan();
        // Only the two stops that changed the scan emitted a signal.
        QCOMPARE(scanChanged.size(), 2);
    }

    // A failed direct step stops scanning and says so once.
    void failedDirectStep()
    {
        // With nomatch1 the card refuses the password: there are two state changes, the second
        // false; the timer is not left running; no position is reported; and one commandResult
        // carries error_PasswordWrong.
        session(0, "nomatch1");
        QSignalSpy states(m_m.get(), &LEDManager::scanStateChanged);
        QSignalSpy positions(m_m.get(), &LEDManager::correctScan);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_startTestScan();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(1).at(0).toBool(), false);
        QVERIFY(!m_m->testScanTimer()->isActive());
        QCOMPARE(positions.size(), 0);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), QString("error_PasswordWrong"));
    }

    void notOnTheHotspot()
    {
        session(0);
        m_m->directLink().controllerAddress = "10.99.0.1";
        QSignalSpy states(m_m.get(), &LEDManager::scanStateChanged);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_startTestScan();
        QVERIFY(m_m->exchanges().settle(60000));
        // The address is restored before the checks, so a QCOMPARE that returns early does not
        // leave later tests aimed at 10.99.0.1.
        m_m->directLink().controllerAddress = "192.168.47.1";
        QCOMPARE(states.size(), 0);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), QString("NoConnectedMsg"));
    }

    void localNetwork()
    {
        session(1);
        QSignalSpy states(m_m.get(), &LEDManager::scanStateChanged);
        QSignalSpy positions(m_m.get(), &LEDManager::correctScan);
        // A controller the list does not know: nothing is sent, scanning goes on.
        m_m->setClientNum("NOTHERE,D4E5F6");
        m_m->cmd_startTestScan();
        QVERIFY(m_m->exchanges().settle(60000));
        // Start keeps only NOTHERE, the first entry of the client list, which the list does not
        // know; a position is still reported and the timer runs, yet after 100 ms no frame has
        // reached the card.
        QCOMPARE(m_m->clientNum(), QString("NOTHERE"));
        QCOMPARE(positions.size(), 1);
        QVERIFY(m_m->testScanTimer()->isActive());
        QTest::qWait(100);
        QVERIFY(scanFrames("lan").isEmpty());
        // A known one: the step's position arrives with its acknowledgement.
        m_m->setClientNum("D4E5F6");
        // Position 0 then goes to D4E5F6; its correctScan comes with the acknowledgement, so
        // QTRY_COMPARE waits for it.
        m_m->setTestScanIndex(0);
        m_m->sendTestScanCmd();
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(positions.size(), 2);
        QCOMPARE(positions.at(1).at(0).toInt(), 0);
        QCOMPARE(scanFrames("lan"), QStringList{bytesFor(0)});
        // A step that finds no controller stops scanning.
        m_m->controllerList().ensure("GONE")->ip = QHostAddress("127.0.0.1");
        m_m->setClientNum("GONE");
        m_m->sendTestScanCmd();
        QVERIFY(m_m->exchanges().settle(60000));
        QTRY_COMPARE(states.size(), 2);
        QCOMPARE(states.at(1).at(0).toBool(), false);
        QVERIFY(!m_m->testScanTimer()->isActive());
        QCOMPARE(positions.size(), 2);
    }

    void showView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("message");
        // Direct with the right password shows the view; with the wrong password nothing is shown
        // and error_PasswordWrong is reported; the local network shows the view with no message;
        // mode 4, the bluetooth row, neither shows nor reports anything.
        QTest::newRow("direct") << 0 << "secret99" << true << "";
        QTest::newRow("direct, wrong password") << 0 << "nomatch1" << false << "error_PasswordWrong";
        QTest::newRow("local network") << 1 << "" << true << "";
        QTest::newRow("bluetooth") << 4 << "" << false << "";
    }
    void showView()
    {
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(bool, shown);
        QFETCH(QString, message);
        session(mode, password);
        QSignalSpy views(m_m.get(), &LEDManager::canShowTestView);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->showTestView();
        QVERIFY(m_m->exchanges().settle(60000));
        // Each row gets at most one canShowTestView and at most one commandResult.
        QCOMPARE(views.size(), shown ? 1 : 0);
        QCOMPARE(results.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(results.at(0).at(1).toString(), message);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestTestScan)
#include "tst_testscan.moc"
