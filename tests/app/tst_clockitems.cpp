/*
 * Tests the manager's dial, date and timer properties on a fresh manager, a fixed clock and a test
 * text measure. Each test turns the current area into one item of a given type with useItem, sets
 * the item up directly, records the manager's signals, then calls the manager's setter. It then
 * compares what the item stored, the area's geometry and the names and order of the recorded
 * signals. Most tests pair a _data table with a runner. Rejected values are expected to leave the
 * item as it was, and the property still announces itself so a bound field reads the kept value
 * back.
 */
#include <QFontDatabase>
#include <QMetaProperty>
#include <QQmlApplicationEngine>

#include "app/KAVFontList.h"
#include "app/LEDManager.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "support/SignalRecorder.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"
#include "support/TextMeasure.h"

namespace {
// Translates a message key under the LEDManager context; targetCheck compares commandResult's text
// against this form.
QString text(const char *key) { return QCoreApplication::translate("LEDManager", key); }
// Moments carry seconds; a text in any other form gives an invalid QDateTime.
QDateTime at(const QString &moment) { return QDateTime::fromString(moment, "yyyy-MM-dd hh:mm:ss"); }
} // namespace

// The fields of dial clocks, dates and timers.
class TestClockItems : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;

    // Replaces whatever the current area held with a single item of type, and returns the
    // manager's current item, which the tests use as that new item.
    KAVInfo *useItem(int type)
    {
        KAVRect *area = m->currentRect();
        area->setType(type);
        // Clearing first leaves the new item as the area's only one.
        area->clearInfos();
        area->infos << new KAVInfo(type, 2, area);
        // Re-applies the current index after the direct edits to the area, so the manager reads
        // the area again.
        m->setShowRectIndex(m->rectIndex());
        return m->currentInfo();
    }

    // 64x32 instead of init's 256x128: small enough that the longer date formats and a single-line
    // timer overflow.
    void smallScreen()
    {
        m->setScreenWidth(64);
        m->setScreenHeight(32);
    }

    // An unknown name gives index -1 and an invalid property, whose read returns an invalid
    // QVariant.
    QVariant read(const char *name) const
    {
        return m->metaObject()->property(m->metaObject()->indexOfProperty(name)).read(m.get());
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
        // The test measure replaces real font metrics, so fitted sizes such as the 88-pixel timer
        // text stay the same on every machine.
        m->setLayoutMeasure(testsupport::textMeasure);
        m->setScreenWidth(256);
        m->setScreenHeight(128);
        // Noon of 15 June 2030 is "now" for every check against the clock unless a row sets its
        // own.
        KAVClock::setFixed(at("2030-06-15 12:00:00"));
    }
    void cleanup()
    {
        m.reset();
        // Resets the fixed clock so the next test starts from its own moment.
        KAVClock::reset();
    }

    // Every property of the dial, date and timer tables by its name: without an item it
    // reads 0, false or empty and its setter does nothing; on an item of its type whether
    // it announces, refreshes and compares first.
    void propertyTable_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        // signal: the notify fires on an accepted write; refresh: refreshImage follows; ifChanged:
        // writing the same value again must be silent.
        QTest::addColumn<bool>("signal");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("ifChanged");
        // The row's name doubles as the property it writes.
        auto row = [](const char *name, int type, QVariant value, bool signal, bool refresh, bool ifChanged) {
            QTest::newRow(name) << QByteArray(name) << type << value << signal << refresh << ifChanged;
        };
        // A colour string meant to differ from every default, so each colour row counts as a
        // change.
        const QString green = "#00ff00";
        //   name                        type  value                 sig    refr   cmp
        row("infoDialColor",              2, green,                 true,  true,  false);
        row("infoHourColor",              2, green,                 true,  true,  false);
        row("infoMinuteColor",            2, green,                 true,  true,  false);
        row("infoSecondColor",            2, green,                 true,  true,  false);
        // Rows with cmp false skip the repeat-write check; the dial hands and the date item's
        // formats and switches are among them.
        row("infoTimeDifference",         2, 3,                     true,  true,  true);
        row("infoDialDateStyle",          2, 1,                     true, true,  true);
        row("infoDialDateFontIndex",      2, 1,                     true, true,  true);
        row("infoDialDateFontSize",       2, 20,                    true, true,  true);
        row("infoDialDateColor",          2, green,                 true,  true,  true);
        row("infoDialDateAddY",           2, 2,                     true,  true,  true);
        row("infoDial369Style",           2, 1,                     true, true,  true);
        row("infoDial369Color",           2, green,                 true,  true,  true);
        row("infoDial369Size",            2, 2,                     true, true,  true);
        row("infoDialOtherStyle",         2, 1,                     true, true,  true);
        row("infoDialOtherColor",         2, green,                 true,  true,  true);
        row("infoDialOtherSize",          2, 2,                     true, true,  true);
        row("infoDialWeekStyle",          2, 1,                     true, true,  true);
        row("infoDialWeekFontIndex",      2, 1,                     true, true,  true);
        row("infoDialWeekFontSize",       2, 20,                    true, true,  true);
        row("infoDialWeekColor",          2, green,                 true,  true,  true);
        row("infoDialWeekAddY",           2, 2,                     true,  true,  true);
        row("infoShowDate",               3, true,                  true, true,  false);
        row("infoShowWeek",               3, true,                  true, true,  false);
        row("infoShowTime",               3, false,                 true, true,  false);
        row("infoFormatDate",             3, 11,                    true, true,  false);
        row("infoFormatTime",             3, 2,                     true, true,  false);
        row("infoFormatWeek",             3, 1,                     true, true,  false);
        row("infoDateColor",              3, green,                 true,  true,  false);
        row("infoWeekColor",              3, green,                 true,  true,  false);
        row("infoTimeColor",              3, green,                 true,  true,  false);
        row("infoDateMultiLine",          3, false,                 true, true,  false);
        // The date item's height and scrolling fields announce without refreshing the preview.
        row("infoDateShowHeight",         3, 5,                     true, false, false);
        row("infoDateIsMoveLeft",         3, true,                  true,  false, true);
        row("infoDateMoveLeftSpeed",      3, 5,                     true,  false, true);
        row("infoDateStaticText",         3, QString("Hi"),         true, true,  true);
        row("infoDateStaticTextColor",    3, green,                 true,  true,  true);
        // Target rows lie after the 2031-01-01 target the runner gives timers, and after the fixed
        // now.
        row("timerTargetDate",            5, QString("2031-05-05"), true,  true,  true);
        row("timerTargetTime",            5, QString("08:30:00"),   true,  true,  true);
        row("timerMultiLine",             5, false,                 true,  true,  true);
        row("timerShowUnit",              5, QString("1100"),       true,  true,  true);
        row("timerUnitCaption",           5, QString("d-h-m-s"),    true,  true,  true);
        row("timerFirstUnitHold",         5, 0,                     true,  true,  true);
        row("timerType",                  5, 0,                     true,  true,  true);
        // The only row whose accepted write emits no notify signal, though the preview still
        // refreshes.
        row("timerAccmulation",           5, false,                 false, true,  true);
    }
    void propertyTable()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(bool, signal);
        QFETCH(bool, refresh);
        QFETCH(bool, ifChanged);
        const QMetaObject *mo = m->metaObject();
        const QMetaProperty p = mo->property(mo->indexOfProperty(name.constData()));
        // Every property must be writable and notify through <name>Changed, the name the recorder
        // counts.
        QVERIFY2(p.isValid() && p.isWritable(), name.constData());
        const QByteArray notify = name + "Changed";
        QCOMPARE(QByteArray(p.notifySignal().name()), notify);

        KAVInfo *item = useItem(type);
        // A target after the fixed 2030 now gives the timer rows a consistent start.
        if (type == KAVInfo::Timer) { // a count-down to a day to come
            item->setTimerTargetDate("2031-01-01");
            item->setTimerTargetTime("00:00:00");
        }
        // Without a real change there would be no signal or refresh to expect.
        QVERIFY2(p.read(m.get()) != value, "the value must be a change");
        SignalRecorder rec(m.get());
        QVERIFY(p.write(m.get(), value));
        QCOMPARE(rec.count(notify) > 0, signal);
        QCOMPARE(rec.count("refreshImage") > 0, refresh);
        // None of the values overflow the 256x128 screen, so none is undone.
        QCOMPARE(rec.count("infoOutofArea"), 0);
        QCOMPARE(p.read(m.get()), value);
        // A repeated write must emit nothing: no notify, no refresh.
        if (ifChanged) {
            rec.clear();
            p.write(m.get(), value);
            QCOMPARE(rec.names(), QStringList());
        }

        // With the area deleted there is no current item: the property must read as the zero of
        // its type and a write must be dropped silently.
        m->delRect(m->rectIndex());
        QVERIFY(!m->currentInfo());
        // Zero follows the value's type: false for bools, 0 for ints, an empty string for colours
        // and other texts.
        const QVariant zero = value.userType() == QMetaType::Bool ? QVariant(false)
                              : value.userType() == QMetaType::Int ? QVariant(0)
                                                                   : QVariant(QString());
        QCOMPARE(p.read(m.get()), zero);
        rec.clear();
        p.write(m.get(), value);
        QCOMPARE(rec.names(), QStringList());
    }

    // A date format that no longer fits the screen is undone; one that fits resizes the
    // area and announces its minimum size before the preview.
    void dateFormatMustFit_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("fits");
        // Rows are named by the format their index picks in dateFormats; only 11 fits the small
        // screen.
        QTest::newRow("dd/MM/yy") << 11 << true;
        QTest::newRow("yyyy年MM月dd日") << 0 << false;
        QTest::newRow("yyyy-MM-dd") << 1 << false;
    }
    void dateFormatMustFit()
    {
        QFETCH(int, format);
        QFETCH(bool, fits);
        smallScreen();
        // A multi-line date-and-time item fitted to its content on 64x32, so a wider date
        // overflows.
        KAVInfo *date = useItem(KAVInfo::Date);
        date->setShowDate(true);
        date->setShowTime(true);
        date->setDateMultiLine(true);
        date->setFormatDate("yy.MM.dd");
        QVERIFY(m->fitRectToContent());
        const QRect before = m->currentRect()->geometry;
        SignalRecorder rec(m.get());
        // The setter takes an index into dateFormats, not a format text.
        m->setInfoFormatDate(format);
        const QStringList watched{"infoOutofArea", "rectMinWidthChanged", "rectMinHeightChanged",
                                  "infoFormatDateChanged", "refreshImage"};
        if (fits) {
            QCOMPARE(date->formatDate(), m->dateFormats().at(format));
            // the new format is announced last, after the preview
            QCOMPARE(rec.namesAmong(watched),
                     (QStringList{"rectMinWidthChanged", "rectMinHeightChanged", "refreshImage",
                                  "infoFormatDateChanged"}));
        } else {
            QCOMPARE(date->formatDate(), QString("yy.MM.dd"));
            // 7 is the kept "yy.MM.dd"'s place in dateFormats, so the panel reads the old format
            // back.
            QCOMPARE(m->infoFormatDate(), 7);
            QCOMPARE(m->currentRect()->geometry, before);
            // the item is announced again, so the panel shows the kept format
            QCOMPARE(rec.namesAmong(watched),
                     (QStringList{"infoOutofArea", "refreshImage", "infoFormatDateChanged"}));
        }
    }

    // Showing the date is undone by the item's whole text form.
    void wholeItemDateChange_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("fits");
        QTest::newRow("short date") << "yy.MM.dd" << true;
        QTest::newRow("long date") << "yyyy年MM月dd日" << false;
    }
    void wholeItemDateChange()
    {
        QFETCH(QString, format);
        QFETCH(bool, fits);
        smallScreen();
        // The date is off and the time shown; turning the date on must fit the whole text or leave
        // paraString as it was.
        KAVInfo *date = useItem(KAVInfo::Date);
        date->setShowDate(false);
        date->setShowTime(true);
        date->setDateMultiLine(true);
        date->setFormatDate(format);
        QVERIFY(m->fitRectToContent());
        const QString before = date->paraString();
        const QRect area = m->currentRect()->geometry;
        SignalRecorder rec(m.get());
        m->setInfoShowDate(true);
        const QStringList watched{"infoOutofArea", "rectMinWidthChanged", "rectMinHeightChanged",
                                  "infoShowDateChanged", "refreshImage"};
        if (fits) {
            QVERIFY(date->showDate());
            // The short date fills the whole 64x32 screen.
            QCOMPARE(m->currentRect()->geometry.size(), QSize(64, 32));
            QCOMPARE(rec.namesAmong(watched),
                     (QStringList{"rectMinWidthChanged", "rectMinHeightChanged", "refreshImage",
                                  "infoShowDateChanged"}));
        } else {
            QCOMPARE(date->paraString(), before);
            QCOMPARE(m->currentRect()->geometry, area);
            // Only the first three names are fixed; what follows them is not compared.
            QCOMPARE(rec.namesAmong(watched).mid(0, 3),
                     (QStringList{"infoOutofArea", "refreshImage", "infoShowDateChanged"}));
        }
    }

    // Timer fields: undone with the area announced again, or stored in the order signal,
    // preview, clamp, minimum size.
    void timerFieldsMustFit()
    {
        smallScreen();
        KAVInfo *timer = useItem(KAVInfo::Timer);
        // Content, all four units and multi-line give the widest single-line text once multi-line
        // is turned off.
        timer->setContent("ABC");
        timer->setTimerMultiLine(true);
        timer->setTimerShowUnit("1111");
        QVERIFY(m->fitRectToContent());
        const QStringList watched{"infoOutofArea", "refreshRect", "rectTypeChanged", "timerMultiLineChanged",
                                  "timerShowUnitChanged", "refreshImage", "rectMinWidthChanged",
                                  "rectMinHeightChanged"};
        SignalRecorder rec(m.get());
        m->setTimerMultiLine(false); // "ABC00000000" is 88 pixels wide
        // The single-line text cannot fit 64 pixels, so multi-line stays on and the area is
        // announced again after infoOutofArea.
        QVERIFY(timer->timerMultiLine());
        QCOMPARE(rec.namesAmong(watched).mid(0, 3), (QStringList{"infoOutofArea", "refreshRect", "rectTypeChanged"}));

        rec.clear();
        // Two units shorten the text, so the change is kept, the area refreshed and clamped, then
        // its minimum sizes announced.
        m->setTimerShowUnit("1100");
        QCOMPARE(timer->timerShowUnit(), QString("1100"));
        QCOMPARE(rec.namesAmong(watched), (QStringList{"timerShowUnitChanged", "refreshImage", "refreshRect",
                                                       "rectMinWidthChanged", "rectMinHeightChanged"}));
    }

    void noUnitsKeepTheDay()
    {
        KAVInfo *timer = useItem(KAVInfo::Timer);
        timer->setTimerShowUnit("0110");
        SignalRecorder rec(m.get());
        // Clearing every unit is refused in part: the manager keeps days only, "1000", and
        // announces once.
        m->setTimerShowUnit("0000");
        QCOMPARE(m->timerShowUnit(), QString("1000"));
        QCOMPARE(rec.count("timerShowUnitChanged"), 1);
    }

    void unitCaptionsAreFourNames_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("stored");
        // A caption is stored only as four names joined by '-'; fewer or more parts are refused.
        QTest::newRow("four") << "d-h-m-s" << true;
        QTest::newRow("two") << "a-b" << false;
        QTest::newRow("five") << "a-b-c-d-e" << false;
        QTest::newRow("separator") << "d-h-m-s-K)H(V-" << false;
    }
    void unitCaptionsAreFourNames()
    {
        QFETCH(QString, caption);
        QFETCH(bool, stored);
        KAVInfo *timer = useItem(KAVInfo::Timer);
        const QString before = timer->timerUnitCaption();
        SignalRecorder rec(m.get());
        m->setTimerUnitCaption(caption);
        QCOMPARE(m->timerUnitCaption(), stored ? caption : before);
        // The notify fires once either way so a bound field reads the stored caption; only an
        // accepted one refreshes the preview.
        QCOMPARE(rec.count("timerUnitCaptionChanged"), 1);
        QCOMPARE(rec.count("refreshImage") > 0, stored);
    }

    void accumulationUndoneQuietly()
    {
        KAVInfo *timer = useItem(KAVInfo::Timer);
        timer->setTimerAccmulation(false);
        // a layout in which the accumulated count needs more room than there is
        m->setLayoutMeasure([](KAVInfo *item, int, int, int) {
            const QSize s = item->timerAccmulation() ? QSize(4000, 16) : QSize(32, 16);
            return KAVAreaLayout::Layout{s, s};
        });
        SignalRecorder rec(m.get());
        m->setTimerAccmulation(true);
        QVERIFY(!timer->timerAccmulation());
        // Unlike the other undone fields, only the notify fires: no infoOutofArea, no refresh.
        QCOMPARE(rec.names(), QStringList{"timerAccmulationChanged"});
    }

    // The target moment against now, with a clock that stands still.
    void targetCheck_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("timerType");
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("storedTime");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QString>("value");
        // An empty key means the value is stored; otherwise it names the message commandResult
        // must carry.
        QTest::addColumn<QString>("message"); // key; empty: stored
        const QString noon = "2030-06-15 12:00:00", late = "2030-06-15 23:59:59";
        // Type 1 counts down and 0 counts up, as the row names say: a count-down target may not
        // lie before now, a count-up one not after it.
        QTest::newRow("count-down, past date") << noon << 1 << "2030-06-20" << "08:00:00" << true << "2030-06-14" << "targetDateCannotLessNow";
        QTest::newRow("count-down, future date") << noon << 1 << "2030-06-20" << "08:00:00" << true << "2030-06-16" << "";
        QTest::newRow("count-up, past date") << noon << 0 << "2030-06-10" << "08:00:00" << true << "2030-06-14" << "";
        QTest::newRow("count-up, future date") << noon << 0 << "2030-06-10" << "08:00:00" << true << "2030-06-16" << "targetDateCannotOverNow";
        // At 23:59:59 a time of 00:00:00 today lies in the past, which a count-down refuses and a
        // count-up accepts.
        QTest::newRow("count-down, today 00:00:00 at 23:59:59") << late << 1 << "2030-06-15" << "23:59:59" << false << "00:00:00" << "targetDateCannotLessNow";
        QTest::newRow("count-down, future time") << noon << 1 << "2030-06-15" << "18:00:00" << false << "13:00:00" << "";
        QTest::newRow("count-up, today 00:00:00 at 23:59:59") << late << 0 << "2030-06-15" << "08:00:00" << false << "00:00:00" << "";
        QTest::newRow("count-up, future time") << noon << 0 << "2030-06-15" << "08:00:00" << false << "13:00:00" << "targetDateCannotOverNow";
        // Exactly now is accepted by both kinds of count.
        QTest::newRow("count-down, exactly now") << noon << 1 << "2030-06-15" << "08:00:00" << false << "12:00:00" << "";
        QTest::newRow("count-up, exactly now") << noon << 0 << "2030-06-20" << "12:00:00" << true << "2030-06-15" << "";
        // texts that are no date or time
        QTest::newRow("31 April") << noon << 1 << "2030-06-20" << "08:00:00" << true << "2031-04-31" << "targetDateNotReal";
        QTest::newRow("29 February 2031") << noon << 1 << "2030-06-20" << "08:00:00" << true << "2031-02-29" << "targetDateNotReal";
        QTest::newRow("empty date") << noon << 1 << "2030-06-20" << "08:00:00" << true << "" << "targetDateNotReal";
        QTest::newRow("short date") << noon << 1 << "2030-06-20" << "08:00:00" << true << "2031-4-1" << "targetDateNotReal";
        QTest::newRow("date and time") << noon << 1 << "2030-06-20" << "08:00:00" << true << "2031-04-01 10:00:00" << "targetDateNotReal";
        QTest::newRow("24:61:00") << noon << 1 << "2030-06-20" << "08:00:00" << false << "24:61:00" << "targetDateNotReal";
        QTest::newRow("no seconds") << noon << 1 << "2030-06-20" << "08:00:00" << false << "10:00" << "targetDateNotReal";
        QTest::newRow("empty time") << noon << 1 << "2030-06-20" << "08:00:00" << false << "" << "targetDateNotReal";
        // an old document's unreadable other part contradicts nothing
        QTest::newRow("unreadable stored time") << noon << 1 << "2030-06-20" << "99:99:99" << true << "2030-06-14" << "";
        QTest::newRow("unreadable stored date") << noon << 0 << "" << "08:00:00" << false << "13:00:00" << "";
    }
    void targetCheck()
    {
        QFETCH(QString, now);
        QFETCH(int, timerType);
        QFETCH(QString, storedDate);
        QFETCH(QString, storedTime);
        QFETCH(bool, isDate);
        QFETCH(QString, value);
        QFETCH(QString, message);
        KAVClock::setFixed(at(now));
        KAVInfo *timer = useItem(KAVInfo::Timer);
        timer->setTimerType(timerType);
        timer->setTimerTargetDate(storedDate);
        timer->setTimerTargetTime(storedTime);
        SignalRecorder rec(m.get());
        if (isDate)
            m->setTimerTargetDate(value);
        else
            m->setTimerTargetTime(value);
        // The part just written and the other part are read back from the item itself, not from
        // the manager.
        const QString stored = isDate ? timer->timerTargetDate() : timer->timerTargetTime();
        const QString other = isDate ? timer->timerTargetTime() : timer->timerTargetDate();
        // The part not being set is untouched whatever happens.
        QCOMPARE(other, isDate ? storedTime : storedDate);
        const QString notify = isDate ? "timerTargetDateChanged" : "timerTargetTimeChanged";
        if (message.isEmpty()) {
            QCOMPARE(stored, value);
            QCOMPARE(rec.count("commandResult"), 0);
            // Among these two, the notify comes before the preview.
            QCOMPARE(rec.namesAmong({notify, "refreshImage"}), (QStringList{notify, "refreshImage"}));
        } else {
            QCOMPARE(stored, isDate ? storedDate : storedTime);
            // A refusal emits commandResult first, with 0 and the translated message, then the
            // notify so the field shows the kept value, and nothing else.
            QCOMPARE(rec.names(), (QStringList{"commandResult", notify}));
            QCOMPARE(rec.entries().first().args.value(0).toInt(), 0);
            QCOMPARE(rec.entries().first().args.value(1).toString(), text(message.toLatin1().constData()));
        }
    }

    // Switching the kind of count moves a target that would contradict it by a day.
    void timerTypeSwitch_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("storedTime");
        QTest::addColumn<QString>("date"); // the target date afterwards
        const QString noon = "2030-06-15 12:00:00", late = "2030-06-15 23:59:59";
        // Switching to count-down at 23:59:59 with a target of today 00:00 moves the date to
        // 2030-06-16; the time is kept.
        QTest::newRow("count-down, past target goes to tomorrow") << late << 0 << 1 << "2030-06-15" << "00:00:00" << "2030-06-16";
        QTest::newRow("count-down, future target stays") << noon << 0 << 1 << "2030-07-01" << "08:00:00" << "2030-07-01";
        // Switching to count-up with a target after now moves the date to the day before now,
        // 2030-06-14.
        QTest::newRow("count-up, future target goes to yesterday") << noon << 1 << 0 << "2030-07-01" << "18:00:00" << "2030-06-14";
        QTest::newRow("count-up, past target stays") << noon << 1 << 0 << "2030-06-01" << "08:00:00" << "2030-06-01";
        // An empty date counts as past and moves to tomorrow, while 2030-02-30 is left alone by a
        // count-up.
        QTest::newRow("count-down, unreadable target counts as past") << noon << 0 << 1 << "" << "08:00:00" << "2030-06-16";
        QTest::newRow("count-up, unreadable target stays") << noon << 1 << 0 << "2030-02-30" << "08:00:00" << "2030-02-30";
    }
    void timerTypeSwitch()
    {
        QFETCH(QString, now);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, storedDate);
        QFETCH(QString, storedTime);
        QFETCH(QString, date);
        KAVClock::setFixed(at(now));
        KAVInfo *timer = useItem(KAVInfo::Timer);
        timer->setTimerType(from);
        timer->setTimerTargetDate(storedDate);
        timer->setTimerTargetTime(storedTime);
        SignalRecorder rec(m.get());
        m->setTimerType(to);
        QCOMPARE(m->timerType(), to);
        QCOMPARE(timer->timerTargetDate(), date);
        QCOMPARE(timer->timerTargetTime(), storedTime);
        // A moved date is announced first, then the type, then the preview; an unmoved one adds no
        // date signal.
        QStringList expected;
        if (date != storedDate)
            expected << "timerTargetDateChanged";
        expected << "timerTypeChanged" << "refreshImage";
        QCOMPARE(rec.namesAmong({"timerTargetDateChanged", "timerTypeChanged", "refreshImage"}), expected);
        QCOMPARE(rec.count("infoOutofArea"), 0);
    }

    // Only 0 and 1 are kinds of count: 2 and -1 leave the item's text unchanged and emit nothing.
    void timerTypeOutsideTheChoicesChangesNothing()
    {
        KAVInfo *timer = useItem(KAVInfo::Timer);
        const QString before = timer->paraString();
        SignalRecorder rec(m.get());
        m->setTimerType(2);
        m->setTimerType(-1);
        QCOMPARE(timer->paraString(), before);
        QCOMPARE(rec.names(), QStringList());
    }

    // Format fields show their position in the constructor's lists.
    void formatIndexes()
    {
        // dateFormats holds 14 entries and timeFormats the four listed; a format found in neither
        // list reads back as -1.
        KAVInfo *date = useItem(KAVInfo::Date);
        QCOMPARE(m->dateFormats().size(), 14);
        QCOMPARE(m->timeFormats(), (QStringList{"HH时mm分ss秒", "HH时mm分", "HH:mm:ss", "HH:mm"}));
        date->setFormatDate("dd MMM yyyy"); // from an older project
        date->setFormatTime("hh.mm");
        QCOMPARE(m->infoFormatDate(), -1);
        QCOMPARE(m->infoFormatTime(), -1);
        SignalRecorder rec(m.get());
        // Indexes outside 0 to 13 for dates and 0 to 3 for times are ignored without a signal, and
        // the older format stays.
        for (int bad : {-1, 14, 99})
            m->setInfoFormatDate(bad);
        for (int bad : {-2, 4})
            m->setInfoFormatTime(bad);
        QCOMPARE(rec.names(), QStringList());
        QCOMPARE(date->formatDate(), QString("dd MMM yyyy"));
        // Valid indexes store the list's text: 3 gives "yyyy/MM/dd".
        m->setInfoFormatDate(3);
        m->setInfoFormatTime(0);
        QCOMPARE(date->formatDate(), QString("yyyy/MM/dd"));
        QCOMPARE(m->infoFormatTime(), 0);
    }

    void resetDateFormat()
    {
        // On an item that is not a date, resetting changes nothing and emits nothing.
        KAVInfo *caption = useItem(KAVInfo::Caption);
        const QString captionBefore = caption->paraString();
        SignalRecorder rec(m.get());
        m->resetDateFormat();
        QCOMPARE(caption->paraString(), captionBefore);
        QCOMPARE(rec.names(), QStringList());

        KAVInfo *date = useItem(KAVInfo::Date);
        // The defaults are the text of a freshly made date item, recorded before the edits below.
        const QString defaults = date->paraString();
        date->setFormatDate("yyyy-MM-dd");
        date->setShowWeek(true);
        date->setDateColor("#123456");
        rec.clear();
        m->resetDateFormat();
        QCOMPARE(date->paraString(), defaults);
        // Resetting a date item brings its whole text back to those defaults, refreshing the area
        // before anything else and announcing the date format.
        QCOMPARE(rec.names().first(), QString("refreshRect"));
        QVERIFY(rec.count("infoFormatDateChanged") > 0);
    }

    // The dial's date text has the font toggle; its week text only the plain lookup.
    void dialFontIndexes()
    {
        KAVInfo *dial = useItem(KAVInfo::Dial);
        const int n = m->fontList()->fontFamilies().size();
        // The week index has no system-font toggle, so an index past both lists still picks a font
        // name.
        m->setInfoDialWeekFontIndex(n + 5); // past both lists: entry 3
        QCOMPARE(dial->dialWeekFontFamily(), m->fontName(3));
        // The week index never switches the screen's system fonts on.
        QVERIFY(!m->currentScreen()->showSystemFonts);
        m->setInfoDialWeekFontIndex(1);
        QCOMPARE(m->infoDialWeekFontIndex(), 1);

        m->setInfoDialDateFontIndex(2);
        SignalRecorder rec(m.get());
        // Index n, one past the project fonts, turns system fonts on and leaves the stored index
        // at 2.
        m->setInfoDialDateFontIndex(n); // show the system fonts
        QVERIFY(m->currentScreen()->showSystemFonts);
        QCOMPARE(m->infoDialDateFontIndex(), 2);
        // n plus the system list's size turns them off again, and the date font falls back to the
        // general system font's family.
        m->setInfoDialDateFontIndex(n + m->fontList()->systemFontFamilies().size()); // hide them
        QVERIFY(!m->currentScreen()->showSystemFonts);
        QCOMPARE(dial->dialDateFontFamily(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        // Each toggle announces the index, but neither refreshes the preview.
        QCOMPARE(rec.count("infoDialDateFontIndexChanged"), 2);
        QCOMPARE(rec.count("refreshImage"), 0);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestClockItems)
#include "tst_clockitems.moc"
