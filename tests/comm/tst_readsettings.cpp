/*
 * Drives LEDManager's settings reads end to end against a FakeCard holding two cards, one reached
 * over the direct hotspot link and one on the LAN, both answering with the same stored block and
 * settings block. init clears the fake's log, restores card 0 and puts the manager back in mode 0
 * with the direct password and address, so each test starts alike. A test calls a read, waits for
 * the manager's exchanges to settle, then compares the commandResult and getCmdSetting signals
 * with the texts the blocks decode to, and checks which commands reached the fake on each link.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

namespace {

QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray out;
    for (int x : v)
        out.append(char(x));
    return out;
}

// The settings block the cards answer the parameter read with.
QByteArray settingsBlock()
{
    QByteArray b(0x90, '\0');
    // Steps 1 and 3 set (06:30 at level 5, 20:00 at level 1), steps 2 and 4 off by their 0xFF
    // hours: the type-2 text 1010|06:30,12:00,20:00,21:00|5,2,1,7.
    b.replace(0x11, 12, bytes({6, 30, 255 - 5, 0xFF, 0, 0, 20, 0, 255 - 1, 0xFF, 0, 0}));
    b[0x23] = char(255 - 3);
    // Schedule A runs 07:00–22:30, schedule B is unset by its 0xFF, and 0x08 lands on the flag
    // byte at 0x33: the type-1 text 1,07:00,22:30|0,14:00,18:00.
    b.replace(0x2B, 9, bytes({7, 0, 22, 30, 0xFF, 0, 0, 0, 0x08}));
    b[0x34] = char(255 - 11);
    // 0x42 holds the hotspot's Wi-Fi delay (30), 0x43 turns brightening on and 0x49 holds the
    // LAN's delay (45), so type 6 reads 30 in mode 0 and 45 in mode 1.
    b[0x42] = 30;
    b[0x43] = 1;
    b[0x49] = 45;
    return b;
}

// The stored screen parameters: count, scan 16, 320 × 32, card 0x25, full colour.
QByteArray storedBlock(int size = 46)
{
    QByteArray b(size, '\0');
    // The count holds size minus 3, so storedBlock(20) still carries a count matching its length.
    KAVPublicTools::writeBigEndian(b, 0, size - 3, 2);
    b.replace(3, 6, bytes({0x00, 0x10, 0x01, 0x40, 0x00, 0x20}));
    b[12] = 1;
    b[29] = 0;
    // Card code 0x25 at byte 30 becomes the text's first part, 37, and is the code
    // cardNameText(0x25) names.
    b[30] = 0x25;
    b[32] = 2;
    b.replace(40, 3, bytes({0, 1, 2}));
    int sum = 0;
    for (int i = 2; i < size - 1; ++i)
        sum += quint8(b.at(i));
    // The last byte keeps the low 8 bits of the sum of bytes 2 to size - 2.
    b[size - 1] = char(sum);
    return b;
}

QString hexOf(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex().toUpper());
}

} // namespace

// Reading settings from a controller: the stored screen parameters over the direct link,
// and every read type by mode against fake cards (direct on the hotspot, one on the LAN).
class TestReadSettings : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;

    // One entry per command the direct card received: q for a LAN query, otherwise hex characters
    // 12–13, which are byte 6 of the frame, where the tests expect codes such as 83, 0E, 82 and
    // AC.
    QStringList directCommands()
    {
        QStringList out;
        for (const auto v : m_fake.receivedCommands("direct")) {
            const QJsonObject e = v.toObject();
            out << (e.value("command").toString() == "lan query" ? QString("q")
                                                                 : e.value("hex").toString().mid(12, 2));
        }
        return out;
    }
    // Each commandResult becomes its code in hex and its text: 0x82 with a text gives 82:text,
    // code 0 gives 0:send_failed.
    static QStringList messages(const QSignalSpy &spy)
    {
        QStringList out;
        for (const auto &args : spy)
            out << QString::number(args.at(0).toInt(), 16) + ":" + args.at(1).toString();
        return out;
    }

    // The network items the cards answer a LAN query with; module: the item 9F (its model
    // code and two version bytes).
    static QJsonObject networkItems(const QString &module)
    {
        return QJsonObject{{"03", "1E"}, {"9F", module},
                           {"01", "00FFFFFF000A2F00FE0A2F0001FFFFFFFF"},
                           {"02", "0A2F00029086"},
                           {"70", "05526F757465"},
                           {"71", "087061737331323334"},
                           {"A3", "383631323334"},
                           {"9E", "030000000000000000" "0A2F0005"},
                           {"9D", "06"}};
    }

    // The LAN card as the controller list holds it (a mode switch empties the list).
    void listLanCard()
    {
        NetworkControllerInfo *entry = m_m->controllerList().ensure("A1B2C3D4");
        entry->ip = QHostAddress("10.47.0.1");
        // The LAN card's address and an online state of 1 let setClientNum's number reach card 1
        // in mode 1.
        entry->olState = 1;
    }

private slots:
    void initTestCase()
    {
        KAVTimings t;
        // Short timeouts and a 20 ms retry pause keep failing attempts, such as the six in
        // readSettingGivesUpAfterSixAttempts, far below the 60 s settle limit.
        t.connectMs = t.writeMs = t.replyMs = 800;
        t.retryPauseMs = 20;
        KAVTimings::set(t);
        // The direct card serves the stored block as settings and the settings block as
        // screenPara; the LAN card is a copy with its own address and number, index 1 in the fake.
        QJsonObject direct{{"address", "192.168.47.1"}, {"number", "D4E5F6"}, {"password", "secret99"},
                           {"encrypted", true}, {"holdsProgram", true},
                           {"settings", hexOf(storedBlock())}, {"screenPara", hexOf(settingsBlock())},
                           {"lanQueryEnd", "0004"},
                           {"networkItems", networkItems("251235")}};
        QJsonObject lan = direct;
        lan["address"] = "10.47.0.1";
        lan["number"] = "A1B2C3D4";
        QString error;
        // The fake gets one local address in each card's subnet.
        QVERIFY2(m_fake.start({{"cards", QJsonArray{direct, lan}}}, "rs", {"192.168.47.2/24", "10.47.0.2/24"},
                              &error),
                 qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
    }
    void init()
    {
        // Clears the fake's record of received commands, so directCommands and received see only
        // this test's traffic, then undoes what readSetting's rows set on card 0.
        m_fake.ask({{"op", "clear"}});
        m_fake.set(0, {{"settings", hexOf(storedBlock())}, {"closeReadAnswer", ""}});
        m_m->setCommunicationMode(0);
        m_m->directLink().password = "secret99";
        m_m->directLink().controllerAddress = "192.168.47.1";
        // Leaving the settings page matters: on it, readSetting stops after the first command, as
        // readSettingStopsOnTheSettingsPage shows.
        m_m->intoSettingView(false);
    }
    void cleanupTestCase()
    {
        // The manager is destroyed while the fake still runs, then the timings are reset.
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // The stored parameters as the 11-part text, and what stops the message.
    void readSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("closeAnswer");
        QTest::addColumn<QStringList>("expected");
        // 37 is card code 0x25, then scan 16, width 320 and height 32, and 0,1,2 from bytes 40–42.
        const QString text = "37|16|0|320|32|0,1,2|0|0|1|0|2";
        QTest::newRow("whole block") << hexOf(storedBlock()) << "" << QStringList{"82:" + text};
        QByteArray wrongCount = storedBlock();
        wrongCount[1] = char(wrongCount.at(1) - 1);
        // an answer that cannot be read changes nothing and says so (the empty text)
        QTest::newRow("wrong count") << hexOf(wrongCount) << "" << QStringList{"82:"};
        QTest::newRow("short block") << hexOf(storedBlock(20)) << "" << QStringList{"82:"};
        QByteArray wrongSum = storedBlock();
        wrongSum[45] = char(wrongSum.at(45) ^ 1);
        QTest::newRow("wrong sum") << hexOf(wrongSum) << "" << QStringList{"82:"};
        // A close-read answer other than the expected one turns the result into send_failed with
        // code 0.
        QTest::newRow("wrong close-read answer") << hexOf(storedBlock()) << "A500A5000E021000"
                                                 << QStringList{"0:send_failed"};
    }
    void readSetting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, closeAnswer);
        QFETCH(QStringList, expected);
        m_fake.set(0, {{"settings", stored}, {"closeReadAnswer", closeAnswer}});
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_readSetting();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), expected);
        // The same four commands go out in every row, whether or not the block decodes.
        QCOMPARE(directCommands(), (QStringList{"83", "0E", "82", "0E"}));
    }

    // Read version tells the controller's name, its card with its version and the module's
    // version a line each; a version whose first byte is 0 is none, and its line or its
    // brackets are left out (not "v-16.00", not an empty "Module version:").
    void versionLines_data()
    {
        QTest::addColumn<QJsonArray>("card");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("cardLine");
        QTest::addColumn<QString>("moduleLine");
        // The module string is the model code 25 followed by the two version bytes; in 250000 the
        // first version byte is 0, so there is no module line.
        QTest::newRow("both") << QJsonArray{0x12, 0x05} << "251235" << "(v2.05)" << "product_ver:v2.35";
        QTest::newRow("no card version") << QJsonArray{0x00, 0x00} << "251235" << "" << "product_ver:v2.35";
        QTest::newRow("no module version") << QJsonArray{0x12, 0x05} << "250000" << "(v2.05)" << "";
        QTest::newRow("neither") << QJsonArray{0x00, 0x00} << "250000" << "" << "";
    }
    void versionLines()
    {
        QFETCH(QJsonArray, card);
        QFETCH(QString, module);
        QFETCH(QString, cardLine);
        QFETCH(QString, moduleLine);
        // in English, whose texts hold blanks ("Unknown model 0x25", "Module version")
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/en_US.qm")));
        QCoreApplication::installTranslator(&english);
        // The guard removes the translator on every exit, a failing QVERIFY included, so later
        // tests compare untranslated texts.
        const auto untranslate = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        if (!moduleLine.isEmpty())
            moduleLine.replace(QStringLiteral("product_ver"), LEDManager::tr("product_ver"));
        QVERIFY(moduleLine.isEmpty() || moduleLine.startsWith(QStringLiteral("Module version:")));
        // Proves the English translation is loaded: the card name's English text holds a blank.
        QVERIFY(m_m->cardNameText(0x25).contains(QLatin1Char(' ')));
        m_m->setCommunicationMode(0);
        m_fake.set(0, {{"networkItems", networkItems(module)}, {"version", card}});
        // Puts card 0's items and version back however the test ends, since init does not reset
        // them.
        const auto restore = qScopeGuard([this] {
            m_fake.set(0, {{"networkItems", networkItems("251235")}, {"version", QJsonArray{0x12, 0x05}}});
        });
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        // Type 9 is the version read.
        m_m->readCmdSetting(9);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(got.count(), 1);
        // (the hotspot's name is not known here: no line of its own)
        QStringList expected{m_m->cardNameText(0x25) + cardLine};
        if (!moduleLine.isEmpty())
            expected << moduleLine;
        QCOMPARE(got.at(0).at(1).toString().split('\n'), expected);
        // the controller's caption says the same
        QCOMPARE(m_m->wifiName(true), m_m->cardNameText(0x25) + cardLine);
        QCOMPARE(LEDManager::versionText(0x00, 0x35), QString());
        // A first byte 0 gives no text; 0x12 and 0x35 give v2.35.
        QCOMPARE(LEDManager::versionText(0x12, 0x35), QString("v2.35"));
    }

    // A controller holding the screen's own parameters answers the text QML compares with.
    void readBackTextMatchesTheScreen()
    {
        // The manager's own screen parameters, served back as the stored block, must decode to
        // exactly screenReadbackPara's text and differ from simpleScanPara.
        const QByteArray own = m_m->currentScreen()->paraBytes();
        m_fake.set(0, {{"settings", hexOf(own)}});
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_readSetting();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), 0x82);
        const QString text = results.at(0).at(1).toString();
        QCOMPARE(text.split('|').size(), 11);
        QCOMPARE(m_m->screenReadbackPara(), text);
        QVERIFY(m_m->simpleScanPara() != text);
    }

    void readSettingStopsOnTheSettingsPage()
    {
        // On the settings page the read stops after command 83: no result message, only the Find
        // caption and the card version change.
        m_m->intoSettingView(true);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy caption(m_m.get(), &LEDManager::btnFindCaptionChanged);
        m_m->cmd_readSetting();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{});
        QVERIFY(caption.count() >= 1);
        QCOMPARE(directCommands(), QStringList{"83"});
        QVERIFY2(m_m->cardVersion().endsWith("(v2.05)"), qPrintable(m_m->cardVersion()));
        QCOMPARE(m_m->wifiName(false), QString("Find"));
        QCOMPARE(m_m->wifiName(true), m_m->cardVersion());
    }

    // Nothing listens at the controller's address: six attempts, then one message.
    void readSettingGivesUpAfterSixAttempts()
    {
        m_m->directLink().controllerAddress = "192.168.47.2";
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // the attempts and their pauses run aside: the window's events go on meanwhile
        bool ranInside = false;
        QTimer::singleShot(0, m_m.get(), [&ranInside] { ranInside = true; });
        m_m->cmd_readSetting();
        // controllerWaiting right after the call shows that cmd_readSetting returned before its
        // attempts ended.
        QVERIFY(m_m->controllerWaiting());
        QVERIFY(m_m->exchanges().settle(60000));
        QVERIFY(ranInside);
        QCOMPARE(messages(results), QStringList{"0:NoConnectedMsg"});
        // No frame reached the direct card, so every attempt failed before sending.
        QCOMPARE(m_fake.received("direct").size(), 0);
    }

    // Every read type in the direct and LAN modes, and Bluetooth only noting the type.
    void readCmdSetting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        // Types 4 and 8 decode the LAN query's items: mask, gateway, address, port 36998; type 8
        // adds router name, password and the further items.
        const QString network = "1|255.255.255.0|10.47.0.254|10.47.0.1||10.47.0.2|36998";
        const QStringList texts{"11", "1,07:00,22:30|0,14:00,18:00", "1010|06:30,12:00,20:00,21:00|5,2,1,7", "1",
                                network, "30", "", "3", network + "|Route|pass1234|861234|3|10.47.0.5|1"};
        for (int mode : {0, 1}) {
            for (int type = 0; type <= 8; ++type) {
                QString text = texts.at(type);
                // Type 6 takes 0x42 (30) on the hotspot and 0x49 (45) on the LAN.
                if (type == 6)
                    text = mode == 0 ? "30" : "45";
                // Types 4, 5 and 8 go out as a LAN query, the others as an AC frame.
                const bool query = type == 4 || type == 5 || type == 8;
                QTest::newRow(qPrintable(QString("mode %1 type %2").arg(mode).arg(type)))
                    << mode << type << text << (query ? "q" : "AC");
            }
        }
        // The version read sends 83 and then a LAN query on the direct link.
        QTest::newRow("mode 0 type 9") << 0 << 9 << "version" << "83,q";
    }
    void readCmdSetting()
    {
        QFETCH(int, mode);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        m_m->setCommunicationMode(mode);
        listLanCard();
        m_m->setClientNum("A1B2C3D4");
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->readCmdSetting(type);
        QVERIFY(m_m->exchanges().settle(60000));
        // The signal may arrive after the exchanges settle, so it is awaited for up to 3 s.
        QTRY_COMPARE_WITH_TIMEOUT(got.count(), 1, 3000);
        QCOMPARE(got.at(0).at(0).toInt(), type);
        if (type == 9) {
            // the version read names the controller it reached
            QCOMPARE(messages(results), QStringList{"0:" + m_m->wifiName(false)});
            QCOMPARE(got.at(0).at(1).toString(), m_m->cardNameText(0x25) + "(v2.05)\nproduct_ver:v2.35");
            QCOMPARE(directCommands().join(','), sent);
            return;
        }
        QCOMPARE(got.at(0).at(1).toString(), text);
        if (mode == 0) {
            QCOMPARE(directCommands(), QStringList{sent});
        } else {
            // The fake logs LAN commands by name, lan query or AC, rather than by their hex code.
            const QJsonArray in = m_fake.received("lan");
            QCOMPARE(in.size() >= 1, true);
            const QString command = in.at(0).toObject().value("command").toString();
            QCOMPARE(command, QString(sent == "q" ? "lan query" : "AC"));
        }
    }

    // A settings block that ends before what the read type takes from it is refused and
    // said so: no text of defaults and zeros reaches the dialogs, which would send it back.
    void aShortReplyChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length"); // of the settings block the card answers
        QTest::addColumn<QString>("text"); // empty: refused
        // A block must reach its field's last byte: steps end at 0x1C, so 0x1D bytes pass and 0x1C
        // fail; timer power reads up to 0x33, so it needs 0x34.
        QTest::newRow("timer power, one byte") << 1 << 1 << 1 << "";
        QTest::newRow("timer brightness, one byte") << 1 << 2 << 1 << "";
        QTest::newRow("timer brightness, one short") << 0 << 2 << 0x1C << "";
        QTest::newRow("timer brightness, whole") << 0 << 2 << 0x1D << "1010|06:30,12:00,20:00,21:00|5,2,1,7";
        QTest::newRow("timer power, one short") << 1 << 1 << 0x33 << "";
        QTest::newRow("timer power, whole") << 1 << 1 << 0x34 << "1,07:00,22:30|0,14:00,18:00";
        // Brightness at 0x34, brightening at 0x43, LAN delay at 0x49 and frequency at 0x23: a
        // block of exactly that length lacks the byte.
        QTest::newRow("brightness, one short") << 0 << 0 << 0x34 << "";
        QTest::newRow("brightening, one short") << 1 << 3 << 0x43 << "";
        QTest::newRow("Wi-Fi delay on the hotspot, one short") << 0 << 6 << 0x42 << "";
        QTest::newRow("Wi-Fi delay on the hotspot, whole") << 0 << 6 << 0x43 << "30";
        QTest::newRow("Wi-Fi delay on the LAN, one short") << 1 << 6 << 0x49 << "";
        QTest::newRow("frequency, one short") << 1 << 7 << 0x23 << "";
    }
    void aShortReplyChangesNothing()
    {
        QFETCH(int, mode);
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(QString, text);
        // Card 0 serves the hotspot, card 1 the LAN.
        const int card = mode == 0 ? 0 : 1;
        QVERIFY(m_fake.set(card, {{"screenPara", hexOf(settingsBlock().left(length))}}));
        m_m->setCommunicationMode(mode);
        listLanCard();
        m_m->setClientNum("A1B2C3D4");
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->readCmdSetting(type);
        QVERIFY(m_m->exchanges().settle(60000));
        // Waits for either signal, then 50 ms more, so that a late second signal would also be
        // counted.
        QTRY_VERIFY_WITH_TIMEOUT(got.count() + results.count() > 0, 3000);
        QTest::qWait(50);
        // Restores the full block before the checks, so a failing compare still leaves later tests
        // the normal card.
        QVERIFY(m_fake.set(card, {{"screenPara", hexOf(settingsBlock())}}));
        if (text.isEmpty()) {
            QCOMPARE(got.count(), 0);
            QCOMPARE(messages(results), QStringList{"0:" + testsupport::managerText("settingsReplyTooShort")});
        } else {
            QCOMPARE(results.count(), 0);
            QCOMPARE(got.count(), 1);
            QCOMPARE(got.at(0).at(1).toString(), text);
        }
    }

    void readCmdSettingAsynchronousModes()
    {
        // In mode 4 each read only records its type as pending and clears the post-send action
        // code; nothing is sent and no setting comes back.
        m_m->setCommunicationMode(4);
        m_m->postSendAction().code = 3;
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        for (int type : {0, 9, 7}) {
            m_m->readCmdSetting(type);
            QVERIFY(m_m->exchanges().settle(60000));
            // Each read replaces the pending type with its own.
            QCOMPARE(m_m->pendingReadType(), type);
        }
        QCOMPARE(m_m->postSendAction().code, 0);
        QTest::qWait(100);
        QCOMPARE(got.count(), 0);
        // The fake logged nothing, so no link was used.
        QCOMPARE(m_fake.log().size(), 0);
        // type 9 outside the direct and Bluetooth modes does nothing
        m_m->setCommunicationMode(1);
        m_m->readCmdSetting(9);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(got.count(), 0);
    }

    void lanControllerMissing()
    {
        m_m->setCommunicationMode(1);
        // A number that is not in the list ends the read with a message naming it and no setting.
        m_m->setClientNum("NOSUCH");
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy got(m_m.get(), &LEDManager::getCmdSetting);
        m_m->readCmdSetting(0);
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{"0:" + LEDManager::tr("CannotFindControllerNamed").arg("NOSUCH")});
        QCOMPARE(got.count(), 0);
    }

    void wifiDialogsCheckTheConnection()
    {
        QSignalSpy name(m_m.get(), &LEDManager::canChangeWiFiName);
        QSignalSpy pwd(m_m.get(), &LEDManager::canChangeWiFiPwd);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // Each dialog checks the link first; with the right password each opens once, and the
        // password dialog receives the password.
        m_m->showChangeWiFiNameView();
        QVERIFY(m_m->exchanges().settle(60000));
        m_m->showChangeWiFiPwdView();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(name.count(), 1);
        QCOMPARE(pwd.count(), 1);
        QCOMPARE(pwd.at(0).at(0).toString(), QString("secret99"));
        m_m->directLink().password = "wrongpw1";
        // With a wrong password and the stored Find entry removed, the password dialog stays shut
        // and the error message comes instead.
        QSettings().remove("Find");
        m_m->showChangeWiFiPwdView();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(pwd.count(), 1);
        QCOMPARE(messages(results), QStringList{"0:error_PasswordWrong"});
        // In mode 1 the name dialog does not open, so its count stays at 1.
        m_m->setCommunicationMode(1);
        m_m->showChangeWiFiNameView();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(name.count(), 1);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestReadSettings)
#include "tst_readsettings.moc"
