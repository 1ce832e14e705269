#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Parameter records are kept as texts of "_"-joined tokens ("(n)v": v in n big-endian bytes,
// "v": one byte) until the record tree is written. The texts of schedule groups, sensor
// levels and extended inputs come from project files, read-back and the cloud, so a text
// is checked before any byte is written for it.
namespace RecordTemplate {

// A short record: 2-byte id and a 14-byte body that the text fills from its start.
struct IndexTextRec
{
    int id = 0;
    QString text;
};

// A long record: two 2-byte integers followed by the text's bytes.
struct TypedTextRec
{
    int first = 0;
    int second = 0;
    QString text;
};

constexpr int kShortBodyBytes = 14;

// Byte width of a whole text; -1 when a token's width is refused (widths 0..4 are
// accepted, 5 only with the value 0).
int byteWidth(const QString &text);

bool isValidShort(const QString &text);
bool isValidLong(const QString &text);

// Removes the entries whose text is refused; returns how many were removed.
int dropInvalid(QVector<IndexTextRec> &records);
int dropInvalid(QVector<TypedTextRec> &records);

// The record's bytes: 16 for a short record, 4 + the text's width for a long one. An
// entry whose text is refused gives no bytes at all.
QByteArray shortRecordBytes(int id, const QString &text);
QByteArray longRecordBytes(int first, int second, const QString &text);
// Appends the text's tokens; false (and nothing appended) when the text is refused.
bool appendTokens(QByteArray &out, const QString &text);

// Replaces every occurrence of a placeholder ("multi", "add", "len", "castType") by the
// decimal text of the value.
QString fill(QString text, const QString &placeholder, int value);

// The CRC-16 of a Modbus request (slave, function, register high/low, count high/low) as
// two one-byte tokens "lo_hi"; "" for any list that is not 6 values long.
QString modbusCrcText(const QVector<int> &values);

// The fixed pieces that record builders join with their numbers. Kept in one table so the
// controller's constant fields are typed once.
enum class Fragment {
    Field2,              // "(2)"
    Field4,              // "(4)"
    NextField2,          // "_(2)"
    NextField4,          // "_(4)"
    Zero4,               // "_(4)0"
    Zero4Open,           // "_(4)0_"
    Pair2,               // "(2)%1_(2)%2"
    Triple2,             // "(2)%1_(2)%2_(2)%3"
    ByteZero5,           // "%1_(5)0"
    ValueZeroTen,        // "_(2)%1_(2)0_(2)10"
    Eight2Open,          // "(2)8_"
    ThreeField2,         // "_3_(2)"
    Thousand256,         // "(4)1000_(2)256"
    ZeroFourField4,      // "(2)0_(2)4_(4)"
    ThreeField4,         // "_3_(4)"
    Zero4One,            // "_(4)0_1"
    ZeroField2,          // "_(2)0_(2)"
    Byte0Field4,         // "_0_(3)0_(4)"
    Byte2Field4,         // "_2_(3)0_(4)"
    TenZeroField2,       // "_(4)10_(2)0_(2)"
    Byte1OneTen,         // "_1_(3)0_(4)1_(4)10_(2)0_(2)"
    Byte0OneTen,         // "_0_(3)0_(4)1_(4)10_(2)0_(2)"
    Byte0OneMax,         // "_0_(3)0_(4)1_(4)2147483647_(2)0_(2)"
    FourEightOneOne,     // "(2)4_(2)8_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"
    FourEightEighteen,   // "(2)4_(2)8_2_(4)0_1_(4)0_(4)18_(4)10_(4)2147483647_(4)"
    ZeroFourOneOne,      // "(2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"
    MultiAdd,            // "(2)0_(2)4_2_(4)0_1_(4)0_(4)multi_(4)1_(4)2147483647_(4)add_(4)0_"
    WithLen,             // "(2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)0_(4)0_len"
    CastType,            // "_castType_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"
    Byte2OneOne,         // "_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)"
    Byte2ZeroOne,        // "_2_(4)0_1_(4)0_(4)0_(4)1_(4)2147483647_(4)"
};

struct FragmentEntry
{
    Fragment id;
    const char *name;
    const char *text;
};

const QVector<FragmentEntry> &fragments();
QString fragment(Fragment id);

} // namespace RecordTemplate
