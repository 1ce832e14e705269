/*
 * Exercises KAVScreen's parameter record. The record is a list of byte-sized entries whose first
 * two entries give the count of those that follow. It is tested both as comma text (paraString,
 * setParaString) and as bytes (paraBytes, scanTestBytes). Every test builds its screens against
 * the KAVSettings catalogue made in initTestCase, then checks setters, accessors and summaries at
 * fixed indexes of the record: 5–8 hold the two dimensions as high and low bytes, 12 oe, 13 data
 * polarity, 30 card code, 31 work mode and 40–42 the colour order. Refused texts must leave the
 * screen as it was, and byte output is compared with an external peer script and with
 * hand-computed checksums.
 */
#include <QTemporaryDir>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

// A parameter text of n entries whose two leading fields hold n − 2.
static QString record(int n, int fill = 0)
{
    // Builds n comma fields: the count n − 2 split into a high byte (>> 8) and a low byte (&
    // 0xFF), then the entries. For example, record(64) starts "0,62,2,3", and record(65540) gets a
    // high byte of 65538 >> 8 = 256, which is no byte.
    QStringList f;
    f << QString::number((n - 2) >> 8) << QString::number((n - 2) & 0xFF);
    // With no fill, i % 251 keeps every filler entry below 251, so only entries a test overwrites
    // reach 251..255.
    for (int i = 2; i < n; ++i)
        f << QString::number(fill ? fill : i % 251);
    return f.join(',');
}

class TestScreen : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

private slots:
    // Built once with an empty path and parented to the test object, so it lives for the whole
    // run; the tests read its built-in cards and scans.
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void newFullColourScreen()
    {
        // A full-colour screen given -1 as scan gets scan 41, work mode 1, a colour count of 2 and
        // the textured background; the other screen below, also given -1, gets scan 2 and work
        // mode 0.
        KAVScreen s(catalogue, 1, true, -1, 128, 64);
        QCOMPARE(s.scanNumber(), 41);
        QCOMPARE(s.workMode(), 1);
        QCOMPARE(s.colorCount(), 2);
        QVERIFY(s.isFullColor());
        QCOMPARE(s.ScanType, QString("all"));
        QCOMPARE(s.modbusBaudRate, QString("9600"));
        QCOMPARE(s.modbusSlaveAddress, 1);
        QCOMPARE(s.modbusSlaveResponseTime, QString("50"));
        QVERIFY(s.useBKXCZ());
        QCOMPARE(s.width(), 128);
        QCOMPARE(s.height(), 64);
        QVERIFY(s.isConfigValid());
        QCOMPARE(s.cardNames().value(0), QString("Auto"));
        QVERIFY(s.programs.isEmpty());

        KAVScreen sd(catalogue, 2, false, -1, 64, 32);
        QCOMPARE(sd.scanNumber(), 2);
        QCOMPARE(sd.workMode(), 0);
        QVERIFY(!sd.useBKXCZ()); // only full-colour screens use the textured background
    }

    void rotationRoundTrip()
    {
        KAVScreen s(catalogue, 1, true, -1, 128, 32);
        // Rotation 1 swaps the stored dimensions: this 128 × 32 screen writes 32 into fields 5–6
        // and 128 into 7–8.
        s.setRotate(1);
        const QString text = s.paraString(false);
        const QStringList f = text.split(',');
        QCOMPARE(f.mid(5, 4), QStringList({"0", "32", "0", "128"}));
        // Starting from 8 × 8 shows that the size read back comes from the text, swapped back to
        // 128 × 32 by the stored rotation.
        KAVScreen back(catalogue, 1, true, -1, 8, 8);
        QVERIFY(back.setParaString(text));
        QCOMPARE(back.width(), 128);
        QCOMPARE(back.height(), 32);
        QCOMPARE(back.rotate(), 1);
        // Writing again yields the identical text, so nothing is lost in either direction.
        QCOMPARE(back.paraString(false), text);
    }

    void recordBytesAgainstPeer_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("xcz");
        QTest::addColumn<int>("rotation");
        // Rows vary the record length (64, 80, 57 entries), the rotation and the background flag;
        // "big values" pairs the shortest record here with rotation 3.
        QTest::newRow("64 entries") << 64 << false << 0;
        QTest::newRow("64, textured background") << 64 << true << 0;
        QTest::newRow("rotated") << 80 << false << 1;
        QTest::newRow("big values") << 57 << true << 3;
    }
    void recordBytesAgainstPeer()
    {
        QFETCH(int, entries);
        QFETCH(bool, xcz);
        QFETCH(int, rotation);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        // Each row starts from a synthetic record whose count matches its length, then pins full
        // colour, the rotation, a size of 1·256 + 44 = 300 by 96, and 255 at index 10, the grey
        // level.
        QStringList f = record(entries, 0).split(',');
        f[32] = "2"; // full colour
        f[29] = QString::number(rotation);
        f[5] = "1"; f[6] = "44"; f[7] = "0"; f[8] = "96"; // 300 × 96
        f[10] = "255";
        QVERIFY(s.setParaString(f.join(',')));
        // Applied after the text is read, so every row decides the flag the byte record is built
        // with.
        s.setUseBKXCZ(xcz);
        const QByteArray bytes = s.paraBytes();
        // The byte record is one byte longer than the entries it carries.
        QCOMPARE(bytes.size(), entries + 1);
        bool ok = false;
        // The peer rebuilds the bytes from the same text and flag and prints them as hex, so any
        // difference in order, length or the trailing byte fails the comparison.
        const QByteArray peer = testsupport::runPeer("screenrecord.py", {xcz ? "1" : "0"},
                                                     s.paraString(false).toLatin1(), &ok);
        QVERIFY(ok);
        QCOMPARE(QString::fromLatin1(bytes.toHex()), QString::fromLatin1(peer.trimmed()));
    }

    void rejectedTexts_data()
    {
        QTest::addColumn<QString>("text");
        // record(39) is well formed but one entry short of record(40), the shortest record
        // shortestRecordReadsNothingPastItsEnd accepts.
        QTest::newRow("39 fields") << record(39);
        // replace(0, 4, …) rewrites the leading "0,62": "0,61" claims one entry fewer than follow,
        // and "1,62" claims 256 + 62 = 318.
        QTest::newRow("count too small") << QString(record(64)).replace(0, 4, "0,61");
        QTest::newRow("count too large") << QString(record(64)).replace(0, 4, "1,62");
        QTest::newRow("empty") << QString();
        // Hostile records: every entry is one byte, so a number outside 0..255 anywhere
        // refuses the whole text, and no count or size is computed from such a number.
        auto with = [](int n, int index, const QString &value) {
            QStringList f = record(n).split(',');
            f[index] = value;
            return f.join(',');
        };
        QTest::newRow("huge high count") << with(40, 0, "99999999");
        // 16777216 is 2^24, so shifted eight bits into the high part of a 32-bit count it becomes
        // 0; the replace puts 38 back as the low count after it.
        QTest::newRow("high count that wraps to 0 in 32 bits") << with(40, 0, "16777216").replace(0, 13, "16777216,38");
        QTest::newRow("huge low count") << with(64, 1, "2147483647");
        QTest::newRow("negative count") << with(64, 0, "-1");
        // Unlike the non-numeric fields of acceptedEdgeTexts, which read as 0, a number too large
        // for 64 bits refuses the whole text.
        QTest::newRow("count past 64 bits") << with(64, 0, "99999999999999999999999");
        QTest::newRow("width high byte 300") << with(64, 5, "300");
        QTest::newRow("width that overflows") << with(64, 5, "16777216");
        QTest::newRow("height past 64 bits") << with(64, 8, "-99999999999999999999");
        QTest::newRow("scan number high byte") << with(64, 3, "2147483647");
        QTest::newRow("grey level 300") << with(64, 10, "300");
        QTest::newRow("negative entry") << with(64, 40, "-3");
        QTest::newRow("last entry 256") << with(64, 63, "256");
        // 65540 fields carry 65538 entries, whose high count byte would be 256.
        QTest::newRow("more fields than two bytes count") << record(65540);
    }
    void rejectedTexts()
    {
        QFETCH(QString, text);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        // Captured before the refused text so the comparisons below can show that a failed
        // setParaString changes nothing, with size and the default scan 41 also unchanged.
        const QString before = s.paraString(false);
        QVERIFY(!s.setParaString(text));
        QCOMPARE(s.paraString(false), before);
        QCOMPARE(s.width(), 64);
        QCOMPARE(s.height(), 32);
        QCOMPARE(s.scanNumber(), 41);
    }

    // What the record may hold: fields that are no number read as 0, and the largest
    // sizes the two bytes carry.
    void acceptedEdgeTexts()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        QStringList f = s.paraString(false).split(',');
        // 255,255 in both halves gives the largest two-byte size, 255·256 + 255 = 65535; "+255"
        // shows that a leading plus still reads as a number.
        f[5] = "255"; f[6] = "255"; f[7] = "+255"; f[8] = "255";
        // Indexes 3–4 hold the scan number in the same way, so it also reaches 65535.
        f[3] = "255"; f[4] = "255";
        // A non-number at 12 (oe) and an empty field at 13 (data polarity) read as 0 without
        // refusing the text.
        f[12] = "x";
        f[13] = "";
        QVERIFY(s.setParaString(f.join(',')));
        QCOMPARE(s.width(), 65535);
        QCOMPARE(s.height(), 65535);
        QCOMPARE(s.scanNumber(), 65535);
        QCOMPARE(s.oe(), 0);
        QCOMPARE(s.dataPolarity(), 0);
        // Cloud summary: 1 here where the dual screen in summaries has 0, then scan, width and
        // height.
        QCOMPARE(s.cloudScreenPara(), QString("1-65535-65535-65535"));
    }

    // Setters keep every entry a byte, as the record that carries it would.
    void settersKeepBytes()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        // Each setter keeps only the low byte: 300 & 0xFF = 44, -1 becomes 255, 256 + 7 becomes 7,
        // and the order 256, 2147483647, -2 becomes 0, 255, 254.
        s.setOe(300);
        s.setDataPolarity(-1);
        s.setCardCode(256 + 7);
        s.setColorOrder("256,2147483647,-2");
        s.setWidth(70000); // two bytes: 70000 - 65536
        // Two-byte sizes wrap the same way, so -1 becomes 65535.
        s.setHeight(-1);
        const QVector<int> &p = s.parameters();
        QCOMPARE(p.at(12), 44);
        QCOMPARE(p.at(13), 255);
        QCOMPARE(p.at(30), 7);
        QCOMPARE(p.mid(40, 3), QVector<int>({0, 255, 254}));
        QCOMPARE(s.width(), 4464);
        QCOMPARE(s.height(), 65535);
        // Every entry must stay in 0..255, the same range setParaString demands of a text.
        for (int v : p)
            QVERIFY2(v >= 0 && v <= 255, qPrintable(QString::number(v)));
        KAVScreen back(catalogue, 1, true, -1, 8, 8);
        // A fresh screen accepting the text shows that the wrapped values still form a valid
        // record.
        QVERIFY(back.setParaString(s.paraString(false)));
    }

    void shortestRecordReadsNothingPastItsEnd()
    {
        KAVScreen s(catalogue, 1, false, -1, 64, 32);
        QStringList f = record(40).split(',');
        f[32] = "1"; // dual colour: the order entries 40, 41 lie past the end
        QVERIFY(s.setParaString(f.join(',')));
        // 40 entries is the shortest accepted record, so the colour order indexes 40–42 are not in
        // it.
        QCOMPARE(s.parameters().size(), 40);
        // With the order entries absent, the colour way reads 0.
        QCOMPARE(s.colorWay(), 0);
        s.setColorWay(1);
        s.setColorOrder("2,1,0");
        // Neither colour setter writes past the end, so the record keeps its 40 entries.
        QCOMPARE(s.parameters().size(), 40);
        // The missing order reads as 0,0,0; with true the summary has ten fields (nine '|')
        // because it adds the work mode, and without it nine.
        QVERIFY(s.simpleScanPara(true).contains("|0,0,0|"));
        QCOMPARE(s.simpleScanPara(true).count('|'), 9);
        QCOMPARE(s.simpleScanPara(false).count('|'), 8);
        // 40 entries plus the trailing byte make 41.
        QCOMPARE(s.paraBytes().size(), 41);
    }

    void byteFields()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        QStringList f = s.paraString(false).split(',');
        // Index 20 holds two decimal digits: in 45 the 4 is hxy(false) and the 5 is hxy(true).
        f[20] = "45";
        f[28] = QString::number(0x3F);
        QVERIFY(s.setParaString(f.join(',')));
        // setHxy(true, 3) replaces the ones digit, 45 → 43; setHxy(false, 2) below replaces the
        // tens digit, 43 → 23.
        s.setHxy(true, 3);
        QCOMPARE(s.hxyPara(), 43);
        QCOMPARE(s.hxy(true), 3);
        QCOMPARE(s.hxy(false), 4);
        s.setHxy(false, 2);
        QCOMPARE(s.hxyPara(), 23);
        // Index 28 starts at 0x3F; setting lock 1 changes only its low four bits, giving 0x31.
        s.setSettingLock(1);
        QCOMPARE(s.parameters().at(28), 0x31);
        QCOMPARE(s.settingLock(), 1);
        s.setSmsp(true);
        QVERIFY(s.smsp());
        s.setCpStatus(true);
        QVERIFY(s.cpStatus());
        // After both flags are set, index 17 reads 4.
        QCOMPARE(s.parameters().at(17), 4);
        // For full colour, way 3 writes the order 1,2,0 and the order 2,1,0 reads back as way 5;
        // summaries shows way 2 as 1,0,2.
        s.setColorWay(3);
        QCOMPARE(s.colorWay(), 3);
        QCOMPARE(s.parameters().mid(40, 3), QVector<int>({1, 2, 0}));
        s.setColorOrder("2,1,0");
        QCOMPARE(s.colorWay(), 5);
    }

    void summaries()
    {
        KAVScreen s(catalogue, 1, true, -1, 128, 32);
        s.setRotate(1);
        s.setOe(1);
        s.setColorWay(2);
        // Fields with true: card code, scan, work mode, the two stored dimensions (32 then 128
        // because of rotation), colour order, data polarity, oe, setting lock, and 2 for full
        // colour where the dual screen below has 1; false drops the work mode.
        QCOMPARE(s.simpleScanPara(true), QString("0|41|1|32|128|1,0,2|0|1|0|2"));
        QCOMPARE(s.simpleScanPara(false), QString("0|41|32|128|1,0,2|0|1|0|2"));
        // The cloud summary keeps width before height even while the screen is rotated.
        QCOMPARE(s.cloudScreenPara(), QString("1-41-128-32"));

        s.setCardCode(64);
        s.setDataPolarity(1);
        s.setSettingLock(1);
        s.setOe(0);
        s.setWorkMode(4);
        s.setRotate(0);
        // Unrotated, the dimensions read 128|32, and card 64, work mode 4, polarity 1, oe 0 and
        // lock 1 each appear in their own field.
        QCOMPARE(s.simpleScanPara(true), QString("64|41|4|128|32|1,0,2|1|0|1|2"));
        QCOMPARE(s.simpleScanPara(false), QString("64|41|128|32|1,0,2|1|0|1|2"));

        KAVScreen dual(catalogue, 1, false, 41, 96, 16);
        // The dual screen's defaults: order 0,1,0, polarity 0, oe 0, a setting lock field of 1 and
        // a last field of 1.
        QCOMPARE(dual.simpleScanPara(true), QString("0|41|0|96|16|0,1,0|0|0|1|1"));
        QCOMPARE(dual.cloudScreenPara(), QString("0-41-96-16"));
    }

    void cardChangeKeepsTheScreen()
    {
        KAVScreen s(catalogue, 1, true, -1, 160, 80);
        s.setRotate(1);
        s.setSmsp(true);
        // a card that does not support the current scan
        const auto &cards = catalogue->cards(1);
        int target = -1;
        // Searches from index 1 for a card whose scan list is not empty and lacks the current
        // scan, so the card change must move the scan.
        for (int i = 1; i < cards.size() && target < 0; ++i) {
            const QStringList scans = catalogue->scanNumbers(1, cards.at(i).num, "all");
            if (!scans.isEmpty() && !scans.contains(QString::number(s.scanNumber())))
                target = i;
        }
        if (target < 0)
            QSKIP("every card of the built-in catalogue supports the default scan");
        const QStringList allowed = catalogue->scanNumbers(1, cards.at(target).num, "all");
        const int mode = s.workMode();
        // The card change moves the scan onto one the card allows and keeps size, rotation and
        // smsp; the work mode is compared only when the new card still offers that many modes.
        s.setCardIndex(target);
        QCOMPARE(s.cardCode(), cards.at(target).num);
        QVERIFY(allowed.contains(QString::number(s.scanNumber())));
        QCOMPARE(s.scanNumber(), allowed.contains("41") ? 41 : allowed.first().toInt());
        QCOMPARE(s.width(), 160);
        QCOMPARE(s.height(), 80);
        QCOMPARE(s.rotate(), 1);
        QVERIFY(s.smsp());
        if (mode < s.workModes().size())
            QCOMPARE(s.workMode(), mode);
        // The pin text comes from the catalogue entry at the same card index.
        QCOMPARE(s.extIOPins, catalogue->cardExtInfo(1, target).value(0));
    }

    void cardPastTheEndReadsNothing()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        // An index far past the card list gives code 0 and empty pin and module texts.
        s.setCardIndex(100000);
        QCOMPARE(s.cardCode(), 0);
        QVERIFY(s.extIOPins.isEmpty() && s.extModules.isEmpty());
    }

    void cardChangeWithNoScanLeftKeepsTheScan()
    {
        KAVScreen s(catalogue, 1, false, -1, 64, 32);
        s.setWorkMode(3);
        s.ScanType = "1/99"; // no scan of any card has this type
        // With no scans of that type there is nothing to move to, so the card change below leaves
        // scan 2 in place.
        QVERIFY(s.scanNumbers().isEmpty());
        const int one = catalogue->cardIndex(0, 1); // a card that offers one work mode
        s.setCardIndex(one);
        QCOMPARE(s.cardCode(), 1);
        QCOMPARE(s.scanNumber(), 2);
        QCOMPARE(s.width(), 64);
        QCOMPARE(s.workMode(), 0);
    }

    void extendedInputs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("written");
        // Text form "pins;function": pins are comma-separated key.value items kept in a map and
        // written back sorted by key.
        QTest::newRow("two pins") << "1.on,2.off;x" << 2 << "x" << "1.on,2.off;x";
        QTest::newRow("no semicolon") << "1.on,2.off" << 0 << "" << ";";
        QTest::newRow("empty") << "" << 0 << "" << ";";
        // Items without exactly two dot-separated parts, such as "junk" and "3.a.b", are dropped
        // one by one while the rest are kept.
        QTest::newRow("bad items skipped") << "1.on,junk,3.a.b;y" << 1 << "y" << "1.on;y";
        QTest::newRow("keys sorted") << "b.2,a.1;" << 2 << "" << "a.1,b.2;";
        // Without exactly one semicolon, the map and the function text are cleared and ";" is
        // written.
        QTest::newRow("two semicolons") << "1.on;x;y" << 0 << "" << ";";
    }
    void extendedInputs()
    {
        QFETCH(QString, text);
        QFETCH(int, entries);
        QFETCH(QString, function);
        QFETCH(QString, written);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        // Setting "9.z;old" first shows that a text without a valid split clears the earlier value
        // instead of keeping it.
        s.setExtendedIOPara("9.z;old");
        s.setExtendedIOPara(text);
        QCOMPARE(s.extIOMap.size(), entries);
        QCOMPARE(s.extIOText, function);
        QCOMPARE(s.extendedIOPara(), written);
    }

    // The delivered full-colour work modes: values for indexes 9, 10, 11, 14, 15 and
    // whether the textured background may stay.
    void workModes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<bool>("xcz");
        // Rows 1 and 3 keep the textured background and rows 0, 4 and 5 clear it; 6 and -1 lie
        // outside the table and store mode 0 with mode 0's values.
        QTest::newRow("0") << 0 << 0 << QVector<int>{0, 0, 0, 1, 0} << false;
        QTest::newRow("1") << 1 << 1 << QVector<int>{0, 0, 0, 0, 0} << true;
        QTest::newRow("3") << 3 << 3 << QVector<int>{0, 3, 1, 0, 8} << true;
        QTest::newRow("4") << 4 << 4 << QVector<int>{1, 5, 3, 2, 8} << false;
        QTest::newRow("5") << 5 << 5 << QVector<int>{1, 7, 5, 2, 8} << false;
        QTest::newRow("past the end") << 6 << 0 << QVector<int>{0, 0, 0, 1, 0} << false;
        QTest::newRow("negative") << -1 << 0 << QVector<int>{0, 0, 0, 1, 0} << false;
    }
    void workModes()
    {
        QFETCH(int, index);
        QFETCH(int, stored);
        QFETCH(QVector<int>, values);
        QFETCH(bool, xcz);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        // A default full-colour screen starts with the flag on, so every row shows whether its
        // mode clears it.
        QVERIFY(s.useBKXCZ());
        s.setWorkMode(index);
        QCOMPARE(s.workMode(), stored);
        const QVector<int> &p = s.parameters();
        QCOMPARE((QVector<int>{p[9], p[10], p[11], p[14], p[15]}), values);
        // grayLevel reads index 10, the second of the five values.
        QCOMPARE(s.grayLevel(), values.at(1));
        QCOMPARE(s.canBoth(), xcz);
        QCOMPARE(s.useBKXCZ(), xcz);
        // Index 14 reads 3 while the textured background is in use, in the byte record
        // always, in the text only when asked for.
        QCOMPARE(s.paraString(true).split(',').at(14).toInt(), xcz ? 3 : values.at(3));
        QCOMPARE(s.paraString(false).split(',').at(14).toInt(), values.at(3));
        QCOMPARE(int(quint8(s.paraBytes().at(14))), xcz ? 3 : values.at(3));
        // A cleared flag stays cleared under a mode that would allow it.
        s.setWorkMode(1);
        QCOMPARE(s.useBKXCZ(), xcz);
    }

    // A stored work mode the card does not offer falls back; the card's pin and function
    // texts come from the catalogue.
    void storedWorkModeAndCardTexts_data()
    {
        QTest::addColumn<bool>("fullColor");
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<int>>("values"); // empty: as the text had them
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("functions");
        const QString pins = "S1.3,S2.2,S3.1,S4.0", functions = "1,1,1,1,1,1";
        // Full-colour modes the card lacks (9 on card 0, 6 on card 64) fall back to mode 1 with
        // mode 1's values, where setWorkMode in workModes falls to 0; the one-mode card falls to
        // 0.
        QTest::newRow("full colour, past the end") << true << 0 << 9 << 1 << QVector<int>{0, 0, 0, 0, 0} << "" << "";
        QTest::newRow("full colour, offered") << true << 0 << 5 << 5 << QVector<int>() << "" << "";
        QTest::newRow("card with pins") << true << 64 << 6 << 1 << QVector<int>{0, 0, 0, 0, 0} << pins << functions;
        QTest::newRow("one-mode card") << false << 1 << 3 << 0 << QVector<int>{0, 0, 0, 2, 0} << "" << "";
        QTest::newRow("single colour, offered") << false << 0 << 4 << 4 << QVector<int>() << "" << "";
    }
    void storedWorkModeAndCardTexts()
    {
        QFETCH(bool, fullColor);
        QFETCH(int, card);
        QFETCH(int, stored);
        QFETCH(int, mode);
        QFETCH(QVector<int>, values);
        QFETCH(QString, pins);
        QFETCH(QString, functions);
        KAVScreen s(catalogue, 1, fullColor, -1, 64, 32);
        // Card 64 is used first because it has pin and function texts, so the rows show them
        // replaced or cleared after the text is read.
        s.setCardIndex(catalogue->cardIndex(fullColor ? 1 : 0, 64)); // texts to be replaced
        QStringList f = s.paraString(false).split(',');
        f[30] = QString::number(card);
        f[31] = QString::number(stored);
        QVERIFY(s.setParaString(f.join(',')));
        // setParaString takes the card from index 30 and the mode from 31, then takes pin and
        // function texts from the catalogue for that card.
        QCOMPARE(s.cardCode(), card);
        QCOMPARE(s.workMode(), mode);
        // Offered modes keep the five values the text carried.
        if (values.isEmpty())
            values = {f[9].toInt(), f[10].toInt(), f[11].toInt(), f[14].toInt(), f[15].toInt()};
        const QVector<int> &p = s.parameters();
        QCOMPARE((QVector<int>{p[9], p[10], p[11], p[14], p[15]}), values);
        QCOMPARE(s.extIOPins, pins);
        QCOMPARE(s.extModules, functions);
    }

    void scanChangeKeepsTheScreen()
    {
        KAVScreen s(catalogue, 2, true, -1, 160, 80);
        s.setCardIndex(catalogue->cardIndex(1, 64)); // supports scans 1 and 41
        QCOMPARE(s.cardCode(), 64);
        s.setWorkMode(3);
        s.setRotate(1);
        s.setSmsp(true);
        // 64 entries under scan 41, so the record size follows the scan.
        QCOMPARE(s.parameters().size(), 64);

        // An unknown scan number falls to scan 1, whose record is 264 entries: {1,6} counts 1·256
        // + 6 = 262 after the two count entries.
        s.setScan(123456); // not in the table: the class's first scan, number 1
        QCOMPARE(s.scanNumber(), 1);
        QCOMPARE(s.parameters().size(), 264);
        QCOMPARE(s.parameters().mid(0, 2), QVector<int>({1, 6})); // 262 entries follow
        QCOMPARE(s.cardCode(), 64);
        QCOMPARE(s.width(), 160);
        QCOMPARE(s.height(), 80);
        QCOMPARE(s.rotate(), 1);
        QVERIFY(s.smsp());
        QCOMPARE(s.parameters().at(27) & 0xFE, 16); // the other bits from the scan default
        QCOMPARE(s.workMode(), 3);
        // Work mode 3 and its values 0,3,1 survive the scan change.
        QCOMPARE(s.parameters().mid(9, 3), QVector<int>({0, 3, 1}));
        QCOMPARE(s.extIOPins, QString("S1.3,S2.2,S3.1,S4.0"));

        s.setScan(41);
        QCOMPARE(s.scanNumber(), 41);
        // Back on scan 41 the count is 0,62, and rotation still stores height 80 before width 160.
        QCOMPARE(s.parameters().mid(0, 2), QVector<int>({0, 62}));
        QCOMPARE(s.paraString(false).split(',').mid(5, 4), QStringList({"0", "80", "0", "160"}));
    }

    void colourOrdersByColourType()
    {
        KAVScreen single(catalogue, 1, false, 2, 64, 32);
        // Single colour has a colour count of 0, so both colour setters below leave every entry
        // unchanged and the way stays 0.
        QCOMPARE(single.colorCount(), 0);
        const QVector<int> before = single.parameters();
        single.setColorWay(1);
        single.setColorOrder("2,1,0");
        QCOMPARE(single.parameters(), before);
        QCOMPARE(single.colorWay(), 0);

        KAVScreen dual(catalogue, 1, false, 41, 64, 32);
        QCOMPARE(dual.colorCount(), 1);
        QCOMPARE(dual.colorWay(), 0);
        // Dual colour has its own order list: way 1 is 1,0,0 and way 0 is 0,1,0.
        dual.setColorWay(1);
        QCOMPARE(dual.parameters().mid(40, 3), QVector<int>({1, 0, 0}));
        QCOMPARE(dual.colorWay(), 1);
        dual.setColorWay(7); // past the end of the list: its first order
        QCOMPARE(dual.parameters().mid(40, 3), QVector<int>({0, 1, 0}));
        dual.setColorOrder("1,0"); // only three parts are taken
        QCOMPARE(dual.colorWay(), 0);
        dual.setColorOrder("1,0,2");
        QCOMPARE(dual.parameters().mid(40, 3), QVector<int>({1, 0, 2}));
        // The way still reads 1 with a third entry of 2, as it does for 1,0,0.
        QCOMPARE(dual.colorWay(), 1);

        // The test record of a dual-colour screen keeps the default work-mode values and
        // takes a two-entry order.
        QByteArray out;
        // After the card code come width, height, scan, work mode, colour way, then the values for
        // index 20 and index 28, as scanTestRecord shows; 65535 goes out as FF FF for each
        // dimension.
        dual.scanTestBytes(0, 65535, 65535, 41, 2, 1, 0, 0, out);
        // 90 bytes: a count of 0x57 = 87 entries, plus the two count bytes and the trailing
        // checksum.
        QCOMPARE(out.size(), 90);
        QCOMPARE(testsupport::toHex(out.mid(0, 2)), QString("00 57"));
        QCOMPARE(testsupport::toHex(out.mid(5, 4)), QString("FF FF FF FF"));
        QCOMPARE((QVector<int>{out[9], out[10], out[11], out[14], out[15]}), QVector<int>({0, 0, 0, 2, 0}));
        QCOMPARE(quint8(out[31]), quint8(2));
        // Dual way 1 gives 01 00 00, matching the dual list above.
        QCOMPARE(testsupport::toHex(out.mid(40, 3)), QString("01 00 00"));
    }

    void scanTestRecord()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        QByteArray out;
        // Card 7 goes to index 30, width 256 = 0x0100 and height 48 = 0x30 to 5–8, 23 to index 20,
        // 0x11 to index 28, and colour way 2 becomes 1,0,2.
        s.scanTestBytes(7, 256, 48, 41, 1, 2, 23, 0x11, out);
        const QStringList def = catalogue->scanPara(1, 41).split(',');
        // One byte per field of the catalogue's scan 41 text, plus the checksum byte.
        QCOMPARE(out.size(), def.size() + 1);
        QCOMPARE(quint8(out[30]), quint8(7));
        QCOMPARE(testsupport::toHex(out.mid(5, 4)), QString("01 00 00 30"));
        QCOMPARE(quint8(out[20]), quint8(23));
        QCOMPARE(quint8(out[28]), quint8(0x11));
        QCOMPARE(testsupport::toHex(out.mid(40, 3)), QString("01 00 02"));
        // The checksum is the low byte of the sum of every byte after the two count bytes, not
        // counting itself.
        quint32 sum = 0;
        for (int i = 2; i < out.size() - 1; ++i)
            sum += quint8(out[i]);
        QCOMPARE(quint8(out.back()), quint8(sum & 0xFF));
        QCOMPARE(s.scanNumber(), 41); // the screen itself is unchanged
    }

    // A full-colour screen's test record takes the chosen work mode's five values of the
    // full-colour table at bytes 9, 10, 11, 14 and 15; 12 and 13 stay as the scan has them.
    void scanTestRecordWorkModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("bytes9to15");
        QTest::newRow("0") << 0 << "00 00 00 00 00 01 00";
        QTest::newRow("3") << 3 << "00 03 01 00 00 00 08";
        QTest::newRow("4") << 4 << "01 05 03 00 00 02 08";
        QTest::newRow("5") << 5 << "01 07 05 00 00 02 08";
        // A mode past the table gives mode 0's values, while index 31 still carries the 9 that was
        // passed.
        QTest::newRow("past the end: mode 0") << 9 << "00 00 00 00 00 01 00";
    }
    void scanTestRecordWorkModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, bytes9to15);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        s.setOe(1);
        s.setDataPolarity(1); // the screen's own values do not enter the test record
        QByteArray out;
        s.scanTestBytes(0, 64, 32, 41, mode, 0, 0, 0, out);
        // 65 = 62 entries + 2 count bytes + the checksum.
        QCOMPARE(out.size(), 65);
        QCOMPARE(testsupport::toHex(out.mid(9, 7)), bytes9to15);
        QCOMPARE(quint8(out[31]), quint8(mode));
    }

    // A scan record too short to hold its own count keeps its bytes.
    void scanTestRecordShortScan_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("bytes");
        // Fewer than two fields keep their bytes, then a checksum of 0 over no entries follows
        // ("7" gives 07 00). From two fields on, the first two are rewritten as the count of the
        // rest: "7,9,5" gives 00 01, then 05, then the checksum 05.
        QTest::newRow("no field") << "" << "00 00";
        QTest::newRow("one field") << "7" << "07 00";
        QTest::newRow("two fields") << "7,9" << "00 00 00";
        QTest::newRow("three fields") << "7,9,5" << "00 01 05 05";
    }
    void scanTestRecordShortScan()
    {
        QFETCH(QString, para);
        QFETCH(QString, bytes);
        QTemporaryDir dir;
        QFile file(dir.filePath("short.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"ScanSD": [{"code": 2, "para": "%1"}], "cardSD": []})")
                       .arg(para).toUtf8());
        file.close();
        // The only scan, code 2, comes from the file written above; the test requires load to
        // return 0 before using it.
        KAVSettings settings(dir.path() + "/none/");
        QCOMPARE(settings.load(file.fileName()), 0);
        KAVScreen s(&settings, 1, false, 2, 64, 32);
        QByteArray out;
        s.scanTestBytes(0, 64, 32, 2, 0, 0, 0, 0, out);
        QCOMPARE(testsupport::toHex(out), bytes);
    }
};

SORVANE_TEST_MAIN(TestScreen)
#include "tst_screen.moc"
