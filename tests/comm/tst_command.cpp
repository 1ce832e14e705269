/*
 * Checks that KAVCommand builds each controller frame byte for byte and that
 * LEDManager::checkReplyFrame accepts or rejects reply frames. Each builder fills a caller-owned
 * QByteArray, so every frame is wrapped by built(), which hands the builder a non-empty array.
 * pre() adds the four preamble bytes to the expected hex. Enciphered frames are checked against an
 * external RC5 peer fed the program's key table: the record is enciphered by the peer, and the
 * block in the frame is deciphered back. Tests that change the clock seam rely on cleanup() to
 * reset it.
 */
#include "app/LEDManager.h"
#include "comm/KAVCommand.h"
#include "model/KAVClock.h"
#include "support/TestSupport.h"

using testsupport::fromHex;
using testsupport::toHex;

namespace {

// Records enciphered by the independent RC5 peer with the program's table.
QByteArray peerCrypt(const QByteArray &data, bool decipher)
{
    // The peer gets the key table as comma-separated hex words, so it runs with the same key
    // schedule as KAVCrypto.
    QStringList words;
    for (quint32 w : KAVCrypto().table())
        words << QString::number(w, 16);
    bool ok = false;
    // The peer runs as a child process with the direction, the table and the data in hex as
    // arguments. Its standard output is the result in hex.
    const QByteArray out = testsupport::runPeer(
        "fakecard/rc5.py", {decipher ? "decrypt" : "encrypt", words.join(','), data.toHex()},
        QByteArray(), &ok);
    // On failure the marker text is returned rather than an empty array, so a comparison with an
    // empty record cannot pass by accident.
    return ok ? QByteArray::fromHex(out.trimmed()) : QByteArray("peer failed");
}

// Builds an expected frame: the fixed four-byte preamble, then the bytes written as spaced hex.
QByteArray pre(const char *spacedHex)
{
    return fromHex("AA 55 AA 55") + fromHex(spacedHex);
}

// Runs a builder lambda on a fresh array and returns the frame it wrote, so a frame can be placed
// straight into a data row.
template <typename F>
QByteArray built(F build)
{
    QByteArray out("stale bytes"); // every builder starts from an empty array
    build(out);
    return out;
}

} // namespace

// The frames of the controller protocol, byte for byte as the protocol tables give them.
class TestCommand : public QObject
{
    Q_OBJECT

private slots:
    // clockFrame fixes KAVClock; resetting after every test keeps later tests on the real clock.
    void cleanup() { KAVClock::reset(); }

    // One row per builder call. Each row holds the frame built by KAVCommand and the bytes the
    // protocol expects.
    void frames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        // A single command object serves every row, because no builder depends on earlier calls.
        KAVCommand c;
        // Plain mode, so the Wi-Fi name and password rows show their text instead of an enciphered
        // block.
        c.setEncrypt(0);
        using B = QByteArray &;
        // The lambda captures nothing; newRow needs a C string name, and the two arrays follow it.
        auto row = [](const char *name, const QByteArray &frame, const QByteArray &expected) {
            QTest::newRow(name) << frame << expected;
        };
        row("probe", built([&](B o) { c.probe(o); }), pre("00 00 FF 04"));
        // Only the low byte is sent: 300 is 0x12C, so the frame carries 2C.
        row("setBright 300", built([&](B o) { c.setBright(o, 300); }), pre("00 00 0A 2C 04"));
        // Mode 1 maps to FF and mode 2 to 00.
        row("brightening 1", built([&](B o) { c.brightening(o, 1); }), pre("00 00 0B FF 04"));
        row("brightening 2", built([&](B o) { c.brightening(o, 2); }), pre("00 00 0B 00 04"));
        row("setFrequency", built([&](B o) { c.setFrequency(o, 3); }), pre("00 00 86 03 04"));
        row("powerOn", built([&](B o) { c.powerOn(o); }), pre("00 00 08 04"));
        row("powerOff", built([&](B o) { c.powerOff(o); }), pre("00 00 09 04"));
        // A disabled schedule: every time slot is FF.
        row("timerPowerOn", built([&](B o) { c.timerPowerOn(o); }), pre("00 00 0D FF FF FF FF FF FF FF FF FF 04"));
        row("timerPowerOff", built([&](B o) { c.timerPowerOff(o); }), pre("00 00 0D 00 00 00 00 FF FF FF FF 00 04"));
        // With both entries disabled the frame matches timerPowerOn.
        row("timerPower both disabled", built([&](B o) { c.timerPower(o, "0,06:00,12:00|0,14:00,18:00"); }),
            pre("00 00 0D FF FF FF FF FF FF FF FF FF 04"));
        // Hours go out as plain byte values: 06:00 is 06 00 and 18:00 is 12 00.
        row("timerPower over midnight", built([&](B o) { c.timerPower(o, "1,18:00,06:00|0,14:00,18:00"); }),
            pre("00 00 0D 06 00 12 00 FF FF FF FF 04 04"));
        // Two enabled entries fill all four time pairs: 14:00 is 0E 00 and 18:00 is 12 00.
        row("timerPower two entries", built([&](B o) { c.timerPower(o, "1,06:00,12:00|1,14:00,18:00"); }),
            pre("00 00 0D 06 00 0C 00 0E 00 12 00 0A 04"));
        row("timerPower equal times: off first", built([&](B o) { c.timerPower(o, "1,12:00,12:00"); }),
            pre("00 00 0D 0C 00 0C 00 FF FF FF FF 04 04"));
        // Only two entries fit in the frame, so the third one is ignored.
        row("timerPower third entry dropped", built([&](B o) { c.timerPower(o, "1,06:00,07:00|1,08:00,09:00|1,01:00,02:00"); }),
            pre("00 00 0D 06 00 07 00 08 00 09 00 0A 04"));
        // Flags 1010 pick the first and third entries. Each level is stored as 255 minus the
        // level: level 0 gives FF and level 5 gives FA. Unused slots are FF.
        row("timerBright", built([&](B o) { c.timerBright(o, "1010|06:00,08:30,12:00,20:15|0,3,5,15"); }),
            pre("00 00 0C 06 00 FF 0C 00 FA FF FF FF FF FF FF 04"));
        // The frame has four slots, so the fifth flag and entry have no effect: levels 0 to 3
        // become FF, FE, FD, FC.
        row("timerBright fifth flag dropped", built([&](B o) { c.timerBright(o, "11111|01:00,02:00,03:00,04:00,05:00|0,1,2,3,4"); }),
            pre("00 00 0C 01 00 FF 02 00 FE 03 00 FD 04 00 FC 04"));
        // The last argument picks between two command codes: true gives 0F and false gives 1A.
        row("closeWiFi direct", built([&](B o) { c.closeWiFi(o, 1, true); }), pre("00 00 0F 01 04"));
        row("closeWiFi lan", built([&](B o) { c.closeWiFi(o, 0, false); }), pre("00 00 1A 00 04"));
        row("initialization", built([&](B o) { c.initialization(o, 2); }), pre("00 00 1B 02 04"));
        row("initCard", built([&](B o) { c.initCard(o); }), pre("00 00 98 A5 04"));
        row("readProgramHeader", built([&](B o) { c.readProgramHeader(o); }), pre("00 00 0E 01 04"));
        row("readProgramSetting", built([&](B o) { c.readProgramSetting(o); }), pre("00 00 0E 02 04"));
        row("readSetting", built([&](B o) { c.readSetting(o); }), pre("00 00 82 04"));
        row("readVersion", built([&](B o) { c.readVersion(o); }), pre("00 00 83 04"));
        row("readParams", built([&](B o) { c.readParams(o); }), pre("00 00 AC 02 00 00 00 00 00 00 01 00 04"));
        row("readMemory13", built([&](B o) { c.readMemory13(o); }), pre("00 00 AC 01 00 00 00 0D 00 00 00 04 04"));
        row("readMemory33", built([&](B o) { c.readMemory33(o); }), pre("00 00 AC 01 00 00 00 21 00 00 00 04 04"));
        // A 20-byte block holding 0 to 19, so every byte's position shows up in the frame.
        QByteArray block(20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i);
        // The frame carries block bytes 15 to 18 (0F 10 11 12).
        row("dataCheck", built([&](B o) { c.dataCheck(o, block); }), pre("00 00 78 E1 00 00 00 00 0F 10 11 12"));
        // With only 17 bytes, indices 15 and 16 are present and the missing two are sent as zeros.
        row("dataCheck short block", built([&](B o) { c.dataCheck(o, block.left(17)); }), pre("00 00 78 E1 00 00 00 00 0F 10 00 00"));
        // Type 1 and type 2 use different headers. Only the first four of the five data bytes
        // appear in both.
        row("upgrade type 1", built([&](B o) { c.upgrade(o, fromHex("00 01 02 03 04"), 1); }), pre("00 00 70 E1 00 00 00 00 00 01 02 03"));
        row("upgrade type 2", built([&](B o) { c.upgrade(o, fromHex("00 01 02 03 04"), 2); }), pre("02 41 00 00 00 00 00 00 01 02 03"));
        row("setScanPara", built([&](B o) { c.setScanPara(o, "1,2,3,4"); }), pre("00 00 97 08 01 02 03 04 07 04"));
        row("setScanPara empty", built([&](B o) { c.setScanPara(o, ""); }), pre("00 00 97 08 00 00 04"));
        // The trailing check byte is kept to a single byte.
        row("setScanPara check wraps", built([&](B o) { c.setScanPara(o, "9,9,200,100"); }), pre("00 00 97 08 09 09 C8 64 2C 04"));
        row("testScan", built([&](B o) { c.testScan(o, fromHex("01 02")); }), pre("00 00 97 05 01 02 04"));
        row("testPattern 0", built([&](B o) { c.testPattern(o, 0); }), pre("00 00 97 01 04"));
        row("testPattern 1", built([&](B o) { c.testPattern(o, 1); }), pre("00 00 97 04 04"));
        row("testPattern 2", built([&](B o) { c.testPattern(o, 2); }), pre("00 00 97 0C 04"));
        row("tracingPoint", built([&](B o) { c.tracingPoint(o, 2); }), pre("00 00 97 0B 04"));
        row("testWeiTiao 0", built([&](B o) { c.testWeiTiao(o, 0); }), pre("00 00 87 01 04"));
        row("testWeiTiao 1", built([&](B o) { c.testWeiTiao(o, 1); }), pre("00 00 87 03 01 04"));
        row("testWeiTiao 5", built([&](B o) { c.testWeiTiao(o, 5); }), pre("00 00 87 03 02 04"));
        // The value goes out as two bytes, high byte first: 300 gives 01 2C.
        row("testSetWeiTiao", built([&](B o) { c.testSetWeiTiao(o, 300); }), pre("00 00 87 02 01 2C 04"));
        row("programmerCommand", built([&](B o) { c.programmerCommand(o, "(2)129_(2)1_0;(2)129_(2)3_0"); }),
            pre("00 00 16 00 00 00 0E 00 05 00 81 00 01 00 00 05 00 81 00 03 00 04"));
        row("programmerCommand zero and empty widths", built([&](B o) { c.programmerCommand(o, "(3)0_(0)5_7"); }),
            pre("00 00 16 00 00 00 06 00 04 00 00 00 07 04"));
        row("changeWifiName plain", built([&](B o) { c.changeWifiName(o, "Hall"); }), pre("00 00 80 04 48 61 6C 6C 04"));
        // A plain password shorter than eight characters is padded with '~' to eight.
        row("changeWifiPwd plain padded", built([&](B o) { c.changeWifiPwd(o, "abc"); }),
            pre("00 00 77 08") + "abc~~~~~" + fromHex("04"));
        // Twelve characters are sent unpadded, with length 0C.
        row("changeWifiPwd plain 12", built([&](B o) { c.changeWifiPwd(o, "abcdefghijkl"); }),
            pre("00 00 77 0C") + "abcdefghijkl" + fromHex("04"));
        // The length byte counts UTF-8 bytes, not characters: "Café" is five bytes because é takes
        // two.
        row("changeWifiName plain UTF-8 bytes counted", built([&](B o) { c.changeWifiName(o, QString::fromUtf8("Café")); }),
            pre("00 00 80 05 43 61 66 C3 A9 04"));
        // The port goes out high byte first: 36996 is 0x9084.
        row("search", built([&](B o) { c.search(o, 36996); }), pre("02 24 90 84 02 00 04"));
        row("lanQuery", built([&](B o) { c.lanQuery(o); }), pre("02 32"));
        row("readConfig", built([&](B o) { c.readConfig(o, 0xA2, 8); }), pre("02 32 A2 08 04"));
        // Key 0 asks for the whole list of configuration items in a single frame.
        row("readConfig all", built([&](B o) { c.readConfig(o, 0, 8); }),
            pre("02 32 9F 03 A2 08 A3 18 A4 18 A5 10 A6 10 A7 04 A8 0C A0 01 A1 18 04"));
        row("heartbeat", built([&](B o) { c.heartbeat(o); }), pre("02 33"));
        // The overload that returns the frame must match the one that fills an array.
        row("heartbeat value", c.heartbeat(), pre("02 33"));
        // The field order is mask, gateway, own address, then DNS, each four bytes, after a
        // leading 00. That makes the 0x11 = 17 bytes the length byte states.
        row("setClientIP static", built([&](B o) { c.setClientIP(o, "192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8.4.4"); }),
            pre("02 33 01 11 00 FF FF FF 00 C0 A8 01 01 C0 A8 01 0A 08 08 04 04 00 04"));
        // An empty DNS is sent as four zero bytes.
        row("setClientIP no DNS", built([&](B o) { c.setClientIP(o, "10.0.0.5", "255.0.0.0", "10.0.0.1", ""); }),
            pre("02 33 01 11 00 FF 00 00 00 0A 00 00 01 0A 00 00 05 00 00 00 00 00 04"));
        // All-empty addresses mean automatic configuration: the 17 bytes of the field are all FF.
        row("setClientIP automatic", built([&](B o) { c.setClientIP(o, "", "", "", ""); }),
            pre("02 33 01 11") + QByteArray(17, '\xFF') + fromHex("00 04"));
        // Four address bytes, then the port high byte first: 36998 is 0x9086.
        row("setServerIP", built([&](B o) { c.setServerIP(o, "192.168.0.20", 36998); }),
            pre("02 33 02 06 C0 A8 00 14 90 86 00 04"));
        // The alias field is always 0x38 = 56 bytes: 6 text bytes plus 50 zero bytes.
        row("setAlias", built([&](B o) { c.setAlias(o, "Hall A"); }),
            pre("02 33 05 38") + QByteArray("Hall A") + QByteArray(50, '\0') + fromHex("04"));
        const QString sixty = QString("0123456789").repeated(6);
        // At most 49 text bytes are kept, followed by 7 zeros to fill the 56.
        row("setAlias 60 characters", built([&](B o) { c.setAlias(o, sixty); }),
            pre("02 33 05 38") + sixty.left(49).toLatin1() + QByteArray(7, '\0') + fromHex("04"));
        // 30 two-byte characters: 24 of them (48 bytes) fit, never half of the 25th.
        const QString accents = QString(QChar(0xE9)).repeated(30);
        // é takes two bytes in UTF-8, so 24 of them make 48 bytes. The 25th would need 50 and is
        // dropped whole, which leaves 8 zeros.
        row("setAlias cut at a character", built([&](B o) { c.setAlias(o, accents); }),
            pre("02 33 05 38") + accents.left(24).toUtf8() + QByteArray(8, '\0') + fromHex("04"));
        // "a" then four-byte characters: 1 + 4 * 12 = 49 bytes fit exactly.
        const QString emoji = QString("a") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(13);
        // left(25) is "a" plus 12 surrogate pairs, that is 12 four-byte characters. Pairs are
        // never split.
        row("setAlias surrogate pairs whole", built([&](B o) { c.setAlias(o, emoji); }),
            pre("02 33 05 38") + emoji.left(25).toUtf8() + QByteArray(7, '\0') + fromHex("04"));
    }
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        // Comparing hex strings gives readable failure output instead of raw bytes.
        QCOMPARE(toHex(frame), toHex(expected));
    }

    // A fresh command object starts with enciphering on (flag 1) and carries the fixed reply tail.
    void replyTailAndFlag()
    {
        KAVCommand c;
        QCOMPARE(toHex(c.replyTail()), toHex(fromHex("A5 00 A5 00")));
        QCOMPARE(c.encrypt(), 1);
    }

    // One row per case: the moment to encode and the frame it must give.
    void clockFrame_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QByteArray>("expected");
        // Order: second, minute, hour, day, month, weekday, year minus 2000. 23:59:58 gives 3A 3B
        // 17, and Sunday is 00.
        QTest::newRow("sunday") << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58))
                                << pre("00 00 07 3A 3B 17 0D 0C 00 1A 04");
        // Monday is weekday 01. 2026 is 1A.
        QTest::newRow("monday") << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1))
                                << pre("00 00 07 01 00 00 0E 0C 01 1A 04");
        // Saturday is 06, and 2000 gives a year byte of 00.
        QTest::newRow("saturday 2000") << QDateTime(QDate(2000, 1, 1), QTime(12, 30, 0))
                                       << pre("00 00 07 00 1E 0C 01 01 06 00 04");
        // 2255 is the last year that fits the byte: 255 is FF.
        QTest::newRow("year 2255") << QDateTime(QDate(2255, 6, 1), QTime(1, 2, 3))
                                   << pre("00 00 07 03 02 01 01 06 05 FF 04");
    }
    // Builds the frame for an explicit moment, then again through the clock seam. The two must be
    // equal.
    void clockFrame()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QByteArray, expected);
        KAVCommand c;
        QByteArray out;
        // out is reused across both calls, so the second builder must replace the first frame, not
        // add to it.
        c.correctTime(out, moment);
        QCOMPARE(toHex(out), toHex(expected));
        KAVClock::setFixed(moment); // the form without a moment reads the clock seam
        c.correctTime(out);
        QCOMPARE(toHex(out), toHex(expected));
    }

    // which chooses the builder: 0 for the name, 1 for the password, 2 for the hotspot password.
    // The record is the plaintext the cipher must receive.
    void encipheredFrames_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("subCommand");
        QTest::addColumn<QByteArray>("record");
        // Record layout: CA, the text length, then the text, padded with zeros to a multiple of 8.
        // 2 + 6 = 8 needs no padding.
        QTest::newRow("name, 8-byte record, no padding") << 0 << "abcdef" << fromHex("80") << fromHex("CA 06") + "abcdef";
        // 2 + 7 = 9 bytes, padded with 7 zeros to 16.
        QTest::newRow("name, 9-byte record, 7 zeros") << 0 << "abcdefg" << fromHex("80") << fromHex("CA 07") + QByteArray("abcdefg") + QByteArray(7, '\0');
        // Enciphering keeps the '~' padding to eight, so the record is 2 + 8 + 6 zeros = 16.
        QTest::newRow("password padded to 8") << 1 << "abc" << fromHex("90") << fromHex("CA 08") + QByteArray("abc~~~~~") + QByteArray(6, '\0');
        QTest::newRow("hotspot password") << 2 << "12345678" << fromHex("C0") << fromHex("CA 08") + QByteArray("12345678") + QByteArray(6, '\0');
        // An empty text still gives one 8-byte block.
        QTest::newRow("hotspot password empty") << 2 << "" << fromHex("C0") << fromHex("CA 00 00 00 00 00 00 00");
    }
    // Enciphers the expected record with the peer and checks the frame around it. Then it
    // deciphers the block in the frame and checks that it gives the record back.
    void encipheredFrames()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(QByteArray, subCommand);
        QFETCH(QByteArray, record);
        KAVCommand c; // the encrypt flag starts at 1
        QByteArray out;
        // Each builder returns false if it refuses the input. Every row here must be accepted.
        const bool ok = which == 0 ? c.changeWifiName(out, text)
                      : which == 1 ? c.changeWifiPwd(out, text) : c.setWiFiAccessPwd(out, text);
        QVERIFY(ok);
        const QByteArray block = peerCrypt(record, false);
        // The byte after the sub-command is the block length, so the frame holds 9 header bytes,
        // the block and one end byte.
        QCOMPARE(toHex(out), toHex(pre("00 00 89") + subCommand + char(block.size()) + block + fromHex("04")));
        // mid(9, size - 10) cuts off the 9-byte header and the end byte, leaving only the block.
        QCOMPARE(toHex(peerCrypt(out.mid(9, out.size() - 10), true)), toHex(record));
    }

    // The hotspot password is enciphered whatever the flag says.
    void hotspotPasswordAlwaysEnciphered()
    {
        // Even with the flag at 0, sub-command C0 carries a 16-byte (0x10) block and not plain
        // text.
        KAVCommand c;
        c.setEncrypt(0);
        QByteArray out;
        QVERIFY(c.setWiFiAccessPwd(out, "12345678"));
        // Only the header is compared, since the block bytes depend on the cipher.
        QCOMPARE(toHex(out.left(9)), toHex(pre("00 00 89 C0 10")));
    }

    // answerChallenge rewrites the received frame in place into the answer.
    void challengeAnswer()
    {
        KAVCommand c;
        // A challenge frame: 9 bytes, an enciphered block whose first 4 bytes are the
        // challenge, one end byte.
        const QByteArray challengeBlock = fromHex("DE AD BE EF 01 02 03 04");
        // The challenge block sits between the 9-byte header and the end byte.
        const QByteArray received = fromHex("A5 00 5A 00 00 00 59 89 08") + peerCrypt(challengeBlock, false) + fromHex("AC");
        QByteArray frame = received;
        QVERIFY(c.answerChallenge("40719263", frame));
        // Answer record: the 4 challenge bytes, the length 08, the 8-byte password, then 3 zeros
        // to make 16 bytes.
        const QByteArray record = fromHex("DE AD BE EF 08") + QByteArray("40719263") + QByteArray(3, '\0');
        const QByteArray block = peerCrypt(record, false);
        QCOMPARE(toHex(frame), toHex(pre("00 00 89 A1") + char(block.size()) + block + fromHex("04")));

        // Plain mode: the frame stays as received.
        c.setEncrypt(0);
        // The same received frame is used again, because the first call overwrote frame.
        frame = received;
        QVERIFY(c.answerChallenge("40719263", frame));
        // With enciphering off, the call succeeds and the frame is left untouched.
        QCOMPARE(frame, received);
    }

    // Inputs whose length byte would wrap, or frames that hold no challenge: no frame.
    void refusals_data()
    {
        // which 3 means answerChallenge. encrypt sets the flag, and accepted says whether the
        // length byte can hold the size.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("encrypt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const QString a255 = QString(255, 'a');
        // 255 bytes is the largest plain length a single byte can hold.
        QTest::newRow("plain name 255 bytes") << 0 << 0 << a255 << true;
        QTest::newRow("plain name 256 bytes") << 0 << 0 << a255 + "a" << false;
        // 128 two-byte characters make 256 bytes, so the limit counts bytes, not characters.
        QTest::newRow("plain name 128 two-byte chars") << 0 << 0 << QString(128, QChar(0xE9)) << false;
        QTest::newRow("plain password 256 bytes") << 1 << 0 << a255 + "a" << false;
        // 2 + 246 = 248 is already a multiple of 8, so the block length 248 fits in a byte.
        QTest::newRow("enciphered name 246 bytes, block 248") << 0 << 1 << QString(246, 'a') << true;
        // 2 + 247 = 249 pads to 256, which does not fit.
        QTest::newRow("enciphered name 247 bytes, block 256") << 0 << 1 << QString(247, 'a') << false;
        // The hotspot password is always enciphered, so 247 bytes fails here just as in the
        // enciphered name row.
        QTest::newRow("hotspot 247 bytes") << 2 << 0 << QString(247, 'a') << false;
        // 4 + 1 + 250 = 255 pads to 256, so it is refused. 4 + 1 + 243 = 248 is accepted.
        QTest::newRow("answer 250 bytes, block 256") << 3 << 1 << QString(250, 'a') << false;
        QTest::newRow("answer 243 bytes, block 248") << 3 << 1 << QString(243, 'a') << true;
    }
    void refusals()
    {
        QFETCH(int, which);
        QFETCH(int, encrypt);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        KAVCommand c;
        c.setEncrypt(encrypt);
        // Starts non-empty so the test can show that a refusal clears the output.
        QByteArray out("stale");
        bool ok = false;
        switch (which) {
        case 0: ok = c.changeWifiName(out, text); break;
        case 1: ok = c.changeWifiPwd(out, text); break;
        case 2: ok = c.setWiFiAccessPwd(out, text); break;
        default:
            // A well-formed challenge frame with an all-zero block, standing in for a received
            // one.
            out = fromHex("A5 00 5A 00 00 00 59 89 08 00 00 00 00 00 00 00 00 AC");
            ok = c.answerChallenge(text, out);
        }
        QCOMPARE(ok, accepted);
        // A refused call leaves an empty array and never a partial frame.
        QCOMPARE(out.isEmpty(), !accepted);
        if (accepted) { // the length byte matches what follows it
            const bool enciphered = which >= 2 || encrypt == 1;
            // The length byte is at index 8 when a sub-command byte precedes it (enciphered) and
            // at index 7 for plain frames. It must equal the bytes between it and the end byte.
            QCOMPARE(int(quint8(out.at(enciphered ? 8 : 7))), out.size() - (enciphered ? 10 : 9));
        }
    }

    // Frames too short to hold a full 8-byte challenge block.
    void malformedChallenges_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << fromHex("A5 00 5A 00 00 00 59 89 08 AC");
        // Seven bytes between the header and the end byte cannot make a block.
        QTest::newRow("partial block") << fromHex("A5 00 5A 00 00 00 59 89 08 01 02 03 04 05 06 07 AC");
    }
    void malformedChallenges()
    {
        QFETCH(QByteArray, frame);
        KAVCommand c;
        QVERIFY(!c.answerChallenge("40719263", frame));
        // A rejected challenge also empties the frame, so no stale bytes can go out.
        QVERIFY(frame.isEmpty());
    }

    // Command text in which "(n)" gives an item width. The frame's length field limits the total
    // size.
    void programmerCommandTooLong()
    {
        KAVCommand c;
        QByteArray out("stale");
        // A single 70000-wide item cannot fit.
        QVERIFY(!c.programmerCommand(out, "(70000)1"));
        QVERIFY(out.isEmpty());
        // Each item fits alone, but together they do not, so the check is on the total.
        QVERIFY(!c.programmerCommand(out, "(40000)1;(40000)2"));
        QVERIFY(out.isEmpty());
        QVERIFY(c.programmerCommand(out, "(65533)1"));
        // 4 preamble bytes, 5 header bytes, two 2-byte fields, the 65533 data bytes and the end
        // byte.
        QCOMPARE(out.size(), 4 + 5 + 2 + 2 + 65533 + 1);
    }

    // Each row gives a reply, the command code it should answer, and whether it is accepted.
    void replyCheck_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("accepted");
        // A valid reply with a two-byte body (01 02). Index 10 holds the command code 82.
        const QByteArray good = fromHex("A5 00 5A 01 02 A5 00 A5 00 AC 82 88 00");
        QTest::newRow("accepted") << good << 0x82 << true;
        QTest::newRow("accepted, last byte free") << fromHex("A5 00 5A 01 02 A5 00 A5 00 AC 82 88 7F") << 0x82 << true;
        QTest::newRow("accepted, empty body") << fromHex("A5 00 5A A5 00 A5 00 AC 82 88 00") << 0x82 << true;
        // Only the low byte of the code is compared: 0x182 matches 82.
        QTest::newRow("code compared as a byte") << good << 0x182 << true;
        QTest::newRow("wrong command code") << good << 0x83 << false;
        // Eight bytes is shorter than any accepted reply.
        QTest::newRow("8 bytes") << fromHex("A5 00 5A 00 AC 82 88 00") << 0x82 << false;
        QTest::newRow("empty") << QByteArray() << 0x82 << false;
        // The list skips body bytes 3 and 4, the code byte 10 (covered by the code rows) and the
        // final byte, which is free.
        const int fixed[] = {0, 1, 2, 5, 6, 7, 8, 9, 11};
        for (int i : fixed) {
            QByteArray bad = good;
            // XOR with 0x40 changes a single fixed byte while keeping the length.
            bad[i] = char(bad.at(i) ^ 0x40);
            QTest::newRow(qPrintable(QString("byte %1 wrong").arg(i))) << bad << 0x82 << false;
        }
    }
    void replyCheck()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, command);
        QFETCH(bool, accepted);
        const QByteArray before = reply;
        // The checker is static. The frame must be left unchanged after the call.
        QCOMPARE(LEDManager::checkReplyFrame(reply, command), accepted);
        QCOMPARE(reply, before);
    }
};

// Defines main for this QObject test.
SORVANE_TEST_MAIN(TestCommand)
#include "tst_command.moc"
