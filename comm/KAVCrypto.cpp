/*
 * Enciphers and deciphers 8-byte blocks with a 26-word table, reading each block as two
 * little-endian 32-bit words. The table starts as the built-in one from the build. On the first
 * crypt() or table() call it is replaced by the setting if that parses, and setTable() can replace
 * it at any time.
 */
#include "comm/KAVCrypto.h"

#include "model/KAVPublicTools.h"

#include <QRegularExpression>

#ifndef SORVANE_CIPHER_TABLE_WORDS
#error "SORVANE_CIPHER_TABLE_WORDS is set by CMake from SORVANE_CIPHER_TABLE"
#endif

namespace {

quint32 rotl(quint32 x, quint32 n)
{
    n &= 31u;
    // A zero count returns x unchanged, since shifting a 32-bit value by 32 is undefined.
    return n ? (x << n) | (x >> (32u - n)) : x;
}

quint32 rotr(quint32 x, quint32 n)
{
    n &= 31u;
    return n ? (x >> n) | (x << (32u - n)) : x;
}

quint32 readLittle(const uchar *p)
{
    // Byte 0 is the least significant.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

void writeLittle(uchar *p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}

KAVCrypto::Table makeBuiltIn()
{
    KAVCrypto::Table table{};
    QVector<quint32> words;
    // A broken table file would make every enciphered frame wrong: stop at once.
    if (!KAVCrypto::parseTable(QStringLiteral(SORVANE_CIPHER_TABLE_WORDS), &words))
        qFatal("the built-in cipher table does not hold 26 hexadecimal words");
    // parseTable succeeded, so exactly 26 words fill the table.
    std::copy(words.cbegin(), words.cend(), table.begin());
    return table;
}

} // namespace

KAVCrypto::KAVCrypto(QObject *parent) : QObject(parent), m_table(builtInTable()) {}

const KAVCrypto::Table &KAVCrypto::table() const
{
    loadSetting();
    return m_table;
}

void KAVCrypto::loadSetting() const
{
    if (m_loaded)
        return;
    // Set before reading, so a missing or bad setting is looked up only once per object.
    m_loaded = true;
    KAVPublicTools tools;
    const QString key = tableSettingKey();
    if (tools.contains(key)) {
        QVector<quint32> words;
        if (parseTable(tools.stringValue(key), &words))
            std::copy(words.cbegin(), words.cend(), m_table.begin());
        else
            qWarning("setting %s does not hold 26 hexadecimal words; the built-in cipher table is used",
                     qPrintable(key));
    }
}

const KAVCrypto::Table &KAVCrypto::builtInTable()
{
    // A function-local static is built once, on first use, with thread-safe initialisation
    // guaranteed by the language.
    static const Table table = makeBuiltIn();
    return table;
}

QString KAVCrypto::tableSettingKey()
{
    return QStringLiteral("ControllerCipherTable");
}

bool KAVCrypto::parseTable(const QString &text, QVector<quint32> *words)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    // Each word has at most eight hexadecimal digits, optionally after 0x, so each one fits 32
    // bits.
    static const QRegularExpression hexWord(QStringLiteral("^(0[xX])?[0-9A-Fa-f]{1,8}$"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    // The word count is checked before any word is parsed.
    if (parts.size() != kTableWords)
        return false;
    QVector<quint32> out;
    out.reserve(kTableWords);
    for (const QString &part : parts) {
        if (!hexWord.match(part).hasMatch())
            return false;
        out.append(part.toUInt(nullptr, 16));
    }
    // The output is written only on success.
    if (words)
        *words = out;
    return true;
}

bool KAVCrypto::setTable(const QVector<quint32> &words)
{
    if (words.size() != kTableWords)
        return false;
    // Marking the table loaded keeps a later first use from replacing it with the setting.
    m_loaded = true;
    std::copy(words.cbegin(), words.cend(), m_table.begin());
    return true;
}

void KAVCrypto::encipherBlock(quint32 &a, quint32 &b) const
{
    const Table &s = m_table;
    a += s[0];
    b += s[1];
    for (int i = 1; i <= m_rounds; ++i) {
        // Each half is mixed with the other, rotated by the other's low five bits, and the next
        // table word is added.
        a = rotl(a ^ b, b) + s[2 * i];
        b = rotl(b ^ a, a) + s[2 * i + 1];
    }
}

void KAVCrypto::decipherBlock(quint32 &a, quint32 &b) const
{
    const Table &s = m_table;
    // Runs the rounds backwards, undoing each addition and rotation in the reverse order of
    // encipherBlock.
    for (int i = m_rounds; i >= 1; --i) {
        b = rotr(b - s[2 * i + 1], a) ^ a;
        a = rotr(a - s[2 * i], b) ^ b;
    }
    b -= s[1];
    a -= s[0];
}

void KAVCrypto::crypt(QByteArray &array, bool decipher) const
{
    // Checked before loadSetting, so such input never triggers the setting read.
    if (array.isEmpty() || array.size() % 8 != 0)
        return;
    loadSetting();
    QByteArray work = array;
    uchar *p = reinterpret_cast<uchar *>(work.data());
    for (int at = 0; at < work.size(); at += 8) {
        quint32 a = readLittle(p + at);
        quint32 b = readLittle(p + at + 4);
        if (decipher)
            decipherBlock(a, b);
        else
            encipherBlock(a, b);
        writeLittle(p + at, a);
        writeLittle(p + at + 4, b);
    }
    // The result is copied back into the caller's array.
    array.clear();
    array.append(work);
}
