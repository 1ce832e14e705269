/*
 * Tests firmware upgrades over the three communication modes (LAN, a controller logged into the
 * manager's server, and the direct link) against one fake that simulates a controller for each.
 * Every row goes through `begin`, which marks the fake's log, switches the mode when needed and
 * resets the direct link's encryption state and password. The row then starts an upgrade through
 * `upgradeController`, `cmd_upgrade`, `selectFileByDialog` or `upgradeSpecial`, and collects the
 * state texts and command results. `fresh` afterwards yields the frames the route's card received,
 * so the header, the image bytes and the rpac type bytes can be compared with what
 * `KAVCommand::upgrade` and the file give. Rows that change a card's settings set them back at the
 * end, because the fake and the manager persist across the whole test case.
 */
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVPaths.h"
#include "model/KAVPublicTools.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Translates in the "LEDManager" context, so the expected texts match the manager's own.
QString tr(const char *key)
{
    return QCoreApplication::translate("LEDManager", key);
}

using testsupport::waitFor;

// A firmware file: N (big-endian), N bytes of image whose last four are the model code,
// the two version bytes and one more.
QByteArray firmware(int imageSize, quint8 model, quint8 v0, quint8 v1)
{
    // The length is written big-endian, so `firmware(9000, ...)` gives a file of 9004 bytes.
    QByteArray f;
    for (int k = 0; k < 4; ++k)
        f.append(char(quint32(imageSize) >> (24 - 8 * k)));
    for (int i = 0; i < imageSize; ++i)
        f.append(char((i * 13 + 5) & 0xFF));
    // The model and version bytes overwrite the last four bytes of the file, which are the image's
    // last four; the final byte keeps the pattern.
    const int size = f.size();
    f[size - 4] = char(model);
    f[size - 3] = char(v0);
    f[size - 2] = char(v1);
    return f;
}

// The payload of an rpac frame written as hexadecimal text.
QByteArray rpacPayload(const QString &hex)
{
    // Strips the rpac framing in place, leaving only the payload.
    QByteArray f = QByteArray::fromHex(hex.toLatin1());
    KAVPublicTools::unpackRpac(f);
    return f;
}
quint8 rpacType(const QString &hex)
{
    // The first 14 hex digits are the frame's first 7 bytes; the type byte is the one at index 6.
    return quint8(QByteArray::fromHex(hex.left(14).toLatin1()).at(6));
}

} // namespace

// Firmware upgrades by communication mode, and the special upgrade's decisions, against
// one fake holding a LAN controller, a controller in client mode and a direct controller.
class TestUpgrade : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;
    QTemporaryDir m_dir;
    int m_logSeen = 0;

    // Only frames the card received on the given transport since the row's mark; the transport
    // names are the route names "lan", "client" and "direct".
    QList<QJsonObject> fresh(const QString &transport)
    {
        const QJsonArray all = m_fake.log();
        QList<QJsonObject> out;
        for (int i = m_logSeen; i < all.size(); ++i) {
            const QJsonObject e = all.at(i).toObject();
            if (e.value("transport").toString() == transport && e.value("dir").toString() == "in")
                out << e;
        }
        return out;
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Every row starts here, so the log mark and the direct-link state never carry over from the
    // row before.
    void begin(int mode)
    {
        m_logSeen = m_fake.log().size();
        // The mode is switched only when it differs, because a change of mode empties the
        // controller list.
        if (m_m->communicationMode() != mode)
            m_m->setCommunicationMode(mode);
        // An encrypt state of -1 means not yet known, so the direct link learns it afresh in each
        // row; the password is put back to the one the fake's direct card starts with.
        m_m->directLink().encryptState = -1;
        m_m->directLink().password = "40719263";
    }

private slots:
    void initTestCase()
    {
        // The firmware files of all rows are written into this temporary folder.
        QVERIFY(m_dir.isValid());
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        // Header, transfer and final replies all wait 3 s, and piece writes 1 s, so stalled rows
        // fail quickly.
        t.transferReplyMs = t.headerReplyMs = t.finalReplyMs = 3000;
        t.pieceWriteMs = t.pullPieceWriteMs = 1000;
        KAVTimings::set(t);
        const QJsonObject scenario = QJsonDocument::fromJson(R"({"cards": [
            {"address": "10.47.2.1", "number": "LAN1", "statusInterval": 100},
            {"address": "10.47.2.5", "number": "CLI1", "server": "10.47.2.2:36998",
             "heartbeatSeconds": 100, "statusInterval": 100},
            {"address": "192.168.47.1", "number": "DIR1", "encrypted": false, "model": 37,
             "version": [25, 5], "statusInterval": 100}]})").object();
        QString error;
        // The fake serves both the 10.47.2.x network and the direct link's 192.168.47.x network.
        QVERIFY2(m_fake.start(scenario, "u0", {"10.47.2.2/24", "192.168.47.2/24"}, &error), qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        // Registers the LAN controller with its address, so the LAN route can reach it by number.
        m_m->controllerList().ensure("LAN1")->ip = QHostAddress("10.47.2.1");
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    // What each route delivers: the header with the length field, then the image without
    // it (push, LAN, server) or the whole file by the controller's offsets (pull).
    void modes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("card");     // values set on the route's card first
        QTest::addColumn<QString>("final");        // the closing message
        QTest::newRow("LAN type 1") << "lan" << 1 << QJsonObject() << tr("UpgradeSuccess");
        QTest::newRow("LAN type 2") << "lan" << 2 << QJsonObject() << tr("UpgradeSuccess");
        QTest::newRow("server, E1") << "client" << 1 << QJsonObject{{"upgradeAnswer", "E1"}} << tr("UpgradeSuccess");
        QTest::newRow("server, E8 00") << "client" << 1 << QJsonObject{{"upgradeAnswer", "E800"}}
                                       << tr("UpgradeSuccess");
        QTest::newRow("server, type 2") << "client" << 2 << QJsonObject{{"upgradeAnswer", "E1"}}
                                        << tr("UpgradeSuccess");
        QTest::newRow("direct push") << "direct" << 1 << QJsonObject{{"pullSize", 0}} << tr("UpgradeSuccess");
        QTest::newRow("direct push, from the file dialog") << "dialog" << 1 << QJsonObject{{"pullSize", 0}}
                                                           << tr("UpgradeSuccess");
        // With a pull size set, the direct controller fetches the file itself by offsets, and
        // "pullPastEnd" makes it ask once beyond the end.
        QTest::newRow("direct pull, one request past the end")
            << "direct" << 1 << QJsonObject{{"pullSize", 3000}, {"pullPastEnd", true}} << tr("UpgradeSuccess");
        // The direct card is given another password; the upgrade still succeeds, and the only
        // message is the reminder naming the password it accepted.
        QTest::newRow("direct push, another password: the reminder")
            << "direct" << 1 << QJsonObject{{"pullSize", 0}, {"password", "secret99"}}
            << tr("Kind reminder: The current controller password is (_data_)").replace("_data_", "secret99");
    }
    void modes()
    {
        QFETCH(QString, route);
        QFETCH(int, type);
        QFETCH(QJsonObject, card);
        QFETCH(QString, final);
        // A "dialog" row is a direct upgrade started through `selectFileByDialog` instead of
        // `cmd_upgrade`.
        const bool dialog = route == "dialog";
        if (dialog)
            route = "direct";
        // Card index 0, 1 or 2 follows the scenario's order; mode 1 is LAN, 2 the server route and
        // 0 the direct link.
        const int cardIndex = route == "lan" ? 0 : route == "client" ? 1 : 2;
        const QByteArray file = firmware(9000, 37, 0x1A, 0x01);
        const QString path = writeFile("fw.bin", file);
        begin(route == "lan" ? 1 : route == "client" ? 2 : 0);
        if (!card.isEmpty())
            QVERIFY(m_fake.set(cardIndex, card));
        // The manager is told the changed password too, and the check at the end shows that the
        // task hands back the one it accepted.
        if (card.contains("password"))
            m_m->directLink().password = card.value("password").toString();
        // The server route can only send once the client card has logged in.
        if (route == "client")
            QVERIFY(waitFor([&] { return m_m->tcpServer().loggedIn().contains("CLI1"); }));
        m_m->setClientNum(route == "lan" ? "LAN1" : "CLI1");

        QStringList messages, progress;
        auto c1 = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                          [&messages](QString, QString s, int) { messages << s; });
        auto c2 = connect(m_m.get(), &LEDManager::commandResult, this,
                          [&messages](uchar, QString s) { messages << s; });
        auto c3 = connect(m_m.get(), &LEDManager::progressChanged, this,
                          [&progress](QString v, int, int, bool) { progress << v; });
        if (dialog)
            m_m->selectFileByDialog(4, QUrl::fromLocalFile(path).toString());
        else if (route == "direct")
            m_m->cmd_upgrade(path);
        else
            m_m->upgradeController(QUrl::fromLocalFile(path).toString(), type);
        // On timeout the messages collected so far are printed.
        QVERIFY2(waitFor([&] { return messages.contains(final); }), qPrintable(messages.join(" / ")));
        QTest::qWait(200);
        disconnect(c1);
        disconnect(c2);
        disconnect(c3);
        // Any number of "Sending..." texts may appear; apart from them the final message must be
        // the only one.
        messages.removeAll(tr("Sending..."));
        QCOMPARE(messages, QStringList{final});

        const QList<QJsonObject> in = fresh(route);
        QByteArray header, received;
        quint8 headerType = 0xFF, dataType = 0xFF;
        for (const QJsonObject &e : in) {
            const QString cmd = e.value("command").toString();
            const QString hex = e.value("hex").toString();
            if (cmd == "upgrade header") {
                // Direct entries hold raw bytes, while the other routes log whole rpac frames, so
                // those are unpacked and their type byte is kept.
                header = route == "direct" ? QByteArray::fromHex(hex.toLatin1()) : rpacPayload(hex);
                if (route != "direct")
                    headerType = rpacType(hex);
            } else if (cmd == "firmware" || cmd == "pulled block") {
                received += route == "direct" ? QByteArray::fromHex(hex.toLatin1()) : rpacPayload(hex);
                if (route != "direct")
                    dataType = rpacType(hex);
                if (cmd == "firmware")
                    QCOMPARE(e.value("verdict").toString(), QString("ok"));
            }
        }
        // The expected header is built from the same file and type the row used.
        QByteArray expectedHeader;
        KAVCommand().upgrade(expectedHeader, file, type);
        QCOMPARE(header.toHex(), expectedHeader.toHex());
        // A pull row receives the whole file with its length field; a push receives the image
        // only, 4 bytes shorter.
        const bool pull = card.value("pullSize").toInt() > 0;
        QCOMPARE(received.size(), pull ? file.size() : file.size() - 4);
        QVERIFY(received == (pull ? file : file.mid(4)));
        if (route != "direct") {
            // Upgrade type 2 sends the header with type byte 0, and type 1 with 1.
            QCOMPARE(int(headerType), type == 2 ? 0 : 1);
            const bool e800 = card.value("upgradeAnswer").toString() == "E800";
            // on the LAN the data frame takes the header's type byte; through the server the
            // image answers E1 with type byte 1 and E8 00 with 0
            QCOMPARE(int(dataType), route == "lan" ? (type == 2 ? 0 : 1) : (e800 ? 0 : 1));
        } else {
            // Direct rows report progress texts that start at 20.00% and never go down.
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.first(), QString("20.00%"));
            double last = 0;
            for (const QString &p : progress) {
                const double v = p.chopped(1).toDouble();
                QVERIFY2(v >= 20.0 && v >= last, qPrintable(progress.join(' ')));
                last = v;
            }
            if (!pull) {
                QCOMPARE(progress.last(), QString("99.00%"));
                // A push reports one text at the start and one per 1024-byte piece: for 9000 image
                // bytes that is 1 + 9 = 10 texts, ending at 99.00%.
                QCOMPARE(progress.size(), 1 + (file.size() - 4 + 1023) / 1024);
            } else {
                // pull reports the start of each piece: the last one starts before the end
                const int pullSize = card.value("pullSize").toInt(), end = file.size() - 1;
                // For a pull size of 3000 and a file of 9004 bytes, end is 9003: 9003/3000*3000 =
                // 9000 plus (3 / 1024)*1024 = 0, so the last report is `progressText(9000, 9004)`.
                const int lastStart = end / pullSize * pullSize + end % pullSize / 1024 * 1024;
                QCOMPARE(progress.last(), KAVTransferTask::progressText(lastStart, file.size()));
            }
        }
        // The fake's password is set back first, so later rows log in with the default.
        if (card.contains("password")) {
            QVERIFY(m_fake.set(cardIndex, {{"password", "40719263"}}));
            // the accepted password came back from the task
            QCOMPARE(m_m->directLink().password, QString("secret99"));
        }
        // Clears the pull size and sets the server answer back to E1, so the next row starts from
        // the card's plain settings.
        QVERIFY(m_fake.set(cardIndex, {{"pullSize", 0}, {"upgradeAnswer", "E1"}}));
    }

    // Every upgrade learns the controller's model first: an image for another model is not
    // sent and the message names both; one that cannot be checked is not sent either.
    void aWrongImageIsNotSent_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QJsonObject>("card");  // values set on the route's card first
        QTest::addColumn<QString>("message");   // "@models": the refusal naming both models
        // Model 0x44 differs from the direct card's model 37.
        const QByteArray other = firmware(20000, 0x44, 0x1A, 0x01);
        // A version array with one value makes the card's version read fail, so the model cannot
        // be learned.
        const QJsonObject silentVersion{{"version", QJsonArray{25}}};
        QTest::newRow("direct, another model") << "direct" << other << QJsonObject() << "@models";
        QTest::newRow("direct from the file dialog, another model") << "dialog" << other << QJsonObject() << "@models";
        QTest::newRow("direct, no version read") << "direct" << firmware(3000, 37, 26, 0) << silentVersion
                                                 << "NoConnectedMsg";
        // A file of only six bytes, too short to hold the image's model and version bytes.
        QTest::newRow("direct, a file too short to say") << "direct" << QByteArray::fromHex("00000001251A")
                                                         << QJsonObject() << tr("readUpgradeFileError");
        QTest::newRow("LAN, another model") << "lan" << other << QJsonObject() << "@models";
        QTest::newRow("LAN, no version read") << "lan" << firmware(3000, 37, 26, 0) << silentVersion
                                              << tr("upgradeModelUnknown");
        QTest::newRow("server, another model") << "client" << other << QJsonObject() << "@models";
    }
    void aWrongImageIsNotSent()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, file);
        QFETCH(QJsonObject, card);
        QFETCH(QString, message);
        const bool dialog = route == "dialog";
        if (dialog)
            route = "direct";
        const int cardIndex = route == "lan" ? 0 : route == "client" ? 1 : 2;
        begin(route == "lan" ? 1 : route == "client" ? 2 : 0);
        if (!card.isEmpty())
            QVERIFY(m_fake.set(cardIndex, card));
        if (route == "client")
            QVERIFY(waitFor([&] { return m_m->tcpServer().loggedIn().contains("CLI1"); }));
        // a change of mode empties the list
        m_m->controllerList().ensure("LAN1")->ip = QHostAddress("10.47.2.1");
        m_m->setClientNum(route == "lan" ? "LAN1" : "CLI1");
        // The refusal names the image's model by its catalogue name, and the card's model 0x25
        // (37) by the unknown-model text with its hex code.
        if (message == "@models") {
            message = tr("upgradeFileNotMatch") + "\n" + tr("upgradeFileModel") + ":Orvask A120E (0x44)\n" + tr("controllerModel") + ":" + tr("unknownModel").arg("0x25");
            // the catalogue names model 0x44 and not 0x25
            QCOMPARE(m_m->currentScreen()->cardName(0x44), QString("Orvask A120E"));
            QCOMPARE(m_m->currentScreen()->cardName(0x25), QString());
        }
        // Each row rewrites the same file name with its own content.
        const QString path = writeFile("other.bin", file);
        QStringList messages;
        auto c1 = connect(m_m.get(), &LEDManager::sendByNetStateChanged, this,
                          [&messages](QString, QString s, int) { messages << s; });
        auto c2 = connect(m_m.get(), &LEDManager::commandResult, this,
                          [&messages](uchar, QString s) { messages << s; });
        if (dialog)
            m_m->selectFileByDialog(4, QUrl::fromLocalFile(path).toString());
        else if (route == "direct")
            m_m->cmd_upgrade(path);
        else
            m_m->upgradeController(QUrl::fromLocalFile(path).toString(), 1);
        // Waits for the first message; the extra 400 ms lets any later one arrive, so the joined
        // text must match exactly.
        QVERIFY2(waitFor([&] { return !messages.isEmpty(); }), "no message");
        QTest::qWait(400);
        disconnect(c1);
        disconnect(c2);
        QCOMPARE(messages.join(" / "), message);
        // Neither an upgrade header nor an image frame may have reached the route's card.
        for (const QJsonObject &e : fresh(route)) {
            const QString cmd = e.value("command").toString();
            QVERIFY2(cmd != "upgrade header" && cmd != "firmware", qPrintable(cmd));
        }
        // The direct card gets back version 25, 5 and the others 0x12, 0x05.
        if (card.contains("version"))
            QVERIFY(m_fake.set(cardIndex, {{"version", cardIndex == 2 ? QJsonArray{25, 5} : QJsonArray{0x12, 0x05}}}));
    }

    // A file address loses its scheme; an unreadable or empty file sends nothing.
    void fileAddressAndEmptyFile()
    {
        begin(1);
        // The list holds an empty entry and an unknown number besides LAN1.
        m_m->setClientNum("LAN1,,NOPE");
        const QString empty = writeFile("empty.bin", QByteArray());
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // The empty file by URL, a path that does not exist, and the empty file on the direct
        // route must each give one readUpgradeFileError.
        m_m->upgradeController(QUrl::fromLocalFile(empty).toString(), 1);
        m_m->upgradeController("file:///nowhere/none.bin", 1);
        m_m->cmd_upgrade(empty);
        // Waits up to 60 s for all pending exchanges to end before the results are counted.
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(results.count(), 3);
        for (const auto &r : results)
            QCOMPARE(r.at(1).toString(), tr("readUpgradeFileError"));
        const QByteArray file = firmware(100, 37, 0x1A, 0);
        const QString path = writeFile("small.bin", file);
        m_m->upgradeController("file://" + path, 1);
        QCOMPARE(m_m->transferImage(), file);
    }

    // The special upgrade: the controller's model picks the file, the versions compare as
    // numbers, and nothing is sent without a checked file.
    void special_data()
    {
        QTest::addColumn<QByteArray>("file");      // empty: none in the library
        QTest::addColumn<QJsonArray>("cardVersion");
        QTest::addColumn<QString>("message");      // "@equal": the current-version message
        QTest::addColumn<bool>("sent");
        // This is the card's version, which the current-version message shows as v9.05.
        const QJsonArray v905{25, 5};
        QTest::newRow("v9.05 to v10.01 starts") << firmware(5000, 37, 26, 0x01) << v905 << tr("UpgradeSuccess") << true;
        QTest::newRow("v9.05 to v9.10 starts") << firmware(5000, 37, 25, 0x10) << v905 << tr("UpgradeSuccess") << true;
        QTest::newRow("equal") << firmware(5000, 37, 25, 0x05) << v905 << "@equal" << false;
        QTest::newRow("controller newer") << firmware(5000, 37, 24, 0x99) << v905 << "@equal" << false;
        QTest::newRow("model mismatch") << firmware(5000, 38, 26, 0) << v905
                                        << tr("upgradeFileNotMatch") + "\n" + tr("upgradeFileModel") + ":" + tr("unknownModel").arg("0x26") + "\n" + tr("controllerModel") + ":" + tr("unknownModel").arg("0x25")
                                        << false;
        // An empty file means none is written, so the library holds no 25.bin for this row.
        QTest::newRow("no file") << QByteArray() << v905 << tr("firmwareNotFound") << false;
        // The card's version read fails, so the row expects the raw "NoConnectedMsg" text and
        // nothing sent.
        QTest::newRow("version read fails") << firmware(5000, 37, 26, 0) << QJsonArray{25} << "NoConnectedMsg" << false;
    }
    void special()
    {
        QFETCH(QByteArray, file);
        QFETCH(QJsonArray, cardVersion);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        // The special upgrade goes over the direct link, and card 2 is its controller.
        begin(0);
        QVERIFY(m_fake.set(2, {{"version", cardVersion}}));
        QDir().mkpath(m_m->firmwareFolder());
        // Removing any 25.bin from an earlier row makes the "no file" row find none.
        QFile::remove(m_m->firmwareFolder() + "25.bin");
        if (!file.isEmpty()) {
            QFile f(m_m->firmwareFolder() + "25.bin");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // The library read must give back exactly what was written, or an empty array when no file
        // is there.
        QCOMPARE(m_m->readFirmwareFile("25.bin"), file);
        // A transfer image holding play data shows that the special upgrade sends only the library
        // file, never this buffer.
        m_m->setTransferImage(QByteArray("play data, not firmware"));
        if (message == "@equal")
            message = tr("upgradeFileIsEqualCurrent") + "\n" + tr("curVersion") + ":"
                      + m_m->cardNameText(37) + "(v9.05)";
        QStringList messages;
        auto c = connect(m_m.get(), &LEDManager::commandResult, this,
                         [&messages](uchar, QString s) { messages << s; });
        m_m->upgradeSpecial();
        QVERIFY(m_m->exchanges().settle(60000));
        QVERIFY2(waitFor([&] { return !messages.isEmpty(); }), "no message");
        // When nothing is sent the wait is longer, to catch a late second message.
        QTest::qWait(sent ? 100 : 400);
        disconnect(c);
        QCOMPARE(messages, QStringList{message});
        QByteArray received;
        bool header = false;
        for (const QJsonObject &e : fresh("direct")) {
            header = header || e.value("command").toString() == "upgrade header";
            if (e.value("command").toString() == "firmware")
                received = QByteArray::fromHex(e.value("hex").toString().toLatin1());
        }
        QCOMPARE(header, sent);
        // When sent, the card must hold the image without its length field; otherwise it holds
        // nothing.
        QVERIFY(received == (sent ? file.mid(4) : QByteArray()));
        // Puts back the card's version for the next row.
        QVERIFY(m_fake.set(2, {{"version", QJsonArray{25, 5}}}));
    }

    // Pieces go to the system in runs, and the end of every run leaves at once: neither a
    // pull of many one-piece requests nor a row of short pushes waits on a tail held back
    // (the system would send it only after some 200 ms, every request or push).
    void runEndsLeaveAtOnce_data()
    {
        QTest::addColumn<int>("pullSize");
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<int>("transfers");
        QTest::addColumn<QString>("final");
        // The image of 16380 bytes makes a 16384-byte file, which is 32 pulls of 512 bytes.
        QTest::newRow("pull: 32 requests of 512 bytes") << 512 << 16380 << 1 << tr("UpgradeSuccess");
        QTest::newRow("push: 12 transfers of 3000 bytes") << 0 << 3000 << 12 << tr("UpgradeSuccess");
    }
    void runEndsLeaveAtOnce()
    {
        QFETCH(int, pullSize);
        QFETCH(int, imageSize);
        QFETCH(int, transfers);
        QFETCH(QString, final);
        // Both rows use the direct card, one pulling and one pushing.
        begin(0);
        QVERIFY(m_fake.set(2, {{"pullSize", pullSize}}));
        const QString path = writeFile("fw.bin", firmware(imageSize, 37, 26, 0));
        QStringList messages;
        auto c = connect(m_m.get(), &LEDManager::commandResult, this,
                         [&messages](uchar, QString s) { messages << s; });
        QElapsedTimer clock;
        clock.start();
        // Each transfer is settled and its message received before the next starts, so the time
        // measured adds up every transfer.
        for (int k = 0; k < transfers; ++k) {
            m_m->cmd_upgrade(path);
            QVERIFY(m_m->exchanges().settle(60000));
            QVERIFY2(waitFor([&] { return messages.size() > k; }), qPrintable(messages.join(" / ")));
        }
        const qint64 ms = clock.elapsed();
        disconnect(c);
        QVERIFY(m_fake.set(2, {{"pullSize", 0}}));
        QCOMPARE(messages, QStringList(QVector<QString>(transfers, final).toList()));
        // A tail held back some 200 ms every request or push would cost at least 32 × 200 = 6400
        // ms or 12 × 200 = 2400 ms, both over the 2000 ms limit.
        QVERIFY2(ms < 2000, qPrintable(QString("%1 ms").arg(ms)));
    }

    // A header nobody answers ends the transfer with one report (last: the card keeps
    // waiting for that image). The version read comes first.
    void headerUnanswered()
    {
        begin(0);
        // With encryption known as off there is no login, so the card's next two requests are the
        // version read and then the header.
        m_m->directLink().encryptState = 0; // known plain: no login, the header comes first
        int last = 0;
        for (const auto v : m_fake.log())
            if (v.toObject().value("transport").toString() == "direct")
                last = qMax(last, v.toObject().value("request").toInt());
        // The drop is set on request last + 2, which is the header; the version read at last + 1
        // is answered.
        QVERIFY(m_fake.setFault(2, {{"transport", "direct"}, {"request", last + 2}, {"kind", "drop"}}));
        QStringList messages;
        auto c = connect(m_m.get(), &LEDManager::commandResult, this,
                         [&messages](uchar, QString s) { messages << s; });
        m_m->cmd_upgrade(writeFile("fw.bin", firmware(3000, 37, 26, 0)));
        QVERIFY(m_m->exchanges().settle(60000));
        QVERIFY(waitFor([&] { return !messages.isEmpty(); }));
        QTest::qWait(300);
        disconnect(c);
        // The only report is the raw "send_failed" text.
        QCOMPARE(messages, QStringList{"send_failed"});
        const QList<QJsonObject> in = fresh("direct");
        // Two frames reached the card: the version read and the unanswered header, with no image
        // after it.
        QCOMPARE(in.size(), 2);
        QCOMPARE(in.first().value("command").toString(), QString("read version"));
        QCOMPARE(in.last().value("command").toString(), QString("upgrade header"));
    }
};

// Defines `main` for this test class through the project's network test macro.
SORVANE_NETWORK_TEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
