/*
 * Runs KAVSendCheck::check over a known good screen spoiled in one way per row, and compares the
 * first problem it reports, with the program and area slot it points at. sound builds the screen
 * and breakScreen applies the named change. laceHeight gives border sizes, so a parameter such as
 * lace-32-1 means 32 pixels. The rows also fix the order of checks: program problems come before
 * area ones, earlier slots before later ones, and a missing item before an oversized area border.
 */
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVSendCheck.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

using KAVSendCheck::Problem;
// Registers Problem with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(KAVSendCheck::Problem)

namespace {

// Border parameters of the tests name their height directly: "lace-N" is N pixels.
int laceHeight(const QString &lace)
{
    // A parameter not starting with lace, including an empty one, gives height 0, meaning no
    // border.
    const QStringList f = lace.split('-');
    return f.value(0) == "lace" ? f.value(1).toInt() : 0;
}

// Builds an area of the given type sized to the geometry and, unless withItem is false, gives it
// one item of the same type.
KAVRect *area(int type, const QRect &geometry, bool withItem = true)
{
    auto *r = new KAVRect(geometry.width(), geometry.height());
    r->setType(type);
    r->geometry = geometry;
    if (withItem)
        r->infos << new KAVInfo(type, 2, r);
    return r;
}

void setEntries(KAVInfo *item, const QMap<int, QString> &entries)
{
    // Starts from the item's current entries so only the listed indices change, then joins them
    // with the resource's own separator; setSensorPara must accept the result. A failing QVERIFY
    // here returns only from this helper, though QTest still marks the test failed.
    QStringList c = item->sensorClassList();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        c[it.key()] = it.value();
    QVERIFY(item->setSensorPara(c.join(KAVResource::instance()->sensorParaSeparator())));
}

KAVInfo *sensor(KAVProgram *p, int kind, const QRect &geometry)
{
    // Sensors sit in type-11 areas; the area is appended to the program, so after deleteRect(1) it
    // takes slot 1.
    KAVRect *r = area(11, geometry);
    r->infos.first()->setSensorType(kind);
    p->addRect(r);
    return r->infos.first();
}

} // namespace

// What stops a screen from being sent: each problem, where it is found, and which comes
// first.
class TestSendCheck : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

    // 128 x 64, program 0 with two captions side by side in slots 0 and 1; program 1 with
    // one caption, not selected.
    KAVScreen *sound()
    {
        auto *s = new KAVScreen(catalogue, 2, false, -1, 128, 64, this);
        auto *p0 = new KAVProgram(s);
        p0->addRect(area(0, QRect(0, 0, 64, 64)));
        p0->addRect(area(0, QRect(64, 0, 64, 64)));
        auto *p1 = new KAVProgram(s);
        p1->addRect(area(0, QRect(0, 0, 128, 64)));
        p1->Selected = false;
        s->programs << p0 << p1;
        return s;
    }

    // Applies one named change to the sound screen; an empty or unknown name leaves the screen
    // untouched, which is the sound row.
    void breakScreen(KAVScreen *s, const QString &how)
    {
        KAVProgram *p0 = s->programs.value(0);
        KAVProgram *p1 = s->programs.value(1);
        if (how == "no program") {
            s->clearPrograms();
        } else if (how == "none selected") {
            p0->Selected = false;
        } else if (how == "program border half the height") {
            // 32 is half the 64-pixel height, which the check refuses for a program border.
            p0->lacePara = "lace-32-1";
        } else if (how == "program border below half") {
            p0->lacePara = "lace-31-1"; // fits the screen, but the areas now cross it
        } else if (how == "area without item") {
            p0->rects[1]->clearInfos();
        } else if (how == "date 16 wide") {
            // A date area 16 wide is refused, while 17 wide passes, per the rows below.
            p0->rects[1]->setType(3);
            p0->rects[1]->geometry = QRect(64, 0, 16, 64);
        } else if (how == "date 17 wide") {
            p0->rects[1]->setType(3);
            p0->rects[1]->geometry = QRect(64, 0, 17, 64);
        } else if (how == "modbus without command") {
            p0->deleteRect(1);
            // Sensor kind 3 needs entry 4, the command, to be non-empty.
            setEntries(sensor(p0, 3, QRect(64, 0, 64, 64)), {{4, ""}});
        } else if (how == "modbus with command") {
            p0->deleteRect(1);
            setEntries(sensor(p0, 3, QRect(64, 0, 64, 64)), {{4, "1"}});
        } else if (how == "stopwatch from a time without it") {
            p0->deleteRect(1);
            // Sensor kind 2 with entry 8 set to 1 needs entries 9 and 1 filled; with entry 8 at 0,
            // an empty entry 9 is allowed.
            setEntries(sensor(p0, 2, QRect(64, 0, 64, 64)), {{8, "1"}, {9, ""}});
        } else if (how == "stopwatch from a time without colour") {
            p0->deleteRect(1);
            setEntries(sensor(p0, 2, QRect(64, 0, 64, 64)), {{8, "1"}, {1, ""}});
        } else if (how == "stopwatch from zero") {
            p0->deleteRect(1);
            setEntries(sensor(p0, 2, QRect(64, 0, 64, 64)), {{8, "0"}, {9, ""}});
        } else if (how == "area border half its width") {
            p0->rects[1]->lacePara = "lace-32-1";
        } else if (how == "area past the right edge") {
            // 65 + 64 reaches x 129, one past the 128-pixel screen.
            p0->rects[1]->geometry = QRect(65, 0, 64, 64);
        } else if (how == "area across the program border") {
            // A 1-pixel program border leaves the inside 1..126; slot 0 fits inside it, but slot 1
            // starts at y 0, on the border.
            p0->lacePara = "lace-1-1";
            p0->rects[0]->geometry = QRect(1, 1, 62, 62);
            p0->rects[1]->geometry = QRect(64, 0, 63, 63);
        } else if (how == "areas overlap") {
            // Slot 1 now covers x 63, the last column of slot 0, while staying inside the screen;
            // the overlap is reported on slot 0.
            p0->rects[1]->geometry = QRect(63, 0, 65, 64);
        } else if (how == "unselected program is not checked") {
            p1->rects[0]->clearInfos();
        } else if (how == "second program") {
            p1->Selected = true;
            // Once selected, program 1 is checked too, and its 129-wide area sticks out of the
            // screen.
            p1->rects[0]->geometry = QRect(0, 0, 129, 64);
        } else if (how == "earlier slot first") {
            p0->rects[0]->clearInfos();
            // Slot 0 loses its item and slot 1 is moved off the screen; only the slot 0 problem is
            // reported.
            p0->rects[1]->geometry = QRect(65, 0, 64, 64);
        } else if (how == "item before border") {
            p0->rects[1]->clearInfos();
            // Slot 1 has no item and also a border of 40, above half its 64 width; the missing
            // item is reported.
            p0->rects[1]->lacePara = "lace-40-1";
        }
    }

private slots:
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void firstProblem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("slot");
        // A program or slot of -1 means the result is not tied to one.
        QTest::newRow("sound") << "" << Problem::None << -1 << -1;
        QTest::newRow("no program") << "no program" << Problem::NoProgram << -1 << -1;
        QTest::newRow("none selected") << "none selected" << Problem::NoProgramSelected << -1 << -1;
        QTest::newRow("program border") << "program border half the height" << Problem::ProgramLaceTooBig << 0 << -1;
        // Border 31 passes, but the full-height areas then cross it, and the first slot is blamed.
        QTest::newRow("program border fits") << "program border below half" << Problem::AreaOutside << 0 << 0;
        QTest::newRow("no item") << "area without item" << Problem::AreaWithoutItem << 0 << 1;
        QTest::newRow("narrow date") << "date 16 wide" << Problem::DateTooNarrow << 0 << 1;
        QTest::newRow("date just wide enough") << "date 17 wide" << Problem::None << -1 << -1;
        QTest::newRow("modbus command") << "modbus without command" << Problem::ModbusCommandMissing << 0 << 1;
        QTest::newRow("modbus command given") << "modbus with command" << Problem::None << -1 << -1;
        QTest::newRow("stopwatch time") << "stopwatch from a time without it" << Problem::StopwatchStartMissing << 0 << 1;
        QTest::newRow("stopwatch entry 1") << "stopwatch from a time without colour" << Problem::StopwatchStartMissing << 0 << 1;
        QTest::newRow("stopwatch from zero") << "stopwatch from zero" << Problem::None << -1 << -1;
        QTest::newRow("area border") << "area border half its width" << Problem::AreaLaceTooBig << 0 << 1;
        QTest::newRow("past the edge") << "area past the right edge" << Problem::AreaOutside << 0 << 1;
        QTest::newRow("across the border") << "area across the program border" << Problem::AreaOutside << 0 << 1;
        QTest::newRow("overlap") << "areas overlap" << Problem::AreasIntersect << 0 << 0;
        QTest::newRow("unselected") << "unselected program is not checked" << Problem::None << -1 << -1;
        QTest::newRow("second program") << "second program" << Problem::AreaOutside << 1 << 0;
        QTest::newRow("earlier slot first") << "earlier slot first" << Problem::AreaWithoutItem << 0 << 0;
        QTest::newRow("item before border") << "item before border" << Problem::AreaWithoutItem << 0 << 1;
    }
    void firstProblem()
    {
        QFETCH(QString, how);
        QFETCH(Problem, problem);
        QFETCH(int, program);
        QFETCH(int, slot);
        KAVScreen *s = sound();
        breakScreen(s, how);
        // check takes the screen and a function giving a border parameter's height, and returns
        // the first problem found.
        const KAVSendCheck::Result found = KAVSendCheck::check(s, laceHeight);
        QCOMPARE(found.problem, problem);
        QCOMPARE(found.program, program);
        QCOMPARE(found.slot, slot);
        // Each row builds its own screen, so it is freed here rather than left for the test object
        // to free.
        delete s;
    }

    void noScreen()
    {
        // A null screen is reported as having no program.
        QCOMPARE(KAVSendCheck::check(nullptr, laceHeight).problem, Problem::NoProgram);
    }
};

SORVANE_TEST_MAIN(TestSendCheck)
#include "tst_sendcheck.moc"
