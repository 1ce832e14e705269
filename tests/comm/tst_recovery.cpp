/*
 * Tests password recovery on a manager driven against a fake card process that serves one
 * direct-mode controller (index 0) and one LAN controller, C0FFEE12 (index 1). Each test calls a
 * manager method and waits for its exchanges to settle. It then checks two things: the
 * commandResult signals, formatted by messages(), and what the fake logged as taken in, filtered
 * by entries(). init() clears that log and restores the direct mode and password before every
 * test, because several tests change them.
 */
#include "app/LEDManager.h"
#include "comm/KAVCrypto.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>

namespace {

// A settings block whose bytes 0x83..0x86 say whether the card has been initialised.
QString paramsBlock(bool initialised)
{
    // The block is 0x90 (144) zero bytes; only the four bytes at 0x83 differ between the two
    // states.
    QByteArray b(0x90, '\0');
    if (initialised)
        b.replace(0x83, 4, QByteArray(4, '\xFF'));
    else
        b.replace(0x83, 4, QByteArray::fromHex("FFFF00FF"));
    // The fake takes the block as uppercase hex, two characters per byte, so 288 characters.
    return QString::fromLatin1(b.toHex().toUpper());
}

} // namespace

// Password recovery against fake cards: the LAN reset, the hotspot password, the account
// password, the history files, the initialisation command and the validation settings.
class TestRecovery : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;

    // Each recorded commandResult becomes "code in hex:text", so code 0xF4 gives "f4:…" and code 0
    // gives "0:…". This lets a whole run be compared as one list.
    static QStringList messages(const QSignalSpy &spy)
    {
        QStringList out;
        for (const auto &args : spy)
            out << QString::number(args.at(0).toInt(), 16) + ":" + args.at(1).toString();
        return out;
    }
    // Keeps, in log order, the entries the fake took in ("dir" is "in") on one transport under one
    // command name; the entries it sent are left out.
    QJsonArray entries(const QString &transport, const QString &command)
    {
        QJsonArray out;
        for (const auto v : m_fake.received(transport)) {
            const QJsonObject e = v.toObject();
            if (e.value("dir").toString() == "in" && e.value("command").toString() == command)
                out << e;
        }
        return out;
    }
    // Creates or updates the controller list entry for C0FFEE12 so that it points at the fake LAN
    // card's address, with the given name and olState 1.
    void listLanCard(const QString &name)
    {
        NetworkControllerInfo *entry = m_m->controllerList().ensure("C0FFEE12");
        entry->ip = QHostAddress("10.47.0.1");
        entry->name = name;
        entry->olState = 1;
    }
    // Creates the password folder if needed. A failed open ends only this helper through QVERIFY,
    // and the calling test goes on.
    void writeFile(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(m_m->passwordFolder());
        QFile f(QDir(m_m->passwordFolder()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void initTestCase()
    {
        // Connect, write and reply times are all 800 ms for every test. cleanupTestCase restores
        // the defaults.
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        KAVTimings::set(t);
        QJsonObject direct{{"address", "192.168.47.1"}, {"number", "D4E5F6"}, {"password", "secret99"},
                           {"encrypted", true}};
        QJsonObject lan{{"address", "10.47.0.1"}, {"number", "C0FFEE12"}, {"name", "Hall"},
                        {"networkPassword", "old12345"}, {"screenPara", paramsBlock(true)}};
        QString error;
        // The cards array order fixes the fake's indexes used by set(): 0 for the direct card, 1
        // for the LAN card, which starts initialised.
        QVERIFY2(m_fake.start({{"cards", QJsonArray{direct, lan}}}, "rr", {"192.168.47.2/24", "10.47.0.2/24"},
                              &error),
                 qPrintable(error));
        // The manager is built only after the fake is listening.
        m_m = testsupport::freshManager(&m_engine);
    }
    void init()
    {
        m_fake.ask({{"op", "clear"}});
        m_m->setCommunicationMode(0);
        m_m->directLink().password = "secret99";
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // The 64-byte field: the name cut at a character boundary within 56 bytes, the password.
    void resetFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("field");
        // "Hall" is 4 bytes (8 hex digits), and 120 zero digits fill the rest, giving 64 bytes
        // with no password bytes.
        QTest::newRow("empty password") << "Hall" << ""
                                        << QString("Hall").toUtf8().toHex().toUpper() + QString(120, '0');
        const QString wide = QString(20, QChar(0x4E2D)); // 60 bytes of UTF-8
        const QByteArray cut = wide.left(18).toUtf8();  // 54 bytes: the 19th would pass 56
        // Here 54 name bytes plus 2 zero bytes fill 56, and the 8 password bytes end the 64-byte
        // field.
        QTest::newRow("60-byte name") << wide << "new12345"
                                      << QString(cut.toHex().toUpper()) + "0000" + QString("new12345").toUtf8().toHex().toUpper();
    }
    void resetFrame()
    {
        QFETCH(QString, name);
        QFETCH(QString, pwd);
        QFETCH(QString, field);
        m_m->setCommunicationMode(1);
        listLanCard(name);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // The call returns true once the request is queued; the result itself comes later as a
        // commandResult.
        QVERIFY(m_m->resetControllerNetworkPassword("C0FFEE12", pwd));
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{"0:Password reset succeeded"});
        QTRY_COMPARE_WITH_TIMEOUT(entries("lan", "lan write").size(), 1, 3000);
        const QJsonArray writes = entries("lan", "lan write");
        QCOMPARE(writes.at(0).toObject().value("verdict").toString(), QString("ok"));
        // The field sits between a fixed two-byte prefix and a one-byte suffix in the written
        // items.
        QCOMPARE(writes.at(0).toObject().value("items").toString(), "0540" + field + "04");
        QCOMPARE(entries("lan", "AC").size(), 1); // the initialised check came first
    }

    void resetRefused()
    {
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // outside LAN mode: false and nothing said
        for (int mode : {0, 2, 3, 4}) {
            m_m->setCommunicationMode(mode);
            QVERIFY(!m_m->resetControllerNetworkPassword("C0FFEE12"));
        }
        // None of the refused modes emitted anything.
        QCOMPARE(results.count(), 0);
        // a controller that has not been initialised
        m_m->setCommunicationMode(1);
        listLanCard("Hall");
        // Card 1 now reports FF FF 00 FF at 0x83, the uninitialised form.
        m_fake.set(1, {{"screenPara", paramsBlock(false)}});
        // asked aside: the refusal comes as its message
        QVERIFY(m_m->resetControllerNetworkPassword("C0FFEE12", "abc"));
        QVERIFY(m_m->exchanges().settle(60000));
        // The initialised block is restored before any checks, so a failed QCOMPARE cannot leave
        // card 1 uninitialised for later tests.
        m_fake.set(1, {{"screenPara", paramsBlock(true)}});
        QCOMPARE(messages(results),
                 QStringList{"0:Please initialize the controller manually before performing this operation"});
        QCOMPARE(entries("lan", "lan write").size(), 0);
        // not in the list
        QVERIFY(!m_m->resetControllerNetworkPassword("NOSUCH", "abc"));
        // The unknown number returned false with no new signal; the count is still the one message
        // from the uninitialised case.
        QCOMPARE(results.count(), 1);
    }

    void initialisation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // Expected values use the messages() form; code f4 is the success text for answer 88 with
        // either type.
        const QString sent = "f4:The initialization command has been sent successfully. Please power off and restart "
                             "the display screen within 3 minutes, otherwise this command is invalid";
        QTest::newRow("type 0, 88") << 0 << "88" << sent;
        QTest::newRow("type 1, 88") << 1 << "88" << sent;
        // With type 0, a doubled 88 answer gives code f5 with empty text, while type 1 reports the
        // command as unsupported.
        QTest::newRow("type 0, 88 88") << 0 << "8888" << "f5:";
        QTest::newRow("type 1, 88 88") << 1 << "8888" << "0:The current controller does not support this command";
        QTest::newRow("type 1, 10") << 1 << "10" << "0:The current controller does not support this command";
    }
    void initialisation()
    {
        QFETCH(int, type);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        // The answer is set on card 0 because initialization() runs in direct mode, which init()
        // selects.
        m_fake.set(0, {{"initAnswer", answer}});
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->initialization(type);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{expected});
        QTRY_COMPARE_WITH_TIMEOUT(entries("direct", "initialisation").size(), 1, 3000);
        const QJsonArray sent = entries("direct", "initialisation");
        // The request reaches the card with the requested type, even in rows where the answer is a
        // refusal.
        QCOMPARE(sent.at(0).toObject().value("type").toInt(), type);
    }

    void initialisationOtherModes()
    {
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->setCommunicationMode(4);
        // In mode 4 no exchange happens; the request is only noted as postSendAction code 7.
        m_m->initialization(1);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(m_m->postSendAction().code, 7);
        m_m->setCommunicationMode(1);
        m_m->initialization(0);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(results.count(), 0);
        // In mode 1 nothing is emitted and the fake logs nothing at all.
        QCOMPARE(m_fake.log().size(), 0);
        // nothing answers at the hotspot address
        m_m->setCommunicationMode(0);
        m_m->directLink().controllerAddress = "192.168.47.2";
        m_m->initialization(0);
        QVERIFY(m_m->exchanges().settle(60000));
        // The address is put back before the comparison so that later tests reach the direct card
        // even if this check fails.
        m_m->directLink().controllerAddress = "192.168.47.1";
        QCOMPARE(messages(results), QStringList{"0:NoConnectedMsg"});
    }

    // The hotspot password goes enciphered (89 C0); the card deciphers and keeps it.
    void hotspotPassword()
    {
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->setWiFiAccessPwd("hotspot-9");
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{"0:Successfully set WiFi hotspot password"});
        QTRY_COMPARE_WITH_TIMEOUT(entries("direct", "hotspot password").size(), 1, 3000);
        const QJsonArray set = entries("direct", "hotspot password");
        QCOMPARE(set.at(0).toObject().value("text").toString(), QString("hotspot-9"));
        QCOMPARE(set.at(0).toObject().value("verdict").toString(), QString("ok"));
        // a wrong password sends nothing, and says why
        m_fake.ask({{"op", "clear"}});
        m_m->directLink().password = "nomatch1";
        QSettings().remove("Find");
        m_m->setWiFiAccessPwd("other-pw1");
        QVERIFY(m_m->exchanges().settle(60000));
        // The first result is the earlier success, and the second is the refusal.
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.at(1).at(1).toString(), QString("error_PasswordWrong"));
        QCOMPARE(entries("direct", "hotspot password").size(), 0);
    }

    void accountPassword()
    {
        // The "openid" setting is the value sent as the new password; "Find" is set to the link
        // password.
        QSettings().setValue("openid", "acct5678");
        QSettings().setValue("Find", "secret99");
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->changeWiFiPwdByOpId();
        QVERIFY(m_m->exchanges().settle(60000));
        // Code 0x77 carries the account value that was sent.
        QCOMPARE(messages(results), QStringList{"77:acct5678"});
        QTRY_COMPARE_WITH_TIMEOUT(entries("direct", "wifi password").size(), 1, 3000);
        const QJsonArray set = entries("direct", "wifi password");
        QCOMPARE(set.at(0).toObject().value("text").toString(), QString("acct5678"));
        // The newest usage record ends with a newline followed by the value just set.
        QVERIFY(m_m->allPwdUsageRecord().first().endsWith("\nacct5678"));
        // Bluetooth only notes it
        m_m->setCommunicationMode(4);
        m_m->changeWiFiPwdByOpId();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(m_m->postSendAction().code, 5);
        QCOMPARE(m_m->postSendAction().schedule, QString("acct5678"));
        // No new commandResult in mode 4; the value waits in postSendAction with code 5.
        QCOMPARE(results.count(), 1);
    }

    void passwordHistory_data()
    {
        // The columns are: files written with "abc|def|", the name asked for, the expected name
        // list, the expected history, and the expected message.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("message");
        // The history is the file's text without its trailing "|".
        QTest::newRow("abc|def|") << QStringList{"Hall"} << "Hall" << "" << "abc|def" << "";
        QTest::newRow("empty folder") << QStringList{} << "" << "" << "" << "UnsavedPassword";
        // With only dotted names and no name asked for, no signal is emitted, so every column is
        // empty.
        QTest::newRow("only names with dots") << QStringList{"a.txt", "b.ini"} << "" << "" << "" << "";
        // The name list is sorted and leaves out AllUsagePwd and names with a dot.
        QTest::newRow("names, no usage record") << QStringList{"Yard", "AllUsagePwd", "Hall", "x.y"} << ""
                                                << "Hall|Yard" << "" << "";
        QTest::newRow("missing name") << QStringList{"Hall"} << "Gate" << "" << "" << "UnsavedPassword";
        // The result must be UnsavedPassword, not the "leaked|" text placed outside the folder.
        QTest::newRow("name leaving the folder") << QStringList{"Hall"} << "../Hall" << "" << "" << "UnsavedPassword";
        QTest::newRow("usage record by name") << QStringList{"AllUsagePwd"} << "AllUsagePwd" << "" << ""
                                              << "UnsavedPassword";
    }
    void passwordHistory()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QFETCH(QString, names);
        QFETCH(QString, history);
        QFETCH(QString, message);
        // The folder is rebuilt for each row so that earlier rows' files do not show up.
        QDir(m_m->passwordFolder()).removeRecursively();
        QDir().mkpath(m_m->passwordFolder());
        for (const QString &f : files)
            writeFile(f, "abc|def|");
        // a file next to the folder that a "../" name would reach
        QFile outside(QDir(m_m->passwordFolder() + "..").filePath("Hall"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("leaked|");
        outside.close();
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy nameList(m_m.get(), &LEDManager::savedCardWiFiNameChanged);
        QSignalSpy his(m_m.get(), &LEDManager::savedCardWiFiPwdHisChanged);
        m_m->showCardPwdHis(name);
        outside.remove();
        // Only the first emission of each signal is compared; no emission counts as an empty
        // string.
        QCOMPARE(nameList.isEmpty() ? QString() : nameList.at(0).at(0).toString(), names);
        QCOMPARE(his.isEmpty() ? QString() : his.at(0).at(0).toString(), history);
        QCOMPARE(results.isEmpty() ? QString() : results.at(0).at(1).toString(), message);
    }

    void secondaryValidation()
    {
        QSettings().remove("NSV");
        // A missing NSV reads as false, and so does 2.
        QVERIFY(!m_m->networkNeedSecondaryValidation());
        QSettings().setValue("NSV", 2);
        QVERIFY(!m_m->networkNeedSecondaryValidation());
        QSignalSpy changed(m_m.get(), &LEDManager::networkNeedSecondaryValidationChanged);
        m_m->setNetworkNeedSecondaryValidation(true);
        QVERIFY(m_m->networkNeedSecondaryValidation());
        // The setter stores 1 and emits the change signal exactly once.
        QCOMPARE(QSettings().value("NSV").toInt(), 1);
        QCOMPARE(changed.count(), 1);

        QSettings().remove("NSVP");
        QCOMPARE(m_m->networkSecondaryValidationPwd(), QString());
        m_m->setNetworkSecondaryValidationPwd(QString::fromUtf8("pässwort"));
        // The password is stored in an encoded form under NSVP, and the getter returns the
        // original text.
        QCOMPARE(QSettings().value("NSVP").toString(), QString("cMOkc3N3b3J0"));
        QCOMPARE(m_m->networkSecondaryValidationPwd(), QString::fromUtf8("pässwort"));
        QVERIFY(m_m->checkServiceCode(2, "462"));
        QVERIFY(!m_m->checkServiceCode(2, "374"));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
