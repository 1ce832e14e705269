/*
 * Checks the byte layout of the discovery protocol and the controller list's rules. The search and
 * announcement datagrams are rebuilt by hand and compared byte for byte. Hand-laid reply payloads
 * are read back into ControllerReport fields, and joined frames are split and their sums checked.
 * The 64-byte name-and-password block, the list's off-line rule, its three-field stored records
 * and the default timings are covered too; each test stands alone, and those touching the list
 * clear QSettings first.
 */
#include "comm/KAVControllerList.h"
#include "comm/KAVDiscovery.h"
#include "comm/KAVTimings.h"
#include "model/KAVPublicTools.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QtTest>

using testsupport::fromHex;

namespace {

// A reply payload laid out by offset as controllers send it (108 bytes).
QByteArray replyPayload(const QByteArray &numberField, const QByteArray &macField,
                        const QByteArray &name, const QByteArray &password = QByteArray(), int kind = 0x03)
{
    // The fields sit at fixed offsets: number 6–29 (24 bytes), MAC field from 30, name 44–99 (56
    // bytes) and password 100–107 (8 bytes); replace() with the field's own length overwrites in
    // place, so the size stays 108 while a field fits.
    QByteArray p(108, '\0');
    p.replace(0, 4, fromHex("AA55AA55"));
    p[4] = char(0x81);
    p[5] = char(kind);
    p.replace(6, numberField.size(), numberField);
    p.replace(30, macField.size(), macField);
    p.replace(44, name.size(), name);
    // A longer password, such as the 11 bytes in statusReportCarriesThePassword, replaces the last
    // 8 bytes and grows the array to 111; the reader still takes only the 8-byte field.
    p.replace(100, password.size(), password);
    return p;
}

QByteArray framed(QByteArray payload)
{
    // Wraps the payload in place in its rpac frame, the 18-byte header plus payload that
    // framePayloads splits again.
    KAVPublicTools::packRpac(payload, QString(), QString(), 0, 4);
    return payload;
}

} // namespace

// The discovery datagrams and their readers, and the controller list's own rules.
class TestDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void searchDatagramByteForByte_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("port 0x1234") << 0x1234;
        QTest::newRow("port 0xFFEE") << 0xFFEE;
        QTest::newRow("port 1") << 1;
    }
    void searchDatagramByteForByte()
    {
        QFETCH(int, port);
        const int hi = port >> 8, lo = port & 0xFF;
        // The payload's byte sum: AA+55+AA+55+02+24+02+00+04 is 0x022A, plus both port bytes; for
        // port 0x1234 that is 0x0270.
        const int sum = 0x022A + hi + lo;
        // The header sum adds 01, 81 and the length 0B to both halves of the payload sum, kept to
        // one byte: for 0x1234, 01+81+0B+02+70 is 0xFF.
        const int headerSum = (0x01 + 0x81 + 0x0B + (sum >> 8) + (sum & 0xFF)) & 0xFF;
        // Bytes 10–13 hold the payload length, 11 (0x0B), big-endian; with the two sum bytes, the
        // header sum and 0x04 the header is 18 bytes.
        QByteArray expected = QByteArray("rpac") + fromHex("0181000000000000000B");
        expected += char(sum >> 8);
        expected += char(sum & 0xFF);
        expected += char(headerSum);
        expected += char(0x04);
        expected += fromHex("AA55AA550224");
        expected += char(hi);
        expected += char(lo);
        expected += fromHex("020004");
        QCOMPARE(KAVDiscovery::searchDatagram(quint16(port)).toHex(), expected.toHex());
    }

    void announcementPayload_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("payloadHex"); // empty: no datagram
        QTest::newRow("ethernet") << "00:1A:2B:3C:4D:5E"
            << "AA55AA55022016001A2B3C4D5EFFFFFF00000000000A2F000200009C4004";
        // Only a six-byte hardware address gives an announcement; an empty or eight-byte one
        // yields an empty datagram.
        QTest::newRow("tunnel, no hardware address") << "" << "";
        QTest::newRow("eight-byte address") << "00:11:22:33:44:55:66:77" << "";
    }
    void announcementPayload()
    {
        QFETCH(QString, mac);
        QFETCH(QString, payloadHex);
        LocalInterfaceInfo local{QStringLiteral("255.255.255.0"), mac, QHostAddress("10.47.0.2"),
                                 QHostAddress("10.47.0.255")};
        const QByteArray d = KAVDiscovery::announcementDatagram(local, 0x9C40);
        if (payloadHex.isEmpty()) {
            QVERIFY(d.isEmpty());
            return;
        }
        // 18 header bytes and a 30-byte payload, its length 0x1E in bytes 10–13 as in the search
        // datagram; checkRpac then confirms the sums.
        QCOMPARE(d.size(), 18 + 30);
        QCOMPARE(d.mid(10, 4).toHex(), QByteArray("0000001e"));
        QCOMPARE(d.mid(18).toHex().toUpper(), payloadHex.toLatin1());
        QVERIFY(KAVPublicTools::checkRpac(d));
    }

    void searchReplies_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mac");
        // As the expectations show, a leading 03 is a count: the next three bytes are written as
        // lowercase hex without leading zeros, so 1A 2B 07 reads 1a2b7, and a count of 0 gives an
        // empty number.
        QTest::newRow("count form 03 1A 2B 07")
            << replyPayload(fromHex("031A2B07"), QByteArray(1, '\0'), "Hall") << true << "1a2b7" << "Hall" << "";
        QTest::newRow("count 0: empty number")
            << replyPayload(fromHex("00"), QByteArray(1, '\0'), "X") << true << "" << "X" << "";
        // Otherwise the number is text, ending at FF, at the padding or at its 24-byte end; an
        // empty name falls back to the number.
        QTest::newRow("no name: the number")
            << replyPayload("A1B2C3", QByteArray(1, '\0'), "") << true << "A1B2C3" << "A1B2C3" << "";
        // A MAC field starting with 01 carries six bytes, shown dashed in upper case; a single
        // zero byte gives no MAC.
        QTest::newRow("MAC present")
            << replyPayload("A1", fromHex("01001A2B3C4D5E"), "n") << true << "A1" << "n" << "00-1A-2B-3C-4D-5E";
        QTest::newRow("text number ends at FF")
            << replyPayload(fromHex("41FF42"), QByteArray(1, '\0'), "n") << true << "A" << "n" << "";
        QTest::newRow("24-byte number, no terminator")
            << replyPayload(QByteArray(24, 'Z'), fromHex("01414243444546"), "n") << true << QString(24, 'Z')
            << "n" << "41-42-43-44-45-46";
        QTest::newRow("56-byte name does not run into the password")
            << replyPayload("A1", QByteArray(1, '\0'), QByteArray(56, 'N'), "secret99") << true << "A1"
            << QString(56, 'N') << "";
        QTest::newRow("kind 06 is no search reply")
            << replyPayload("A1", QByteArray(1, '\0'), "n", QByteArray(), 0x06) << false << "" << "" << "";
        // A payload too short for its fields is still accepted, with every checked field left
        // empty.
        QTest::newRow("short payload") << fromHex("AA55AA558103") << true << "" << "" << "";
    }
    void searchReplies()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, accepted);
        ControllerReport r;
        QCOMPARE(KAVDiscovery::parseSearchReply(payload, &r), accepted);
        if (!accepted)
            return;
        QFETCH(QString, num);
        QFETCH(QString, name);
        QFETCH(QString, mac);
        QCOMPARE(r.num, num);
        QCOMPARE(r.name, name);
        QCOMPARE(r.mac, mac);
    }

    void statusReportCarriesThePassword()
    {
        ControllerReport r;
        QVERIFY(KAVDiscovery::parseStatusReport(replyPayload("A1", QByteArray(1, '\0'), "Hall", "pw12345678x"), &r));
        // The 8-byte password field cuts pw12345678x to pw123456.
        QCOMPARE(r.cardPwd, QString("pw123456"));
        QCOMPARE(r.name, QString("Hall"));
    }

    void framesOfOneDatagram()
    {
        const QByteArray a = framed(replyPayload("A1", QByteArray(1, '\0'), "one"));
        const QByteArray b = framed(replyPayload("B2", QByteArray(1, '\0'), "two"));
        QCOMPARE(KAVDiscovery::framePayloads(a + b).size(), 2);
        QByteArray corrupt = b;
        corrupt[30] = char(corrupt[30] ^ 0x01); // a payload byte: the sum no longer fits
        const auto kept = KAVDiscovery::framePayloads(a + corrupt + a);
        QCOMPARE(kept.size(), 1); // the rest of the datagram goes with the bad frame
        // A frame missing its last three bytes, and bytes with no rpac header, both yield no
        // payload.
        QCOMPARE(KAVDiscovery::framePayloads(a.left(a.size() - 3)).size(), 0);
        QCOMPARE(KAVDiscovery::framePayloads(QByteArray("garbage")).size(), 0);
    }

    void namePasswordBlock_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("nameBytes");
        // The name gets at most 56 bytes, cut at a whole UTF-8 character: 29 two-byte characters
        // (58 bytes) keep 28; 'a' plus 28 keep 'a' plus 27, 55 bytes with one zero left; 54 ASCII
        // plus a four-byte character keep the 54.
        QTest::newRow("60 ASCII characters cut to 56") << QString(60, 'a') << "12345678" << 56;
        QTest::newRow("two-byte characters cut before a half") << QString(29, QChar(0x00E9)) << "p" << 56;
        QTest::newRow("odd byte left free") << QString("a") + QString(28, QChar(0x00E9)) << "p" << 55;
        QTest::newRow("four-byte character kept whole or not at all")
            << QString(54, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") << "p" << 54;
    }
    void namePasswordBlock()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, nameBytes);
        const QByteArray block = KAVDiscovery::namePasswordBlock(name, password);
        QCOMPARE(block.size(), 64);
        const QByteArray n = block.left(56);
        // With no zero byte the name fills all 56 bytes; otherwise the first zero marks its
        // length.
        QCOMPARE(n.indexOf('\0') < 0 ? 56 : n.indexOf('\0'), nameBytes);
        QVERIFY(name.startsWith(QString::fromUtf8(n.left(nameBytes))));
        QCOMPARE(QString::fromUtf8(n.left(nameBytes)).toUtf8(), n.left(nameBytes)); // valid UTF-8
        // The password takes the last 8 bytes, zero-padded or cut to fit.
        QCOMPARE(block.mid(56), password.toUtf8().leftJustified(8, '\0').left(8));
    }

    // The off-line rule: more than three intervals of silence, never for address keys.
    void offlineRule()
    {
        // Empty settings first, so records stored by earlier tests or runs don't feed the list.
        QSettings().clear();
        KAVPublicTools tools;
        KAVControllerList list(tools);
        auto *a = list.ensure("A1");
        a->olState = 1;
        a->lastSeen = 1000;
        auto *b = list.ensure("B2");
        b->olState = 1;
        b->lastSeen = 1000;
        // B2 counts in 20-second intervals, so it goes off line only past 60 seconds of silence,
        // at 1061; A1 keeps the 10-second interval the checks below count with.
        b->interval = 20;
        // An address key stays on line though it was never seen, since the rule skips such keys.
        auto *ip = list.ensure("10.0.0.50");
        ip->olState = 1;
        QCOMPARE(list.markSilentOffline(1030), QStringList()); // exactly 3 × 10 s: still on line
        QCOMPARE(list.markSilentOffline(1031), QStringList{"A1"});
        // A controller already off line is named again on each later call, not only when its state
        // changes.
        QCOMPARE(list.markSilentOffline(1031), QStringList{"A1"}); // on every tick
        QCOMPARE(list.markSilentOffline(1061), (QStringList{"A1", "B2"}));
        QCOMPARE(ip->olState, 1);
        // Only the address key remains on line.
        QCOMPARE(list.onlineCount(), 1);
    }

    // Every writer leaves an added controller's record as three fields.
    void storedRecordsStayThreeFields_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterName");
        QTest::addColumn<QString>("afterPara");
        // The record is three fields split by '|': a store writes its own field and keeps the
        // others only when the stored text has exactly three fields; any other shape keeps just
        // the first field and clears the rest.
        QTest::newRow("absent") << "" << "|Hall|" << "||1-16-64-32";
        QTest::newRow("three fields") << "x|Old|p0" << "x|Hall|p0" << "x|Old|1-16-64-32";
        QTest::newRow("four fields") << "x|Old|p0|extra" << "x|Hall|" << "x||1-16-64-32";
        QTest::newRow("one field") << "x" << "x|Hall|" << "x||1-16-64-32";
    }
    void storedRecordsStayThreeFields()
    {
        QFETCH(QString, stored);
        QFETCH(QString, afterName);
        QFETCH(QString, afterPara);
        QSettings().clear();
        KAVPublicTools tools;
        KAVControllerList list(tools);
        tools.setStringValue("10.0.0.7", stored);
        list.storeRecordName("10.0.0.7", "Hall");
        QCOMPARE(tools.stringValue("10.0.0.7"), afterName);
        tools.setStringValue("10.0.0.7", stored);
        list.storeRecordPara("10.0.0.7", "1-16-64-32");
        QCOMPARE(tools.stringValue("10.0.0.7"), afterPara);
    }

    void productionTimings()
    {
        // reset() drops any timings put in place by set(), so current() gives the production
        // defaults.
        KAVTimings::reset();
        const KAVTimings t = KAVTimings::current();
        QCOMPARE(t.connectMs, 3000);
        QCOMPARE(t.writeMs, 3000);
        QCOMPARE(t.replyMs, 3000);
        QCOMPARE(t.pollMs, 10000);
        QCOMPARE(t.onlineCheckMs, 3000);
        QCOMPARE(t.searchTickMs, 1000);
        QCOMPARE(t.serverIdleCheckMs, 3000);
    }
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
