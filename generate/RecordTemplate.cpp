/*
 * Checks and writes parameter record texts, the "_"-joined token lists that RecordTemplate.h
 * describes. parseTokens is the single gate: byteWidth, the validity tests, the drop functions and
 * both record builders all go through it, so a text refused by one is refused by all. Short
 * records pad the text's bytes to a fixed 14-byte body after the id, while long records append
 * them after two 2-byte integers. The fragment table supplies constant pieces, and fill puts
 * numbers into their placeholders.
 */
#include "generate/RecordTemplate.h"

#include "model/KAVPublicTools.h"

#include <QStringList>

#include <algorithm>

namespace RecordTemplate {

namespace {

const QLatin1Char kSeparator('_');

// Splits a text into (width, value) pairs; false when a width is refused.
bool parseTokens(const QString &text, QVector<QPair<int, int>> *tokens)
{
    // Without this early return, split would give one empty part; an empty text instead has no
    // tokens and width 0.
    if (text.isEmpty())
        return true;
    const QStringList parts = text.split(kSeparator);
    for (const QString &part : parts) {
        int width = 0;
        int value = 0;
        // The whole text is parsed before anything is written, so a refused token in the middle
        // leaves no partial output.
        KAVPublicTools::parseRepeatValue(part, width, value);
        // Five bytes only ever carry 0: their top byte would be the value's low byte again.
        if (width < 0 || width > 5 || (width == 5 && value != 0))
            return false;
        // tokens may be null when only the check is wanted.
        if (tokens)
            tokens->append(qMakePair(width, value));
    }
    return true;
}

// Removes the records whose text fails valid and returns how many went; remove_if keeps the
// survivors in their order.
template <typename Rec, typename Valid>
int dropWhere(QVector<Rec> &records, Valid valid)
{
    const int before = records.size();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const Rec &r) { return !valid(r.text); }),
                  records.end());
    return before - records.size();
}

} // namespace

int byteWidth(const QString &text)
{
    QVector<QPair<int, int>> tokens;
    if (!parseTokens(text, &tokens))
        return -1;
    // The width is the sum of the token widths: tokens of widths 2, 4 and 1 give 7.
    int total = 0;
    for (const auto &t : qAsConst(tokens))
        total += t.first;
    return total;
}

bool isValidShort(const QString &text)
{
    const int width = byteWidth(text);
    // A short body holds at most 14 bytes, so a text of width 15 passes isValidLong but not this
    // check.
    return width >= 0 && width <= kShortBodyBytes;
}

bool isValidLong(const QString &text)
{
    return byteWidth(text) >= 0;
}

int dropInvalid(QVector<IndexTextRec> &records)
{
    return dropWhere(records, isValidShort);
}

int dropInvalid(QVector<TypedTextRec> &records)
{
    return dropWhere(records, isValidLong);
}

bool appendTokens(QByteArray &out, const QString &text)
{
    QVector<QPair<int, int>> tokens;
    if (!parseTokens(text, &tokens))
        return false;
    for (const auto &t : qAsConst(tokens))
        KAVPublicTools::appendBigEndian(out, t.second, t.first);
    return true;
}

QByteArray shortRecordBytes(int id, const QString &text)
{
    if (!isValidShort(text))
        return QByteArray();
    QByteArray out;
    KAVPublicTools::appendBigEndian(out, id, 2);
    // The body starts as 14 zero bytes, so any bytes the text does not cover stay 0.
    out.append(kShortBodyBytes, '\0');
    QByteArray body;
    appendTokens(body, text);
    // The body is at most 14 bytes after the check, so the record stays 16 bytes: a 6-byte body
    // fills offsets 2 to 7 and leaves 8 to 15 zero.
    out.replace(2, body.size(), body);
    return out;
}

QByteArray longRecordBytes(int first, int second, const QString &text)
{
    if (!isValidLong(text))
        return QByteArray();
    QByteArray out;
    KAVPublicTools::appendBigEndian(out, first, 2);
    KAVPublicTools::appendBigEndian(out, second, 2);
    // Validity was checked above, so this call appends the tokens and its result can be ignored.
    appendTokens(out, text);
    return out;
}

QString fill(QString text, const QString &placeholder, int value)
{
    // The text is taken by value, so the caller's copy is left unchanged.
    return text.replace(placeholder, QString::number(value));
}

QString modbusCrcText(const QVector<int> &values)
{
    if (values.size() != 6)
        return QString();
    // CRC-16 with the Modbus settings: it starts at 0xFFFF, uses the reflected polynomial 0xA001,
    // and only the low 8 bits of each value are used.
    quint16 crc = 0xFFFF;
    for (int v : values) {
        crc ^= static_cast<quint16>(v & 0xFF);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    // The low byte comes first: a CRC of 0x1234 gives "52_18".
    return QStringLiteral("%1_%2").arg(crc & 0xFF).arg(crc >> 8);
}

const QVector<FragmentEntry> &fragments()
{
    // The table is built once, on the first call, and its texts are Latin-1 literals that live for
    // the whole run.
    static const QVector<FragmentEntry> table = {
        {Fragment::Field2, "Field2", "(2)"},
        {Fragment::Field4, "Field4", "(4)"},
        {Fragment::NextField2, "NextField2", "_(2)"},
        {Fragment::NextField4, "NextField4", "_(4)"},
        {Fragment::Zero4, "Zero4", "_(4)0"},
        {Fragment::Zero4Open, "Zero4Open", "_(4)0_"},
        {Fragment::Pair2, "Pair2", "(2)%1_(2)%2"},
        {Fragment::Triple2, "Triple2", "(2)%1_(2)%2_(2)%3"},
        {Fragment::ByteZero5, "ByteZero5", "%1_(5)0"},
        {Fragment::ValueZeroTen, "ValueZeroTen", "_(2)%1_(2)0_(2)10"},
        {Fragment::Eight2Open, "Eight2Open", "(2)8_"},
        {Fragment::ThreeField2, "ThreeField2", "_3_(2)"},
        {Fragment::Thousand256, "Thousand256", "(4)1000_(2)256"},
        {Fragment::ZeroFourField4, "ZeroFourField4", "(2)0_(2)4_(4)"},
        {Fragment::ThreeField4, "ThreeField4", "_3_(4)"},
        {Fragment::Zero4One, "Zero4One", "_(4)0_1"},
        {Fragment::ZeroField2, "ZeroField2", "_(2)0_(2)"},
        {Fragment::Byte0Field4, "Byte0Field4", "_0_(3)0_(4)"},
        {Fragment::Byte2Field4, "Byte2Field4", "_2_(3)0_(4)"},
        {Fragment::TenZeroField2, "TenZeroField2", "_(4)10_(2)0_(2)"},
        {Fragment::Byte1OneTen, "Byte1OneTen", "_1_(3)0_(4)1_(4)10_(2)0_(2)"},
        {Fragment::Byte0OneTen, "Byte0OneTen", "_0_(3)0_(4)1_(4)10_(2)0_(2)"},
        {Fragment::Byte0OneMax, "Byte0OneMax", "_0_(3)0_(4)1_(4)2147483647_(2)0_(2)"},
        {Fragment::FourEightOneOne, "FourEightOneOne",
         "(2)4_(2)8_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"},
        {Fragment::FourEightEighteen, "FourEightEighteen",
         "(2)4_(2)8_2_(4)0_1_(4)0_(4)18_(4)10_(4)2147483647_(4)"},
        {Fragment::ZeroFourOneOne, "ZeroFourOneOne",
         "(2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"},
        {Fragment::MultiAdd, "MultiAdd",
         "(2)0_(2)4_2_(4)0_1_(4)0_(4)multi_(4)1_(4)2147483647_(4)add_(4)0_"},
        {Fragment::WithLen, "WithLen",
         "(2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)0_(4)0_len"},
        {Fragment::CastType, "CastType", "_castType_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"},
        {Fragment::Byte2OneOne, "Byte2OneOne", "_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"},
        {Fragment::Byte2ZeroOne, "Byte2ZeroOne", "_2_(4)0_1_(4)0_(4)0_(4)1_(4)2147483647_(4)"},
    };
    return table;
}

QString fragment(Fragment id)
{
    // This is a linear search over the table; an id with no entry gives an empty string.
    for (const FragmentEntry &e : fragments()) {
        if (e.id == id)
            return QString::fromLatin1(e.text);
    }
    return QString();
}

} // namespace RecordTemplate
