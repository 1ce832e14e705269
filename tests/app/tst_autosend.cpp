#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QTimer>

#include <memory>

#include "app/KAVAutoSend.h"
#include "app/LEDManager.h"
#include "model/KAVClock.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

namespace {
QDateTime at(const QString &text) { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm")); }
QDate day(const QString &text) { return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); }
} // namespace

// Timed automatic sending: the window rule, the last-sent day, its settings and the checks
// that start a run through the cloud side.
class TestAutoSend : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;

    QByteArray lastSent() const
    {
        QFile f(m->lastSentFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // What the fake cloud server received: "Login" or "GetDevice" requests, once the
    // expected number came (or the wait for them ran out), and a moment later for any more.
    int cloudCalls(const QString &name, int expected)
    {
        testsupport::waitFor([&] { return cloud->received(name).size() >= expected; });
        QTest::qWait(100);
        return cloud->received(name).size();
    }
    std::unique_ptr<testsupport::FakeCloud> cloud;

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
        QFile::remove(m->lastSentFile());
        // no account: each login is answered "user unknown", so every check logs in again
        cloud = std::make_unique<testsupport::FakeCloud>();
        QString error;
        QVERIFY2(cloud->start(QJsonObject{{"accounts", QJsonArray{QJsonObject{{"code", "ok"}, {"password", "pw"}, {"id", 5}}}}},
                              &error),
                 qPrintable(error));
        m->setCloudServerIP(cloud->address());
        m->setCommunicationMode(3);
    }
    void cleanup()
    {
        m.reset();
        cloud.reset();
        KAVClock::reset();
    }

    // 2026-05-06 is a Wednesday.
    void window_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("lastSent");
        QTest::addColumn<QString>("due");
        QTest::newRow("Wednesday 08:34") << "2026-05-06 08:34" << "08:30" << "1|3|5" << "" << "2026-05-06";
        QTest::newRow("Wednesday 09:02") << "2026-05-06 09:02" << "08:30" << "1|3|5" << "" << "";
        QTest::newRow("Tuesday 08:34") << "2026-05-05 08:34" << "08:30" << "1|3|5" << "" << "";
        QTest::newRow("before the time") << "2026-05-06 08:29" << "08:30" << "1|3|5" << "" << "";
        QTest::newRow("at the time") << "2026-05-06 08:30" << "08:30" << "3" << "" << "2026-05-06";
        QTest::newRow("end of the hour") << "2026-05-06 08:59" << "08:30" << "3" << "" << "2026-05-06";
        // a five-minute timer checking at :55 and :00 still meets a time of :58
        QTest::newRow("08:58, check at 08:55") << "2026-05-06 08:55" << "08:58" << "3" << "" << "";
        QTest::newRow("08:58, check at 09:00") << "2026-05-06 09:00" << "08:58" << "3" << "" << "2026-05-06";
        QTest::newRow("08:58, check at 09:03") << "2026-05-06 09:03" << "08:58" << "3" << "" << "";
        // the window of 23:58 on Wednesday runs past midnight and marks Wednesday
        QTest::newRow("past midnight") << "2026-05-07 00:01" << "23:58" << "3" << "" << "2026-05-06";
        QTest::newRow("past midnight, sent") << "2026-05-07 00:01" << "23:58" << "3" << "2026-05-06" << "";
        QTest::newRow("sent today") << "2026-05-06 08:34" << "08:30" << "3" << "2026-05-06" << "";
        // a month later the same day of the month is another day
        QTest::newRow("5th of June after the 5th of May") << "2026-06-05 08:34" << "08:30" << "5" << "2026-05-05"
                                                            << "2026-06-05";
        QTest::newRow("time without minutes") << "2026-05-06 08:04" << "08" << "3" << "" << "2026-05-06";
        QTest::newRow("garbage time") << "2026-05-06 08:34" << "eight" << "3" << "" << "";
        QTest::newRow("no days") << "2026-05-06 08:34" << "08:30" << "" << "" << "";
    }
    void window()
    {
        QFETCH(QString, now);
        QFETCH(QString, time);
        QFETCH(QString, days);
        QFETCH(QString, lastSent);
        QFETCH(QString, due);
        QCOMPARE(KAVAutoSend::dueDay(at(now), time, days, day(lastSent)), day(due));
    }

    void lastSentFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("read");
        QTest::newRow("date") << QByteArray("2026-05-05") << "2026-06-05" << "2026-05-05";
        QTest::newRow("older day number") << QByteArray("5") << "2026-06-20" << "2026-06-05";
        QTest::newRow("day the month lacks") << QByteArray("31") << "2026-06-20" << "";
        QTest::newRow("empty") << QByteArray() << "2026-06-20" << "";
        QTest::newRow("garbage") << QByteArray("yesterday") << "2026-06-20" << "";
    }
    void lastSentFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, today);
        QFETCH(QString, read);
        QCOMPARE(KAVAutoSend::readLastSent(content, day(today)), day(read));
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<bool>("taken");
        QTest::newRow("four parts") << "U1,secret,1|3|5,08:30" << true;
        QTest::newRow("one-digit hour") << "U1,secret,1,8:05" << true;
        QTest::newRow("three parts") << "U1,secret,1|3|5" << false;
        QTest::newRow("comma in the password") << "U1,se,cret,1|3|5,08:30" << false;
        QTest::newRow("time without colon") << "U1,secret,1|3|5,0830" << false;
        QTest::newRow("time out of the day") << "U1,secret,1,24:10" << false;
    }
    void parameters()
    {
        QFETCH(QString, para);
        QFETCH(bool, taken);
        SignalRecorder rec(m.get());
        m->setAutoSendPara(para);
        QCOMPARE(m->autoSend(), taken);
        QCOMPARE(QSettings().value("AutoSend").toInt(), taken ? 1 : 0);
        QCOMPARE(rec.count("showMsgCalled") > 0, !taken); // one emission, seen once per overload
        if (taken) {
            const QStringList parts = para.split(',');
            QCOMPARE(QSettings().value("as_tc_User").toString(), parts.at(0));
            QCOMPARE(QSettings().value("as_tc_Pwd").toString(), parts.at(1));
            QCOMPARE(QSettings().value("as_tc_Day").toString(), parts.at(2));
            QCOMPARE(QSettings().value("as_tc_Time").toString(), parts.at(3));
            QVERIFY(m->autoSendTimer() && m->autoSendTimer()->isActive());
            QCOMPARE(m->autoSendTimer()->interval(), 300000);
            QCOMPARE(rec.count("autoSendChanged"), 1);
        } else {
            QCOMPARE(rec.entries().at(rec.indexOf("showMsgCalled")).args, (QVariantList{"ParaError", 0, ""}));
            QVERIFY(!QSettings().contains("as_tc_User"));
        }
    }

    // Two checks in one window start one run; the day is marked only once a controller
    // accepted, as a date, in the application folder.
    void checksStartOneRun()
    {
        m->setAutoSendPara("U7,pw7,3,08:30");
        KAVClock::setFixed(at("2026-05-06 08:31"));
        m->fnAutoSend();
        QCOMPARE(cloudCalls("Login", 1), 1);
        const QJsonObject login = cloud->received("Login").last().toObject();
        QCOMPARE(login.value("code").toString(), QString("U7"));
        QCOMPARE(login.value("digest").toString(), QString::fromLatin1(QCryptographicHash::hash("pw7", QCryptographicHash::Md5).toHex()));
        QCOMPARE(lastSent(), QByteArray("<none>"));
        emit m->sendByNetStateChanged("A1", testsupport::managerText("SendFailed"), -1);
        QCOMPARE(lastSent(), QByteArray("<none>"));
        emit m->sendByNetStateChanged("A2", testsupport::managerText("SendSuccess"), -1);
        QCOMPARE(lastSent(), QByteArray("2026-05-06"));
        QVERIFY(m->lastSentFile().startsWith(m->applicationFolder()));
        KAVClock::setFixed(at("2026-05-06 08:36"));
        m->fnAutoSend();
        QCOMPARE(cloudCalls("Login", 1), 1);
        // a week later the window opens again
        KAVClock::setFixed(at("2026-05-13 08:33"));
        m->fnAutoSend();
        QCOMPARE(cloudCalls("Login", 2), 2);
    }

    // A run no controller accepted leaves the day open for the next check.
    void unacceptedRunIsRetried()
    {
        m->setAutoSendPara("U7,pw7,3,08:30");
        KAVClock::setFixed(at("2026-05-06 08:31"));
        m->fnAutoSend();
        emit m->sendByNetStateChanged("A1", testsupport::managerText("ConnectFailed"), -1);
        KAVClock::setFixed(at("2026-05-06 08:36"));
        m->fnAutoSend();
        QCOMPARE(cloudCalls("Login", 2), 2);
        QCOMPARE(lastSent(), QByteArray("<none>"));
    }

    // A file of an older version holding the day number blocks that day of this month only.
    void olderDayNumberFile()
    {
        m->setAutoSendPara("U7,pw7,5,08:30");
        QFile f(m->lastSentFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("5");
        f.close();
        KAVClock::setFixed(at("2026-06-05 08:31"));
        m->fnAutoSend();
        QCOMPARE(cloudCalls("Login", 0), 0);
        KAVClock::setFixed(at("2026-06-12 08:31"));
        m->fnAutoSend();
        QCOMPARE(cloudCalls("Login", 1), 1);
    }

    void loggedInAsksForDevices()
    {
        // a login of the run asks for the devices itself; once logged in, a run asks directly
        m->setAutoSendPara("ok,pw,3,08:30");
        KAVClock::setFixed(at("2026-05-06 08:45"));
        m->fnAutoSend();
        QTRY_COMPARE(m->cloudStatus(), 2);
        QCOMPARE(cloudCalls("GetDevice", 1), 1);
        KAVClock::setFixed(at("2026-05-13 08:45"));
        m->fnAutoSend();
        QCOMPARE(cloudCalls("GetDevice", 2), 2);
        QCOMPARE(cloudCalls("Login", 1), 1);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestAutoSend)
#include "tst_autosend.moc"
