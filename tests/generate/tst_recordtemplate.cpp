/*
 * Checks that RecordTemplate turns template text into 16-byte short records and into long records,
 * refuses bad counts and overlong short texts, and fills named placeholders in catalogue
 * fragments; it also checks GenerateData's Modbus CRC text. Each _data function clears m_peer,
 * adds one or two peer cases per row under that row's name, then runs playdata.py once for the
 * whole table. The matching test function computes its own bytes and compares them with the table
 * and with m_peer's answers for the current row. The _data function must therefore finish, run
 * included, before its test reads any answers.
 */
#include "support/PeerBatch.h"
#include "support/TestSupport.h"
#include "generate/GenerateData.h"
#include "generate/RecordTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace RecordTemplate;

namespace {

// Peer case for a short record: an id and the token text.
QJsonObject shortCase(int id, const QString &text)
{
    return QJsonObject{{"kind", "short"}, {"id", id}, {"text", text}};
}

// Peer case for a long record with its two leading numbers a and b.
QJsonObject longCase(int a, int b, const QString &text)
{
    return QJsonObject{{"kind", "long"}, {"a", a}, {"b", b}, {"text", text}};
}

// A fragment made into a whole template: its %n filled, a value in front of a leading "_"
// and after a trailing "_" or an open "(n)".
QString completed(const QString &fragmentText, const QStringList &args)
{
    QString t = fragmentText;
    // Each argument replaces the lowest-numbered %n still present, so "%1_%2" with {"1","2"}
    // becomes "1_%2" and then "1_2".
    for (const QString &a : args)
        t = t.arg(a);
    // Without a token in front, a leading "_" would open on an empty token; "9" gives the byte 09
    // that the rows expect.
    if (t.startsWith(QLatin1Char('_')))
        t.prepend(QLatin1Char('9'));
    // "_(4)" ends open, so appending "7" gives "_(4)7", which is the value 7 in four bytes.
    if (t.endsWith(QLatin1Char('_')) || t.endsWith(QLatin1Char(')')))
        t.append(QLatin1Char('7'));
    return t;
}

} // namespace

// Each *_data slot builds the table for the test slot of the same name and fills m_peer for it.
class TestRecordTemplate : public QObject
{
    Q_OBJECT
private slots:
    void longTokens_data();
    void longTokens();
    void shortRecords_data();
    void shortRecords();
    void refused_data();
    void refused();
    void dropsRefusedEntries();
    void fragmentWidths_data();
    void fragmentWidths();
    void placeholders();
    void modbusCrc_data();
    void modbusCrc();

private:
    // The peer's answers for the current data table, asked once.
    testsupport::PeerBatch m_peer;
};

void TestRecordTemplate::longTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    m_peer.clear();
    // Each row is both a Qt data row and a peer case of the same name, a long record with a = 5
    // and b = 258.
    const auto row = [this](const char *name, const QString &text, const QString &hex) {
        QTest::newRow(name) << text << hex;
        m_peer.add(name, {longCase(5, 258, text)});
    };
    // "(n)v" writes v big-endian in n bytes, so "(2)4" gives 00 04.
    row("two bytes", "(2)4", "00 04");
    row("bare", "2", "02");
    row("largest int", "(4)2147483647", "7f ff ff ff");
    // Negative values keep their two's-complement low bytes: -1 in two bytes is ff ff.
    row("minus one in two", "(2)-1", "ff ff");
    row("three zero bytes", "(3)0", "00 00 00");
    row("five zero bytes", "(5)0", "00 00 00 00 00");
    // A count of 0 writes nothing, so only the bare token 1 is left.
    row("count zero", "(0)77_1", "01");
    row("not a number", "x_(2)y_(z)5", "00 00 00");
    row("empty", "", "");
    // Only the low bytes are kept: 258 = 0x0102 in one byte gives 02, and 65537 = 0x10001 in two
    // bytes gives 00 01.
    row("low bytes of a wide value", "(1)258_(2)65537", "02 00 01");
    m_peer.run(QStringLiteral("playdata.py"), {QStringLiteral("template")});
}

// Long records: 2 + 2 bytes, then the tokens; the peer reads the same text.
void TestRecordTemplate::longTokens()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    // The prefix is a = 5 in two bytes (00 05) and b = 258 = 0x0102 in two bytes (01 02).
    const QByteArray expected = testsupport::fromHex(QStringLiteral("00 05 01 02 ") + hex);
    const QByteArray ours = longRecordBytes(5, 258, text);
    QCOMPARE(testsupport::toHex(ours), testsupport::toHex(expected));
    const QJsonArray p = m_peer.answers();
    QCOMPARE(p.size(), 1);
    // The peer reports hex without spaces, so it is compared with the plain toHex of our bytes.
    QCOMPARE(p[0].toObject()["hex"].toString(), QString::fromLatin1(ours.toHex()));
}

void TestRecordTemplate::shortRecords_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    m_peer.clear();
    const auto row = [this](const char *name, int id, const QString &text, const QString &hex) {
        QTest::newRow(name) << id << text << hex;
        m_peer.add(name, {shortCase(id, text)});
    };
    // A short record is the id in two bytes followed by 14 token bytes, zero-padded at the end.
    row("empty", 7, "", "00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    row("fills from the start", 0x1234, "(2)4_2", "12 34 00 04 02 00 00 00 00 00 00 00 00 00 00 00");
    // 4 + 4 + 4 + 2 = 14 bytes fill the body exactly.
    row("exactly 14", 1, "(4)1_(4)2_(4)3_(2)-1", "00 01 00 00 00 01 00 00 00 02 00 00 00 03 ff ff");
    row("negative id", -1, "1", "ff ff 01 00 00 00 00 00 00 00 00 00 00 00 00 00");
    m_peer.run(QStringLiteral("playdata.py"), {QStringLiteral("template")});
}

void TestRecordTemplate::shortRecords()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, hex);
    const QByteArray ours = shortRecordBytes(id, text);
    QCOMPARE(ours.size(), 16);
    QCOMPARE(testsupport::toHex(ours), testsupport::toHex(testsupport::fromHex(hex)));
    const QJsonArray p = m_peer.answers();
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].toObject()["hex"].toString(), QString::fromLatin1(ours.toHex()));
}

void TestRecordTemplate::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortValid");
    QTest::addColumn<bool>("longValid");
    m_peer.clear();
    const auto row = [this](const char *name, const QString &text, bool shortValid, bool longValid) {
        QTest::newRow(name) << text << shortValid << longValid;
        // Every row asks two cases, short first and long second, so p[0] answers the short record
        // and p[1] the long one.
        m_peer.add(name, {shortCase(3, text), longCase(3, 4, text)});
    };
    row("count 9", "(9)1", false, false);
    row("count -1", "(-1)1", false, false);
    row("count 5 with a value", "(5)3", false, false);
    // A count this large is refused for both kinds.
    row("huge count", "1_(2000000000)0", false, false);
    // 4 + 4 + 4 + 3 = 15 bytes is one more than a short body holds, but a long record accepts it.
    row("15 bytes", "(4)0_(4)0_(4)0_(3)0", false, true);
    row("15 bare bytes", "1_2_3_4_5_6_7_8_9_10_11_12_13_14_15", false, true);
    // A count of 5 is accepted only when its value is 0.
    row("count 5 with 0", "(5)0", true, true);
    row("count 4", "(4)-7", true, true);
    row("14 bytes", "(4)0_(4)0_(4)0_(2)0", true, true);
    m_peer.run(QStringLiteral("playdata.py"), {QStringLiteral("template")});
}

// Counts outside 0..4 (5 only with 0) and short texts past 14 bytes are refused, by us and
// by the peer alike, and give no bytes.
void TestRecordTemplate::refused()
{
    QFETCH(QString, text);
    QFETCH(bool, shortValid);
    QFETCH(bool, longValid);
    QCOMPARE(isValidShort(text), shortValid);
    QCOMPARE(isValidLong(text), longValid);
    QCOMPARE(shortRecordBytes(3, text).isEmpty(), !shortValid);
    QCOMPARE(longRecordBytes(3, 4, text).isEmpty(), !longValid);
    const QJsonArray p = m_peer.answers();
    QCOMPARE(p.size(), 2);
    QCOMPARE(p[0].toObject()["valid"].toBool(), shortValid);
    QCOMPARE(p[1].toObject()["valid"].toBool(), longValid);
    // Only valid entries carry bytes to compare; refused ones give an empty array.
    if (shortValid)
        QCOMPARE(p[0].toObject()["hex"].toString(),
                 QString::fromLatin1(shortRecordBytes(3, text).toHex()));
    if (longValid)
        QCOMPARE(p[1].toObject()["hex"].toString(),
                 QString::fromLatin1(longRecordBytes(3, 4, text).toHex()));
}

void TestRecordTemplate::dropsRefusedEntries()
{
    // Entry 2 has a count of 9 and entry 3 needs 16 bytes, so both go; the empty text stays valid.
    QVector<GenerateData::IndexTextRec> shorts = {
        {1, QStringLiteral("(2)1")}, {2, QStringLiteral("(9)1")},
        {3, QStringLiteral("(4)0_(4)0_(4)0_(4)0")}, {4, QString()}};
    // dropInvalid returns the number removed and keeps the remaining entries in order.
    QCOMPARE(dropInvalid(shorts), 2);
    QCOMPARE(shorts.size(), 2);
    QCOMPARE(shorts[0].id, 1);
    QCOMPARE(shorts[1].id, 4);

    // Sixteen bytes are fine for a long record, while a count of 5 with a nonzero value and a huge
    // count are not.
    QVector<GenerateData::TypedTextRec> longs = {
        {1, 0, QStringLiteral("(4)0_(4)0_(4)0_(4)0")}, {2, 0, QStringLiteral("(5)1")},
        {3, 0, QStringLiteral("(100000000)0")}};
    QCOMPARE(dropInvalid(longs), 2);
    QCOMPARE(longs.size(), 1);
    QCOMPARE(longs[0].first, 1);
}

void TestRecordTemplate::fragmentWidths_data()
{
    QTest::addColumn<int>("fragment");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("hex");
    // Leading "_" gets the byte 09 in front, a trailing "_" or open "(n)" the value 7 after it.
    m_peer.clear();
    const auto row = [this](Fragment f, const QStringList &args, const QString &hex) {
        // The row and its peer case are named after the fragment's catalogue name.
        const QByteArray name =
            QByteArray(std::find_if(fragments().cbegin(), fragments().cend(),
                                    [f](const FragmentEntry &e) { return e.id == f; })
                           ->name);
        QTest::newRow(name.constData()) << int(f) << args << hex;
        // The peer gets the completed fragment inside a long record with a = b = 0.
        m_peer.add(QString::fromUtf8(name), {longCase(0, 0, completed(fragment(f), args))});
    };
    const QString max = QStringLiteral("7f ff ff ff");
    // The trailing "7" that completed() appends lands in the fragment's open two-byte field: 00
    // 07.
    row(Fragment::Field2, {}, "00 07");
    row(Fragment::Field4, {}, "00 00 00 07");
    // The 09 in front comes from the "9" placed before a leading "_".
    row(Fragment::NextField2, {}, "09 00 07");
    row(Fragment::NextField4, {}, "09 00 00 00 07");
    row(Fragment::Zero4, {}, "09 00 00 00 00");
    row(Fragment::Zero4Open, {}, "09 00 00 00 00 07");
    row(Fragment::Pair2, {"1", "2"}, "00 01 00 02");
    row(Fragment::Triple2, {"1", "2", "3"}, "00 01 00 02 00 03");
    row(Fragment::ByteZero5, {"6"}, "06 00 00 00 00 00");
    row(Fragment::ValueZeroTen, {"5"}, "09 00 05 00 00 00 0a");
    row(Fragment::Eight2Open, {}, "00 08 07");
    row(Fragment::ThreeField2, {}, "09 03 00 07");
    // 1000 = 0x3e8 in four bytes gives 00 00 03 e8, and 256 in two bytes gives 01 00.
    row(Fragment::Thousand256, {}, "00 00 03 e8 01 00");
    row(Fragment::ZeroFourField4, {}, "00 00 00 04 00 00 00 07");
    row(Fragment::ThreeField4, {}, "09 03 00 00 00 07");
    row(Fragment::Zero4One, {}, "09 00 00 00 00 01");
    row(Fragment::ZeroField2, {}, "09 00 00 00 07");
    row(Fragment::Byte0Field4, {}, "09 00 00 00 00 00 00 00 07");
    row(Fragment::Byte2Field4, {}, "09 02 00 00 00 00 00 00 07");
    row(Fragment::TenZeroField2, {}, "09 00 00 00 0a 00 00 00 07");
    row(Fragment::Byte1OneTen, {}, "09 01 00 00 00 00 00 00 01 00 00 00 0a 00 00 00 07");
    row(Fragment::Byte0OneTen, {}, "09 00 00 00 00 00 00 00 01 00 00 00 0a 00 00 00 07");
    row(Fragment::Byte0OneMax, {}, "09 00 00 00 00 00 00 00 01 " + max + " 00 00 00 07");
    row(Fragment::FourEightOneOne, {},
        "00 04 00 08 02 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 01 " + max + " 00 00 00 07");
    row(Fragment::FourEightEighteen, {},
        "00 04 00 08 02 00 00 00 00 01 00 00 00 00 00 00 00 12 00 00 00 0a " + max + " 00 00 00 07");
    row(Fragment::ZeroFourOneOne, {},
        "00 00 00 04 02 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 01 " + max + " 00 00 00 07");
    row(Fragment::MultiAdd, {},
        "00 00 00 04 02 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 " + max
            + " 00 00 00 00 00 00 00 00 07");
    row(Fragment::WithLen, {},
        "00 00 00 04 02 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 01 " + max
            + " 00 00 00 00 00 00 00 00 00");
    row(Fragment::CastType, {},
        "09 00 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 01 " + max + " 00 00 00 07");
    row(Fragment::Byte2OneOne, {},
        "09 02 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 01 " + max + " 00 00 00 07");
    row(Fragment::Byte2ZeroOne, {},
        "09 02 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 " + max + " 00 00 00 07");
    // One row per catalogue entry: a fragment added without a row here makes this count fail.
    QCOMPARE(fragments().size(), 31);
    m_peer.run(QStringLiteral("playdata.py"), {QStringLiteral("template")});
}

// Every fragment of the catalogue gives the byte widths its row lists; unfilled placeholders
// read as 0.
void TestRecordTemplate::fragmentWidths()
{
    QFETCH(int, fragment);
    QFETCH(QStringList, args);
    QFETCH(QString, hex);
    const QString text = completed(RecordTemplate::fragment(Fragment(fragment)), args);
    // mid(4) drops the four header bytes for a and b.
    const QByteArray ours = longRecordBytes(0, 0, text).mid(4);
    QCOMPARE(testsupport::toHex(ours), testsupport::toHex(testsupport::fromHex(hex)));
    const QJsonArray p = m_peer.answers();
    QCOMPARE(p.size(), 1);
    // On the peer side the same header is eight hex digits.
    QCOMPARE(p[0].toObject()["hex"].toString().mid(8), QString::fromLatin1(ours.toHex()));
}

void TestRecordTemplate::placeholders()
{
    QString t = fragment(Fragment::MultiAdd);
    // fill replaces a named placeholder with a number; "multi" becomes 1 and "add" becomes -2.
    t = fill(fill(t, QStringLiteral("multi"), 1), QStringLiteral("add"), -2);
    QCOMPARE(t, QStringLiteral("(2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)-2_(4)0_"));
    const QString len = fill(fragment(Fragment::WithLen), QStringLiteral("len"), 12);
    // The "len" placeholder sits in the fragment's last byte, so 12 shows up there.
    QCOMPARE(longRecordBytes(0, 0, len).right(1), QByteArray(1, 12));
    // The "1" and "5" give the fragment's leading and trailing "_" their tokens; after the header
    // come 01 and then castType 03.
    const QString cast = fill(QStringLiteral("1") + fragment(Fragment::CastType) + QStringLiteral("5"),
                              QStringLiteral("castType"), 3);
    QCOMPARE(longRecordBytes(0, 0, cast).mid(4, 2), QByteArray::fromHex("0103"));
    // every occurrence, and case-sensitive
    QCOMPARE(fill(QStringLiteral("len_len_LEN"), QStringLiteral("len"), 4), QStringLiteral("4_4_LEN"));
}

void TestRecordTemplate::modbusCrc_data()
{
    // Each row's values go to the peer as a single JSON array.
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<QString>("text");
    m_peer.clear();
    const auto row = [this](const char *name, const QVector<int> &values, const QString &text) {
        QTest::newRow(name) << values << text;
        QJsonArray list;
        for (int v : values)
            list.append(v);
        m_peer.add(name, QJsonArray{QJsonValue(list)});
    };
    // The CRC is written low byte first, as two decimal bytes joined by "_".
    row("read one register", QVector<int>{1, 3, 0, 0, 0, 1}, "132_10");
    row("five values", QVector<int>{1, 3, 0, 0, 0}, "");
    row("seven values", QVector<int>{1, 3, 0, 0, 0, 1, 0}, "");
    row("slave 17", QVector<int>{17, 3, 0, 107, 0, 3}, "");
    row("high values", QVector<int>{247, 4, 255, 255, 0, 125}, "");
    m_peer.run(QStringLiteral("playdata.py"), {QStringLiteral("crc")});
}

// The CRC of the Modbus standard, low byte first; rows without a text are checked against
// the peer only.
void TestRecordTemplate::modbusCrc()
{
    QFETCH(QVector<int>, values);
    QFETCH(QString, text);
    const QString ours = GenerateData::modbusCrcText(values);
    // Rows with six values and no text are checked only against the peer; rows with five or seven
    // values must give the empty text.
    if (!text.isEmpty() || values.size() != 6)
        QCOMPARE(ours, text);
    const QJsonArray p = m_peer.answers();
    QCOMPARE(p.size(), 1);
    QCOMPARE(ours, p[0].toString());
    // For this frame the CRC is 0x8776, whose low byte 0x76 = 118 comes first and high byte 0x87 =
    // 135 second.
    if (values == QVector<int>{17, 3, 0, 107, 0, 3})
        QCOMPARE(ours, QStringLiteral("118_135")); // 0x8776, the standard's own example
}

SORVANE_TEST_MAIN(TestRecordTemplate)
#include "tst_recordtemplate.moc"
