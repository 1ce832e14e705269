/*
 * Tests KAVItemSetter using one-row tables and a Steps object whose callbacks only append their
 * own names to a log. Each case then compares that log with the expected order of steps, and
 * checks the value left in a real KAVInfo. Data-driven cases cover plain forms, calls without an
 * item, and fit-guarded forms, where the fit step's answer decides whether a change stands.
 * Further cases cover undo by field, by whole item and by keep/putBack, refused and filtered
 * values, read-only rows, and the KAVClock override. init resets the log and both flags so that no
 * row sees another row's state.
 */
#include <QDateTime>

#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "model/KAVItemSetter.h"
#include "support/TestSupport.h"

using Form = KAVItemSetter::Form;
using Outcome = KAVItemSetter::Outcome;
using Reannounce = KAVItemSetter::Reannounce;
using GuardWhen = KAVItemSetter::GuardWhen;

// These let Form and Outcome be held in a QVariant, which QTest data columns and QFETCH need for
// the Form column.
Q_DECLARE_METATYPE(KAVItemSetter::Form)
Q_DECLARE_METATYPE(KAVItemSetter::Outcome)

// The forms the editor's setters share, driven with a real item and steps that only
// write down what they were asked to do.
class TestItemSetter : public QObject
{
    Q_OBJECT

    QStringList log;
    // The fit step returns this value, so false makes every guarded set fail its fit check.
    bool fits = true;
    // This is the answer inClockArea gives, consulted only by forms limited with
    // onlyIn(GuardWhen::ClockAreas).
    bool clockArea = true;

    // Each callback records only its own name, and notify also records the property name. fit
    // returns the fits flag, while inClockArea logs nothing, so the log shows just the steps the
    // setter took.
    KAVItemSetter::Steps steps()
    {
        KAVItemSetter::Steps s;
        s.fit = [this] { log << "fit"; return fits; };
        s.clamp = [this] { log << "clamp"; };
        s.minimumChanged = [this] { log << "minimum"; };
        s.refresh = [this] { log << "refresh"; };
        s.outOfArea = [this] { log << "outOfArea"; };
        s.reannounceItem = [this] { log << "item"; };
        s.reannounceArea = [this] { log << "area"; };
        s.notify = [this](const QByteArray &p) { log << "notify " + QString::fromLatin1(p); };
        s.inClockArea = [this] { return clockArea; };
        return s;
    }

    // This builds a single row named "size", bound to fontSize, whose default of 7 is what get
    // returns when there is no item.
    KAVItemSetter setterWith(const Form &form)
    {
        return KAVItemSetter({{"size", 7, KAVItemSetter::field(&KAVInfo::fontSize, &KAVInfo::setFontSize), form}},
                             steps());
    }

private slots:
    // QtTest runs this before every test function and every data row, so each case starts with an
    // empty log, fits true and clockArea true.
    void init()
    {
        log.clear();
        fits = true;
        clockArea = true;
    }

    // Each row gives the value passed to set, the expected step log and the font size afterwards;
    // the item always starts at 16.
    void plainForms_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("stored");
        const Form plain = Form::plain();
        // The plain form notifies before it refreshes.
        QTest::newRow("plain") << plain << 20 << QStringList{"notify size", "refresh"} << 20;
        QTest::newRow("signal after refresh") << plain.thenSignal() << 20
                                              << QStringList{"refresh", "notify size"} << 20;
        // With noSignal the notify moves after refresh, and it is dropped entirely when the new
        // value equals the stored 16 (next row).
        QTest::newRow("no signal: the change, last") << plain.noSignal() << 20 << QStringList{"refresh", "notify size"} << 20;
        QTest::newRow("no signal, equal") << plain.noSignal() << 16 << QStringList{"refresh"} << 16;
        QTest::newRow("no refresh") << plain.noRefresh() << 20 << QStringList{"notify size"} << 20;
        QTest::newRow("store only") << Form::storeOnly() << 20 << QStringList{"notify size"} << 20;
        QTest::newRow("if changed, different") << plain.changed() << 20
                                               << QStringList{"notify size", "refresh"} << 20;
        // With changed(), setting an equal value does nothing at all, not even a refresh. Without
        // changed(), the plain form announces even an equal value (next row).
        QTest::newRow("if changed, equal") << plain.changed() << 16 << QStringList{} << 16;
        QTest::newRow("equal without comparing") << plain << 16
                                                 << QStringList{"notify size", "refresh"} << 16;
    }
    void plainForms()
    {
        QFETCH(Form, form);
        QFETCH(int, value);
        QFETCH(QStringList, expected);
        QFETCH(int, stored);
        // A font size of 16 is what the rows treat as the equal value.
        KAVInfo timer(KAVInfo::Timer, 2);
        timer.setFontSize(16);
        setterWith(form).set("size", &timer, value);
        QCOMPARE(log, expected);
        QCOMPARE(timer.fontSize(), stored);
    }

    // With a null item every row returns Ignored, but the plain form still notifies and refreshes.
    // item() and guarded forms log nothing, and get falls back to the row default of 7.
    void withoutAnItem_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain announces") << Form::plain() << QStringList{"notify size", "refresh"};
        QTest::newRow("needs item") << Form::plain().item() << QStringList{};
        QTest::newRow("fit-guarded") << Form::guarded(Reannounce::Item) << QStringList{};
    }
    void withoutAnItem()
    {
        QFETCH(Form, form);
        QFETCH(QStringList, expected);
        KAVItemSetter s = setterWith(form);
        QCOMPARE(s.set("size", nullptr, 20), Outcome::Ignored);
        QCOMPARE(log, expected);
        QCOMPARE(s.get("size", nullptr), QVariant(7));
    }

    void fitGuarded_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<bool>("clockArea");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("stored");
        const Form item = Form::guarded(Reannounce::Item);
        // When the value fits, fit runs first, then clamp and minimum, then the notify-and-refresh
        // pair in the plain order.
        QTest::newRow("fits") << item << true << true
                              << QStringList{"fit", "clamp", "minimum", "notify size", "refresh"} << 20;
        QTest::newRow("fits, no signal") << item.noSignal() << true << true
                                         << QStringList{"fit", "clamp", "minimum", "refresh", "notify size"} << 20;
        // timer() moves clamp and minimum after notify and refresh.
        QTest::newRow("fits, timer order") << item.timer() << true << true
                                           << QStringList{"fit", "notify size", "refresh", "clamp", "minimum"}
                                           << 20;
        // When the value does not fit, outOfArea runs and then the reannounce named by Reannounce.
        // The value reverts to 16, and neither refresh nor notify happens.
        QTest::newRow("too big, item") << item << false << true << QStringList{"fit", "outOfArea", "item"}
                                       << 16;
        QTest::newRow("too big, area") << Form::guarded(Reannounce::Area) << false << true
                                       << QStringList{"fit", "outOfArea", "area"} << 16;
        // A ClockAreas guard checks the fit only while inClockArea is true. Elsewhere fit is never
        // called, so 20 is stored even though fits is false.
        QTest::newRow("clock areas only, in one") << item.onlyIn(GuardWhen::ClockAreas).noSignal() << false
                                                  << true << QStringList{"fit", "outOfArea", "item"} << 16;
        QTest::newRow("clock areas only, elsewhere") << item.onlyIn(GuardWhen::ClockAreas).noSignal()
                                                     << false << false << QStringList{"refresh", "notify size"} << 20;
        // A DateItems guard skips the fit check for this Timer item, so 20 is stored.
        QTest::newRow("date items only, a timer") << item.onlyIn(GuardWhen::DateItems).noSignal() << false
                                                  << true << QStringList{"refresh", "notify size"} << 20;
    }
    void fitGuarded()
    {
        QFETCH(Form, form);
        QFETCH(bool, fits);
        QFETCH(bool, clockArea);
        QFETCH(QStringList, expected);
        QFETCH(int, stored);
        // QFETCH declares locals with the same names, so this-> is needed to reach the members the
        // steps read.
        this->fits = fits;
        this->clockArea = clockArea;
        KAVInfo timer(KAVInfo::Timer, 2);
        timer.setFontSize(16);
        setterWith(form).set("size", &timer, 20);
        QCOMPARE(log, expected);
        QCOMPARE(timer.fontSize(), stored);
    }

    // The fit check sees the new value; an undone change puts back what was there.
    void undoRestoresWhatWasStored()
    {
        KAVInfo date(KAVInfo::Date, 2);
        date.setFormatDate("yyyy-MM-dd");
        KAVItemSetter::Accessor a = KAVItemSetter::field(&KAVInfo::formatDate, &KAVInfo::setFormatDate);
        QString seen;
        KAVItemSetter::Steps s = steps();
        // The fit step reads the item while it already holds the new format, then rejects it. set
        // therefore returns Undone and the old format comes back.
        s.fit = [&] { seen = date.formatDate(); return false; };
        KAVItemSetter setter({{"format", QString(), a, Form::guarded(Reannounce::Item)}}, s);
        QCOMPARE(setter.set("format", &date, QString("dd.MM.yy")), Outcome::Undone);
        QCOMPARE(seen, QString("dd.MM.yy"));
        QCOMPARE(date.formatDate(), QString("yyyy-MM-dd"));
    }

    void undoByTheWholeItem()
    {
        KAVInfo date(KAVInfo::Date, 2);
        const QString before = date.paraString();
        // a setter that changes more than its own field
        KAVItemSetter::Accessor a = KAVItemSetter::field(&KAVInfo::showDate, &KAVInfo::setShowDate);
        // Because this setter also writes formatWeek, restoring only showDate would leave
        // formatWeek changed.
        a.set = [](KAVInfo *i, const QVariant &v) {
            i->setShowDate(v.toBool());
            i->setFormatWeek(2);
            return true;
        };
        fits = false;
        // whole() makes the undo restore the entire item, so paraString matches its value from
        // before the set.
        KAVItemSetter setter({{"showDate", false, a, Form::guarded(Reannounce::Item).whole()}}, steps());
        setter.set("showDate", &date, true);
        QCOMPARE(date.paraString(), before);
    }

    void keepAndPutBack()
    {
        KAVInfo timer(KAVInfo::Timer, 2);
        timer.setFontFamily("family not in any list");
        KAVItemSetter::Accessor a;
        // get returns an index that cannot express the current family, so undo could not restore
        // it through get.
        a.get = [](const KAVInfo *) { return QVariant(3); }; // what a list would show
        a.set = [](KAVInfo *i, const QVariant &) { i->setFontFamily("other"); return true; };
        // keep saves the real family before the set, and putBack writes it back when the fit
        // fails.
        a.keep = [](const KAVInfo *i) { return QVariant(i->fontFamily()); };
        a.putBack = [](KAVInfo *i, const QVariant &v) { i->setFontFamily(v.toString()); };
        fits = false;
        KAVItemSetter setter({{"font", 0, a, Form::guarded(Reannounce::Item)}}, steps());
        setter.set("font", &timer, 1);
        QCOMPARE(timer.fontFamily(), QString("family not in any list"));
    }

    // Values the item cannot hold store nothing; the change signal shows the kept value.
    void refusals_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept");
        const Form plain = Form::plain();
        const Form fit = Form::guarded(Reannounce::Area).timer();
        // Each malformed caption leaves the timer's initial caption in place; this holds for the
        // noSignal and fit-guarded forms too.
        QTest::newRow("field separator") << plain << "D-K)H(V-x-M-S" << "天-时-分-秒";
        QTest::newRow("preview separator") << plain << "D-H-K)SP(V-S" << "天-时-分-秒";
        QTest::newRow("three names") << plain << "D-H-M" << "天-时-分-秒";
        QTest::newRow("five names") << plain.noSignal() << "D-H-M-S-X" << "天-时-分-秒";
        QTest::newRow("three names, fit-guarded") << fit << "D-H-M" << "天-时-分-秒";
    }
    void refusals()
    {
        QFETCH(Form, form);
        QFETCH(QString, value);
        QFETCH(QString, kept);
        KAVInfo timer(KAVInfo::Timer, 2);
        KAVItemSetter setter(
            {{"caption", QString(), KAVItemSetter::field(&KAVInfo::timerUnitCaption, &KAVInfo::setTimerUnitCaption),
              form}},
            steps());
        QCOMPARE(setter.set("caption", &timer, value), Outcome::Refused);
        // A refusal logs only the notify, with no fit, refresh or clamp, so listeners see that the
        // caption is unchanged.
        QCOMPARE(log, QStringList{"notify caption"});
        QCOMPARE(timer.timerUnitCaption(), kept);
        // A well-formed four-part caption is stored right after a refusal, so a refusal leaves
        // nothing behind that blocks later sets.
        QCOMPARE(setter.set("caption", &timer, QString("d-h-m-s")), Outcome::Stored);
        QCOMPARE(timer.timerUnitCaption(), QString("d-h-m-s"));
    }

    void valuesThatNameNothing()
    {
        KAVInfo date(KAVInfo::Date, 2);
        KAVItemSetter::Accessor a = KAVItemSetter::field(&KAVInfo::formatWeek, &KAVInfo::setFormatWeek);
        // The range 0 to 2 is accepted, so 3 and -1 return Ignored before any step runs.
        a.accepts = [](const QVariant &v) { return v.toInt() >= 0 && v.toInt() < 3; };
        KAVItemSetter setter({{"week", 0, a, Form::plain()}}, steps());
        QCOMPARE(setter.set("week", &date, 3), Outcome::Ignored);
        QCOMPARE(setter.set("week", &date, -1), Outcome::Ignored);
        QVERIFY(log.isEmpty());
        QCOMPARE(setter.set("week", &date, 2), Outcome::Stored);
        QCOMPARE(date.formatWeek(), 2);
        // An unknown key is ignored on set, and get returns an invalid QVariant instead of a
        // default.
        QCOMPARE(setter.set("unknown", &date, 2), Outcome::Ignored);
        QVERIFY(!setter.get("unknown", &date).isValid());
    }

    void readOnlyRowsStoreNothing()
    {
        KAVItemSetter::Accessor a;
        a.get = [](const KAVInfo *) { return QVariant(true); };
        // The accessor has get but no set, so set is ignored with nothing logged while get still
        // answers.
        KAVItemSetter setter({{"flag", false, a, Form::plain()}}, steps());
        KAVInfo picture(KAVInfo::Picture, 2);
        QCOMPARE(setter.set("flag", &picture, false), Outcome::Ignored);
        QVERIFY(log.isEmpty());
        QCOMPARE(setter.get("flag", &picture), QVariant(true));
    }

    // The program's clock: the system's unless a test fixes it.
    void clockCanBeFixed()
    {
        const QDateTime before = QDateTime::currentDateTime();
        // A two-second tolerance allows for time passing between the two readings.
        QVERIFY(qAbs(KAVClock::now().secsTo(before)) <= 2);
        const QDateTime fixed(QDate(2021, 6, 1), QTime(23, 59, 59));
        KAVClock::setFixed(fixed);
        QCOMPARE(KAVClock::now(), fixed);
        // set replaces both the time source and the UTC-offset function; here the offset is 3600
        // for any moment.
        KAVClock::set([] { return QDateTime(QDate(2020, 1, 1), QTime(0, 0)); },
                      [](const QDateTime &) { return 3600; });
        QCOMPARE(KAVClock::utcOffsetAt(fixed), 3600);
        // reset restores both the system time and the real offset of the given moment.
        KAVClock::reset();
        QVERIFY(qAbs(KAVClock::now().secsTo(QDateTime::currentDateTime())) <= 2);
        QCOMPARE(KAVClock::utcOffsetAt(fixed), fixed.offsetFromUtc());
    }
};

SORVANE_TEST_MAIN(TestItemSetter)
#include "tst_itemsetter.moc"
