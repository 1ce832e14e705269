/*
 * Table-driven checks of two static KAVPlayMode helpers. paraForMode turns whatever parameter text
 * a program holds into the one a chosen mode needs. checkPara validates a typed parameter: it
 * stores it, stores a corrected value and announces it, rejects it with a reason, or ignores it.
 * Mode 1 uses five '|' separated fields (two dates, two times and a seven-digit flag field), mode
 * 2 a number of seconds, and other modes pass the text through.
 */
#include "model/KAVPlayMode.h"
#include "support/TestSupport.h"

using Check = KAVPlayMode::Check;
// Registers the outcome enum with the meta-type system so it can serve as a QTest data column and
// be read back with QFETCH.
Q_DECLARE_METATYPE(KAVPlayMode::Check::Outcome)

// The parameter each play mode keeps and how a typed one is checked.
class TestPlayMode : public QObject
{
    Q_OBJECT

private slots:
    void paraForMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("para");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        const QDate jan31(2026, 1, 31);
        // Mode 0 keeps no parameter, so any input becomes empty.
        QTest::newRow("always") << 0 << "60" << jan31 << "";
        // A duration is not a range, so a default range is built from today to one month later;
        // from January 31 the end lands on February 28, with a full-day time window and every flag
        // set.
        QTest::newRow("date range from a duration")
            << 1 << "60" << jan31 << "2026-01-31|2026-02-28|00:00:01|23:59:59|1111111";
        // An empty parameter also gets the default range; from 2025-12-15 the month step crosses
        // into 2026-01-15.
        QTest::newRow("date range from nothing")
            << 1 << "" << QDate(2025, 12, 15) << "2025-12-15|2026-01-15|00:00:01|23:59:59|1111111";
        // A text already holding five fields is kept as it is, even with dates long past.
        QTest::newRow("date range kept")
            << 1 << "2020-01-01|2020-02-01|08:00:00|18:00:00|1111100" << jan31
            << "2020-01-01|2020-02-01|08:00:00|18:00:00|1111100";
        // Four fields are not a range and are replaced by the default.
        QTest::newRow("four parts are replaced")
            << 1 << "a|b|c|d" << jan31 << "2026-01-31|2026-02-28|00:00:01|23:59:59|1111111";
        // Turning a range into mode 2 gives the duration 60.
        QTest::newRow("duration") << 2 << "2020-01-01|2020-02-01|08:00:00|18:00:00|1111100" << jan31 << "60";
        // A mode without its own rule keeps the text unchanged.
        QTest::newRow("other mode keeps it") << 7 << "abc" << jan31 << "abc";
    }
    void paraForMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, para);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        QCOMPARE(KAVPlayMode::paraForMode(mode, para, today), expected);
    }

    void checkPara_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("para");
        QTest::addColumn<Check::Outcome>("outcome");
        QTest::addColumn<QString>("stored");
        QTest::newRow("duration 300") << 2 << "300" << Check::Store << "300";
        QTest::newRow("duration 1") << 2 << "1" << Check::Store << "1";
        QTest::newRow("duration 65535") << 2 << "65535" << Check::Store << "65535";
        // Durations are held to 1..65535: a value outside that range is stored as the nearest
        // bound and announced; text that is no number is stored as 1.
        QTest::newRow("duration 0") << 2 << "0" << Check::StoreAndAnnounce << "1";
        QTest::newRow("duration negative") << 2 << "-5" << Check::StoreAndAnnounce << "1";
        QTest::newRow("duration 70000") << 2 << "70000" << Check::StoreAndAnnounce << "65535";
        QTest::newRow("duration not a number") << 2 << "abc" << Check::StoreAndAnnounce << "1";
        QTest::newRow("range") << 1 << "2026-01-01|2026-02-01|08:00:00|18:00:00|1111100"
                               << Check::Store << "2026-01-01|2026-02-01|08:00:00|18:00:00|1111100";
        // Begin and end may be equal in both date and time.
        QTest::newRow("one day, one second") << 1 << "2026-01-01|2026-01-01|08:00:00|08:00:00|1111111"
                                             << Check::Store << "2026-01-01|2026-01-01|08:00:00|08:00:00|1111111";
        QTest::newRow("end date first") << 1 << "2026-02-01|2026-01-31|08:00:00|18:00:00|1111111"
                                        << Check::EndDateBeforeBegin << "";
        QTest::newRow("end time first") << 1 << "2026-01-01|2026-02-01|18:00:00|17:59:59|1111111"
                                        << Check::EndTimeBeforeBegin << "";
        // With both dates and times reversed, only the date error is reported.
        QTest::newRow("both: the date is told") << 1 << "2026-02-01|2026-01-01|18:00:00|08:00:00|1111111"
                                                << Check::EndDateBeforeBegin << "";
        // A range needs exactly five fields; four or six make the check ignore the text instead of
        // reporting an error.
        QTest::newRow("four parts") << 1 << "2026-01-01|2026-02-01|08:00:00|18:00:00"
                                    << Check::Ignore << "";
        QTest::newRow("six parts") << 1 << "2026-01-01|2026-02-01|08:00:00|18:00:00|1|1"
                                   << Check::Ignore << "";
        QTest::newRow("always") << 0 << "anything" << Check::Store << "anything";
        QTest::newRow("other mode") << 9 << "x|y" << Check::Store << "x|y";
    }
    void checkPara()
    {
        QFETCH(int, mode);
        QFETCH(QString, para);
        QFETCH(Check::Outcome, outcome);
        QFETCH(QString, stored);
        const Check c = KAVPlayMode::checkPara(mode, para);
        QCOMPARE(c.outcome, outcome);
        // The para field is compared only for storing outcomes; rejected or ignored rows leave the
        // expected column empty, and it is not checked.
        if (outcome == Check::Store || outcome == Check::StoreAndAnnounce)
            QCOMPARE(c.para, stored);
    }
};

SORVANE_TEST_MAIN(TestPlayMode)
#include "tst_playmode.moc"
