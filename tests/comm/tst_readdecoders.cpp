/*
 * Feeds hand-built controller replies straight into the decoders and compares the texts they give
 * back, with no socket involved. Block and memoryAnswer build the two reply shapes: a zero-filled
 * settings block patched at chosen offsets, and a memory-read answer framed around its address,
 * length and data. The settings, stored-screen and network rows expect an exact text, and an empty
 * text means the reply was refused. The block-read tests drive KAVBlockRead through locate, head,
 * begin, then nextRequest and take until complete, with a lambda that plays the controller's
 * memory.
 */
#include "app/LEDManager.h"
#include "comm/KAVBlockRead.h"
#include "comm/KAVNetworkSettings.h"
#include "comm/KAVSettingsReply.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

// A settings block (the parameter read's answer) of 0x50 bytes, every field at its offset.
struct Block
{
    // Unset offsets stay zero, so each row writes only the bytes its case is about.
    QByteArray b = QByteArray(0x50, '\0');
    // Returns itself so a row can chain several patches before taking .b.
    Block &at(int offset, const QByteArray &bytes)
    {
        // Same-size replace overwrites in place, so the block keeps its 0x50 bytes while offset
        // plus length stays inside it.
        b.replace(offset, bytes.size(), bytes);
        return *this;
    }
    // The int is cut to a char, so 255 - 12 becomes the byte 0xF3 (243).
    Block &at(int offset, int byte) { return at(offset, QByteArray(1, char(byte))); }
};

// Each int keeps only its low 8 bits through the char conversion.
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray out;
    for (int x : v)
        out.append(char(x));
    return out;
}

// A memory-read answer: A5 00 5A, address, length, data, 12 trailing bytes.
QByteArray memoryAnswer(quint32 address, const QByteArray &data)
{
    QByteArray a = bytes({0xA5, 0x00, 0x5A});
    // Address and data length follow the three-byte header big-endian at offsets 3 and 7, so the
    // data starts at offset 11.
    KAVPublicTools::writeBigEndian(a, 3, int(address), 4);
    KAVPublicTools::writeBigEndian(a, 7, data.size(), 4);
    a.append(data);
    // These 4 zero bytes and the fixed 8-byte tail make the 12 trailing bytes; blockRefusals
    // alters the tail's third-last byte to show that the reader checks it.
    a.append(QByteArray(4, '\0'));
    a.append(bytes({0xA5, 0x00, 0xA5, 0x00, 0xAC, 0x01, 0x88, 0x00}));
    return a;
}

quint32 be32(const QByteArray &b, int i)
{
    // Requests carry the address at offset 8 and the length at offset 12, which the lambdas read
    // with this.
    return KAVPublicTools::readBigEndian(b.constData() + i, 4);
}

} // namespace

// The decoders of what controllers return, without sockets: the settings texts, the stored
// screen parameters, the block arithmetic of read-back and the phone-message list.
class TestReadDecoders : public QObject
{
    Q_OBJECT
private slots:
    // Read types by the rows' names: 0 brightness, 1 timer power, 2 timer brightness, 3
    // brightening, 5 heartbeat, 6 Wi-Fi delay, 7 frequency; direct is the hotspot link, false the
    // LAN.
    void settingText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("text");
        // Brightness is stored as 255 minus the level: 243 at 0x34 reads as 12.
        QTest::newRow("brightness") << Block().at(0x34, 255 - 12).b << 0 << true << "12";
        // Nine 0xFF bytes from 0x2B through the flag byte at 0x33 leave both schedules unset, and
        // the decoder falls back to 06:00–12:00 and 14:00–18:00 with both flags 0.
        QTest::newRow("no schedule") << Block().at(0x2B, QByteArray(9, char(0xFF))).b << 1 << true << "0,06:00,12:00|0,14:00,18:00";
        // bits 0101: both schedules hold their off time first, both flags on
        QTest::newRow("bits 0101") << Block()
                                          .at(0x33, 0x05)
                                          .at(0x2B, bytes({18, 30, 7, 5}))
                                          .at(0x2F, bytes({23, 0, 20, 15}))
                                          .b
                                   << 1 << true << "1,07:05,18:30|1,20:15,23:00";
        // bits 0001: only schedule B is swapped; flag A on, flag B off
        QTest::newRow("bits 0001") << Block()
                                          .at(0x33, 0x01)
                                          .at(0x2B, bytes({7, 5, 18, 30}))
                                          .at(0x2F, bytes({23, 0, 20, 15}))
                                          .b
                                   << 1 << true << "1,07:05,18:30|0,20:15,23:00";
        // One 0xFF at 0x2B unsets schedule A alone; B still decodes its four bytes, here in stored
        // order with 0x33 at 0.
        QTest::newRow("schedule A unset") << Block().at(0x33, 0x00).at(0x2B, 0xFF).at(0x2F, bytes({1, 2, 3, 4})).b
                                          << 1 << true << "0,06:00,12:00|0,01:02,03:04";
        // An hour byte of 0xFF turns a step off: with all four off the mask is 0000 and times and
        // levels are the defaults.
        QTest::newRow("brightness steps off") << Block().at(0x11, 0xFF).at(0x14, 0xFF).at(0x17, 0xFF).at(0x1A, 0xFF).b
                                              << 2 << true << "0000|06:00,12:00,18:00,21:00|7,2,0,7";
        // Steps are three bytes each, 3 apart from 0x11: hour, minute, 255 minus level. Step 1
        // gives 05:09 and 3, step 3 gives 19:45 and 15, and steps 2 and 4 keep their defaults.
        QTest::newRow("brightness steps 1 and 3")
            << Block().at(0x11, bytes({5, 9, 255 - 3})).at(0x14, 0xFF).at(0x17, bytes({19, 45, 255 - 15})).at(0x1A, 0xFF).b
            << 2 << true << "1010|05:09,12:00,19:45,21:00|3,2,15,7";
        QTest::newRow("brightening on") << Block().at(0x43, 2).b << 3 << true << "1";
        QTest::newRow("brightening off") << Block().b << 3 << true << "0";
        // The heartbeat is a framed reply, not a settings block; its value 30 is byte 9 (0x1E).
        QByteArray heartbeat = bytes({0xAA, 0x55, 0xAA, 0x55, 0xF0, 0x02, 0x32, 0x03, 0x01, 0x1E, 0x04, 0x00});
        QTest::newRow("heartbeat 12 bytes") << heartbeat << 5 << false << "30";
        // Only a reply of exactly 12 bytes decodes: one byte less or one more gives the empty
        // text.
        QTest::newRow("heartbeat 11 bytes") << heartbeat.left(11) << 5 << false << "";
        QTest::newRow("heartbeat 13 bytes") << heartbeat + '\0' << 5 << false << "";
        // The delay sits at 0x42 on the direct link and at 0x49 on the LAN, where 255 is passed
        // through as a number.
        const QByteArray wifi = Block().at(0x42, 30).at(0x49, 255).b;
        QTest::newRow("wifi delay direct") << wifi << 6 << true << "30";
        QTest::newRow("wifi delay LAN keeps 255") << wifi << 6 << false << "255";
        // Frequency is stored as 255 minus it, at 0x23.
        QTest::newRow("frequency") << Block().at(0x23, 255 - 4).b << 7 << true << "4";
        // A 4-byte reply ends before 0x23, so the frequency reads as 255 minus 0.
        QTest::newRow("short block reads zeros") << QByteArray(4, '\0') << 7 << true << "255";
    }
    void settingText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, type);
        QFETCH(bool, direct);
        QFETCH(QString, text);
        QCOMPARE(KAVSettingsReply::text(reply, type, direct), text);
    }

    // The stored screen parameters: whole blocks give 11 parts, broken ones nothing.
    void storedScreenText_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("text");
        // The count at bytes 0–1 holds size minus 3 (43), and the last byte is the low 8 bits of
        // the sum of bytes 2 to 44.
        QByteArray b(46, '\0');
        KAVPublicTools::writeBigEndian(b, 0, b.size() - 3, 2);
        // Three big-endian words, scan 16, width 320 (0x0140) and height 32, become parts 2, 4 and
        // 5 of the text.
        b.replace(3, 6, bytes({0x00, 0x10, 0x01, 0x40, 0x00, 0x20}));
        b[12] = 1;
        b[13] = 0;
        b[28] = 1;
        b[29] = 2;
        // Byte 30 (0xCF) is the first part of the text, 207.
        b[30] = char(0xCF);
        b[31] = 3;
        b[32] = 2;
        // Bytes 40–42 give the sixth part, 0,2,1.
        b.replace(40, 3, bytes({0, 2, 1}));
        int sum = 0;
        for (int i = 2; i < b.size() - 1; ++i)
            sum += quint8(b.at(i));
        b[b.size() - 1] = char(sum);
        QTest::newRow("whole") << b << "207|16|3|320|32|0,2,1|2|1|1|0|2";
        QByteArray wrongCount = b;
        // A count one higher disagrees with the length, and that alone empties the text.
        wrongCount[1] = char(wrongCount.at(1) + 1);
        QTest::newRow("wrong count") << wrongCount << "";
        QByteArray wrongSum = b;
        // Byte 45 is the checksum, so changing it breaks the sum.
        wrongSum[45] = char(wrongSum.at(45) + 1);
        QTest::newRow("wrong sum") << wrongSum << "";
        QByteArray shortBlock(20, '\0');
        // Count 17 equals 20 - 3, and the all-zero bytes sum to the zero last byte, so only the
        // short length refuses this block.
        shortBlock[1] = 17;
        QTest::newRow("20 bytes") << shortBlock << "";
    }
    void storedScreenText()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, text);
        QCOMPARE(KAVSettingsReply::storedScreenText(block), text);
        // A decoded text must have 11 parts, so a decoder that drops a field fails here as well.
        if (!text.isEmpty())
            QCOMPARE(text.split('|').size(), 11);
    }

    // Piece sizes of a block read: L + 6 bytes, at most 8169 per piece on the direct link,
    // 282 minus the number's length on the local network.
    void blockPieces_data()
    {
        QTest::addColumn<quint32>("total");
        QTest::addColumn<int>("largest");
        QTest::addColumn<QList<int>>("pieces");
        // 2 × 8169 + 3662 = 20000: two full pieces on the direct link, then the rest.
        QTest::newRow("direct 20000") << quint32(20000) << KAVBlockRead::largestPiece(true, "A1B2C3D4")
                                      << QList<int>{8169, 8169, 3662};
        // An 8-character number gives 282 - 8 = 274 per piece on the LAN: 274 + 274 + 52 = 600.
        QTest::newRow("LAN 8-character number, 600")
            << quint32(600) << KAVBlockRead::largestPiece(false, "A1B2C3D4") << QList<int>{274, 274, 52};
        // Total 7 is the 6 head bytes plus one data byte, all read in one piece.
        QTest::newRow("one byte") << quint32(7) << 8169 << QList<int>{7};
    }
    void blockPieces()
    {
        QFETCH(quint32, total);
        QFETCH(int, largest);
        QFETCH(QList<int>, pieces);
        // The head lies at 0x40: the two bytes 00 01, then the 4-byte count of the data after it,
        // so total is that count plus 6.
        const quint32 at = 0x40;
        QByteArray memory(int(at), '\0');
        memory.append(bytes({0x00, 0x01}));
        KAVPublicTools::writeBigEndian(memory, memory.size(), int(total - 6), 4);
        for (quint32 i = 0; i < total - 6; ++i)
            memory.append(char('a' + i % 26));
        // The 4-byte cell at 0x21 points to the head; it lies in the zero gap before 0x40 and does
        // not overlap it.
        KAVPublicTools::writeBigEndian(memory, 0x21, int(at), 4);
        // Plays the controller: serves whatever address and length a request names from memory,
        // framed the way memoryAnswer frames it.
        auto answer = [&memory](const QByteArray &request) {
            const quint32 address = be32(request, 8), length = be32(request, 12);
            return memoryAnswer(address, memory.mid(int(address), int(length)));
        };
        KAVBlockRead reader;
        QCOMPARE(reader.locateRequest(), QByteArray::fromHex("aa55aa550000ac01000000210000000404"));
        // The answer to the locate request yields the cell's value 0x40, and the head request asks
        // for the 6 head bytes there.
        const QByteArray head = reader.headRequest(answer(reader.locateRequest()));
        QCOMPARE(be32(head, 8), at);
        QCOMPARE(be32(head, 12), 6u);
        QVERIFY(reader.begin(answer(head)));
        QCOMPARE(reader.total(), total);
        QList<int> asked;
        // The cap of 10 requests stops the loop if the reader never reports complete.
        while (!reader.complete() && asked.size() < 10) {
            const QByteArray r = reader.nextRequest(largest);
            asked << int(be32(r, 12));
            QVERIFY(reader.take(answer(r)));
        }
        QCOMPARE(asked, pieces);
        // The pieces cover the head too, since they add up to total, but block() holds only the
        // data after the 6 head bytes.
        QCOMPARE(reader.block(), memory.mid(int(at) + 6));
    }

    // Totals outside 1 … 0x7FFFFF and broken answers start nothing.
    void blockRefusals()
    {
        KAVBlockRead summary;
        auto head = [](quint32 length) {
            QByteArray d = bytes({0, 1});
            KAVPublicTools::writeBigEndian(d, 2, int(length), 4);
            return memoryAnswer(0x40, d);
        };
        // Total is the length field plus 6, so 0x7FFFFF - 6 is the largest length accepted and one
        // more is refused.
        QVERIFY(summary.begin(head(0x7FFFFF - 6)));
        QVERIFY(!summary.begin(head(0x7FFFFF - 5)));
        QVERIFY(!summary.begin(head(0x800000)));
        // 0xFFFFFFFF, whose sum with 6 overflows 32 bits, is refused too.
        QVERIFY(!summary.begin(head(0xFFFFFFFF)));
        // A reader given the head's address takes a head of the 4-byte total alone: a total of 0
        // or 0x800000 is refused, 9 is accepted.
        KAVBlockRead at(0x100);
        QByteArray total(4, '\0');
        QVERIFY(!at.begin(memoryAnswer(0x100, total)));
        KAVPublicTools::writeBigEndian(total, 0, 0x800000, 4);
        QVERIFY(!at.begin(memoryAnswer(0x100, total)));
        KAVPublicTools::writeBigEndian(total, 0, 9, 4);
        QVERIFY(at.begin(memoryAnswer(0x100, total)));
        // a piece of another address, or one larger than asked, is refused
        QVERIFY(!at.take(memoryAnswer(0x104, QByteArray(9, 'x'))));
        // Total 9 fits one piece, so an answer of 10 bytes is more than was asked.
        QVERIFY(!at.take(memoryAnswer(0x100, QByteArray(10, 'x'))));
        QByteArray tampered = memoryAnswer(0x100, QByteArray(9, 'x'));
        // This is the tail byte memoryAnswer sets to 0x01, so a changed trailer refuses the piece.
        tampered[tampered.size() - 3] = 0x02;
        QVERIFY(!at.take(tampered));
        // The refused answers leave the reader still waiting for the same piece, so the correct
        // one is then taken.
        QVERIFY(at.take(memoryAnswer(0x100, QByteArray(9, 'x'))));
        // block() drops the first 4 of the 9 bytes, the total's own field, leaving 5.
        QCOMPARE(at.block(), QByteArray(5, 'x'));
        // a cell holding 0, or an answer of the wrong command, locates nothing
        QVERIFY(summary.headRequest(memoryAnswer(0x21, QByteArray(4, '\0'))).isEmpty());
        QVERIFY(!KAVBlockRead::answerAccepted(QByteArray(22, '\xA5')));
    }

    // The network-settings items in either reply framing.
    void networkFields_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // Each item is a type byte, a length byte and that many bytes, with 04 ending the list;
        // item 05 is 0x40 = 64 bytes, a zero-ended text followed by 59 filler bytes.
        const QByteArray items = QByteArray::fromHex("0111" "FF" "FFFFFFFF" "C0A80001" "C0A80064" "08080808"
                                                     "0206" "FFFFFFFF" "FFFF"
                                                     "0540" "48616C6C00") + QByteArray(59, '\xFF')
                                 + QByteArray::fromHex("0604" "03" "010203" "9D01" "05" "04");
        QTest::newRow("F0 form") << QByteArray::fromHex("AA55AA55F00232") + items
                                 << "0||192.168.0.1|192.168.0.100|8.8.8.8|||Hall|66051|0";
        // The second framing decodes the same items to the same text.
        QTest::newRow("02 32 form") << QByteArray::fromHex("AA55AA55023200") + items
                                    << "0||192.168.0.1|192.168.0.100|8.8.8.8|||Hall|66051|0";
        // The empty text shows that the whole reply is refused, not only the bad item.
        QTest::newRow("router name longer than its field")
            << QByteArray::fromHex("AA55AA55F00232" "7003" "09414243" "04") << "";
        // a text item ends with its own length; a 9E without bytes 9..12 gives no address
        QTest::newRow("texts bounded, 9E short") << QByteArray::fromHex("AA55AA55F00232" "A3024142" "9E020300" "04")
                                                << "AB|3|";
        // F0 02 33 in place of F0 02 32 is not the query reply, so nothing is decoded.
        QTest::newRow("not a query reply") << QByteArray::fromHex("AA55AA55F00233" "030105" "04") << "";
    }
    void networkFields()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QCOMPARE(KAVNetworkSettings::decode(reply).join('|'), text);
    }

    void phoneMessages_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("summaryForm");
        QTest::addColumn<QStringList>("kept");
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("message %1").arg(i);
        // Of 12 messages only the last 9, messages 4 to 12, are kept.
        QTest::newRow("12 keep the last 9") << twelve << false << QStringList(twelve.mid(3));
        // The summary tail after the messages is cut off, and the three messages remain.
        QTest::newRow("in summary form") << QStringList(twelve.mid(0, 3)) << true << QStringList(twelve.mid(0, 3));
        // The limit counts characters, not bytes: 1000 of one CJK letter are dropped, while 999
        // ASCII letters are kept.
        const QString long1000(1000, QChar(0x4E2D)), long999(999, QLatin1Char('x'));
        QTest::newRow("1000 characters dropped, 999 kept")
            << QStringList{"a", long1000, long999} << false << QStringList{"a", long999};
        QTest::newRow("empty pieces dropped") << QStringList{"", "b", ""} << false << QStringList{"b"};
    }
    void phoneMessages()
    {
        QFETCH(QStringList, messages);
        QFETCH(bool, summaryForm);
        QFETCH(QStringList, kept);
        // The separator stands before every message, the first included, and the expected text is
        // built the same way.
        QString text = "DuvUvizeDiz:" + messages.join("DuvUvizeDiz:");
        if (summaryForm)
            text += "-K)HPHMSG(V-S-K)HPHMSG(V-{\"a\":1}";
        QCOMPARE(QString::fromUtf8(LEDManager::phoneMessagesOf(text.toUtf8())),
                 QString("DuvUvizeDiz:" + kept.join("DuvUvizeDiz:")));
    }
};

SORVANE_TEST_MAIN(TestReadDecoders)
#include "tst_readdecoders.moc"
