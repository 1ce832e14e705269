/*
 * Exercises KAVAreaLayout's static geometry helpers and its Services-driven methods for placing
 * new areas, clamping and growing them, fitting clock-like areas to measured content, laying out
 * templates, reacting to screen size changes, turning the screen and splitting a program. Each
 * test builds a KAVScreen through makeScreen, adds programs and areas with addProgram and addArea,
 * and hands KAVAreaLayout a Services bundle whose measure callback forwards to a FakeDrawer
 * member. init resets the drawer's content table and call counters before each test, so a test may
 * change a type's content size first and afterwards read back which size and border the layout
 * asked to be measured. Data-driven tests pair a _data table of screens, borders and rectangles
 * with a body that fetches one row and compares the result.
 */
#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

#include <QFont>
#include <QFontMetrics>
#include <QRandomGenerator>

#include <memory>

// Registers the Cell value type with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(KAVAreaLayout::Cell)

namespace {

// "type:x,y,w,h;type:x,y,w,h" <-> cells, so that the tables stay readable.
QString cellsText(const QVector<KAVAreaLayout::Cell> &cells)
{
    // Each cell becomes its type and rectangle fields joined by a colon and commas, e.g. a caption
    // filling 95 x 31 gives "0:0,0,95,31"; an empty vector yields an empty string, which the
    // out-of-range template rows expect.
    QStringList parts;
    for (const auto &c : cells)
        parts << QStringLiteral("%1:%2,%3,%4,%5")
                     .arg(c.type)
                     .arg(c.rect.x())
                     .arg(c.rect.y())
                     .arg(c.rect.width())
                     .arg(c.rect.height());
    return parts.join(QLatin1Char(';'));
}

// The same x,y,w,h text as a cell but without the type, used where a rectangle appears in expected
// strings or failure messages.
QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A drawer stand-in: clock-like items need a fixed content size per type (a dial needs
// the area it has). It records the last call.
struct FakeDrawer
{
    // Content size per item type; types missing from the map fall back to 10 x 10 in measure.
    // Tests overwrite entries before building a layout to make an item too wide, too high or
    // exactly fitting.
    QMap<int, QSize> content{{3, {40, 16}}, {5, {30, 16}}, {8, {50, 16}}, {11, {24, 16}}};
    // Counts measure calls, so tests can show when natural widths get measured or that turning
    // measured nothing.
    int calls = 0;
    // Border and area size of the most recent measure call; -1 and an invalid size mean nothing
    // was measured since the last reset.
    int lastLace = -1;
    QSize lastArea;

    // Returns the layout size first and the content size second. A Dial's layout is the whole area
    // it was given, with 16 x 16 content, so it follows the area; every other type reports its
    // table size for both, independent of w and h.
    KAVAreaLayout::Layout measure(KAVInfo *item, int w, int h, int lace)
    {
        ++calls;
        lastLace = lace;
        lastArea = QSize(w, h);
        if (item->type() == KAVInfo::Dial)
            return {QSize(w, h), QSize(16, 16)};
        const QSize c = content.value(item->type(), QSize(10, 10));
        return {c, c};
    }
};

} // namespace

// Holds the shared settings catalogue, the fake drawer and the type that currentAreaType reports;
// the helpers below build screens, programs and areas directly, without KAVAreaLayout, so each
// test starts from a known arrangement.
class TestAreaLayout : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;
    // Replaced in init and by some test bodies; the services lambdas reach it through this, so the
    // replacement is the one measured.
    FakeDrawer drawer;
    // Value returned by currentAreaType; an area whose type is -1 is judged by it.
    int currentType = 0;

    // Builds the Services bundle each layout is constructed from; tests that need another measure
    // copy it and replace only that callback.
    KAVAreaLayout::Services services()
    {
        KAVAreaLayout::Services s;
        // "lace-N-…" is a border N pixels high in these tests.
        s.laceHeight = [](const QString &lace) {
            // Splits on '-': for "lace-3-0-0" field 0 is "lace" and field 1 converts to 3; any
            // other first field gives a border of 0, and a non-numeric field 1 gives 0 through
            // toInt.
            const QStringList f = lace.split(QLatin1Char('-'));
            return f.value(0) == QLatin1String("lace") ? f.value(1).toInt() : 0;
        };
        // Forwarded through this rather than capturing the drawer's state, so a drawer reassigned
        // later in the test is still used.
        s.measure = [this](KAVInfo *item, int w, int h, int lace) {
            return drawer.measure(item, w, h, lace);
        };
        s.currentAreaType = [this] { return currentType; };
        // Format candidates the layout chooses from; the date-template test expects the first
        // entries for language 12 and the hyphen date and colon time for language 2.
        s.dateFormats = QStringList{"yyyy年MM月dd日", "yyyy-MM-dd", "yyyy.MM.dd"};
        s.timeFormats = QStringList{"HH时mm分ss秒", "HH时mm分", "HH:mm:ss", "HH:mm"};
        return s;
    }

    // Edition defaults to 2; the template tests and the template-relayout test pass 1.
    std::unique_ptr<KAVScreen> makeScreen(int w, int h, int edition = 2)
    {
        return std::make_unique<KAVScreen>(catalogue, edition, true, -1, w, h);
    }

    // A positive lace is stored as "lace-N-0-0", which laceHeight above reads back as N; 0 leaves
    // the program without a border text.
    static KAVProgram *addProgram(KAVScreen *screen, int lace = 0)
    {
        auto *p = new KAVProgram(screen);
        if (lace > 0)
            p->lacePara = QStringLiteral("lace-%1-0-0").arg(lace);
        screen->programs.append(p);
        return p;
    }

    // Creates an area at exactly g, bypassing KAVAreaLayout, so no placement or clamping is
    // applied; every type except Picture gets one item of that type.
    static KAVRect *addArea(KAVProgram *p, int type, const QRect &g, int lace = 0)
    {
        auto *r = new KAVRect(g.width(), g.height());
        r->setType(type);
        r->geometry = g;
        if (lace > 0)
            r->lacePara = QStringLiteral("lace-%1-0-0").arg(lace);
        if (type != KAVInfo::Picture)
            r->infos.append(new KAVInfo(type, 2, r));
        // addRect signals refusal with a negative value; the area is deleted here and nullptr
        // returned, which the tests that need an area check with QVERIFY.
        if (p->addRect(r) < 0) {
            delete r;
            return nullptr;
        }
        return r;
    }

    // Flattens every program's area geometry in slot order; an emptied slot yields a null QRect,
    // so comparisons also catch areas that were removed or changed slot.
    static QList<QRect> geometries(const KAVScreen *s)
    {
        QList<QRect> out;
        for (const KAVProgram *p : s->programs)
            for (const KAVRect *r : p->rects)
                out << (r ? r->geometry : QRect());
        return out;
    }

    // The screen rotation setter: back to 0, then to the new code.
    static void turnTo(const KAVAreaLayout &layout, KAVScreen *s, int code)
    {
        // Undoing first makes each code absolute, so a sequence of codes ending in 0 must restore
        // the unturned layout.
        layout.unrotateScreen(s);
        layout.rotateScreen(s, code);
    }

private slots:
    // One settings object for all tests, parented to the test object.
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }
    void init()
    {
        // A fresh content table and zeroed counters before each test function, so call counts and
        // last-measure values belong only to that test.
        drawer = FakeDrawer();
        currentType = 0;
    }

    // ---- a new area, dragging, the property fields, clamping -----------------------------

    void newArea_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("lace");
        QTest::addColumn<bool>("first");
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("expected"); // after the move to the right edge

        // Worked rows: a second caption is a square of the inner height, 32 x 32 at 64 - 32 = 32;
        // a second date on 200 x 100 is 80 wide, so the right edge puts it at 200 - 80 = 120.
        QTest::newRow("first caption 64x32") << QSize(64, 32) << 0 << true << 0 << QRect(0, 0, 64, 32);
        QTest::newRow("second caption 64x32") << QSize(64, 32) << 0 << false << 0 << QRect(32, 0, 32, 32);
        // On 64 x 32 the date already spans the whole width, so moving it to the right edge leaves
        // x at 0.
        QTest::newRow("second date 64x32") << QSize(64, 32) << 0 << false << 3 << QRect(0, 0, 64, 32);
        QTest::newRow("second date 200x100") << QSize(200, 100) << 0 << false << 3 << QRect(120, 0, 80, 100);
        // Border 2 on 100 x 40 leaves a 96 x 36 inner screen; the first area fills it and a second
        // picture is a 36 square at 100 - 2 - 36 = 62.
        QTest::newRow("first with border") << QSize(100, 40) << 2 << true << 0 << QRect(2, 2, 96, 36);
        QTest::newRow("second with border") << QSize(100, 40) << 2 << false << 1 << QRect(62, 2, 36, 36);
    }
    void newArea()
    {
        QFETCH(QSize, screen);
        QFETCH(int, lace);
        QFETCH(bool, first);
        QFETCH(int, type);
        QFETCH(QRect, expected);
        // Every row expects newAreaRect to start at the inner top-left corner (lace, lace);
        // atRightEdge then only changes x, to screen width - lace - area width.
        const QRect r = KAVAreaLayout::newAreaRect(screen, lace, first, type);
        QCOMPARE(r.topLeft(), QPoint(lace, lace));
        QCOMPARE(KAVAreaLayout::atRightEdge(r, screen.width(), lace), expected);
    }

    void newDateAreaIsFittedAtTheRightEdge()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 64, 32));
        // Created at the unfitted new-area rectangle, the full 64 x 32, so the fit below has room
        // to shrink it.
        KAVRect *date = addArea(p, 3, KAVAreaLayout::newAreaRect({64, 32}, 0, false, 3));
        QCOMPARE(date->geometry.width(), 64); // min(80, 64) before fitting
        // Fitting shrinks the area to the drawer's 40 x 16 date content; moving it afterwards
        // gives x = 64 - 0 - 40 = 24.
        QVERIFY(layout.fitToContent(s.get(), p, date, date->infos.first()));
        date->geometry = KAVAreaLayout::atRightEdge(date->geometry, 64, 0);
        QCOMPARE(date->geometry, QRect(24, 0, 40, 16));
        QCOMPARE(date->minSize, QSize(40, 16));
    }

    // The editor and the templates add areas alike: placed at the right, with an item
    // fitted to what it shows, or refused when the content cannot fit the screen.
    void addingAnArea_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("content"); // the drawer's content for that type; none: its default
        QTest::addColumn<int>("areasBefore");
        QTest::addColumn<int>("result");    // KAVAreaLayout::AddResult
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("minimum"); // none: not a clock-like area

        // The program in the body has a border of 2, so the inner screen is (2, 2, 60, 28): a
        // second square area is 28 wide at 62 - 28 = 34, and a 40 x 16 date sits at 62 - 40 = 22.
        const int added = int(KAVAreaLayout::AddResult::Added);
        QTest::newRow("first caption") << 0 << QSize() << 0 << added << QRect(2, 2, 60, 28) << QSize();
        QTest::newRow("second caption") << 0 << QSize() << 1 << added << QRect(34, 2, 28, 28) << QSize();
        QTest::newRow("picture") << 1 << QSize() << 1 << added << QRect(34, 2, 28, 28) << QSize();
        QTest::newRow("dial") << 2 << QSize() << 1 << added << QRect(34, 2, 28, 28) << QSize(16, 16);
        QTest::newRow("date") << 3 << QSize(40, 16) << 1 << added << QRect(22, 2, 40, 16) << QSize(40, 16);
        QTest::newRow("lunar as wide as the inner screen") << 8 << QSize(60, 28) << 1 << added
                                                           << QRect(2, 2, 60, 28) << QSize(60, 28);
        // Content one pixel wider than the 60 inner width, or one higher than the 28 inner height,
        // cannot fit and is refused as TooSmall.
        QTest::newRow("lunar one wider") << 8 << QSize(61, 16) << 1
                                         << int(KAVAreaLayout::AddResult::TooSmall) << QRect() << QSize();
        QTest::newRow("date one higher") << 3 << QSize(40, 29) << 1
                                         << int(KAVAreaLayout::AddResult::TooSmall) << QRect() << QSize();
        // Eight areas already present make the program refuse another with Full.
        QTest::newRow("program full") << 0 << QSize() << 8 << int(KAVAreaLayout::AddResult::Full)
                                      << QRect() << QSize();
    }
    void addingAnArea()
    {
        QFETCH(int, type);
        QFETCH(QSize, content);
        QFETCH(int, areasBefore);
        QFETCH(int, result);
        QFETCH(QRect, geometry);
        QFETCH(QSize, minimum);
        // Only rows that name a content size change the drawer; the others keep the default table.
        if (content.isValid())
            drawer.content[type] = content;
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get(), 2); // inner screen (2, 2, 60, 28)
        // Fillers are small pictures in the corner, so they carry no item.
        for (int i = 0; i < areasBefore; ++i)
            addArea(p, 1, QRect(2, 2, 5, 5));
        // Preset to Added so that rows expecting another result show that addArea wrote the out
        // parameter.
        KAVAreaLayout::AddResult got = KAVAreaLayout::AddResult::Added;
        // -1 asks for the default subtype; 12 is the language index the new item must carry.
        KAVRect *area = layout.addArea(s.get(), p, type, -1, 12, &got);
        QCOMPARE(int(got), result);
        // On refusal no area is returned and the program keeps its count.
        if (result != int(KAVAreaLayout::AddResult::Added)) {
            QVERIFY(!area);
            QCOMPARE(p->rectCount(), areasBefore);
            return;
        }
        QVERIFY(area);
        QCOMPARE(p->rectCount(), areasBefore + 1);
        // The new area takes the slot after the existing ones.
        QCOMPARE(p->rect(areasBefore), area);
        QCOMPARE(area->type(), type);
        QCOMPARE(area->geometry, geometry);
        if (minimum.isValid())
            QCOMPARE(area->minSize, minimum);
        // Pictures carry no item; every other type carries one item of its own type.
        QCOMPARE(area->infos.size(), type == 1 ? 0 : 1);
        if (type != 1) {
            QCOMPARE(area->infos.first()->type(), type);
            QCOMPARE(area->infos.first()->languageIndex(), 12);
        }
        // A new caption's item holds this placeholder content.
        if (type == 0)
            QCOMPARE(area->infos.first()->content(), QString("PleaseInputMsg"));
    }

    // A new area goes to the highest free place, the rightmost of its row, over no other
    // area; only when no place is free does it go to the right edge over the others (the
    // editor then offers the split where it can).
    void newAreasGoWhereThereIsRoom_data()
    {
        QTest::addColumn<int>("lace");
        QTest::addColumn<QString>("areas"); // "type:x,y,w,h;…" already in the program
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // Screen 128 x 32 in the body. The free columns run from 64 to 96, and the 24 x 16 type-11
        // area sits rightmost in that gap at 96 - 24 = 72.
        QTest::newRow("Modbus beside a sheet at the right") << 0 << "0:0,0,64,32;9:96,0,32,32" << 11 << "72,0,24,16";
        // The top row is full, so the date goes to the next row at x = 128 - 40 = 88, y 16.
        QTest::newRow("date below a caption") << 0 << "0:0,0,128,16" << 3 << "88,16,40,16";
        // Free span 40 to 100; the 30-wide timer ends at the right area's left edge, x = 70.
        QTest::newRow("timer between two areas") << 0 << "0:0,0,40,32;1:100,0,28,32" << 5 << "70,0,30,16";
        // Right of the wide caption only 104 to 128 is left and its top is taken, so the second
        // sensor goes below it at y 16.
        QTest::newRow("sensor under a sensor") << 0 << "0:0,0,104,32;11:104,0,24,16" << 11 << "104,16,24,16";
        // With a border of 2 the area starts at y 2 and ends at the sheet's left edge: 94 - 24 =
        // 70.
        QTest::newRow("with a border") << 2 << "9:94,2,32,28" << 11 << "70,2,24,16";
        QTest::newRow("caption where its square is free") << 0 << "0:0,0,96,32" << 0 << "96,0,32,32";
        // The whole row is covered, so the area overlaps at 128 - 24 = 104 instead of being
        // refused.
        QTest::newRow("no room: at the right edge") << 0 << "0:0,0,128,32" << 11 << "104,0,24,16";
        QTest::newRow("caption without room: at the right edge") << 0 << "0:0,0,128,32" << 0 << "96,0,32,32";
    }
    void newAreasGoWhereThereIsRoom()
    {
        QFETCH(int, lace);
        QFETCH(QString, areas);
        QFETCH(int, type);
        QFETCH(QString, expected);
        KAVAreaLayout layout(services());
        auto s = makeScreen(128, 32);
        KAVProgram *p = addProgram(s.get(), lace);
        for (const QString &a : areas.split(';')) {
            const QStringList n = a.section(':', 1).split(',');
            // Each table entry splits into its type before the colon and four integers after it;
            // an area the program refuses fails the test here.
            QVERIFY(addArea(p, a.section(':', 0, 0).toInt(), QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt())));
        }
        // No out parameter is passed; only the returned area is checked.
        KAVRect *area = layout.addArea(s.get(), p, type, -1, 2);
        QVERIFY(area);
        QCOMPARE(rectText(area->geometry), expected);
    }

    void newItemsOfClockLikeAreas()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(200, 32);
        KAVProgram *p = addProgram(s.get());
        // The date is passed in so the target day is predictable: from the last day of 2031 the
        // timer targets the following day, 2032-01-01, with show unit "1000".
        KAVRect *timer = layout.addArea(s.get(), p, 5, -1, 2, nullptr, QDate(2031, 12, 31));
        QVERIFY(timer);
        QCOMPARE(timer->infos.first()->timerTargetDate(), QString("2032-01-01"));
        QCOMPARE(timer->infos.first()->timerShowUnit(), QString("1000"));
        // Subtype -1 gives a type-11 item sensor type 3, while an explicit subtype 2 is stored as
        // given.
        KAVRect *modbus = layout.addArea(s.get(), p, 11, -1, 2);
        QCOMPARE(modbus->infos.first()->sensorType(), 3);
        KAVRect *stopwatch = layout.addArea(s.get(), p, 11, 2, 2);
        QCOMPARE(stopwatch->infos.first()->sensorType(), 2);
        // A missing screen or program yields no area.
        QVERIFY(!layout.addArea(nullptr, p, 0, -1, 2));
        QVERIFY(!layout.addArea(s.get(), nullptr, 0, -1, 2));
    }

    void place_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("lace");
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");

        const QSize s(64, 32);
        // The body also checks isInside for each result. Worked rows: an empty size becomes 16 x
        // 16 and the negative corner moves to 0, 0; a 100 x 100 area from (10, 4) is cut to 64 -
        // 10 = 54 by 32 - 4 = 28.
        QTest::newRow("nothing given") << s << 0 << QRect(-5, -5, 0, 0) << QSize() << QRect(0, 0, 16, 16);
        QTest::newRow("too large") << s << 0 << QRect(10, 4, 100, 100) << QSize() << QRect(10, 4, 54, 28);
        QTest::newRow("in the border") << s << 2 << QRect(0, 0, 10, 10) << QSize() << QRect(2, 2, 10, 10);
        // A 10 x 10 area past both edges is pulled back to 48, 16, i.e. 64 - 16 and 32 - 16, not
        // to 54, 22.
        QTest::newRow("past the right") << s << 0 << QRect(70, 40, 10, 10) << QSize() << QRect(48, 16, 10, 10);
        // Border 2: the corner is held at 64 - 2 - 16 = 46 and 32 - 2 - 16 = 14, and the size cut
        // to the 16 x 16 left inside.
        QTest::newRow("on the inner edge") << s << 2 << QRect(62, 30, 20, 20) << QSize() << QRect(46, 14, 16, 16);
        QTest::newRow("clock keeps minimum") << s << 0 << QRect(10, 0, 2, 2) << QSize(20, 16) << QRect(10, 0, 20, 16);
        // With a 20 x 16 minimum the area is moved left and up to 64 - 20 = 44 and 32 - 16 = 16
        // rather than shrunk below the minimum.
        QTest::newRow("clock moves back") << s << 0 << QRect(60, 20, 2, 2) << QSize(20, 16) << QRect(44, 16, 20, 16);
        // On a 20 x 20 screen with border 4 the inner screen is only 12 square, so the corner
        // stays at the border, 4, 4.
        QTest::newRow("tiny screen") << QSize(20, 20) << 4 << QRect(30, 30, 5, 5) << QSize() << QRect(4, 4, 5, 5);
    }
    void place()
    {
        QFETCH(QSize, screen);
        QFETCH(int, lace);
        QFETCH(QRect, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        const QRect r = KAVAreaLayout::placed(wanted, screen, lace, minimum);
        QCOMPARE(r, expected);
        QVERIFY(KAVAreaLayout::isInside(r, screen, lace));
    }

    void axisValues_data()
    {
        QTest::addColumn<bool>("resize");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("other"); // size when moving, position when resizing
        QTest::addColumn<int>("lace");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("expected");

        // screen size 64 on this axis
        QTest::newRow("move inside") << false << 20 << 10 << 0 << 0 << 20;
        // On a 64-pixel axis a 10-wide area moved to 60 stops at 64 - 10 = 54, and with a border
        // of 2 at 64 - 2 - 10 = 52.
        QTest::newRow("move past end") << false << 60 << 10 << 0 << 0 << 54;
        QTest::newRow("move before start") << false << -3 << 10 << 0 << 0 << 0;
        QTest::newRow("move into border") << false << 0 << 10 << 2 << 0 << 2;
        QTest::newRow("move past border") << false << 60 << 10 << 2 << 0 << 52;
        QTest::newRow("resize inside") << true << 30 << 10 << 0 << 0 << 30;
        // Resizing from position 10: 100 is cut to 64 - 10 = 54, with border 3 to 51; zero and
        // negative sizes become 16.
        QTest::newRow("resize past end") << true << 100 << 10 << 0 << 0 << 54;
        QTest::newRow("resize past border") << true << 100 << 10 << 3 << 0 << 51;
        QTest::newRow("resize to zero") << true << 0 << 10 << 0 << 0 << 16;
        QTest::newRow("resize negative") << true << -5 << 10 << 0 << 0 << 16;
        // A minimum of 20 lifts a requested 10 to 20, unless the position leaves less room: from
        // 60 only 4 remains, and the screen edge wins over the minimum.
        QTest::newRow("clock keeps minimum") << true << 10 << 10 << 0 << 20 << 20;
        QTest::newRow("screen edge wins") << true << 10 << 60 << 0 << 20 << 4;
    }
    void axisValues()
    {
        QFETCH(bool, resize);
        QFETCH(int, value);
        QFETCH(int, other);
        QFETCH(int, lace);
        QFETCH(int, minimum);
        QFETCH(int, expected);
        // Resizing takes the position as other and a minimum; moving takes the size as other and
        // no minimum.
        const int got = resize ? KAVAreaLayout::resizedOnAxis(value, other, 64, lace, minimum)
                               : KAVAreaLayout::movedOnAxis(value, other, 64, lace);
        QCOMPARE(got, expected);
    }

    void clamp_data()
    {
        QTest::addColumn<int>("lace");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside") << 0 << QRect(10, 10, 10, 10) << QRect(10, 10, 10, 10);
        // Only the position changes: (60, 30) with a 10 x 10 size on 64 x 32 becomes (54, 22), and
        // with border 2, (55, 23) becomes (52, 20).
        QTest::newRow("right") << 0 << QRect(60, 0, 10, 10) << QRect(54, 0, 10, 10);
        QTest::newRow("both") << 0 << QRect(60, 30, 10, 10) << QRect(54, 22, 10, 10);
        QTest::newRow("border") << 2 << QRect(55, 23, 10, 10) << QRect(52, 20, 10, 10);
    }
    void clamp()
    {
        QFETCH(int, lace);
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        QCOMPARE(KAVAreaLayout::clamped(rect, QSize(64, 32), lace), expected);
    }

    // ---- growing up to the neighbours -------------------------------------------------------

    void expand_data()
    {
        QTest::addColumn<QList<QRect>>("areas"); // the first is the one that grows
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("expected");

        // Neighbours on all four sides, none touching: bounds left 10, right 40,
        // top 4, bottom 24.
        const QList<QRect> around{QRect(20, 8, 10, 10), QRect(0, 0, 10, 32), QRect(40, 0, 24, 32),
                                  QRect(20, 0, 10, 4), QRect(20, 24, 10, 8)};
        // Type 0 fills the gap to all four bounds, from (10, 4) to (40, 24).
        QTest::newRow("fill") << around << 0 << QRect(10, 4, 30, 20);
        // Types 1 to 4 keep the 10 x 10 size and move the area against one bound: left to x 10, up
        // to y 4, down to 24 - 10 = 14, right to 40 - 10 = 30.
        QTest::newRow("left") << around << 1 << QRect(10, 8, 10, 10);
        QTest::newRow("up") << around << 2 << QRect(20, 4, 10, 10);
        QTest::newRow("down") << around << 3 << QRect(20, 14, 10, 10);
        QTest::newRow("right") << around << 4 << QRect(30, 8, 10, 10);
        // Types 5 and 6 stretch on one axis only: from 10 to 40 wide, or from 4 to 24 high.
        QTest::newRow("wide") << around << 5 << QRect(10, 8, 30, 10);
        QTest::newRow("tall") << around << 6 << QRect(20, 4, 10, 20);
        // With no neighbours the bounds are the screen itself.
        QTest::newRow("alone") << QList<QRect>{QRect(20, 8, 10, 10)} << 0 << QRect(0, 0, 64, 32);

        // Side by side as a template leaves them: growing never covers the neighbour.
        const QList<QRect> halves{QRect(32, 0, 32, 32), QRect(0, 0, 32, 32)};
        QTest::newRow("touching wide") << halves << 5 << QRect(32, 0, 32, 32);
        QTest::newRow("touching left") << halves << 1 << QRect(32, 0, 32, 32);
        QTest::newRow("touching fill") << halves << 0 << QRect(32, 0, 32, 32);
    }
    void expand()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(int, type);
        QFETCH(QRect, expected);
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        for (const QRect &g : areas)
            addArea(p, 0, g);
        // Slot 0 is the growing area; the border argument is 0.
        QCOMPARE(KAVAreaLayout::expanded(p, 0, type, QSize(64, 32), 0), expected);
    }

    // ---- fitting clock-like areas ------------------------------------------------------------

    void fit_data()
    {
        QTest::addColumn<int>("programLace");
        QTest::addColumn<int>("rectLace");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QSize>("minimum");

        // screen 64 x 32, date items
        QTest::newRow("fits") << 0 << 0 << QRect(0, 0, 64, 32) << QSize(40, 16) << true
                              << QRect(0, 0, 40, 16) << QSize(40, 16);
        // An area border of 2 adds 2 on each side of the 40 x 16 content, giving 44 x 20 for both
        // the geometry and the minimum.
        QTest::newRow("area border") << 0 << 2 << QRect(0, 0, 64, 32) << QSize(40, 16) << true
                                     << QRect(0, 0, 44, 20) << QSize(44, 20);
        // A refused fit leaves the geometry untouched and the minimum at 8 x 14, the value a
        // caption also gets in minimumSizeAfterReading.
        QTest::newRow("too wide") << 0 << 0 << QRect(0, 0, 64, 32) << QSize(70, 16) << false
                                  << QRect(0, 0, 64, 32) << QSize(8, 14);
        // Program border 3 leaves 58 of inner width; 56 of content plus 2 on each side of area
        // border needs 60, so the fit is refused.
        QTest::newRow("too wide with borders") << 3 << 2 << QRect(3, 3, 40, 20) << QSize(56, 10)
                                               << false << QRect(3, 3, 40, 20) << QSize(8, 14);
        QTest::newRow("too high") << 0 << 0 << QRect(0, 0, 64, 32) << QSize(40, 33) << false
                                  << QRect(0, 0, 64, 32) << QSize(8, 14);
        // The fitted 40 x 16 area is moved back inside: 64 - 40 = 24 and 32 - 16 = 16.
        QTest::newRow("past the right") << 0 << 0 << QRect(50, 20, 10, 10) << QSize(40, 16) << true
                                        << QRect(24, 16, 40, 16) << QSize(40, 16);
        // With program border 3 the right limit is 64 - 3 - 40 = 21; in the next row a corner at
        // 0, 0 is pushed to the border, 3, 3.
        QTest::newRow("into the program border") << 3 << 0 << QRect(22, 3, 10, 10) << QSize(40, 16)
                                                 << true << QRect(21, 3, 40, 16) << QSize(40, 16);
        QTest::newRow("before the program border") << 3 << 0 << QRect(0, 0, 10, 10) << QSize(40, 16)
                                                   << true << QRect(3, 3, 40, 16) << QSize(40, 16);
    }
    void fit()
    {
        QFETCH(int, programLace);
        QFETCH(int, rectLace);
        QFETCH(QRect, start);
        QFETCH(QSize, content);
        QFETCH(bool, ok);
        QFETCH(QRect, expected);
        QFETCH(QSize, minimum);
        // Every row is a date whose content comes from the row.
        drawer.content[3] = content;
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get(), programLace);
        KAVRect *r = addArea(p, 3, start, rectLace);
        QCOMPARE(layout.fitToContent(s.get(), p, r, r->infos.first()), ok);
        QCOMPARE(r->geometry, expected);
        QCOMPARE(r->minSize, minimum);
        // The drawer must be asked with the area's own border and with the size the area had
        // before fitting.
        QCOMPARE(drawer.lastLace, rectLace);
        QCOMPARE(drawer.lastArea, start.size());
    }

    void fitNeverLeavesTheInnerScreen()
    {
        // A layout that asks for more than the screen while its content fits is cut.
        KAVAreaLayout::Services sv = services();
        // A layout size of 90 x 50 exceeds the 60 x 28 inner screen, while the 30 x 10 content
        // fits.
        sv.measure = [](KAVInfo *, int, int, int) {
            return KAVAreaLayout::Layout{QSize(90, 50), QSize(30, 10)};
        };
        KAVAreaLayout layout(sv);
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get(), 2);
        KAVRect *r = addArea(p, 5, QRect(2, 2, 20, 20));
        QVERIFY(layout.fitToContent(s.get(), p, r, r->infos.first()));
        // The result is the whole inner screen of the border-2 program.
        QCOMPARE(r->geometry, QRect(2, 2, 60, 28));
    }

    void fitWithOtherLaceTexts()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        KAVRect *r = addArea(p, 3, QRect(0, 0, 64, 32));
        // The area's new border is tried before it is stored.
        QVERIFY(layout.fitToContent(s.get(), p, r, r->infos.first(), "lace-3-0-0"));
        QCOMPARE(r->geometry.size(), QSize(46, 22));
        // A program border text of 10 leaves 32 - 20 = 12 of inner height, below the date's 16.
        QVERIFY(!layout.fitToContent(s.get(), p, r, r->infos.first(), QString(), "lace-10-0-0"));
    }

    void stopwatchBar()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        KAVRect *r = addArea(p, 11, QRect(0, 0, 60, 20));
        KAVInfo *item = r->infos.first();
        // Sensor type 2 with entry 6 of its parameter list set to 1; setSensorPara takes the
        // entries joined with this separator and reports success.
        item->setSensorType(2);
        QStringList entries = item->sensorClassList();
        entries[6] = "1";
        QVERIFY(item->setSensorPara(entries.join("-K)P(V-")));
        // Fitting and recomputing the minimum both give 16 in width for this item.
        QVERIFY(layout.fitToContent(s.get(), p, r, item));
        QCOMPARE(r->minSize, QSize(16, 16));
        r->minSize = QSize();
        layout.updateMinimumSize(r);
        QCOMPARE(r->minSize.width(), 16);
        // The bar needs the width it has.
        r->geometry.setWidth(70);
        // Widened past the 64-pixel screen, the area can no longer be fitted.
        QVERIFY(!layout.fitToContent(s.get(), p, r, item));
    }

    void minimumSizeAfterReading()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        // Area border 2 on the date: the minimum becomes 40 + 4 by 16 + 4.
        KAVRect *date = addArea(p, 3, QRect(0, 0, 50, 30), 2);
        KAVRect *caption = addArea(p, 0, QRect(0, 0, 50, 30));
        layout.updateMinimumSize(date);
        layout.updateMinimumSize(caption);
        QCOMPARE(date->minSize, QSize(44, 20));
        QCOMPARE(caption->minSize, QSize(8, 14));
        // The last measure, for the caption, was given the area's 50 x 30 size.
        QCOMPARE(drawer.lastArea, QSize(50, 30));
        // With a border argument of 6 the inner space is 52 x 20, enough for the 44 x 20 date;
        // with 7 it is 50 x 18, too low.
        QVERIFY(layout.clockAreasFit(p, QSize(64, 32), 6));
        QVERIFY(!layout.clockAreasFit(p, QSize(64, 32), 7));
    }

    void typeMinusOneCountsAsTheCurrentType()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        KAVRect *r = addArea(p, 0, QRect(0, 0, 64, 32));
        // A type of -1 is resolved through currentAreaType: 3 makes the area clock-like, 1 does
        // not.
        r->setType(-1);
        currentType = 3;
        QVERIFY(layout.isClockLike(r));
        currentType = 1;
        QVERIFY(!layout.isClockLike(r));
        // effectiveType maps type 10 to 11.
        r->setType(10);
        QCOMPARE(layout.effectiveType(r), 11);
    }

    void dateItemForAnArea()
    {
        KAVAreaLayout layout(services());
        // A fixed moment keeps the widths of the rendered date and time texts stable.
        const QDateTime now(QDate(2024, 12, 31), QTime(23, 59, 58));

        KAVInfo roomy(3, 2);
        // With ample room the date, the week and the time are all shown, with the dotted date and
        // the colon time that includes seconds.
        layout.fitDateItemToArea(&roomy, 0, QSize(2000, 100), now);
        QVERIFY(roomy.showDate());
        QVERIFY(roomy.showWeek());
        QVERIFY(roomy.showTime());
        QCOMPARE(roomy.formatDate(), QString("yyyy.MM.dd"));
        QCOMPARE(roomy.formatTime(), QString("HH:mm:ss"));

        // Lines are the font's line height: room for two, no week; the border takes a line away.
        QFont font(roomy.fontFamily());
        font.setPixelSize(roomy.fontSize());
        font.setStyleStrategy(QFont::NoAntialias);
        // Line height of the item's font at its pixel size without antialiasing, the measure the
        // rows below are built from.
        const int line = QFontMetrics(font).height();
        KAVInfo twoLines(3, 2);
        // Just short of three lines: the date stays, the week is dropped.
        layout.fitDateItemToArea(&twoLines, 0, QSize(2000, 3 * line - 1), now);
        QVERIFY(twoLines.showDate());
        QVERIFY(!twoLines.showWeek());
        KAVInfo bordered(3, 2);
        // Two lines plus one pixel, but a border of 1 takes two pixels, leaving less than two
        // lines, so the date goes too.
        layout.fitDateItemToArea(&bordered, 1, QSize(2000, 2 * line + 1), now);
        QVERIFY(!bordered.showDate());

        // Nothing fits: the short time all the same.
        KAVInfo narrow(3, 2);
        // Three pixels of width hold no part, yet the time stays, in its shortest format.
        layout.fitDateItemToArea(&narrow, 0, QSize(3, 20), now);
        QVERIFY(!narrow.showDate());
        QVERIFY(!narrow.showWeek());
        QVERIFY(narrow.showTime());
        QCOMPARE(narrow.formatTime(), QString("HH:mm"));

        KAVInfo noFont(3, 2);
        // A font size of 0 still leaves the time shown.
        noFont.setFontSize(0);
        layout.fitDateItemToArea(&noFont, 0, QSize(100, 30), now);
        QVERIFY(noFont.showTime());
    }

    // ---- templates ---------------------------------------------------------------------------

    void templateCells_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("inner");
        QTest::addColumn<QString>("expected");

        // 101 x 37 with a border of 3: an odd inner screen of 95 x 31; a date needs 20 x 16.
        const QSize odd(95, 31);
        QTest::newRow("0") << 0 << odd << "0:0,0,95,31";
        // Template 1 splits the 31 rows as 20 and 11; template 2 halves them as 15 and 15, leaving
        // one row over, and template 3 does the same across the 95 columns with 47 and 47.
        QTest::newRow("1") << 1 << odd << "0:0,0,95,20;0:0,20,95,11";
        QTest::newRow("2") << 2 << odd << "0:0,0,95,15;0:0,15,95,15";
        QTest::newRow("3") << 3 << odd << "0:0,0,47,31;0:47,0,47,31";
        // Thirds and quarters give the remainder to the last cell: 31 + 31 + 33 = 95, 10 + 10 + 11
        // = 31, 7 + 7 + 7 + 10 = 31, 23 + 23 + 23 + 26 = 95.
        QTest::newRow("4") << 4 << odd << "0:0,0,31,31;0:31,0,31,31;0:62,0,33,31";
        QTest::newRow("5") << 5 << odd << "0:0,0,95,10;0:0,10,95,10;0:0,20,95,11";
        QTest::newRow("6") << 6 << odd << "0:0,0,95,7;0:0,7,95,7;0:0,14,95,7;0:0,21,95,10";
        QTest::newRow("7") << 7 << odd << "0:0,0,23,31;0:23,0,23,31;0:46,0,23,31;0:69,0,26,31";
        QTest::newRow("8") << 8 << odd << "0:0,0,47,15;0:47,0,47,15;0:0,15,47,15;0:47,15,47,15";
        // A dial takes a square of the inner height, 31, and a date the 20 columns it needs; the
        // caption takes the rest on the other side.
        QTest::newRow("9") << 9 << odd << "0:0,0,64,31;2:64,0,31,31";
        QTest::newRow("10") << 10 << odd << "0:0,0,75,31;3:75,0,20,31";
        QTest::newRow("11") << 11 << odd << "2:0,0,31,31;0:31,0,64,31";
        QTest::newRow("12") << 12 << odd << "3:0,0,20,31;0:20,0,75,31";
        QTest::newRow("13") << 13 << odd << "1:0,0,95,31";
        // On 32 x 64 a 64-pixel square cannot fit, so the dial gets half the width, 16; on 33 x 33
        // both get 16, leaving one column over.
        QTest::newRow("9 narrow") << 9 << QSize(32, 64) << "0:0,0,16,64;2:16,0,16,64";
        QTest::newRow("11 narrow") << 11 << QSize(33, 33) << "2:0,0,16,33;0:16,0,16,33";
        // When the date does not fit, 19 wide or 15 high against its 20 x 16, the template falls
        // back to one caption over the whole inner screen.
        QTest::newRow("10 date too wide") << 10 << QSize(19, 31) << "0:0,0,19,31";
        QTest::newRow("12 date too high") << 12 << QSize(95, 15) << "0:0,0,95,15";
        // Indexes past the last template or below 0 give no cells.
        QTest::newRow("14") << 14 << odd << "";
        QTest::newRow("-1") << -1 << odd << "";
    }
    void templateCells()
    {
        QFETCH(int, index);
        QFETCH(QSize, inner);
        QFETCH(QString, expected);
        // The last argument is the date content size the date cells are sized from.
        QCOMPARE(cellsText(KAVAreaLayout::templateCells(index, inner.width(), inner.height(),
                                                        QSize(20, 16))),
                 expected);
    }

    void templatesOnOddScreens_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("lace");
        QTest::newRow("101x37 border 3") << QSize(101, 37) << 3;
        QTest::newRow("33x77 border 1") << QSize(33, 77) << 1;
        QTest::newRow("255x19 border 2") << QSize(255, 19) << 2;
        QTest::newRow("97x97") << QSize(97, 97) << 0;
    }
    void templatesOnOddScreens()
    {
        QFETCH(QSize, screen);
        QFETCH(int, lace);
        // A date content of 20 x 12, matching the size passed to templateCells below, so the
        // counted cells agree with the applied layout.
        drawer.content[3] = QSize(20, 12);
        KAVAreaLayout layout(services());
        auto s = makeScreen(screen.width(), screen.height(), 1);
        const QRect inner = KAVAreaLayout::innerRect(screen, lace);
        // Each template is applied to a fresh program on the same screen.
        for (int index = 0; index < KAVAreaLayout::kTemplateCount; ++index) {
            KAVProgram *p = addProgram(s.get(), lace);
            addArea(p, 0, QRect(lace, lace, 10, 10));
            addArea(p, 4, QRect(lace + 1, lace + 1, 5, 5)); // a video keeps its place
            // The factory creates an area of the asked type at a 1 x 1 rectangle; applyTemplate
            // has to place it.
            const auto factory = [&](KAVProgram *program, int type) {
                return addArea(program, type, QRect(0, 0, 1, 1));
            };
            QVERIFY(layout.applyTemplate(s.get(), p, index, 2, factory));
            QCOMPARE(p->LayoutIndex, index);
            const auto cells = KAVAreaLayout::templateCells(index, inner.width(), inner.height(),
                                                            QSize(20, 12));
            // One area per cell plus the untouched video.
            QCOMPARE(p->rectCount(), cells.size() + 1);
            qint64 covered = 0;
            QList<QRect> placed;
            for (const KAVRect *r : p->rects) {
                // Emptied slots and the video are skipped; each remaining area must lie inside the
                // inner screen and overlap none checked before it.
                if (!r || r->type() == 4)
                    continue;
                QVERIFY2(inner.contains(r->geometry), qPrintable(QString("template %1: %2")
                                                                     .arg(index).arg(rectText(r->geometry))));
                for (const QRect &o : placed)
                    QVERIFY2(!o.intersects(r->geometry), qPrintable(QString::number(index)));
                placed << r->geometry;
                covered += qint64(r->geometry.width()) * r->geometry.height();
            }
            // Halves leave at most one line of pixels over on an odd screen.
            const qint64 gap = qint64(inner.width()) * inner.height() - covered;
            QVERIFY2(gap >= 0 && gap <= inner.width() + inner.height() - 1,
                     qPrintable(QString("template %1 leaves %2").arg(index).arg(gap)));
            // The video stays in slot 1 with its old geometry.
            QCOMPARE(p->rect(1)->geometry, QRect(lace + 1, lace + 1, 5, 5));
        }
    }

    void templateReusesAndRemovesAreas()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32, 1);
        KAVProgram *p = addProgram(s.get(), 2);
        // Five areas: captions in slots 0, 2 and 4, a dial in 1 and a date in 3.
        KAVRect *c0 = addArea(p, 0, QRect(5, 5, 5, 5));
        addArea(p, 2, QRect(5, 5, 5, 5));
        KAVRect *c2 = addArea(p, 0, QRect(5, 5, 5, 5));
        addArea(p, 3, QRect(5, 5, 5, 5));
        addArea(p, 0, QRect(5, 5, 5, 5));
        int made = 0;
        // Counts factory calls and creates nothing; none are expected, because the two captions
        // the template needs already exist.
        const auto factory = [&](KAVProgram *, int) { ++made; return nullptr; };
        int removed = 0;
        // Template 3 keeps two captions in their slots and removes the dial, the date and the
        // third caption; the inner screen (2, 2, 60, 28) is halved into 30-wide columns at x 2 and
        // 32.
        QVERIFY(layout.applyTemplate(s.get(), p, 3, 2, factory, &removed));
        QCOMPARE(removed, 3);
        QCOMPARE(made, 0);
        QCOMPARE(p->rectCount(), 2);
        QCOMPARE(p->rect(0), c0);
        QCOMPARE(p->rect(2), c2);
        QCOMPARE(c0->geometry, QRect(2, 2, 30, 28));
        QCOMPARE(c2->geometry, QRect(32, 2, 30, 28));
    }

    void templateWithDate_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<int>("weekFormat");
        QTest::addColumn<QString>("timeFormat");
        QTest::newRow("English") << 2 << "yyyy-MM-dd" << 1 << "HH:mm:ss";
        QTest::newRow("Chinese") << 12 << "yyyy年MM月dd日" << 0 << "HH时mm分ss秒";
    }
    void templateWithDate()
    {
        QFETCH(int, language);
        QFETCH(QString, dateFormat);
        QFETCH(int, weekFormat);
        QFETCH(QString, timeFormat);
        KAVAreaLayout layout(services());
        auto s = makeScreen(128, 32, 1);
        KAVProgram *p = addProgram(s.get());
        // A second program checks that the factory is asked only for the program being laid out.
        KAVProgram *other = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 128, 32));
        KAVProgram *asked = nullptr;
        const auto factory = [&](KAVProgram *program, int type) {
            asked = program;
            return addArea(program, type, QRect(0, 0, 1, 1));
        };
        // Template 10 is a caption and a date; with the date 40 wide the caption gets 128 - 40 =
        // 88.
        QVERIFY(layout.applyTemplate(s.get(), p, 10, language, factory));
        QCOMPARE(asked, p);
        QCOMPARE(other->rectCount(), 0);
        // The last measure saw a 1-pixel width and the full 32 height.
        QCOMPARE(drawer.lastArea, QSize(1, 32));
        QCOMPARE(p->rect(0)->geometry, QRect(0, 0, 88, 32));
        KAVRect *date = p->rect(1);
        QCOMPARE(date->geometry, QRect(88, 0, 40, 32));
        QCOMPARE(date->minSize, QSize(40, 16));
        KAVInfo *item = date->infos.first();
        QVERIFY(item->dateMultiLine());
        QVERIFY(item->showDate());
        QVERIFY(!item->showWeek()); // 32 is not above 44
        QVERIFY(item->showTime());  // but above 28
        // Formats follow the language index: 12 picks the first entries of the services' format
        // lists, 2 the hyphen date and the colon time.
        QCOMPARE(item->formatDate(), dateFormat);
        QCOMPARE(item->formatWeek(), weekFormat);
        QCOMPARE(item->formatTime(), timeFormat);
    }

    void templateDateTooLargeFallsBack()
    {
        // A date 200 wide cannot fit the 64 x 32 screen.
        drawer.content[3] = QSize(200, 16);
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32, 1);
        KAVProgram *p = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 10, 10));
        addArea(p, 3, QRect(10, 0, 10, 10));
        // No factory is given; template 12 still applies, falling back to a single caption that
        // fills the screen, and the old date area is gone.
        QVERIFY(layout.applyTemplate(s.get(), p, 12, 2, {}));
        QCOMPARE(p->LayoutIndex, 12);
        QCOMPARE(p->rectCount(), 1);
        QCOMPARE(p->rect(0)->geometry, QRect(0, 0, 64, 32));
    }

    void templateIndexOutOfRange()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32, 1);
        KAVProgram *p = addProgram(s.get());
        p->LayoutIndex = 3;
        addArea(p, 0, QRect(1, 1, 10, 10));
        addArea(p, 0, QRect(11, 1, 10, 10));
        // Out-of-range indexes are refused and leave the index, the areas and their geometry as
        // they were.
        for (int index : {14, 15, 1000}) {
            QVERIFY(!layout.applyTemplate(s.get(), p, index, 2, {}));
            QCOMPARE(p->LayoutIndex, 3);
            QCOMPARE(p->rectCount(), 2);
            QCOMPARE(p->rect(0)->geometry, QRect(1, 1, 10, 10));
        }
        QVERIFY(!layout.applyTemplate(s.get(), nullptr, 0, 2, {}));
        QVERIFY(!layout.applyTemplate(nullptr, p, 0, 2, {}));
        // Negative is template 0.
        QVERIFY(layout.applyTemplate(s.get(), p, -2, 2, {}));
        QCOMPARE(p->LayoutIndex, 0);
        // Template 0 leaves one caption over the whole screen.
        QCOMPARE(p->rectCount(), 1);
        QCOMPARE(p->rect(0)->geometry, QRect(0, 0, 64, 32));
    }

    // ---- screen size changes ----------------------------------------------------------------------

    void growingMovesAreasRight()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        KAVProgram *q = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 32, 32));
        addArea(p, 1, QRect(32, 0, 32, 32));
        addArea(q, 4, QRect(10, 5, 20, 20));
        // Widened by 16 before the relayout; the 16 passed below matches that growth.
        s->setWidth(80);
        // Returns 0 here; the areas of both programs shift right by 16, including the video from
        // 10 to 26.
        QCOMPARE(layout.relayoutAllPrograms(s.get(), 16, 2, {}), 0);
        QCOMPARE(geometries(s.get()).mid(0, 2), (QList<QRect>{QRect(16, 0, 32, 32), QRect(48, 0, 32, 32)}));
        QCOMPARE(q->rect(0)->geometry, QRect(26, 5, 20, 20));
    }

    void shrinkingKeepsAreasInside()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(128, 32);
        KAVProgram *p = addProgram(s.get(), 2);
        // Screen 128 x 32 with a program border of 2, shrunk to 64 below, so the inner screen
        // becomes (2, 2, 60, 28).
        KAVRect *wide = addArea(p, 0, QRect(40, 2, 80, 28));
        KAVRect *date = addArea(p, 3, QRect(2, 2, 80, 20), 1);
        // Minimums wider than the new inner width force a reset; the smaller drawer contents let
        // the date fit again while the lunar item stays too wide.
        date->minSize = QSize(80, 20);
        drawer.content[3] = QSize(50, 16);
        KAVRect *lunar = addArea(p, 8, QRect(2, 2, 70, 20));
        lunar->minSize = QSize(70, 16);
        drawer.content[8] = QSize(61, 16);
        s->setWidth(64);
        // Returns 1; the lunar area is the one that is dropped.
        QCOMPARE(layout.relayoutProgram(s.get(), p, 0, 2, {}), 1);
        // Cut to the inner screen.
        QCOMPARE(wide->geometry, QRect(2, 2, 60, 28));
        // Reset to its defaults the date needs less; it is measured inside its own border.
        QCOMPARE(date->geometry, QRect(2, 2, 60, 20));
        // The new minimum is the 50 x 16 content plus the date's border of 1 on each side.
        QCOMPARE(date->minSize, QSize(52, 18));
        QVERIFY(!p->rect(2)); // the lunar calendar could not stay
    }

    void relayoutResetsAClockThatNoLongerFits()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(128, 32);
        KAVProgram *p = addProgram(s.get());
        KAVRect *timer = addArea(p, 5, QRect(0, 0, 100, 20));
        // A minimum of 100 cannot stay on a 64-wide screen.
        timer->minSize = QSize(100, 20);
        timer->infos.first()->setTimerShowUnit("1111");
        s->setWidth(64);
        // Nothing is removed: the timer is cut to 64 wide, its minimum becomes the drawer's 30 x
        // 16, its show unit goes back to "1000" and its target to tomorrow.
        QCOMPARE(layout.relayoutProgram(s.get(), p, 0, 2, {}), 0);
        QCOMPARE(timer->geometry, QRect(0, 0, 64, 20));
        QCOMPARE(timer->minSize, QSize(30, 16));
        KAVInfo *item = timer->infos.first();
        QCOMPARE(item->timerShowUnit(), QString("1000"));
        QCOMPARE(item->timerTargetDate(),
                 QDate::currentDate().addDays(1).toString("yyyy-MM-dd"));
    }

    void simpleViewReappliesItsTemplate()
    {
        KAVAreaLayout layout(services());
        // Edition 1, with a remembered template index of 3.
        auto s = makeScreen(64, 32, 1);
        KAVProgram *p = addProgram(s.get());
        p->LayoutIndex = 3;
        addArea(p, 0, QRect(0, 0, 32, 32));
        addArea(p, 0, QRect(32, 0, 32, 32));
        addArea(p, 1, QRect(0, 0, 5, 5));
        s->setWidth(100);
        // Template 3 is laid out again for the 100-wide screen as two 50-wide halves, and the call
        // returns 1.
        QCOMPARE(layout.relayoutAllPrograms(s.get(), 36, 2, {}), 1);
        QCOMPARE(geometries(s.get()).mid(0, 2), (QList<QRect>{QRect(0, 0, 50, 32), QRect(50, 0, 50, 32)}));
    }

    // ---- rotation ---------------------------------------------------------------------------

    // Random layouts: freely sized areas anywhere inside the border and square clock-like
    // ones, which turn without changing shape.
    void turningRoundLeavesEveryArea_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<bool>("setter"); // through the rotation setter, else raw turns
        QTest::newRow("quarter turns") << QList<int>{1, 2, 3, 0} << true;
        QTest::newRow("half turns") << QList<int>{2, 0} << true;
        QTest::newRow("back and forth") << QList<int>{3, 1, 0} << true;
        QTest::newRow("four raw quarter turns") << QList<int>{1, 1, 1, 1} << false;
        QTest::newRow("two raw half turns") << QList<int>{2, 2} << false;
    }
    void turningRoundLeavesEveryArea()
    {
        QFETCH(QList<int>, codes);
        QFETCH(bool, setter);
        KAVAreaLayout layout(services());
        // A fixed seed so that a failing round repeats.
        QRandomGenerator rng(20240611);
        // Free types may take any rectangle; clock types are made square below so that a quarter
        // turn keeps their shape.
        const int freeTypes[] = {0, 1, 4, 6, 7, 9};
        const int clockTypes[] = {2, 3, 5, 8, 11};
        for (int round = 0; round < 300; ++round) {
            // W lies in [16, 400) and H in [16, 200); with a border below 4 each inner side stays
            // at least 10.
            const int W = rng.bounded(16, 400), H = rng.bounded(16, 200);
            auto s = makeScreen(W, H);
            const int programs = rng.bounded(1, 4);
            for (int i = 0; i < programs; ++i) {
                const int lace = rng.bounded(0, 4);
                KAVProgram *p = addProgram(s.get(), lace);
                const int areas = rng.bounded(1, 9);
                const int iw = W - 2 * lace, ih = H - 2 * lace;
                for (int a = 0; a < areas; ++a) {
                    const bool clock = rng.bounded(4) == 0;
                    // Sizes run from 1 up to the inner side, and positions are chosen so the area
                    // lies inside the border.
                    int w = rng.bounded(1, iw + 1), h = rng.bounded(1, ih + 1);
                    if (clock)
                        w = h = rng.bounded(1, std::min(iw, ih) + 1);
                    const int type = clock ? clockTypes[rng.bounded(5)] : freeTypes[rng.bounded(6)];
                    const QRect g(lace + rng.bounded(iw - w + 1), lace + rng.bounded(ih - h + 1), w, h);
                    KAVRect *r = addArea(p, type, g);
                    // The minimum equals the size, so no area starts below its minimum.
                    r->minSize = QSize(w, h);
                }
            }
            const QList<QRect> before = geometries(s.get());
            for (int code : codes) {
                if (setter)
                    turnTo(layout, s.get(), code);
                else
                    layout.rotateScreen(s.get(), code);
            }
            // Geometry and screen size must come back unchanged.
            QCOMPARE(geometries(s.get()), before);
            QCOMPARE(QSize(s->width(), s->height()), QSize(W, H));
            // Through the setter the screen ends unturned; raw turns add up to a whole turn, yet
            // the stored code is the last one passed.
            QCOMPARE(s->rotate(), setter ? 0 : codes.last());
        }
        QCOMPARE(drawer.calls, 0); // no clock-like item was reset on the way
    }

    void quarterTurnMapsRectangles()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(100, 60);
        KAVProgram *p = addProgram(s.get());
        KAVRect *caption = addArea(p, 0, QRect(10, 5, 30, 20));
        KAVRect *date = addArea(p, 3, QRect(30, 20, 20, 10));
        // Code 1 is a quarter turn: the screen becomes 60 x 100 and a free rectangle (x, y, w, h)
        // becomes (60 - y - h, x, h, w), so the caption (10, 5, 30, 20) becomes (35, 10, 20, 30).
        layout.rotateScreen(s.get(), 1);
        QCOMPARE(s->rotate(), 1);
        QCOMPARE(QSize(s->width(), s->height()), QSize(60, 100));
        QCOMPARE(caption->geometry, QRect(35, 10, 20, 30));
        QCOMPARE(date->geometry, QRect(30, 30, 20, 10)); // keeps its size
        // Turning back puts the clock-like area where it was, not 10 pixels higher.
        layout.unrotateScreen(s.get());
        QCOMPARE(s->rotate(), 0);
        QCOMPARE(caption->geometry, QRect(10, 5, 30, 20));
        QCOMPARE(date->geometry, QRect(30, 20, 20, 10));

        // Code 3 turns the other way: (x, y, w, h) becomes (y, 100 - x - w, h, w), so the caption
        // goes to (5, 60, 20, 30) and the date, kept at 20 x 10, to (20, 50).
        layout.rotateScreen(s.get(), 3);
        QCOMPARE(caption->geometry, QRect(5, 60, 20, 30));
        QCOMPARE(date->geometry, QRect(20, 50, 20, 10));
        layout.unrotateScreen(s.get());
        QCOMPARE(date->geometry, QRect(30, 20, 20, 10));
    }

    void turningRemovesDatesWiderThanTheScreen()
    {
        KAVAreaLayout layout(services());
        // Natural widths set by hand: date 50, timer 20.
        layout.setNaturalWidth(3, 50);
        layout.setNaturalWidth(5, 20);
        auto s = makeScreen(128, 32);
        KAVProgram *p = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 64, 32));
        addArea(p, 3, QRect(64, 0, 60, 20));
        addArea(p, 5, QRect(64, 20, 20, 10));
        // On 128 x 32 the 50-wide date fits the 128 width of codes 0 and 2 but not the 32 width a
        // quarter turn gives; 4 and -1 are refused too.
        QVERIFY(layout.canRotate(s.get(), 0));
        QVERIFY(layout.canRotate(s.get(), 2));
        QVERIFY(!layout.canRotate(s.get(), 1));
        QVERIFY(!layout.canRotate(s.get(), 3));
        QVERIFY(!layout.canRotate(s.get(), 4));
        QVERIFY(!layout.canRotate(s.get(), -1));
        // Turning anyway returns 1 and leaves the date's slot empty, while the 20-wide timer fits
        // the 32 width and stays.
        QCOMPARE(layout.rotateScreen(s.get(), 1), 1);
        QCOMPARE(p->rectCount(), 2);
        QVERIFY(!p->rect(1));
        QVERIFY(p->rect(2));
    }

    void canRotateAsksTheUnturnedHeight()
    {
        KAVAreaLayout layout(services());
        // Lunar width 50 against a 100 x 40 screen.
        layout.setNaturalWidth(8, 50);
        auto s = makeScreen(100, 40);
        KAVProgram *p = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 40, 40));
        layout.rotateScreen(s.get(), 1);
        addArea(p, 8, QRect(0, 0, 10, 10)); // added while turned
        // Turned, the screen reports 100 as its height; canRotate must judge from the unturned 100
        // x 40, where code 3 gives width 40, too narrow, and code 2 keeps 100.
        QCOMPARE(s->height(), 100);
        QVERIFY(!layout.canRotate(s.get(), 3));
        QVERIFY(layout.canRotate(s.get(), 2));
    }

    void invalidRotationCodesChangeNothing()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(100, 40);
        KAVProgram *p = addProgram(s.get());
        addArea(p, 0, QRect(3, 4, 20, 10));
        // 0 is already the state and the rest are refused; each returns 0 and changes nothing.
        for (int code : {0, 4, 5, 16, -1}) {
            QCOMPARE(layout.rotateScreen(s.get(), code), 0);
            QCOMPARE(s->rotate(), 0);
            QCOMPARE(QSize(s->width(), s->height()), QSize(100, 40));
            QCOMPARE(p->rect(0)->geometry, QRect(3, 4, 20, 10));
        }
        s->setRotate(7); // not a code this program writes
        // Undoing an unknown code leaves the geometry as it was.
        layout.unrotateScreen(s.get());
        QCOMPARE(p->rect(0)->geometry, QRect(3, 4, 20, 10));
        // Null screens are accepted: nothing happens, 0 is returned and rotation is refused.
        layout.unrotateScreen(nullptr);
        QCOMPARE(layout.rotateScreen(nullptr, 1), 0);
        QVERIFY(!layout.canRotate(nullptr, 0));
    }

    void fitToScreenSize_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QSize>("minimum");

        // screen 64 x 32, program border 2; a date needs 40 x 16
        const QSize keep(8, 14);
        QTest::newRow("inside") << 0 << QRect(2, 2, 20, 20) << QRect(2, 2, 20, 20) << keep;
        QTest::newRow("raised") << 0 << QRect(0, -4, 20, 20) << QRect(2, 2, 20, 20) << keep;
        // Border 2: the area is cut to end at 62 and 30, so 40 x 20 from (40, 20) becomes 22 x 10.
        QTest::newRow("cut") << 0 << QRect(40, 20, 40, 20) << QRect(40, 20, 22, 10) << keep;
        // A negative size becomes the whole inner screen.
        QTest::newRow("no size") << 0 << QRect(2, 2, -1, -1) << QRect(2, 2, 60, 28) << keep;
        // A picture wholly past the edges moves back to 62 - 10 = 52 and 30 - 10 = 20 and keeps
        // its size.
        QTest::newRow("wholly past") << 1 << QRect(70, 40, 10, 10) << QRect(52, 20, 10, 10) << keep;
        // A date past the edges goes to x = 62 - 20 = 42 and to the top border, y 2, keeping its
        // 20 x 10 size and a minimum of 8 x 14.
        QTest::newRow("clock moved") << 3 << QRect(50, 25, 20, 10) << QRect(42, 2, 20, 10) << keep;
        // A date wider than the inner screen is reset to its 40 x 16 content at the same corner.
        QTest::newRow("clock too wide") << 3 << QRect(2, 2, 70, 10) << QRect(2, 2, 40, 16) << QSize(40, 16);
    }
    void fitToScreenSize()
    {
        QFETCH(int, type);
        QFETCH(QRect, start);
        QFETCH(QRect, expected);
        QFETCH(QSize, minimum);
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        KAVRect *r = addArea(p, type, start);
        // The arguments after the area are the program border and the screen size.
        layout.fitToScreenSize(r, 2, 64, 32);
        QCOMPARE(r->geometry, expected);
        QCOMPARE(r->minSize, minimum);
        QVERIFY(KAVAreaLayout::isInside(r->geometry, QSize(64, 32), 2));
    }

    // ---- split window ---------------------------------------------------------------------------

    void canSplit_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QList<int>{} << false;
        // One to four areas can be split, but not none, not five, and not a program with two
        // clock-like areas.
        QTest::newRow("one") << QList<int>{0} << true;
        QTest::newRow("four") << QList<int>{0, 1, 4, 3} << true;
        QTest::newRow("five") << QList<int>{0, 0, 0, 0, 0} << false;
        QTest::newRow("two clocks") << QList<int>{0, 3, 5} << false;
    }
    void canSplit()
    {
        QFETCH(QList<int>, types);
        QFETCH(bool, expected);
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        for (int t : types)
            addArea(p, t, QRect(0, 0, 10, 10));
        QCOMPARE(layout.canSplitProgram(p), expected);
        QVERIFY(!layout.canSplitProgram(nullptr));
    }

    void splitDescription()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(128, 32);
        KAVProgram *p = addProgram(s.get(), 2);
        addArea(p, 0, QRect(0, 0, 10, 10));
        // A date with its own border of 1, set to multi-line below.
        KAVRect *date = addArea(p, 3, QRect(0, 0, 10, 10), 1);
        date->infos.first()->setDateMultiLine(true);
        // Removing the first caption before adding two more areas still gives the expected order
        // caption, date, picture.
        p->deleteRect(0);
        addArea(p, 0, QRect(0, 0, 10, 10));
        addArea(p, 1, QRect(0, 0, 10, 10));
        // Fields: screen width, height and program border, then one comma-separated entry per
        // area; the date's entry adds dot-separated numbers and a flag, where 42.18 is its 40 x 16
        // content plus its border of 1 on each side and 1 is the multi-line setting.
        QCOMPARE(layout.splitDescription(s.get(), p), QString("128-32-2-0,3.42.18.1,1"));

        KAVProgram *q = addProgram(s.get());
        addArea(q, 2, QRect(0, 0, 10, 10));
        KAVRect *timer = addArea(q, 5, QRect(0, 0, 10, 10));
        timer->infos.first()->setTimerMultiLine(false);
        addArea(q, 8, QRect(0, 0, 10, 10));
        // A program without a border text gives 0 in the third field; the timer's multi-line flag
        // was cleared, so its entry ends in 0.
        QCOMPARE(layout.splitDescription(s.get(), q), QString("128-32-0-2.32.32.0,5.30.16.0,8.50.16.0"));
        QCOMPARE(layout.splitDescription(nullptr, q), QString());
    }

    void applySplit_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("expected");

        const int applied = int(KAVAreaLayout::SplitResult::Applied);
        const int notParsed = int(KAVAreaLayout::SplitResult::NotParsed);
        const int tooSmall = int(KAVAreaLayout::SplitResult::TooSmall);
        // Variant 0 puts the two areas side by side; variant 1 stacks them.
        QTest::newRow("halves") << QSize(64, 32) << QList<int>{0, 1} << 0 << applied
                                << "0,0,32,32;32,0,32,32";
        QTest::newRow("rows") << QSize(64, 32) << QList<int>{1, 0} << 1 << applied
                              << "0,0,64,16;0,16,64,16";
        // With a date the strip is the date's 40 width at the right, leaving 100 - 40 = 60 for the
        // caption.
        QTest::newRow("date strip right") << QSize(100, 32) << QList<int>{0, 3} << 1 << applied
                                          << "0,0,60,32;60,0,40,32";
        // Unknown variants give NotParsed and leave the 10 x 10 areas untouched.
        QTest::newRow("variant past the end") << QSize(64, 32) << QList<int>{0, 1} << 6 << notParsed
                                              << "0,0,10,10;0,0,10,10";
        QTest::newRow("negative variant") << QSize(64, 32) << QList<int>{0, 1} << -1 << notParsed
                                          << "0,0,10,10;0,0,10,10";
        // Four columns on a 40 x 16 screen and two rows on a 20-high screen are too small, so
        // nothing changes.
        QTest::newRow("too narrow") << QSize(40, 16) << QList<int>{0, 0, 0, 0} << 0 << tooSmall
                                    << "0,0,10,10;0,0,10,10;0,0,10,10;0,0,10,10";
        QTest::newRow("too low") << QSize(64, 20) << QList<int>{0, 0} << 1 << tooSmall
                                 << "0,0,10,10;0,0,10,10";
    }
    void applySplit()
    {
        QFETCH(QSize, screen);
        QFETCH(QList<int>, types);
        QFETCH(int, index);
        QFETCH(int, result);
        QFETCH(QString, expected);
        KAVAreaLayout layout(services());
        auto s = makeScreen(screen.width(), screen.height());
        KAVProgram *p = addProgram(s.get());
        for (int t : types)
            addArea(p, t, QRect(0, 0, 10, 10));
        QCOMPARE(int(layout.applySplit(s.get(), p, index)), result);
        QStringList got;
        for (const KAVRect *r : p->rects)
            if (r)
                got << rectText(r->geometry);
        QCOMPARE(got.join(';'), expected);
    }

    // The split gives a clock-like area the width its description names; with a border of
    // its own the area must still be as wide as its minimum, border included.
    void splitKeepsABorderedClockAreaAtItsMinimum_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("variant");
        QTest::newRow("date strip left") << 3 << 0;
        QTest::newRow("date strip right") << 3 << 1;
        QTest::newRow("timer") << 5 << 0;
        QTest::newRow("lunar") << 8 << 1;
    }
    void splitKeepsABorderedClockAreaAtItsMinimum()
    {
        QFETCH(int, type);
        QFETCH(int, variant);
        KAVAreaLayout layout(services());
        auto s = makeScreen(128, 32);
        KAVProgram *p = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 10, 10));
        KAVRect *clock = addArea(p, type, QRect(0, 0, 10, 10), 3);
        layout.updateMinimumSize(clock);
        // The drawer content for the type; the expected minimum adds the border of 3 on each side.
        const QSize content = drawer.content.value(type);
        QCOMPARE(clock->minSize, content + QSize(6, 6));
        QCOMPARE(int(layout.applySplit(s.get(), p, variant)), int(KAVAreaLayout::SplitResult::Applied));
        // The strip is exactly the minimum width, at the left for variant 0 and against the right
        // edge otherwise, and the caption takes the rest of the 128.
        QCOMPARE(clock->geometry.width(), clock->minSize.width());
        QCOMPARE(clock->geometry.left(), variant == 0 ? 0 : 128 - clock->minSize.width());
        QCOMPARE(p->rect(0)->geometry.width(), 128 - clock->minSize.width());
    }

    // ---- indexes and objects that are not there ----------------------------------------------

    void outOfRangeChangesNothing()
    {
        KAVAreaLayout layout(services());
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        addArea(p, 0, QRect(0, 0, 10, 10));
        // Slot 1 is empty and 7, 8, 100 and -1 are outside the program, so no expansion is given.
        for (int slot : {-1, 1, 7, 8, 100})
            QVERIFY(KAVAreaLayout::expanded(p, slot, 0, QSize(64, 32), 0).isNull());
        // Expansion types run from 0 to 6.
        for (int type : {-1, 7, 100})
            QVERIFY(KAVAreaLayout::expanded(p, 0, type, QSize(64, 32), 0).isNull());
        QVERIFY(KAVAreaLayout::expanded(nullptr, 0, 0, QSize(64, 32), 0).isNull());
        // Null arguments give false, 0 or NotParsed, and slot 0 stays as it was.
        QVERIFY(!layout.fitToContent(s.get(), p, nullptr, nullptr));
        QVERIFY(!layout.fitToContent(nullptr, p, p->rect(0), p->rect(0)->infos.first()));
        layout.fitToScreenSize(nullptr, 0, 64, 32);
        layout.updateMinimumSize(nullptr);
        layout.fitDateItemToArea(nullptr, 0, QSize(10, 10));
        QCOMPARE(layout.relayoutProgram(s.get(), nullptr, 0, 2, {}), 0);
        QCOMPARE(layout.relayoutAllPrograms(nullptr, 0, 2, {}), 0);
        QCOMPARE(int(layout.applySplit(s.get(), nullptr, 0)), int(KAVAreaLayout::SplitResult::NotParsed));
        QVERIFY(KAVAreaLayout::templateCells(14, 64, 32, QSize()).isEmpty());
        QCOMPARE(p->rect(0)->geometry, QRect(0, 0, 10, 10));
    }

    void withoutADrawerNothingBreaks()
    {
        // Default services: neither a measure nor a border reader is set.
        KAVAreaLayout::Services sv;
        KAVAreaLayout layout(sv);
        auto s = makeScreen(64, 32);
        KAVProgram *p = addProgram(s.get());
        KAVRect *r = addArea(p, 3, QRect(0, 0, 30, 20));
        // Without a drawer the fit succeeds and leaves the geometry unchanged.
        QVERIFY(layout.fitToContent(s.get(), p, r, r->infos.first()));
        QCOMPARE(r->geometry, QRect(0, 0, 30, 20));
        layout.measureNaturalSizes(2);
        // Nothing is measured, so the natural width stays 0.
        QCOMPARE(layout.naturalWidth(3), 0);
        // A template with a date still applies.
        QVERIFY(layout.applyTemplate(s.get(), p, 10, 2, {}));
    }

    void naturalSizesComeFromTheDrawer()
    {
        KAVAreaLayout layout(services());
        // Widths come from the drawer's content table: date 40, timer 30, lunar 50; a caption has
        // none.
        layout.measureNaturalSizes(2);
        QCOMPARE(layout.naturalWidth(3), 40);
        QCOMPARE(layout.naturalWidth(5), 30);
        QCOMPARE(layout.naturalWidth(8), 50);
        QCOMPARE(layout.naturalWidth(0), 0);
        // The items are measured in a 1 x 1 area.
        QCOMPARE(drawer.lastArea, QSize(1, 1));
    }

    // Measured on need: nothing is drawn until a width is asked for, then the three items
    // once; a turn asks for them. A measure swapped in later, or a width set by hand, comes
    // after the measure that was asked for, which is taken with the drawer of that time.
    void naturalSizesOnNeed()
    {
        {
            KAVAreaLayout layout(services());
            // Deferred: nothing is measured yet.
            layout.measureNaturalSizesOnNeed(2);
            QCOMPARE(drawer.calls, 0);
            // The first question measures all three clock types at once, three calls; later
            // questions reuse the results.
            QCOMPARE(layout.naturalWidth(8), 50);
            QCOMPARE(drawer.calls, 3);
            QCOMPARE(layout.naturalWidth(3), 40);
            QCOMPARE(layout.naturalWidth(5), 30);
            QCOMPARE(drawer.calls, 3);
        }
        {
            drawer = FakeDrawer();
            KAVAreaLayout layout(services());
            layout.measureNaturalSizesOnNeed(2);
            auto s = makeScreen(128, 40);
            KAVProgram *p = addProgram(s.get());
            addArea(p, 0, QRect(0, 0, 64, 32));
            addArea(p, 8, QRect(64, 0, 60, 20)); // 50 wide: does not fit 40 high turned
            QCOMPARE(drawer.calls, 0);
            // canRotate triggers the deferred measure.
            QVERIFY(!layout.canRotate(s.get(), 1));
            QCOMPARE(drawer.calls, 3);
        }
        {
            drawer = FakeDrawer();
            KAVAreaLayout layout(services());
            layout.measureNaturalSizesOnNeed(2);
            // Swapping the measure runs the pending one first, with the old drawer, so the stored
            // width is still 40.
            layout.setMeasure([](KAVInfo *, int, int, int) {
                return KAVAreaLayout::Layout{QSize(7, 7), QSize(7, 7)};
            });
            QCOMPARE(drawer.calls, 3);
            QCOMPARE(layout.naturalWidth(3), 40);
        }
        {
            drawer = FakeDrawer();
            KAVAreaLayout layout(services());
            layout.measureNaturalSizesOnNeed(2);
            // A width set by hand also runs the pending measure, and the hand-set 12 then takes
            // the place of the measured 30.
            layout.setNaturalWidth(5, 12);
            QCOMPARE(layout.naturalWidth(5), 12);
            QCOMPARE(layout.naturalWidth(8), 50);
            QCOMPARE(drawer.calls, 3);
        }
    }
};

SORVANE_TEST_MAIN(TestAreaLayout)
#include "tst_arealayout.moc"
