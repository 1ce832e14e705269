#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "comm/TCPClient.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/PeerProcess.h"
#include "support/TestSupport.h"
#include "support/UnansweredPort.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTranslator>

#include <functional>

namespace {

// How long this thread has waited, runnable, for a processor of the machine (ms): on a loaded
// machine such waits are the machine's, not the program's.
qint64 queuedMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
}

// What the window's thread did while an action ran: the longest time it was kept from its
// events (the longest gap between two ticks of a 10 ms timer, less the time the thread
// waited meanwhile for a processor of a loaded machine), and how long until the end came.
struct LoopWatch
{
    qint64 worstGapMs = 0;
    qint64 worstAtMs = 0; // when it ended
    qint64 elapsedMs = 0;
    bool ended = false;
};

// Runs act inside a watched event loop until ended() holds or boundMs pass.
LoopWatch watchLoop(const std::function<void()> &act, const std::function<bool()> &ended, int boundMs)
{
    LoopWatch w;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 queued = queuedMs();
    auto note = [&] {
        const qint64 now = clock.elapsed(), q = queuedMs();
        if ((now - last) - (q - queued) > w.worstGapMs) {
            w.worstGapMs = (now - last) - (q - queued);
            w.worstAtMs = now;
        }
        last = now;
        queued = q;
    };
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        note();
        if (ended() || last > boundMs)
            loop.quit();
    });
    tick.start();
    QTimer::singleShot(0, &loop, act);
    loop.exec();
    note();
    w.elapsedMs = clock.elapsed();
    w.ended = ended();
    return w;
}

QString stood(const LoopWatch &w)
{
    return QStringLiteral("the window's thread stood still for %1 ms, until %2 ms of %3")
        .arg(w.worstGapMs)
        .arg(w.worstAtMs)
        .arg(w.elapsedMs);
}

// The operator's text of a key (the English translation is installed).
QString en(const char *key) { return testsupport::managerText(key); }

QString seconds(int ms) { return QString::number(ms / 1000.0, 'g', 3); }

} // namespace

// The waits of the cloud link and of the download server, against servers that stay silent:
// the window's event loop keeps turning while they last (no gap of 100 ms), the window can
// show whom it waits for, and every wait ends within its bound with a failure that says what
// was not answered.
class TestServerBounds : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    QTranslator m_english;
    testsupport::FakeCloud m_cloud;
    std::unique_ptr<LEDManager> m;

    static QJsonObject scenario()
    {
        return QJsonDocument::fromJson(R"({
            "accounts": [{"code": "u1", "password": "pw", "id": 4660}],
            "devices": [{"number": 101, "text2": "101", "program": "[1]"}, {"number": 202, "text2": "202"}]})")
            .object();
    }
    static void setTimings(int connectMs, int answerMs)
    {
        KAVTimings t;
        t.connectMs = connectMs;
        t.cloudAnswerMs = answerMs;
        t.downloadConnectMs = connectMs;
        t.downloadAnswerMs = answerMs;
        KAVTimings::set(t);
    }
    // The failure of a request the server left unanswered, as the operator reads it.
    QString silentFailure(const char *key, int answerMs) const
    {
        return en(key) + " " + en("Failed") + "\n" + en("Reason") + ":"
               + en("CloudNoAnswerWithin").arg(m_cloud.address(), seconds(answerMs));
    }

    // A loaded machine may hold any thread for a moment; a program that waits on the window's
    // thread holds it for the whole bound, every time. A first watch that saw a gap of 100 ms
    // or more is run once more, on a new manager, and the second decides.
    bool runAgain(const LoopWatch &w, int attempt)
    {
        if (w.worstGapMs < 100 || attempt > 1)
            return false;
        qWarning("%s in the first watch: once more", qPrintable(stood(w)));
        cleanup();
        init();
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_english.load(":/en_US.qm"));
        QCoreApplication::installTranslator(&m_english);
        QString error;
        QVERIFY2(m_cloud.start(scenario(), &error), qPrintable(error));
    }
    void init()
    {
        QVERIFY(m_cloud.fault("speak"));
        QVERIFY(m_cloud.clear());
        m = testsupport::freshManager(&m_engine);
        m->setCloudServerIP(m_cloud.address());
        m->setCommunicationMode(3);
    }
    void cleanup()
    {
        m.reset();
        KAVTimings::reset();
    }

    // A server that never answers the connection: the login and the registration go on
    // while it is awaited, and end at the connection's bound, naming the server.
    void silentConnect_data()
    {
        QTest::addColumn<bool>("login");
        QTest::newRow("login") << true;
        QTest::newRow("registration") << false;
    }
    void silentConnect()
    {
        QFETCH(bool, login);
        const QString address = m_cloud.unansweredAddress();
        QVERIFY(!address.isEmpty());
        for (int attempt = 1;; ++attempt) {
            m->setCloudServerIP(address);
            setTimings(1200, 30000);
            QSignalSpy results(m.get(), &LEDManager::commandResult);
            QStringList shown;
            connect(m.get(), &LEDManager::cloudWaitTextChanged, this, [&] { shown << m->cloudWaitText(); });
            const LoopWatch w = watchLoop(
                [&] {
                    if (login)
                        m->cloud_Login("u1", "pw");
                    else
                        m->cloud_Register("u9", "Ann", "pw", "|13800138000");
                },
                [&] { return !results.isEmpty(); }, 10000);
            if (runAgain(w, attempt))
                continue;
            QVERIFY2(w.worstGapMs < 100, qPrintable(stood(w)));
            QVERIFY(w.ended);
            QVERIFY2(w.elapsedMs >= 1100 && w.elapsedMs < 1200 + 1500, qPrintable(QString::number(w.elapsedMs)));
            QCOMPARE(results.at(0), (QVariantList{0, en("CloudConnectFailed") + "\n"
                                                         + en("cloudConnectTimedOut").arg(address, "1.2")}));
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first(), en("cloudConnectingTo").arg(address, "2"));
            QVERIFY(!m->cloudWaiting());
            QCOMPARE(m->cloudWaitText(), QString());
            QCOMPARE(m->cloudStatus(), 0);
            QTRY_COMPARE(m->findChildren<TCPClient *>().size(), 0);
            break;
        }
    }

    // Each request to a server that reads it and stays silent ends at the answer's bound
    // with its own failure; the window meanwhile shows the server and the request.
    void silentServer_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("code");      // the failure's command code (-1: cloudOperate)
        QTest::addColumn<int>("operate");   // the cloudOperate type that carries it
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("told");  // "+key": a line added to the failure; "=key": its first line
        QTest::newRow("login") << "Login" << 0 << -1 << "Login" << "";
        QTest::newRow("registration") << "Register" << 18 << -1 << "Register" << "";
        QTest::newRow("device list") << "GetDevice" << 0 << -1 << "GetDevice" << "";
        QTest::newRow("add a device") << "AddController" << 2 << -1 << "AddController" << "";
        QTest::newRow("delete a device") << "DelU_C" << 4 << -1 << "DelU_C" << "";
        QTest::newRow("password") << "ModifyPwd" << -1 << 8 << "ModifyPwd" << "";
        QTest::newRow("program file") << "GetProgramFile" << -1 << 14 << "GetProgramFile" << "=CannotReadBackProgram";
        QTest::newRow("on-line states") << "TestOLStatus" << 20 << -1 << "TestOLStatus" << "+lastKnownStatesKept";
    }
    void silentServer()
    {
        QFETCH(QString, request);
        QFETCH(int, code);
        QFETCH(int, operate);
        QFETCH(QString, key);
        QFETCH(QString, told);
        const int bound = 800;
        for (int attempt = 1;; ++attempt) {
            setTimings(3000, bound);
            const bool account = request == "Login" || request == "Register";
            if (!account)
                QVERIFY(testsupport::cloudLogin(m.get(), m_cloud, "u1", "pw"));
            QVERIFY(m_cloud.fault("silent"));
            QSignalSpy results(m.get(), &LEDManager::commandResult);
            QSignalSpy operated(m.get(), &LEDManager::cloudOperate);
            QStringList shown;
            connect(m.get(), &LEDManager::cloudWaitTextChanged, this, [&] { shown << m->cloudWaitText(); });
            m->setClientNum("101,202");
            const QMap<QString, std::function<void()>> acts{
                {"Login", [&] { m->cloud_Login("u1", "pw"); }},
                {"Register", [&] { m->cloud_Register("u9", "Ann", "pw", "|13800138000"); }},
                {"GetDevice", [&] { m->cloud_GetDevices(); }},
                {"AddController", [&] { m->cloud_AddDevice("101", "Hall", 0); }},
                {"DelU_C", [&] { m->cloud_DelDevice("101"); }},
                // (an old password the account does not have: the fake changes nothing)
                {"ModifyPwd", [&] { m->cloud_Operate(0, "old" + m->systemSeparator() + "pw2"); }},
                {"GetProgramFile", [&] { m->cloud_GetProgramFile("101"); }},
                {"TestOLStatus", [&] { m->cloud_Refresh(); }}};
            auto failed = [&] { return operate < 0 ? !results.isEmpty() : !operated.isEmpty(); };
            const LoopWatch w = watchLoop(acts.value(request), failed, 10000);
            if (runAgain(w, attempt))
                continue;
            QVERIFY2(w.worstGapMs < 100, qPrintable(stood(w)));
            QVERIFY(w.ended);
            QVERIFY2(w.elapsedMs >= bound - 100 && w.elapsedMs < bound + 1500,
                     qPrintable(QString::number(w.elapsedMs)));
            QString expected = silentFailure(key.toLatin1().constData(), bound);
            if (told.startsWith('+'))
                expected += "\n" + en(told.mid(1).toLatin1().constData());
            else if (told.startsWith('='))
                expected = en(told.mid(1).toLatin1().constData()) + expected.mid(expected.indexOf('\n'));
            if (operate < 0)
                QCOMPARE(results.at(0), (QVariantList{code, expected}));
            else
                QCOMPARE(operated.at(0), (QVariantList{operate, expected}));
            QVERIFY(shown.contains(en("cloudWaitingFor").arg(m_cloud.address(), en(key.toLatin1().constData()), "1")));
            QCOMPARE(m_cloud.received(request).size(), 1);
            // the link that stopped answering is dropped, and nothing waits on it any more
            QTRY_COMPARE(m->cloudStatus(), 0);
            QVERIFY(!m->cloudWaiting());
            QTest::qWait(bound);
            QCOMPARE(results.size() + operated.size(), 1);
            break;
        }
    }

    // Other requests that come and go on the link stretch no request's bound: a password
    // change left unanswered fails at its own bound while device lists are answered.
    void boundNotStretchedByOtherRequests()
    {
        const int bound = 1500;
        setTimings(3000, bound);
        QVERIFY(testsupport::cloudLogin(m.get(), m_cloud, "u1", "pw"));
        QVERIFY(m_cloud.fault("stall")); // the next answer, the password's, never comes
        QSignalSpy operated(m.get(), &LEDManager::cloudOperate);
        QSignalSpy rows(m.get(), &LEDManager::clientStateChanged);
        QTimer traffic;
        traffic.setInterval(250);
        connect(&traffic, &QTimer::timeout, m.get(), [&] {
            if (m->cloudStatus() == 2)
                m->cloud_GetDevices();
        });
        const LoopWatch w = watchLoop(
            [&] {
                // (an old password the account does not have: the fake changes nothing)
                m->cloud_Operate(0, "old" + m->systemSeparator() + "pw2");
                traffic.start();
            },
            [&] { return !operated.isEmpty(); }, 8000);
        traffic.stop();
        QVERIFY(w.ended);
        QVERIFY2(w.elapsedMs < bound + 700, qPrintable(QString("the change failed after %1 ms").arg(w.elapsedMs)));
        QVERIFY2(rows.size() >= 4, "device lists were answered meanwhile");
        QCOMPARE(operated.at(0), (QVariantList{8, silentFailure("ModifyPwd", bound)}));
        QCOMPARE(m->cloudPwd(1), QString("pw"));
    }

    // The download server: a connection it never answers, and an index it stops sending
    // halfway. Both end at their bounds; the window goes on meanwhile.
    void silentDownloadServer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("connects");
        QTest::newRow("backgrounds, no connection") << 3 << false;
        QTest::newRow("configuration, no connection") << 0 << false;
        QTest::newRow("backgrounds, stalled index") << 3 << true;
        QTest::newRow("configuration, stalled index") << 0 << true;
    }
    void silentDownloadServer()
    {
        QFETCH(int, kind);
        QFETCH(bool, connects);
        for (int attempt = 1;; ++attempt) {
            const QString key = QCryptographicHash::hash("a test service key", QCryptographicHash::Md5).toHex();
            QSettings().setValue("DownloadServiceKey", key);
            m = std::make_unique<LEDManager>(qobject_cast<QApplication *>(qApp), &m_engine, 2);
            QTest::qWait(1000); // what a new manager does after its start is not watched
            const QString served = qEnvironmentVariable("SORVANE_TEST_SANDBOX") + "/served/";
            QDir().mkpath(served + "Background");
            QDir().mkpath(served + "Configure");
            for (const char *index : {"Background/Index.json", "Configure/Index.json"}) {
                QFile f(served + index);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(R"([{"fileName": "a.png", "displayName": "", "type": "stars"}])")
                        + QByteArray(4096, ' '));
            }
            testsupport::PeerProcess fake;
            testsupport::UnansweredPort silent;
            QString server;
            if (connects) {
                QString why;
                QVERIFY2(fake.start("fakedownload.py", {"--key", key, "--root", served}, &why), qPrintable(why));
                fake.send({{"fault", "stall"}, {"seconds", 30}});
                fake.linesWith("control");
                server = QString("127.0.0.1:%1").arg(fake.ready().value("port").toInt());
            } else {
                QVERIFY(silent.isValid());
                server = silent.address();
            }
            QSettings().setValue("DownloadServer", server);
            const int bound = 1200;
            setTimings(bound, bound);
            QSignalSpy progress(m.get(), &LEDManager::updateProcess);
            QSignalSpy results(m.get(), &LEDManager::commandResult);
            const LoopWatch w = watchLoop([&] { m->dlStartConnect(kind, "stars"); },
                                          [&] { return !progress.isEmpty() || !results.isEmpty(); }, 10000);
            if (runAgain(w, attempt))
                continue;
            QVERIFY2(w.worstGapMs < 100, qPrintable(stood(w)));
            QVERIFY(w.ended);
            QVERIFY2(w.elapsedMs >= bound - 100 && w.elapsedMs < bound + 1500,
                     qPrintable(QString::number(w.elapsedMs)));
            if (kind == 0) {
                QCOMPARE(progress.at(0).at(0).toInt(), -1);
                QCOMPARE(results.size(), 0);
            } else {
                QCOMPARE(results.at(0),
                         (QVariantList{connects ? 0xF9 : 0, en("downloadServerSilent").arg(server, "1.2")}));
            }
            QCOMPARE(m->downloadKind(), kind); // kept, so the same download can be tried again
            if (connects)
                QCOMPARE(fake.linesWith("request").size(), 1);
            QTest::qWait(bound); // one ending only
            QCOMPARE(progress.size() + results.size(), 1);
            break;
        }
    }
};

SORVANE_NETWORK_TEST_MAIN(TestServerBounds)
#include "tst_bounds.moc"
