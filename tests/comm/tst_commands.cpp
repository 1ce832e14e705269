#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>

#include <functional>

// Commands to a direct-mode controller (the fake on its hotspot network): the frame the
// controller receives after the login, and the one message each command reports.
class TestCommands : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;

    // Frames the card received that are neither probes nor logins.
    QStringList commandFrames()
    {
        QStringList out;
        for (const auto v : m_fake.received("direct")) {
            const QJsonObject e = v.toObject();
            const QString c = e.value("command").toString();
            if (e.value("dir").toString() == "in" && c != "probe" && c != "plain login"
                && c != "enciphered login")
                out << e.value("hex").toString();
        }
        return out;
    }

    struct Row
    {
        std::function<void(LEDManager *)> call;
        std::function<void(const KAVCommand &, QByteArray &)> frame;
        bool reportsSuccess;
    };
    QMap<QString, Row> rows() const
    {
        return {
            {"setBright 9", {[](LEDManager *m) { m->cmd_setBright(9); },
                             [](const KAVCommand &c, QByteArray &f) { c.setBright(f, 9); }, true}},
            {"setFrequency 3", {[](LEDManager *m) { m->cmd_setFrequency(3); },
                                [](const KAVCommand &c, QByteArray &f) { c.setFrequency(f, 3); }, true}},
            {"Brightening 1", {[](LEDManager *m) { m->cmd_Brightening(1); },
                               [](const KAVCommand &c, QByteArray &f) { c.brightening(f, 1); }, true}},
            {"closeWiFi 1", {[](LEDManager *m) { m->cmd_setCloseWiFi(1); },
                             [](const KAVCommand &c, QByteArray &f) { c.closeWiFi(f, 1, true); }, true}},
            {"test AllBright", {[](LEDManager *m) { m->cmd_test_AllBright(); },
                                [](const KAVCommand &c, QByteArray &f) { c.testPattern(f, 2); }, false}},
            {"test Left", {[](LEDManager *m) { m->cmd_test_Left(); },
                           [](const KAVCommand &c, QByteArray &f) { c.testPattern(f, 0); }, false}},
            {"test exit", {[](LEDManager *m) { m->cmd_test_exit(); },
                           [](const KAVCommand &c, QByteArray &f) { c.timerPowerOn(f); }, false}},
        };
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "192.168.47.1", "netmask": "255.255.255.0", "number": "D4E5F6",
             "name": "Hotspot", "password": "secret99", "encrypted": true}]})").object();
        QString error;
        QVERIFY2(m_fake.start(scenario, "k0", {"192.168.47.2/24"}, &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        m_m->setCommunicationMode(0);
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    void slotByMode_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        for (const QString &name : rows().keys()) {
            QTest::newRow(qPrintable(name + " direct")) << name << 0 << "secret99";
            QTest::newRow(qPrintable(name + " wrong password")) << name << 0 << "nomatch1";
            QTest::newRow(qPrintable(name + " bluetooth")) << name << 4 << "secret99";
        }
    }
    void slotByMode()
    {
        QFETCH(QString, slot);
        QFETCH(int, mode);
        QFETCH(QString, password);
        const Row row = rows().value(slot);
        m_fake.ask({{"op", "clear"}});
        m_m->setCommunicationMode(mode);
        m_m->directLink().password = password;
        QSettings().remove(tr("Find"));
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        row.call(m_m.get());
        QTest::qWait(150);
        const bool accepted = mode == 0 && password == "secret99";
        QStringList expectedFrames;
        if (accepted) {
            KAVCommand c;
            c.setEncrypt(1);
            QByteArray f;
            row.frame(c, f);
            expectedFrames << QString::fromLatin1(f.toHex().toUpper());
        }
        if (commandFrames() != expectedFrames)
            qInfo("%s", QJsonDocument(m_fake.log()).toJson().constData());
        QCOMPARE(commandFrames(), expectedFrames);
        QStringList messages;
        for (const auto &args : results)
            messages << args.at(1).toString();
        QStringList expected;
        if (accepted && row.reportsSuccess)
            expected << tr("SendSuccess");
        if (mode == 0 && !accepted)
            expected << "error_PasswordWrong";
        QCOMPARE(messages, expected);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
