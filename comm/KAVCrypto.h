#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>

// The block cipher of the Wi-Fi and password records: RC5 with 32-bit words, 12 rounds
// and a 16-byte key, each 8-byte block on its own (no chaining), in place.
//
// The cipher works from an expanded key table of 26 words, never from a key. The table
// is configuration: the one given to the build (SORVANE_CIPHER_TABLE, by default a test
// table that controllers reject), unless the setting "ControllerCipherTable" holds 26
// hexadecimal words. Each object copies the table when it first needs it (reading the
// setting only then: most commands are never enciphered), so objects on different threads
// share nothing that changes.
class KAVCrypto : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWordSize = 32;
    static constexpr int kRounds = 12;
    static constexpr int kKeyLength = 16;
    static constexpr int kTableWords = 2 * kRounds + 2;
    using Table = std::array<quint32, kTableWords>;

    explicit KAVCrypto(QObject *parent = nullptr);

    // Enciphers (decipher false) or deciphers the array in place. An empty array, or one
    // whose length is not a multiple of 8, is left as it is.
    void crypt(QByteArray &array, bool decipher) const;

    // Uses another table; false (table unchanged) unless it has exactly 26 words.
    bool setTable(const QVector<quint32> &words);
    const Table &table() const;

    // The table given to the build; read-only, safe from any thread.
    static const Table &builtInTable();
    // 26 hexadecimal words separated by spaces, commas or line breaks; false otherwise.
    static bool parseTable(const QString &text, QVector<quint32> *words);
    // The name of the setting that overrides the built-in table.
    static QString tableSettingKey();

private:
    // The setting's table, read once, unless a table was given.
    void loadSetting() const;
    void encipherBlock(quint32 &a, quint32 &b) const;
    void decipherBlock(quint32 &a, quint32 &b) const;

    int m_wordSize = kWordSize;
    int m_rounds = kRounds;
    int m_keyLength = kKeyLength;
    mutable Table m_table;
    mutable bool m_loaded = false;
};
