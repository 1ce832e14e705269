#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The time-zone lists the editor offers and the offset behind each position. An item
// stores its time zone as a position in these lists, so their order is part of the
// stored documents: the authored entries and the ordering rule must never change.
//
// Objects are immutable once built; standard() may be read from any thread (the
// generator reads it on its worker thread while the editor shows the lists).
class KAVTimeZones
{
public:
    // Entries of the form "(UTC±hh:mm) place" joined by ";", in any order.
    KAVTimeZones(const QString &chineseText, const QString &englishText);

    // The program's own table.
    static const KAVTimeZones &standard();
    // The authored entries joined by ";" (131 each, before ordering).
    static QString standardChineseText();
    static QString standardEnglishText();

    // Ordered lists with the system-default entry first.
    const QStringList &chineseNames() const { return m_chinese; }
    const QStringList &englishNames() const { return m_english; }
    // Entries of the offset table: one per position of the Chinese list.
    int count() const { return m_offsets.size(); }

    // (hours, minutes) of a list position: the hours carry the sign of the entry, the
    // minutes none. Position 0 (system default), a position outside the table and an
    // entry without a readable prefix give (0, 0). Null pointers are allowed.
    void offset(int index, int *hours, int *minutes) const;

    // Reads the "(UTC±hh:mm)" prefix of an entry; false when there is none.
    static bool parsePrefix(const QString &entry, int *hours, int *minutes);

private:
    struct Offset
    {
        int hours = 0;
        int minutes = 0;
    };

    static QStringList ordered(const QString &text, const QString &systemDefault);

    QStringList m_chinese;
    QStringList m_english;
    QVector<Offset> m_offsets;
};
