/*
 * Tests KAVCrypto, the block cipher for controller commands, against published RC5-32/12/16
 * vectors and against an external Python peer run through testsupport::runPeer. The peer expands
 * keys into tables and enciphers data. peerTable turns a hex key into the peer's table, and
 * peerCrypt runs the peer's cipher on a table and data. The slots compare KAVCrypto's in-place
 * output with those results, then cover the built-in table, inputs that are not whole blocks,
 * table validation and parsing, the settings override, and agreement between pool threads.
 */
#include "comm/KAVCrypto.h"
#include "model/KAVPublicTools.h"
#include "support/TestSupport.h"

#include <QtConcurrent>

using testsupport::fromHex;
using testsupport::toHex;

// The command cipher against published RC5-32/12/16 vectors. The tables come from the
// key schedule of the independent peer (tests/peers/fakecard/rc5.py), since the program
// itself never expands a key.
class TestCrypto : public QObject
{
    Q_OBJECT

    static QVector<quint32> peerTable(const QString &keyHex)
    {
        bool ok = false;
        const QByteArray out =
            testsupport::runPeer("fakecard/rc5.py", {"expand", keyHex}, QByteArray(), &ok);
        QVector<quint32> words;
        // A failed run and unparsable output both give an empty vector, so the callers' size check
        // against kTableWords fails instead of anything reading past the end.
        if (!ok || !KAVCrypto::parseTable(QString::fromLatin1(out), &words))
            return {};
        return words;
    }
    static QByteArray peerCrypt(const QVector<quint32> &table, const QByteArray &data, bool decipher)
    {
        QStringList words;
        // The table goes out as unpadded lowercase hex words joined by commas and the data as hex.
        // The peer's answer is hex, trimmed of surrounding whitespace before decoding.
        for (quint32 w : table)
            words << QString::number(w, 16);
        bool ok = false;
        const QByteArray out = testsupport::runPeer(
            "fakecard/rc5.py", {decipher ? "decrypt" : "encrypt", words.join(','), data.toHex()},
            QByteArray(), &ok);
        // If the peer failed, the result is empty, so the comparison in blocksAgainstPeer fails.
        return ok ? QByteArray::fromHex(out.trimmed()) : QByteArray();
    }

private slots:
    void publishedVectors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        // The chain of the RC5 paper: each key and plaintext follow from the step before.
        QTest::newRow("paper 1") << "00000000000000000000000000000000" << "0000000000000000" << "21A5DBEE154B8F6D";
        QTest::newRow("paper 2") << "915F4619BE41B2516355A50110A9CE91" << "21A5DBEE154B8F6D" << "F7C013AC5B2B8952";
        QTest::newRow("paper 3") << "783348E75AEB0F2FD7B169BB8DC16787" << "F7C013AC5B2B8952" << "2F42B3B70369FC92";
        QTest::newRow("paper 4") << "DC49DB1375A5584F6485B413B5F12BAF" << "2F42B3B70369FC92" << "65C178B284D197CC";
        QTest::newRow("paper 5") << "5269F149D41BA0152497574D7F153125" << "65C178B284D197CC" << "EB44E415DA319824";
        QTest::newRow("rc5 vectors draft") << "000102030405060708090A0B0C0D0E0F" << "0001020304050607" << "C8D3B3C486700CFA";
        QTest::newRow("nessie set 8 #0") << "000102030405060708090A0B0C0D0E0F" << "96950DDA654A3D62" << "0011223344556677";
        QTest::newRow("nessie set 8 #1") << "2BD6459F82C5B300952C49104881FF48" << "638B3A5EF72B663F" << "EA024714AD5C4D84";
    }
    void publishedVectors()
    {
        QFETCH(QString, key);
        QFETCH(QString, plain);
        QFETCH(QString, cipher);
        const QVector<quint32> table = peerTable(key);
        // This check stops the row before any cipher use if the peer did not run or returned the
        // wrong number of words.
        QCOMPARE(table.size(), KAVCrypto::kTableWords);
        KAVCrypto crypto;
        QVERIFY(crypto.setTable(table));
        QByteArray data = QByteArray::fromHex(plain.toLatin1());
        // crypt works in place: false enciphers and true deciphers, as the second comparison
        // restoring the plaintext shows. Each row is therefore a vector and a round trip.
        crypto.crypt(data, false);
        // QByteArray::toHex gives lowercase, so the result is upper-cased to match the data rows.
        QCOMPARE(QString::fromLatin1(data.toHex().toUpper()), cipher);
        crypto.crypt(data, true);
        QCOMPARE(QString::fromLatin1(data.toHex().toUpper()), plain);
    }

    // The build's default table is the documented test table: the expansion of 00 01 .. 0F.
    void defaultTableIsTheTestTable()
    {
        const QVector<quint32> expected = peerTable("000102030405060708090A0B0C0D0E0F");
        QCOMPARE(expected.size(), KAVCrypto::kTableWords);
        const KAVCrypto::Table &builtIn = KAVCrypto::builtInTable();
        // Table is not a QVector, so its words are copied through iterators into one for the
        // comparison.
        QCOMPARE(QVector<quint32>(builtIn.cbegin(), builtIn.cend()), expected);
        KAVCrypto crypto;
        QCOMPARE(crypto.table(), builtIn);
    }

    // Several blocks, every byte value, against the peer with the same table: each block
    // on its own, so equal blocks give equal blocks.
    void blocksAgainstPeer()
    {
        KAVCrypto crypto;
        const KAVCrypto::Table &t = crypto.table();
        const QVector<quint32> table(t.cbegin(), t.cend());
        QByteArray data;
        for (int i = 0; i < 256; ++i)
            data.append(char(i));
        data.append(data.left(8)); // block 32 equals block 0
        QByteArray ours = data;
        crypto.crypt(ours, false);
        QCOMPARE(toHex(ours), toHex(peerCrypt(table, data, false)));
        // Equal plaintext blocks giving equal ciphertext shows that nothing carries over from one
        // block to the next.
        QCOMPARE(ours.mid(256, 8), ours.left(8));
        // This check catches crypt leaving the data as it was, which the round trip alone would
        // not.
        QVERIFY(ours.left(8) != data.left(8));
        crypto.crypt(ours, true);
        QCOMPARE(ours, data);
    }

    void partialBlocksUnchanged_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("7 bytes") << fromHex("01 02 03 04 05 06 07");
        QTest::newRow("9 bytes") << fromHex("01 02 03 04 05 06 07 08 09");
        QTest::newRow("15 bytes") << QByteArray(15, 'x');
    }
    void partialBlocksUnchanged()
    {
        QFETCH(QByteArray, data);
        KAVCrypto crypto;
        for (bool decipher : {false, true}) {
            QByteArray copy = data;
            // Any length that is not a multiple of 8 leaves the whole buffer untouched in either
            // direction. That includes 9 and 15 bytes, whose first 8 bytes would make a whole
            // block.
            crypto.crypt(copy, decipher);
            QCOMPARE(copy, data);
        }
    }

    void tableConfiguration()
    {
        KAVCrypto crypto;
        const KAVCrypto::Table before = crypto.table();
        // 25 and 27 words bracket the 26 words of a 12-round RC5 table (2 × 12 + 2). A rejected
        // table leaves the current one as it was.
        QVERIFY(!crypto.setTable(QVector<quint32>(25, 1u)));
        QVERIFY(!crypto.setTable(QVector<quint32>(27, 1u)));
        QCOMPARE(crypto.table(), before);

        // A null output pointer is allowed, so parseTable also serves as a plain check. Words may
        // carry 0x, may be split by spaces, commas or newlines, may use either case and may have
        // up to eight hex digits. Here hex 1 to 19 plus FFFFFFFF make 26 words.
        QVERIFY(KAVCrypto::parseTable("0x1 2 3,4\n5 6 7 8 9 a b c d e f 10 11 12 13 14 15 16 17 18 19 FFFFFFFF", nullptr));
        // Too few words fail, as does a 26th token of nine digits or one that is not hex.
        QVERIFY(!KAVCrypto::parseTable("1 2 3", nullptr));
        QVERIFY(!KAVCrypto::parseTable(QString("1 ").repeated(25) + "123456789", nullptr)); // 9 digits
        QVERIFY(!KAVCrypto::parseTable(QString("1 ").repeated(25) + "xyz", nullptr));
    }

    // The setting overrides the built-in table for objects made afterwards; a setting
    // that is not a table is ignored.
    void settingOverridesBuiltIn()
    {
        const QVector<quint32> other = peerTable("2BD6459F82C5B300952C49104881FF48");
        QStringList words;
        for (quint32 w : other)
            words << QString("%1").arg(w, 8, 16, QChar('0'));
        KAVPublicTools tools;
        tools.setStringValue(KAVCrypto::tableSettingKey(), words.join(' '));
        {
            KAVCrypto crypto;
            // The setting holds the expanded key of the "nessie set 8 #1" row, so this
            // encipherment reproduces that row's vector without the peer.
            QByteArray data = fromHex("63 8B 3A 5E F7 2B 66 3F");
            crypto.crypt(data, false);
            QCOMPARE(toHex(data), toHex(fromHex("EA 02 47 14 AD 5C 4D 84")));
        }
        tools.setStringValue(KAVCrypto::tableSettingKey(), "not a table");
        // Building a KAVCrypto from a malformed setting logs a warning naming
        // ControllerCipherTable. ignoreMessage also fails the test if that warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ControllerCipherTable"));
        KAVCrypto fallback;
        QCOMPARE(fallback.table(), KAVCrypto::builtInTable());
        // The setting is removed so later tests build objects from the built-in table again.
        tools.removeValue(KAVCrypto::tableSettingKey());
    }

    // Objects on pool threads encipher alike: the shared table is only read.
    void threadsAgree()
    {
        QByteArray data(4096, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        QByteArray expected = data;
        // The reference is computed on the test thread before any pool run starts.
        KAVCrypto().crypt(expected, false);
        QList<QFuture<QByteArray>> runs;
        for (int i = 0; i < 32; ++i)
            runs << QtConcurrent::run([data]() {
                KAVCrypto crypto;
                QByteArray copy = data;
                crypto.crypt(copy, false);
                return copy;
            });
        QList<QByteArray> results;
        for (QFuture<QByteArray> &f : runs)
            results << f.result();
        for (const QByteArray &r : results)
            QCOMPARE(r, expected);
    }
};

SORVANE_TEST_MAIN(TestCrypto)
#include "tst_crypto.moc"
