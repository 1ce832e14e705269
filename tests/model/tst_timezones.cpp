/*
 * Pins KAVTimeZones, which builds a zone table from a ';'-separated Chinese list and an English
 * list of "(UTC±hh:mm) name" entries. It orders each list by offset and puts a system-default
 * entry at position 0. The standard table is fixed entry by entry because items store positions
 * into it, and both lists must give the same offset at every position. parsePrefix, which reads
 * one entry's sign, hours and minutes, is tested alone and used to check offset(). The ordering is
 * also compared with a Python peer run through testsupport::runPeer.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/KAVResource.h"
#include "model/KAVTimeZones.h"
#include "support/TestSupport.h"

class TestTimeZones : public QObject
{
    Q_OBJECT
private slots:
    // Items store positions in these lists: the order is a stored format.
    void pinnedPositions_data()
    {
        // Each row pins the English name, Chinese name and offset at one position of the standard
        // table.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::newRow("system default") << 0 << "System default" << "跟随系统(默认)" << 0 << 0;
        QTest::newRow("first zone") << 1 << "(UTC-12:00) International Date Line West"
                                    << "(UTC-12:00) 国际日期变更线西" << -12 << 0;
        QTest::newRow("newfoundland") << 32 << "(UTC-03:30) Newfoundland" << "(UTC-03:30) 纽芬兰"
                                      << -3 << 30;
        QTest::newRow("utc") << 45 << "(UTC+00:00) Coordinated Universal Time"
                             << "(UTC+00:00) 协调世界时" << 0 << 0;
        QTest::newRow("beijing") << 98 << "(UTC+08:00) Beijing, Chongqing, Hong Kong, Urumqi"
                                << "(UTC+08:00) 乌兰巴托" << 8 << 0;
        QTest::newRow("same offset, other name")
            << 100 << "(UTC+08:00) Kuala Lumpur, Singapore"
            << "(UTC+08:00) 北京，重庆，香港特别行政区，乌鲁木齐" << 8 << 0;
        QTest::newRow("kathmandu") << 89 << "(UTC+05:45) Kathmandu" << "(UTC+05:45) 加德满都" << 5
                                   << 45;
        QTest::newRow("last zone") << 131 << "(UTC+14:00) Kiritimati Island"
                                   << "(UTC+14:00) 圣诞岛" << 14 << 0;
    }
    void pinnedPositions()
    {
        QFETCH(int, position);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        const KAVTimeZones &zones = KAVTimeZones::standard();
        // The 131 authored entries plus the system default at position 0.
        QCOMPARE(zones.englishNames().size(), 132);
        QCOMPARE(zones.chineseNames().size(), 132);
        QCOMPARE(zones.count(), 132);
        QCOMPARE(zones.englishNames().at(position), english);
        QCOMPARE(zones.chineseNames().at(position), chinese);
        // Seeded with 99 so the comparison proves offset() writes both values.
        int h = 99, m = 99;
        zones.offset(position, &h, &m);
        QCOMPARE(h, hours);
        QCOMPARE(m, minutes);
        // The catalogue hands out the same table.
        h = m = 99;
        KAVResource::instance()->timeZoneOffset(position, &h, &m);
        QCOMPARE(h, hours);
        QCOMPARE(m, minutes);
    }

    void everyAuthoredEntryParsesAndBothListsAgree()
    {
        // The authored texts before ordering, with 131 entries each; every entry must have a
        // prefix parsePrefix accepts.
        const QStringList zh = KAVTimeZones::standardChineseText().split(';');
        const QStringList en = KAVTimeZones::standardEnglishText().split(';');
        QCOMPARE(zh.size(), 131);
        QCOMPARE(en.size(), 131);
        for (const QString &e : zh + en)
            QVERIFY2(KAVTimeZones::parsePrefix(e, nullptr, nullptr), qPrintable(e));

        // Each list is ordered on its own; their offsets must still match position by position.
        const KAVTimeZones &zones = KAVTimeZones::standard();
        // Starts at 1 because position 0 is the system default, which has no prefix.
        for (int i = 1; i < zones.count(); ++i) {
            int h = 0, m = 0, eh = 0, em = 0;
            zones.offset(i, &h, &m);
            QVERIFY(KAVTimeZones::parsePrefix(zones.englishNames().at(i), &eh, &em));
            QCOMPARE(eh, h);
            QCOMPARE(em, m);
            if (i > 1) {
                int ph = 0, pm = 0;
                zones.offset(i - 1, &ph, &pm);
                // Offsets are turned into minutes, with the minutes taking the hour's sign. For
                // example, -03:30 is read as -3 hours and 30 minutes, giving -210.
                const int prev = ph * 60 + (ph < 0 ? -pm : pm);
                QVERIFY2(prev <= h * 60 + (h < 0 ? -m : m), "offsets rise");
            }
        }
    }

    // The ordering rule checked against an independent implementation.
    void matchesPeer()
    {
        // The peer gets both texts as JSON. It answers with its ordered zh and en lists and an
        // offsets array of [hours, minutes] pairs, compared position by position.
        QJsonObject in;
        in.insert("zh", KAVTimeZones::standardChineseText());
        in.insert("en", KAVTimeZones::standardEnglishText());
        bool ok = false;
        const QByteArray out =
            testsupport::runPeer("timezones.py", {}, QJsonDocument(in).toJson(), &ok);
        QVERIFY(ok);
        const QJsonObject peer = QJsonDocument::fromJson(out).object();
        const KAVTimeZones &zones = KAVTimeZones::standard();
        QCOMPARE(peer.value("zh").toVariant().toStringList(), zones.chineseNames());
        QCOMPARE(peer.value("en").toVariant().toStringList(), zones.englishNames());
        const QJsonArray offsets = peer.value("offsets").toArray();
        QCOMPARE(offsets.size(), zones.count());
        for (int i = 0; i < offsets.size(); ++i) {
            int h = 0, m = 0;
            zones.offset(i, &h, &m);
            QCOMPARE(offsets.at(i).toArray().at(0).toInt(), h);
            QCOMPARE(offsets.at(i).toArray().at(1).toInt(), m);
        }
    }

    void prefixes_data()
    {
        // The prefix must be "(UTC", a sign, two hour digits, a colon, two minute digits below 60
        // and ")"; any text after it is optional.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::newRow("negative half hour") << "(UTC-03:30) x" << true << -3 << 30;
        QTest::newRow("positive") << "(UTC+05:45) Kathmandu" << true << 5 << 45;
        QTest::newRow("prefix only") << "(UTC+14:00)" << true << 14 << 0;
        QTest::newRow("no sign") << "(UTC) Coordinated Universal Time" << false << 0 << 0;
        QTest::newRow("one hour digit") << "(UTC+5:30) x" << false << 0 << 0;
        QTest::newRow("other label") << "(GMT+01:00) x" << false << 0 << 0;
        QTest::newRow("cut short") << "(UTC+01:00" << false << 0 << 0;
        QTest::newRow("letter") << "(UTC+1a:00) x" << false << 0 << 0;
        QTest::newRow("minutes past the hour") << "(UTC+01:75) x" << false << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0;
    }
    void prefixes()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ok);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        // Hours and minutes are compared only when the parse succeeds.
        int h = 0, m = 0;
        QCOMPARE(KAVTimeZones::parsePrefix(entry, &h, &m), ok);
        if (ok) {
            QCOMPARE(h, hours);
            QCOMPARE(m, minutes);
        }
    }

    // An entry without a readable prefix keeps its own place and does not shift the
    // offsets of the entries after it.
    void unreadableEntriesStayAligned()
    {
        // Six entries in no order, one with a sign-less "(UTC)" prefix and one with no prefix at
        // all.
        const QString zh = "(UTC+02:00) 乙;(UTC-03:30) 丙;(UTC) 甲;(UTC+01:00) 丁;(UTC-01:00) 戊;无前缀";
        const QString en = "(UTC+02:00) B;(UTC-03:30) C;(UTC) A;(UTC+01:00) D;(UTC-01:00) E;none";
        const KAVTimeZones zones(zh, en);
        QCOMPARE(zones.count(), zones.chineseNames().size());
        // The entry without a prefix ends up at position 1, right after the system default. The
        // "(UTC)" entry lands between -01:00 and +01:00.
        QCOMPARE(zones.chineseNames(),
                 QStringList({"跟随系统(默认)", "无前缀", "(UTC-03:30) 丙", "(UTC-01:00) 戊",
                              "(UTC) 甲", "(UTC+01:00) 丁", "(UTC+02:00) 乙"}));
        for (int i = 0; i < zones.count(); ++i) {
            // Entries whose prefix does not parse must report 0:00, matching ph and pm left at 0;
            // the 7s show offset() overwrites its outputs.
            int h = 7, m = 7, ph = 0, pm = 0;
            zones.offset(i, &h, &m);
            KAVTimeZones::parsePrefix(zones.chineseNames().at(i), &ph, &pm);
            QCOMPARE(h, ph);
            QCOMPARE(m, pm);
        }
        int h = 7, m = 7;
        zones.offset(2, &h, &m); // not moved up into the place of the entry before it
        QCOMPARE(h, -3);
        QCOMPARE(m, 30);
        // Positions below 0, or at count() and beyond, give 0:00.
        zones.offset(-1, &h, &m);
        QCOMPARE(h, 0);
        QCOMPARE(m, 0);
        zones.offset(zones.count(), &h, &m);
        QCOMPARE(h, 0);
        QCOMPARE(m, 0);

        // Without any western zone nothing is moved.
        const KAVTimeZones east("(UTC+02:00) b;(UTC+01:00) a", "(UTC+02:00) b;(UTC+01:00) a");
        QCOMPARE(east.englishNames(),
                 QStringList({"System default", "(UTC+01:00) a", "(UTC+02:00) b"}));
    }
};

SORVANE_TEST_MAIN(TestTimeZones)
#include "tst_timezones.moc"
