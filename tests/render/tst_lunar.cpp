/*
 * Checks KAVLunar's conversion of Gregorian dates to lunar month and day names in three ways:
 * against known dates, against a Python peer built on a third-party package, and against a rerun
 * of the table generator. lunarDate answers two names, or an empty list when the date is out of
 * range. lunarYearTable holds one packed entry per year from 1901 and ends in a zero entry. The
 * peer tests allow differences only inside the lunar years listed in kPeerDiffers.
 */
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "render/KAVLunar.h"
#include "support/RenderSupport.h"

// The lunar calendar against sources not derived from our code: the calendar's known dates,
// the year table of the Debian package python3-lunardate (through tests/peers/lunar_table.py)
// and the generator of our own table run again.

namespace {

// Years in which that package's table differs from the calendar by one month's length.
const QList<int> kPeerDiffers{1933, 1954, 1956, 1978};

// Reads a lunar new year's Gregorian date from its table entry: bits 5 and 6 give the month and
// bits 0 to 4 the day. The table starts at 1901.
QDate newYear(int year)
{
    const quint32 e = lunarYearTable()[year - 1901];
    return QDate(year, int((e >> 5) & 3), int(e & 31));
}

// A day that belongs to a lunar year beginning in one of the years where the peer differs.
bool inDifferingYear(const QDate &day)
{
    // A lunar year runs to the day before the next new year, so each listed year y also reads
    // entry y + 1.
    for (const int y : kPeerDiffers) {
        if (day >= newYear(y) && day < newYear(y + 1))
            return true;
    }
    return false;
}

} // namespace

class TestLunar : public QObject
{
    Q_OBJECT

private slots:
    void knownDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        // The rows cover the new-year boundary, 30- and 29-day last months, the months around a
        // leap month and both ends of the covered range.
        QTest::newRow("2023 new year") << QDate(2023, 1, 22) << "正月" << "初一";
        QTest::newRow("eve, 30-day last month") << QDate(2023, 1, 21) << "腊月" << "三十";
        QTest::newRow("1 Jan 2023") << QDate(2023, 1, 1) << "腊月" << "初十";
        QTest::newRow("leap second month") << QDate(2023, 3, 22) << "二月" << "初一";
        QTest::newRow("third month after leap") << QDate(2023, 4, 20) << "三月" << "初一";
        QTest::newRow("leap fourth month 2020") << QDate(2020, 5, 23) << "四月" << "初一";
        QTest::newRow("2024 eve") << QDate(2024, 2, 9) << "腊月" << "三十";
        QTest::newRow("2024 new year") << QDate(2024, 2, 10) << "正月" << "初一";
        QTest::newRow("2000 new year") << QDate(2000, 2, 5) << "正月" << "初一";
        QTest::newRow("2000 eve") << QDate(2000, 2, 4) << "腊月" << "廿九";
        // 1 January 1902 comes before that year's lunar new year, so its names come from the 1901
        // entry.
        QTest::newRow("1902 from the 1901 entry") << QDate(1902, 1, 1) << "冬月" << "廿二";
        QTest::newRow("last day") << QDate(2099, 12, 31) << "冬月" << "二十";
    }
    void knownDates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QCOMPARE(lunarDate(date.year(), date.month(), date.day()), (QStringList{month, day}));
    }

    void outsideTheTable_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // Days in 1901 and in 2100 both give an empty list, so the covered range is 1902 to 2099,
        // the same span the day-by-day peer test walks.
        QTest::newRow("1901") << 1901 << 6 << 1;
        QTest::newRow("2100") << 2100 << 1 << 1;
        QTest::newRow("month 0") << 2023 << 0 << 1;
        QTest::newRow("month 13") << 2023 << 13 << 1;
        QTest::newRow("month -5") << 2023 << -5 << 1;
        QTest::newRow("day 0") << 2023 << 5 << 0;
        QTest::newRow("31 April") << 2023 << 4 << 31;
        QTest::newRow("29 February of a common year") << 2023 << 2 << 29;
        QTest::newRow("day 400") << 2023 << 12 << 400;
    }
    void outsideTheTable()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QVERIFY(lunarDate(year, month, day).isEmpty());
    }

    void dayOfYearCounts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("expected");
        // dayOfYear counts from zero: 1 March is 60 in the leap year 2000 but 59 in 1900, which is
        // a common year by the century rule.
        QTest::newRow("2000-03-01") << QDate(2000, 3, 1) << 60;
        QTest::newRow("1900-03-01") << QDate(1900, 3, 1) << 59;
        QTest::newRow("2023-12-31") << QDate(2023, 12, 31) << 364;
        QTest::newRow("2024-12-31") << QDate(2024, 12, 31) << 365;
        QTest::newRow("1 January") << QDate(2023, 1, 1) << 0;
    }
    void dayOfYearCounts()
    {
        QFETCH(QDate, date);
        QFETCH(int, expected);
        QCOMPARE(dayOfYear(date.year(), date.month(), date.day()), expected);
        QCOMPARE(dayOfYear(date.year(), date.month(), date.day()), date.dayOfYear() - 1);
    }

    void tellingRows_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<quint32>("entry");
        QTest::newRow("1901") << 1901 << quint32(0x0003A953);
        QTest::newRow("2022") << 2022 << quint32(0x00055AC1);
        QTest::newRow("2023") << 2023 << quint32(0x002AD936);
        QTest::newRow("2024") << 2024 << quint32(0x0003694A);
        QTest::newRow("2099") << 2099 << quint32(0x002A4DB5);
        QTest::newRow("1906 pinned") << 1906 << quint32(0x004AAB39);
        QTest::newRow("2057 pinned") << 2057 << quint32(0x0002AB44);
        QTest::newRow("2097 pinned") << 2097 << quint32(0x0005A2CC);
    }
    void tellingRows()
    {
        QFETCH(int, year);
        QFETCH(quint32, entry);
        QCOMPARE(lunarYearTable()[year - 1901], entry);
        // The final slot of the table must hold zero.
        QCOMPARE(lunarYearTable()[lunarYearTableSize - 1], quint32(0));
    }

    void nameTables()
    {
        // The placeholder at index 0 lets month numbers 1 to 12 index the list directly; the 31
        // day names likewise put day 21 at index 21.
        QCOMPARE(lunarMonthNames().size(), 13);
        QCOMPARE(lunarDayNames().size(), 31);
        QCOMPARE(lunarMonthNames().at(0), QStringLiteral("*"));
        QCOMPARE(lunarMonthNames().at(11), QStringLiteral("冬月"));
        QCOMPARE(lunarDayNames().at(21), QStringLiteral("廿一"));
        QCOMPARE(lunarDayNames().at(30), QStringLiteral("三十"));
    }

    // Every row against the package's table packed the same way: equal except in the four
    // years where the package departs from the calendar.
    void rowsAgainstPeer()
    {
        bool ok = false;
        const QByteArray out = testsupport::runPillowPeer(QStringLiteral("lunar_table.py"),
                                                          {QStringLiteral("table")}, {}, &ok);
        QVERIFY(ok);
        const QList<QByteArray> lines = out.trimmed().split('\n');
        QCOMPARE(lines.size(), lunarYearTableSize);
        QList<int> differing;
        for (int k = 0; k < lunarYearTableSize; ++k) {
            // Two leading characters come before the hexadecimal digits; a line that does not
            // parse becomes 0 and so counts as a differing year.
            const quint32 peer = lines.at(k).mid(2).toUInt(nullptr, 16);
            if (peer != lunarYearTable()[k])
                differing << 1901 + k;
        }
        QCOMPARE(differing, kPeerDiffers);
    }

    // Every day of 1902 to 2099 against the package's names; only the days of the four
    // differing lunar years may differ, and some of each do.
    void everyDayAgainstPeer()
    {
        bool ok = false;
        const QByteArray out = testsupport::runPillowPeer(QStringLiteral("lunar_table.py"),
                                                          {QStringLiteral("days")}, {}, &ok);
        QVERIFY(ok);
        const QList<QByteArray> lines = out.trimmed().split('\n');
        // The peer prints one line per day, both ends inclusive: an ISO date, then the month and
        // day names, separated by spaces.
        QCOMPARE(lines.size(), int(QDate(1902, 1, 1).daysTo(QDate(2099, 12, 31)) + 1));
        QSet<int> yearsSeen;
        int unexpected = 0;
        for (const QByteArray &line : lines) {
            const QStringList f = QString::fromUtf8(line).split(QLatin1Char(' '));
            const QDate day = QDate::fromString(f.at(0), Qt::ISODate);
            const QStringList ours = lunarDate(day.year(), day.month(), day.day());
            if (ours == f.mid(1))
                continue;
            // Mismatches outside the four lunar years fail the test; only the first four are
            // printed.
            if (!inDifferingYear(day)) {
                if (++unexpected < 5)
                    qWarning() << day << ours << f.mid(1);
                continue;
            }
            // Noting the year of each accepted mismatch lets the last check demand that all four
            // years really do differ.
            for (const int y : kPeerDiffers) {
                if (day >= newYear(y) && day < newYear(y + 1))
                    yearsSeen.insert(y);
            }
        }
        QCOMPARE(unexpected, 0);
        QCOMPARE(yearsSeen.size(), kPeerDiffers.size());
    }

    // The committed table is what the generator makes from the calendar's rules.
    void generatorReproducesTable()
    {
        QFile committed(QStringLiteral(SORVANE_SOURCE_DIR "/render/KAVLunarTable.inc"));
        QVERIFY(committed.open(QIODevice::ReadOnly));
        const QByteArray text = committed.readAll();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(SORVANE_SOURCE_DIR "/tools/gen_lunar_table.py"), QStringLiteral("--stdout")});
        // The generator gets 120 seconds, and its output must equal the committed file byte for
        // byte.
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), text);

        // The compiled table is the committed one.
        QRegularExpression hex(QStringLiteral("0x([0-9A-F]{8})"));
        // Each eight-digit uppercase hexadecimal literal, in order, is taken as the next table
        // entry; the bound check comes before indexing, so extra literals cannot read past the
        // table.
        auto it = hex.globalMatch(QString::fromLatin1(text));
        int k = 0;
        while (it.hasNext()) {
            const quint32 value = it.next().captured(1).toUInt(nullptr, 16);
            QVERIFY(k < lunarYearTableSize);
            QCOMPARE(lunarYearTable()[k], value);
            ++k;
        }
        QCOMPARE(k, lunarYearTableSize);
    }
};

SORVANE_RENDER_TEST_MAIN(TestLunar)
#include "tst_lunar.moc"
