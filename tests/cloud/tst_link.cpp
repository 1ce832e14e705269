/*
 * Checks the cloud protocol's request builders byte for byte and its answer readers on hand-made
 * payloads, then drives an LEDManager in cloud mode against a FakeCloud server. Each link test
 * builds a fresh manager on the shared QML engine, starts the fake with a JSON scenario of
 * accounts and devices, and usually logs in through testsupport::cloudLogin and empties the fake's
 * record before acting. It then compares what the fake received, or the signals the manager
 * emitted, with what is expected. The builders and readers are static members of KAVCloudProtocol,
 * reached through the alias P, and fromHex turns spaced hex text into the expected bytes.
 */
#include "app/LEDManager.h"
#include "cloud/KAVCloudProtocol.h"
#include "comm/KAVCommand.h"
#include "comm/TCPClient.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>

using P = KAVCloudProtocol;
using testsupport::fromHex;

// Lets QList<quint32>, the type of the number lists read below, be held in a QVariant.
Q_DECLARE_METATYPE(QList<quint32>)

// The requests of the cloud link as bytes, the readers of the server's answers, and the
// link itself against the fake cloud server: connecting, the address setting, relayed
// command frames and what is refused before anything is sent.
class TestCloudLink : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;

    // Lower-case hex of the MD5 of a text, the form passed to P::login as the password digest.
    static QByteArray digest(const char *text)
    {
        return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    }
    // The smallest world the link tests need: one account u1 with password pw and id 4660, and
    // devices 101 and 102 whose second text is their own number.
    static QJsonObject scenario()
    {
        return QJsonObject{
            {"accounts", QJsonArray{QJsonObject{{"code", "u1"}, {"password", "pw"}, {"id", 4660}}}},
            {"devices", QJsonArray{QJsonObject{{"number", 101}, {"text2", "101"}},
                                   QJsonObject{{"number", 102}, {"text2", "102"}}}}};
    }

private slots:
    void loginFrame()
    {
        // The envelope of a login by "u1" with "pw" before any id is known (hashlib's digest).
        const QByteArray expected = fromHex("72 70 61 63 01 81 00 04 00 00 00 00 04 00 00 00 00 00 00 00 00 26 09 c2 7b 04"
                                            " 00 00 02 20")
                                    + "u1" + "8fe4c11451281c094a6578e6ddbf5eed";
        // A 30-byte header, the two bytes of the code and the 32 hex characters of the digest, so
        // any change in the header's size shows here first.
        QCOMPARE(expected.size(), 64);
        // All three numeric arguments of envelope are zero, as for a client that has no id yet.
        QCOMPARE(P::envelope(P::login("u1", QString::fromLatin1(digest("pw"))), 0, 0, 0), expected);
    }

    void requests_data()
    {
        // Each row pairs a built payload with its bytes in hex: a two-byte command code, then
        // one-byte lengths of the texts and the texts in UTF-8, or four-byte big-endian numbers.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("hex");
        // Lengths 2 and 2, then "12" and "ab".
        QTest::newRow("add") << P::addController("12", "ab") << "0002 02 02 3132 6162";
        QTest::newRow("delete") << P::numberRequest(P::DelDevice, 0x01020304) << "0004 01020304";
        QTest::newRow("devices") << P::bare(P::GetDevice) << "0007";
        // 101 is 0x65, written as four big-endian bytes.
        QTest::newRow("read back") << P::numberRequest(P::GetProgramFile, 101) << "000E 00000065";
        QTest::newRow("renewal") << P::bare(P::Renewal) << "0021";
        QTest::newRow("password") << P::modifyPassword("ab", "cde") << "0008 02 03 6162 636465";
        QTest::newRow("register") << P::registration("u", "d", "n", "13") << "0012 01 01 01 02 75 64 6E 3133";
        // A two-byte count of the numbers comes before the four-byte numbers.
        QTest::newRow("online") << P::testOnline({101, 0x01000000}) << "0014 0002 00000065 01000000";
        // A code of 256 characters no longer fits its one-byte length, so the builder returns an
        // empty payload.
        QTest::newRow("login too long") << P::login(QString(256, 'a'), "d") << "";
        // 128 characters of two UTF-8 bytes each make 256 bytes, one past a one-byte length, so
        // the registration is refused as empty.
        QTest::newRow("register too long") << P::registration("u", "d", QString(128, QChar(0x00E9)), "1") << "";
        // 255 is the largest length that fits; only the command and the two lengths are compared.
        QTest::newRow("login 255") << P::login(QString(255, 'a'), "").left(4) << "0000 FF 00";
    }
    void requests()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, hex);
        QCOMPARE(payload, fromHex(hex));
    }

    void uploads_data()
    {
        QTest::addColumn<int>("jsonSize");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("lengths"); // count, JSON length, name, description, data
        // Up to 65535 bytes of JSON go with command 15 and a two-byte JSON length.
        QTest::newRow("65535") << 65535 << 15 << "0002 FFFF 0002 03 00000004";
        // From 65536 on, the upload switches to command 32 and a three-byte JSON length.
        QTest::newRow("65536") << 65536 << 32 << "0002 010000 0002 03 00000004";
        // An empty JSON part still writes a two-byte zero length.
        QTest::newRow("empty") << 0 << 15 << "0002 0000 0002 03 00000004";
    }
    void uploads()
    {
        QFETCH(int, jsonSize);
        QFETCH(int, command);
        QFETCH(QString, lengths);
        const QByteArray json(jsonSize, 'j');
        // Two devices, 101 and 102, and parts whose lengths are 2, 3 and 4 bytes.
        const QByteArray p = P::upload(0, {101, 102}, json, "nm", "d-e", "DATA");
        // The command code is the low byte of the leading two, and the byte after it must be zero.
        QCOMPARE(int(quint8(p.at(1))), command);
        QCOMPARE(p.at(2), char(0));
        const QByteArray head = fromHex(lengths);
        // From byte 3 on, the count and the lengths follow in the order of the row's column, then
        // the two device numbers as four-byte values, then the parts in that same order.
        QCOMPARE(p.mid(3, head.size()), head);
        QCOMPARE(p.mid(3 + head.size(), 8), fromHex("00000065 00000066"));
        QCOMPARE(p.mid(3 + head.size() + 8), json + "nm" + "d-e" + "DATA");
    }

    void uploadLimits()
    {
        // the largest JSON part a three-byte length holds, and one byte more
        QVERIFY(!P::upload(0, {1}, QByteArray(0xFFFFFF, 'j'), "", "", "").isEmpty());
        // 0x1000000 bytes would need a fourth length byte, so the builder returns an empty
        // payload.
        QVERIFY(P::upload(0, {1}, QByteArray(0x1000000, 'j'), "", "", "").isEmpty());
        // texts are cut at a character boundary within their lengths
        const QByteArray p = P::upload(0, {}, "", "n", QString(127, 'a') + QString(70, QChar(0x00E9)), "");
        QCOMPARE(int(quint8(p.at(9))), 127 + 2 * 64); // 127 + 64 two-byte characters = 255
        // utf8Within never splits a character: with room for only two bytes, the two-byte é is
        // dropped whole.
        QCOMPARE(P::utf8Within(QStringLiteral("a\u00e9"), 2), QByteArray("a"));
        QCOMPARE(P::utf8Within(QStringLiteral("a\u00e9"), 3), QByteArray("a\xc3\xa9"));
        // A four-byte character does not fit in three, and the walk stops there instead of going
        // on to the x.
        QCOMPARE(P::utf8Within(QStringLiteral("\U0001F600x"), 3), QByteArray());
        // the firmware description: bytes 4th, 3rd and 2nd from the end
        QCOMPARE(P::firmwareDescription(fromHex("04 05 06 07 08 09 0A 0B")), QString("8|9|10"));
        // Three bytes are too few to hold them, which gives an empty text.
        QCOMPARE(P::firmwareDescription(fromHex("01 02 03")), QString());
    }

    void serverAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // 36998 is the port expected whenever none is given or the text is refused.
        QTest::newRow("empty") << "" << false << "" << 36998;
        QTest::newRow("host") << "h" << true << "h" << 36998;
        QTest::newRow("host:port") << "h:40000" << true << "h" << 40000;
        // With more than two parts the first is taken as the host and the port stays at its
        // default.
        QTest::newRow("three parts") << "a:b:c" << true << "a" << 36998;
        // A port that is no number, or one above 65535, fails the parse, yet the host is still
        // written out.
        QTest::newRow("bad port") << "h:x" << false << "h" << 36998;
        QTest::newRow("port too big") << "h:70000" << false << "h" << 36998;
    }
    void serverAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString h;
        quint16 p = 0;
        QCOMPARE(P::serverAddress(text, &h, &p), ok);
        QCOMPARE(h, host);
        // On failure only the host written out is compared, not the port.
        if (ok)
            QCOMPARE(int(p), port);
    }

    void deviceNumbers()
    {
        // Empty, non-numeric, negative and over-32-bit entries are skipped, " 7" with its space is
        // dropped too, and 4294967295 is the largest number kept.
        QCOMPARE(P::deviceNumbers("101,,x,102,-3, 7,4294967296,4294967295,"),
                 (QList<quint32>{101, 102, 4294967295u}));
        QCOMPARE(P::deviceNumbers(""), QList<quint32>());
    }

    void readers()
    {
        // Builds one device record: the three text lengths and a byte 1, the number in three
        // bytes, three fixed bytes, then the texts.
        auto record = [](int number, const QByteArray &t1, const QByteArray &t2, const QByteArray &t3) {
            QByteArray r;
            r.append(char(t1.size())).append(char(t2.size())).append(char(t3.size())).append(char(1));
            // Six hex digits make the three number bytes, so 0x123456 still fits whole.
            r += fromHex(QString("%1").arg(number, 6, 16, QChar('0'))) + fromHex("FE 12 05") + t1 + t2 + t3;
            return r;
        };
        // The head of a device-list answer: command 0x0007 and one byte more.
        const QByteArray head = fromHex("00 07 01");
        // A head with no records reads as an empty list.
        QCOMPARE(P::deviceList(head).size(), 0);
        const QByteArray three = head + record(101, "a", "101", "1-16-64-32") + record(102, "", "", "")
                                 + record(0x123456, "bb", "x", "");
        QList<P::Device> list = P::deviceList(three);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).number, 101u);
        QCOMPARE(list.at(0).text3, QString("1-16-64-32"));
        // The card code is read as a signed byte, so the fixed FE becomes -2.
        QCOMPARE(list.at(0).cardCode, -2);
        QCOMPARE(list.at(2).number, 0x123456u);
        QCOMPARE((QList<bool>{list.at(0).isLast, list.at(1).isLast, list.at(2).isLast}),
                 (QList<bool>{false, false, true}));
        // a truncated record ends the walk; the last whole one is the last
        list = P::deviceList(three.left(three.size() - 1));
        QCOMPARE(list.size(), 2);
        QVERIFY(list.at(1).isLast);
        // Twelve bytes hold the head and only part of the first record, so nothing is read.
        QCOMPARE(P::deviceList(three.left(12)).size(), 0);

        // on-line numbers: the count is cut to the numbers present
        QByteArray online = fromHex("00 14 00 C8");
        for (int i = 0; i < 200; ++i)
            online += fromHex(QString("%1").arg(1000 + i, 8, 16, QChar('0')));
        QCOMPARE(P::onlineNumbers(online).size(), 200);
        // The head, ten whole numbers and three bytes of an eleventh: the partial number is
        // dropped.
        QCOMPARE(P::onlineNumbers(online.left(4 + 4 * 10 + 3)).size(), 10);
        QCOMPARE(P::onlineNumbers(fromHex("00 14 00 02 00 00 00 01")), QList<quint32>{1});
        // Renewal numbers take three bytes each, 0x000065 and 0x0000CA are 101 and 202, and the
        // trailing single byte is too short to be one.
        QCOMPARE(P::shortNumbers(fromHex("00 21 01 000065 0000CA 00")), (QList<quint32>{101, 202}));

        // the added device: its texts must lie within the payload
        P::Device d;
        const QByteArray added = fromHex("00 02 01 01 000065 0001 03 00 25 12 05") + "a" + "101";
        QVERIFY(P::addedDevice(added, &d));
        QCOMPARE(d.text2, QString("101"));
        QCOMPARE(d.cardCode, 0x25);
        // One byte short of the declared texts, the answer is refused.
        QVERIFY(!P::addedDevice(added.left(added.size() - 1), &d));

        QByteArray json;
        // The four-byte length has to equal the bytes that follow: 2 for "{}" is read, 3 is
        // refused, and so is a length field cut short.
        QVERIFY(P::programFile(fromHex("00 0E 01 00000002") + "{}", &json));
        QCOMPARE(json, QByteArray("{}"));
        QVERIFY(!P::programFile(fromHex("00 0E 01 00000003") + "{}", &json));
        QVERIFY(!P::programFile(fromHex("00 0E 01 0000"), &json));

        quint32 done = 0, total = 0;
        // Bytes 6 to 9 carry the total 0x64, that is 100, and bytes 10 to 13 the done count 0x19,
        // that is 25.
        const QByteArray progress = fromHex("AA55AA55 FF05 00000064 00000019 0000");
        QVERIFY(P::progress(progress, &done, &total));
        QCOMPARE(done, 25u);
        QCOMPARE(total, 100u);
        // Fifteen bytes lack the frame's last byte.
        QVERIFY(!P::progress(progress.left(15), &done, &total));
        // byte 14 says two more bytes follow
        QVERIFY(!P::progress(fromHex("AA55AA55 FF05 00000064 00000019 0200"), &done, &total));
    }

    // --- the link, against the fake cloud server ------------------------------------------

    void addressSetting()
    {
        auto m = testsupport::freshManager(&m_engine);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        // Mode 3 selects the cloud link.
        m->setCommunicationMode(3);
        // nothing configured: a failure without any network activity
        QVERIFY(!m->connectCloudServer());
        // The failure is reported at once through commandResult, before any socket exists.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), QString("CloudConnectFailed"));
        QVERIFY(!m->cloudConnection());

        // nobody listening: each attempt ends refused, the failed client is not kept, and
        // retries leave none behind
        QTcpServer closed;
        // Takes a free local port and closes it again, so that a connect to it is refused.
        QVERIFY(closed.listen(QHostAddress("127.0.0.1")));
        const quint16 port = closed.serverPort();
        closed.close();
        const QString address = QString("127.0.0.1:%1").arg(port);
        m->setCloudServerIP(address);
        for (int i = 0; i < 3; ++i) {
            // A true return only means the attempt has started; the refusal arrives later as a
            // two-line result.
            QVERIFY(m->connectCloudServer()); // under way
            QTRY_COMPARE(results.size(), 2 + i);
            QCOMPARE(results.last().at(1).toString(),
                     QString("CloudConnectFailed") + "\n" + "cloudConnectRefused");
        }
        QVERIFY(!m->cloudConnection());
        // The failed TCPClient children go away later, so their count is waited for.
        QTRY_COMPARE(m->findChildren<TCPClient *>().size(), 0);
        // A login with no reachable server ends with one more failure result, status 0 and nothing
        // awaited.
        m->cloud_Login("u1", "pw");
        QTRY_COMPARE(results.size(), 5);
        QCOMPARE(m->cloudStatus(), 0);
        QVERIFY(!m->cloudWaiting());

        // the deployment's default server when the address is empty
        testsupport::FakeCloud cloud;
        QString error;
        QVERIFY2(cloud.start(scenario(), &error), qPrintable(error));
        m->setCloudServerIP("");
        // An empty address falls back to the CloudDefaultServer setting, pointed here at the fake.
        QSettings().setValue("CloudDefaultServer", cloud.address());
        QVERIFY(m->connectCloudServer());
        QTRY_VERIFY(m->cloudConnection());
        TCPClient *first = m->cloudConnection();
        // a second connect replaces the first
        QVERIFY(m->connectCloudServer());
        // The old connection is dropped at once, before the new one is up.
        QVERIFY(!m->cloudConnection());
        QTRY_VERIFY(m->cloudConnection());
        QVERIFY(m->cloudConnection() != first);
        // Only the new client is left as a child of the manager.
        QTRY_COMPARE(m->findChildren<TCPClient *>().size(), 1);
        // Successful connects add no results.
        QCOMPARE(results.size(), 5);
    }

    // A fake that takes longer to start than a busy machine's short clock still serves.
    void slowStartingFake()
    {
        QJsonObject slow = scenario();
        // readyDelay makes the fake slow to become ready; the login helper has to succeed all the
        // same.
        slow.insert("readyDelay", 12);
        testsupport::FakeCloud cloud;
        QString error;
        QVERIFY2(cloud.start(slow, &error), qPrintable(error));
        auto m = testsupport::freshManager(&m_engine);
        QVERIFY(testsupport::cloudLogin(m.get(), cloud, "u1", "pw"));
    }

    void refusedBeforeSending()
    {
        auto m = testsupport::freshManager(&m_engine);
        testsupport::FakeCloud cloud;
        QString error;
        QVERIFY2(cloud.start(scenario(), &error), qPrintable(error));
        QVERIFY(testsupport::cloudLogin(m.get(), cloud, "u1", "pw"));
        // The login's answer brings the account id of the scenario.
        QCOMPARE(m->cloudId(), 4660u);
        // Empties the fake's record, so the last check sees only what the refusals below might
        // send.
        QVERIFY(cloud.clear());
        QSignalSpy operate(m.get(), &LEDManager::cloudOperate);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        // Operation 0 expects old and new password joined by the system separator; "abc" has none.
        m->cloud_Operate(0, "abc");
        QCOMPARE(operate.size(), 1);
        // Code 8 is the operation reported, and the bad parameter never reaches the server.
        QCOMPARE(operate.at(0).at(0).toInt(), 8);
        QCOMPARE(operate.at(0).at(1).toString(), QString("paraError"));
        // A code that is too long, a name that is too long and an empty device number give three
        // results, each without a request.
        m->cloud_Login(QString(256, 'u'), "pw");
        m->cloud_Register("u", QString(300, 'n'), "pw", "1");
        m->cloud_AddDevice("", "n", 0);
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0).at(1).toString(), QString("paraError"));
        QCOMPARE(results.at(2).at(1).toString(), QString("pleaseInputNumber"));
        // a firmware file too short to describe, and a program with nothing queued
        QTemporaryFile shortFile;
        QVERIFY(shortFile.open());
        shortFile.write("1234567");
        shortFile.close();
        m->cloud_Upload("101", shortFile.fileName(), 2);
        QCOMPARE(results.last().at(1).toString(), QString("readUpgradeFileError"));
        // Without a file the upload sends the queued program; nothing is queued, so it fails at
        // once.
        m->cloud_Upload("101");
        QCOMPARE(results.last().at(1).toString(), QString("SendFailed"));
        QSignalSpy states(m.get(), &LEDManager::sendByNetStateChanged);
        // A missing firmware file is reported once, through the send state of the whole selection
        // text.
        m->cloud_Upload("101,102", "/nonexistent/firmware.bin", 2);
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).at(0).toString(), QString("101,102"));
        QCOMPARE(states.at(0).at(1).toString(), QString("cannotFindUpgradeFile"));
        // Gives any stray frame time to reach the fake before checking that it got none.
        QTest::qWait(200);
        QCOMPARE(cloud.received().size(), 0);
    }

    // An upload of megabytes leaves while the system takes it; requests made meanwhile go
    // out after it, whole, never inside it.
    void requestsBehindALargeUpload()
    {
        QJsonObject digestLog = scenario();
        // With dataLog set to digest, the fake logs the data of a large frame as its length, head
        // and tail.
        digestLog.insert("dataLog", "digest");
        auto m = testsupport::freshManager(&m_engine);
        testsupport::FakeCloud cloud;
        QString error;
        QVERIFY2(cloud.start(digestLog, &error), qPrintable(error));
        QVERIFY(testsupport::cloudLogin(m.get(), cloud, "u1", "pw"));
        QVERIFY(cloud.clear());
        QTemporaryDir dir;
        // 12 MiB whose bytes vary with their position, so a misplaced or repeated chunk changes
        // the head, the tail or the sums.
        QByteArray firmware(12 << 20, 0);
        for (int i = 0; i < firmware.size(); ++i)
            firmware[i] = char((i * 7 + i / 4096) & 0xFF);
        QFile file(dir.filePath("fw.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(firmware);
        file.close();
        QSignalSpy states(m.get(), &LEDManager::sendByNetStateChanged);
        m->setClientNum("101");
        m->cloud_Upload("101", file.fileName(), 1);
        // Both requests are made while the upload is still leaving.
        m->cloud_GetDevices();
        m->cloud_SendData("101", 4, "9");
        // (the device list's answer brings an online check after them)
        QTRY_VERIFY_WITH_TIMEOUT(cloud.received().size() >= 3, 30000);
        const QJsonArray got = cloud.received();
        QCOMPARE(got.at(0)["request"].toString(), QString("UploadData"));
        QCOMPARE(got.at(1)["request"].toString(), QString("GetDevice"));
        QCOMPARE(got.at(2)["request"].toString(), QString("relay"));
        const QJsonObject upload = got.at(0).toObject();
        // The uploaded data starts at the file's fifth byte, as the length and the head show.
        QCOMPARE(upload["dataLength"].toInt(), firmware.size() - 4);
        QCOMPARE(upload["dataHead"].toString(), QString::fromLatin1(firmware.mid(4, 16).toHex()));
        QCOMPARE(upload["dataTail"].toString(), QString::fromLatin1(firmware.right(8).toHex()));
        QCOMPARE(cloud.problems().size(), 0); // lengths and sums of every frame
        // The success state for 101 marks the upload as done.
        QTRY_VERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &s) {
            return s.at(0).toString() == "101" && s.at(1).toString() == "UploadSuccess";
        }));
    }

    void relayedCommands()
    {
        auto m = testsupport::freshManager(&m_engine);
        testsupport::FakeCloud cloud;
        QString error;
        QVERIFY2(cloud.start(scenario(), &error), qPrintable(error));
        QVERIFY(testsupport::cloudLogin(m.get(), cloud, "u1", "pw"));
        QVERIFY(cloud.clear());
        // The frames the relays have to carry, indexed by command type; types 0 and 7 expect an
        // empty payload field, and the clock of type 3 is checked apart.
        KAVCommand c;
        QList<QByteArray> frames;
        QByteArray f;
        frames << QByteArray();
        // Each line builds a frame into f and then appends it to the list.
        c.timerPowerOn(f), frames << f;
        c.timerPowerOff(f), frames << f;
        frames << QByteArray(); // the clock: its bytes change with time
        c.setBright(f, 9), frames << f;
        c.timerPower(f, "1-08:00-20:00"), frames << f;
        c.timerBright(f, "1-08:00-5"), frames << f;
        frames << QByteArray();
        for (int type = 0; type <= 7; ++type) {
            QVERIFY(cloud.clear());
            // Parameters for the types that take one: 4 for the brightness, 5 for the power
            // schedule and 6 for the brightness schedule, matching the frames above.
            const QString para = type == 4 ? "9" : type == 5 ? "1-08:00-20:00" : type == 6 ? "1-08:00-5" : "";
            // empty and non-numeric entries are not devices
            m->cloud_SendData("101,,x,102,", type, para);
            // One relay for each numeric entry, in the order given.
            QTRY_COMPARE(cloud.received("relay").size(), 2);
            const QJsonArray got = cloud.received("relay");
            QCOMPARE(got.at(0).toObject().value("receiver").toInt(), 101);
            QCOMPARE(got.at(1).toObject().value("receiver").toInt(), 102);
            for (const QJsonValue v : got) {
                const QJsonObject e = v.toObject();
                // Each relay is sent from the logged-in account's id, with type 1.
                QCOMPARE(e.value("sender").toInt(), 4660);
                QCOMPARE(e.value("type").toInt(), 1);
                if (type == 3)
                    QVERIFY(e.value("card_clock").toString().startsWith("20"));
                else
                    QCOMPARE(e.value("payload").toString(), QString::fromLatin1(frames.at(type).toHex()));
            }
        }
        // No frame of any type broke the fake's length or sum checks.
        QCOMPARE(cloud.problems().size(), 0);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestCloudLink)
#include "tst_link.moc"
