/*
 * Tests GenerateData::appendTimeZoneOffset, which encodes the difference between a listed zone and
 * the computer's own UTC offset. examples sets the computer's offset through KAVClock's seam and
 * checks the exact bytes for chosen zones. everyPositionMatchesPeer sets TZ to real zones at a
 * winter and a summer moment and first checks that the program's clock reads the same offset as
 * the C library. It then has playdata.py encode every list position, plus two past the end, and
 * compares hex. cleanup resets the clock after each test function.
 */
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVResource.h"
#include "model/KAVTimeZones.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ctime>

namespace {

// The first position of the list whose zone is (hours, minutes).
int positionOf(int hours, int minutes)
{
    // Starts at 1 because position 0 carries no zone; block(0) is two zero bytes. The first match
    // is returned, or -1 if none matches.
    for (int i = 1; i < KAVTimeZones::standard().count(); ++i) {
        int h = 0, m = 0;
        KAVResource::instance()->timeZoneOffset(i, &h, &m);
        if (h == hours && m == minutes)
            return i;
    }
    return -1;
}

// Appends after a one-byte prefix and drops that prefix, so the result is exactly the bytes
// appendTimeZoneOffset added to a buffer that was not empty.
QByteArray block(int index)
{
    QByteArray out("x");
    GenerateData::appendTimeZoneOffset(index, out);
    return out.mid(1);
}

// The computer's offset from UTC at that moment, as the C library gives it.
int cLibraryOffset(qint64 seconds)
{
    // localtime_r follows TZ as last read by tzset, and tm_gmtoff is in seconds east of UTC. For
    // example, Asia/Kolkata gives 19800.
    const time_t t = time_t(seconds);
    struct tm local;
    localtime_r(&t, &local);
    return int(local.tm_gmtoff);
}

} // namespace

class TestTimeZoneBlock : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { KAVClock::reset(); }
    void examples_data();
    void examples();
    void everyPositionMatchesPeer_data();
    void everyPositionMatchesPeer();
};

void TestTimeZoneBlock::examples_data()
{
    QTest::addColumn<int>("zoneHours");
    QTest::addColumn<int>("zoneMinutes");
    QTest::addColumn<int>("local");
    QTest::addColumn<QString>("hex");
    QTest::newRow("same zone") << 8 << 0 << 8 * 3600 << "00 09 02 00 00 00 00 00 00 00 00";
    // The listed zone against the computer's offset: 9:30 against 8:00 is 90 minutes east.
    QTest::newRow("half an hour east") << 9 << 30 << 8 * 3600 << "00 09 02 00 1e 01 00 00 00 00 00";
    QTest::newRow("half an hour west") << 8 << 0 << 8 * 3600 + 1800
                                       << "00 09 02 00 1e 00 00 00 00 00 01";
    QTest::newRow("west of UTC") << -3 << 30 << 0 << "00 09 02 00 1e 03 00 00 00 00 01";
    // 99/99 picks a position three past the end of the list, which the row's name says falls back
    // to UTC, against a computer 5 hours west.
    QTest::newRow("past the table is UTC") << 99 << 99 << -5 * 3600
                                           << "00 09 02 00 00 05 00 00 00 00 00";
}

// The Part's examples, the computer's offset set through the clock seam.
void TestTimeZoneBlock::examples()
{
    QFETCH(int, zoneHours);
    QFETCH(int, zoneMinutes);
    QFETCH(int, local);
    QFETCH(QString, hex);
    // Rows other than the 99/99 row must name a zone that the list holds; otherwise positionOf
    // gives -1 and the check below fails.
    const int index = zoneHours == 99 ? KAVTimeZones::standard().count() + 3
                                      : positionOf(zoneHours, zoneMinutes);
    QVERIFY(index > 0);
    QDateTime asked;
    // The first function is the clock's now; the second is asked for the UTC offset in seconds and
    // records the moment it was asked at.
    KAVClock::set([] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0)); },
                  [&asked, local](const QDateTime &at) {
                      asked = at;
                      return local;
                  });
    QCOMPARE(testsupport::toHex(block(index)), testsupport::toHex(testsupport::fromHex(hex)));
    QCOMPARE(asked, QDateTime(QDate(2026, 3, 1), QTime(10, 0))); // offset at the clock's now
    // Position 0 gives two zero bytes whatever the computer's offset is.
    QCOMPARE(block(0), QByteArray(2, '\0'));
}

void TestTimeZoneBlock::everyPositionMatchesPeer_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<qint64>("moment");
    QTest::addColumn<int>("expectedOffset");
    // Noon UTC in each season, so zones with daylight saving get two offsets: St. John's and
    // Berlin move by an hour, while Kolkata does not.
    const qint64 winter = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 summer = QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const struct { const char *tz; int winter, summer; } zones[] = {
        {"Asia/Kolkata", 19800, 19800},
        {"America/St_Johns", -12600, -9000},
        {"Europe/Berlin", 3600, 7200}};
    for (const auto &z : zones) {
        QTest::addRow("%s winter", z.tz) << QByteArray(z.tz) << winter << z.winter;
        QTest::addRow("%s summer", z.tz) << QByteArray(z.tz) << summer << z.summer;
    }
}

// Every position of the list (and two past its end) under real local zones: the computer's
// offset read by the program's clock against the C library's, given to the peer.
void TestTimeZoneBlock::everyPositionMatchesPeer()
{
    QFETCH(QByteArray, tz);
    QFETCH(qint64, moment);
    // The old TZ is kept so it can be restored. tzset makes the C library read the new TZ at once.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", tz);
    tzset();
    // Only now is replaced here, so the offset comes from the real local zone.
    KAVClock::set([moment] { return QDateTime::fromSecsSinceEpoch(moment); });
    QFETCH(int, expectedOffset);
    const int local = cLibraryOffset(moment);
    QCOMPARE(local, expectedOffset);
    QCOMPARE(KAVClock::utcOffsetAt(KAVClock::now()), local);

    const int count = KAVTimeZones::standard().count();
    // The list has 132 positions; the loop runs to count + 2 to cover two positions past the end.
    QCOMPARE(count, 132);
    QJsonArray cases;
    QVector<QByteArray> ours;
    for (int i = 0; i < count + 2; ++i) {
        int h = 0, m = 0;
        KAVResource::instance()->timeZoneOffset(i, &h, &m);
        cases.append(QJsonObject{{"index", i}, {"hours", h}, {"minutes", m}, {"local", local}});
        ours.append(block(i));
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();

    bool ok = false;
    const QByteArray out = testsupport::runPeer(
        QStringLiteral("playdata.py"), {QStringLiteral("timezone")},
        QJsonDocument(QJsonObject{{QStringLiteral("cases"), cases}}).toJson(), &ok);
    QVERIFY(ok);
    const QJsonArray peer = QJsonDocument::fromJson(out).array();
    QCOMPARE(peer.size(), cases.size());
    for (int i = 0; i < peer.size(); ++i)
        QCOMPARE(QString::fromLatin1(ours[i].toHex()), peer[i].toString());
    // the zone's own position gives no difference
    const int self = positionOf(local / 3600, qAbs(local % 3600) / 60);
    if (self > 0 && local >= 0)
        QCOMPARE(ours[self], QByteArray::fromHex("0009020000000000000000"));
}

SORVANE_TEST_MAIN(TestTimeZoneBlock)
#include "tst_timezoneblock.moc"
