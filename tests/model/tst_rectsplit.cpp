/*
 * Tests KAVRectSplit, which parses a "split-W-H-border-areas-variant-…" text into per-type
 * rectangle lists, and its static cellCount, which gives the number of variants a
 * "W-H-border-areas" text offers (0 when the text is refused). Fixed rows pin exact divisions,
 * refusals and takeRect. peerTable builds a large grid of descriptions that feeds two checks: one
 * that every rectangle stays inside the border without overlap, and one that compares results with
 * an external Python peer run through testsupport::runPeer. dump and asJson turn a split into text
 * or JSON so results compare by value. A refused parse must leave every list empty, except when
 * the field count is wrong, where the earlier lists stay.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/KAVRectSplit.h"
#include "support/TestSupport.h"

namespace {

// "type:(x,y,w,h)(x,y,w,h) type:…" for the non-empty lists, in type order.
QString dump(const KAVRectSplit &split)
{
    // Builds one "type:(x,y,w,h)…" group per non-empty list, in type order, joined by spaces, e.g.
    // "0:(0,0,32,32)(32,0,32,32)".
    QStringList out;
    for (int t = 0; t < KAVRectSplit::TypeCount; ++t) {
        const QList<QRect> list = split.rects(t);
        // Skipping empty lists makes a split with no rectangles dump as an empty QString, which
        // refused() compares against.
        if (list.isEmpty())
            continue;
        QString s = QString::number(t) + QLatin1Char(':');
        for (const QRect &r : list)
            s += QStringLiteral("(%1,%2,%3,%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

QJsonObject asJson(bool ok, const KAVRectSplit &split)
{
    // A refused parse yields only {"ok": false}, so the peer must leave out "lists" in the same
    // case for the objects to compare equal.
    QJsonObject o{{"ok", ok}};
    if (!ok)
        return o;
    // "lists" holds one array per type, empty ones included, so the array index is the type and
    // each rectangle is [x, y, width, height].
    QJsonArray lists;
    for (int t = 0; t < KAVRectSplit::TypeCount; ++t) {
        QJsonArray list;
        for (const QRect &r : split.rects(t))
            list.append(QJsonArray{r.x(), r.y(), r.width(), r.height()});
        lists.append(list);
    }
    o.insert("lists", lists);
    return o;
}

// Area lists on several screens (odd sizes, with and without a border), every variant
// the count offers and a few it does not, plus texts that must be refused.
QStringList peerTable()
{
    // Each entry is {width, height, border}; the last two sit at the int limit so any position
    // arithmetic that overflows shows up.
    const QList<QVector<int>> screens = {{64, 32, 0}, {65, 33, 1}, {127, 63, 3},
                                         {97, 41, 2}, {33, 17, 1}, {321, 77, 5},
                                         {2147483647, 2147483647, 0}, {2147483646, 2147483647, 9}};
    const QStringList itemSets = {
        "0", "4", "3.40.16.1", "11.20.30.1.7",
        "0,0", "1,6", "2.20.20.0,1", "0,8.30.16.0",
        "0,1,4", "7,7,9", "5.24.16.1,1,1", "1,11.20.16.1,0",
        "0,1,4,6", "9,9,10,0", "8.28.16.0,0,1,4", "0,1,4,2.12.12.0",
        "0,1,4,6,7", "3.20.16.0,0,1,4,6", "2.10.10.0,3.20.16.1", "12", "0,-1"};
    QStringList table;
    for (const QVector<int> &s : screens) {
        for (const QString &items : itemSets) {
            // d is the "W-H-border-areas" part, which is also what cellCount takes.
            const QString d = QStringLiteral("%1-%2-%3-%4").arg(s[0]).arg(s[1]).arg(s[2]).arg(items);
            // Variants 0 to n+1 are tried, so the first two past the last valid one are covered,
            // plus 99; a refused description has n = 0 and still gets 0, 1 and 99.
            const int n = KAVRectSplit::cellCount(d);
            QList<int> variants;
            for (int v = 0; v < n + 2; ++v)
                variants << v;
            variants << 99;
            for (int v : variants)
                table << QStringLiteral("split-%1-%2-7").arg(d).arg(v);
        }
    }
    // Hand-written edge rows: with width 65 and border 1 the inside is 63 wide, so a 63 strip fits
    // and 64 does not; then int limits, a width one past INT_MAX, empty items, a leading zero or
    // space, a "+" sign and a wrong prefix.
    table << "split-65-33-1-3.63.16.0,1-0-1"   // strip as wide as the inside
          << "split-65-33-1-3.64.16.0,1-1-1"   // one pixel wider
          << "split-40-40-20-0-0-1"            // border eats the screen
          << "split-2147483647-2147483647-0-0,1,4,6-4-1"
          << "split-2147483647-2147483647-1-0,5.2147483645.9.1,4-3-0"
          << "split-2147483648-32-0-0-0-1"
          << "split-64-32-0-0,,1-0-1" << "split-64-32-0-3.-0-1" << "split-64-32-0-3.x.5-0-1"
          << "split-64-32-0-1-x-1" << "split--32-0-1-0-1" << "split-64-32-0--0-1"
          << "split-64-32-0-02-0-1" << "split-64-32-0- 1-0-1" << "split-64-32-0-1-+1-1"
          << "split-64-32-0-1-0-anything" << "other-64-32-0-1,1-3-";
    return table;
}

} // namespace

class TestRectSplit : public QObject
{
    Q_OBJECT

private slots:
    void cellCount_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("count");
        QTest::newRow("one") << "64-32-0-1" << 1;
        QTest::newRow("one clock") << "64-32-0-3.80.16.0" << 2;
        QTest::newRow("two") << "64-32-0-0,4" << 6;
        QTest::newRow("two, clock") << "64-32-0-0,2.30.30.0" << 2;
        QTest::newRow("three") << "64-32-0-0,1,6" << 6;
        QTest::newRow("three, clock") << "64-32-0-5.40.16.1,1,1" << 4;
        QTest::newRow("four") << "64-32-0-0,1,4,9" << 9;
        QTest::newRow("four, clock") << "64-32-0-0,1,4,11.20.16.1" << 12;
        QTest::newRow("four, lunar") << "64-32-2-8.40.16.0,0,0,0" << 12;
        // Type 10 with no dotted numbers counts as an ordinary area, so "10,1" has the six
        // variants of any two plain areas.
        QTest::newRow("old sensor code is no clock") << "64-32-0-10,1" << 6;
        // Five areas, no areas, three or five fields, an empty text, type 12, a non-number type
        // and a strip type without its width all count 0.
        QTest::newRow("five") << "64-32-0-0,1,4,6,7" << 0;
        QTest::newRow("no areas") << "64-32-0-" << 0;
        QTest::newRow("three fields") << "64-32-0" << 0;
        QTest::newRow("five fields") << "64-32-0-1-2" << 0;
        QTest::newRow("empty text") << "" << 0;
        QTest::newRow("type 12") << "64-32-0-0,12" << 0;
        QTest::newRow("type not a number") << "64-32-0-0,x" << 0;
        QTest::newRow("clock without width") << "64-32-0-0,3" << 0;
    }
    void cellCount()
    {
        QFETCH(QString, description);
        QFETCH(int, count);
        QCOMPARE(KAVRectSplit::cellCount(description), count);
    }

    void division_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two captions side by side, left first")
            << "split-64-32-0-0,0-0-10" << "0:(0,0,32,32)(32,0,32,32)";
        // With 65 columns both halves stay 32 wide, so column 64 belongs to no area.
        QTest::newRow("odd width leaves the last column")
            << "split-65-32-0-0,0-0-10" << "0:(0,0,32,32)(32,0,32,32)";
        // Border 2 on 128x32 leaves an inside of 124x28 at (2,2); the 80-wide strip sits at x=2
        // for variant 0 and at 128-2-80 = 46 for variant 1.
        QTest::newRow("date alone, left strip")
            << "split-128-32-2-3.80.16.1-0-5" << "3:(2,2,80,28)";
        QTest::newRow("date alone, right strip")
            << "split-128-32-2-3.80.16.1-1-5" << "3:(46,2,80,28)";
        // The 40-wide strip takes one side; the remaining 88 columns hold the two type-1 areas as
        // rows of 32. Variant 2 puts the strip left and variant 3 right, at 128-40 = 88.
        QTest::newRow("timer left, pictures stacked")
            << "split-128-64-0-5.40.16.0,1,1-2-10" << "1:(40,0,88,32)(40,32,88,32) 5:(0,0,40,64)";
        QTest::newRow("timer right, pictures stacked")
            << "split-128-64-0-1,5.40.16.0,1-3-10" << "1:(0,0,88,32)(0,32,88,32) 5:(88,0,40,64)";
        // Variant 4 gives the outer areas columns of 64/4 = 16 and stacks two areas in the middle
        // 32; with height 33 the lower row gets 17.
        QTest::newRow("four areas, variant 4")
            << "split-64-32-0-0,1,4,6-4-10" << "0:(0,0,16,32) 1:(16,0,32,16) 4:(16,16,32,16) 6:(48,0,16,32)";
        QTest::newRow("four areas, variant 4, odd height")
            << "split-64-33-0-0,1,4,6-4-10" << "0:(0,0,16,33) 1:(16,0,32,16) 4:(16,16,32,17) 6:(48,0,16,33)";
        // The inside is 90x40 at (5,5); variant 2 gives type 1 the upper 26 rows and type 0 the
        // remaining 14, starting at y = 5+26 = 31.
        QTest::newRow("two thirds over one third inside a border")
            << "split-100-50-5-1,0-2-1" << "0:(5,31,90,14) 1:(5,5,90,26)";
        // A single area fills the inside, 62x30 here, whatever the variant number.
        QTest::newRow("one area takes any variant")
            << "split-64-32-1-7-42-1" << "7:(1,1,62,30)";
        // 100 columns in three: 33, 33, then 100-66 = 34 for the last.
        QTest::newRow("last column takes the remainder")
            << "split-100-20-0-0,1,4-0-1" << "0:(0,0,33,20) 1:(33,0,33,20) 4:(66,0,34,20)";
    }
    void division()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        KAVRectSplit split;
        QVERIFY(split.parse(description));
        QCOMPARE(dump(split), expected);
    }

    void takeRectTakesFromTheFront()
    {
        KAVRectSplit split;
        // The 32 rows split as 10, 10 and 12, so the last area takes the remainder; takeRect hands
        // them out from the front and returns false once the list is empty.
        QVERIFY(split.parse("split-64-32-0-1,1,1-1-10"));
        QRect r;
        QVERIFY(split.takeRect(1, &r));
        QCOMPARE(r, QRect(0, 0, 64, 10));
        QVERIFY(split.takeRect(1, &r));
        QCOMPARE(r, QRect(0, 10, 64, 10));
        QVERIFY(split.takeRect(1, &r));
        QCOMPARE(r, QRect(0, 20, 64, 12));
        QVERIFY(!split.takeRect(1, &r));
        // Types with no list and types outside 0 to TypeCount-1 return false, and rects() for them
        // is empty.
        QVERIFY(!split.takeRect(0, &r));
        QVERIFY(!split.takeRect(-1, &r));
        QVERIFY(!split.takeRect(12, &r));
        QVERIFY(split.rects(12).isEmpty());
    }

    // Ids come straight from QML through the image provider: every bad one is a plain
    // false with nothing left behind from an earlier parse.
    void refused_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("two clocks") << "split-128-32-0-3.40.16.0,5.40.16.0-0-1";
        QTest::newRow("strip and four more") << "split-128-32-0-3.40.16.0,0,1,4,6-0-1";
        QTest::newRow("five areas") << "split-128-32-0-0,1,4,6,7-0-1";
        QTest::newRow("type 12") << "split-128-32-0-12-0-1";
        QTest::newRow("type 99 beside a caption") << "split-128-32-0-0,99-0-1";
        QTest::newRow("type with a leading zero") << "split-128-32-0-03.40.16.0-0-1";
        QTest::newRow("no areas") << "split-128-32-0--0-1";
        QTest::newRow("empty item") << "split-128-32-0-0,,1-0-1";
        QTest::newRow("clock without width") << "split-128-32-0-3-0-1";
        QTest::newRow("clock width not a number") << "split-128-32-0-3.wide.16-0-1";
        // Border 2 leaves 128-4 = 124 columns, one fewer than the strip asks for.
        QTest::newRow("strip wider than the inside") << "split-128-32-2-3.125.16.0-0-1";
        QTest::newRow("border fills the width") << "split-64-32-32-0-0-1";
        QTest::newRow("border fills the height") << "split-64-32-16-0-0-1";
        QTest::newRow("zero width") << "split-0-32-0-0-0-1";
        QTest::newRow("width not a number") << "split-abc-32-0-0-0-1";
        // 4294967296 is 2^32, past what an int holds.
        QTest::newRow("width too large") << "split-4294967296-32-0-0-0-1";
        QTest::newRow("empty variant") << "split-64-32-0-0--1";
        QTest::newRow("variant not a number") << "split-64-32-0-0,1-one-1";
        QTest::newRow("two areas, layout 6") << "split-64-32-0-0,1-6-1";
        QTest::newRow("three areas, layout 6") << "split-64-32-0-0,1,4-6-1";
        QTest::newRow("four areas, layout 9") << "split-64-32-0-0,1,4,6-9-1";
        // Adding a strip to three areas does not extend the variant range far enough to reach 12.
        QTest::newRow("strip, three areas, variant 12") << "split-128-32-0-0,1,4,3.20.16.0-12-1";
    }
    void refused()
    {
        QFETCH(QString, description);
        KAVRectSplit split;
        // A valid parse first fills the lists, so an empty dump afterwards shows that the refused
        // parse cleared them.
        QVERIFY(split.parse("split-64-32-0-0,1,4,6-0-1"));
        QVERIFY(!split.parse(description));
        QCOMPARE(dump(split), QString());
    }

    void wrongFieldCountKeepsTheLists()
    {
        KAVRectSplit split;
        QVERIFY(split.parse("split-64-32-0-0,1-0-1"));
        const QString before = dump(split);
        for (const QString &bad : {QString(), QString("split"), QString("split-64-32-0-0,1-0"),
                                   QString("split-64-32-0-0,1-0-1-2"), QString("64-32-0-0,1")}) {
            QVERIFY2(!split.parse(bad), qPrintable(bad));
            QCOMPARE(dump(split), before);
        }
    }

    // Every area lies inside the border and no two overlap, for every accepted case.
    void rectanglesStayInsideAndApart()
    {
        // The count guards against a table where nearly everything is refused, which would make
        // the check empty.
        int accepted = 0;
        for (const QString &d : peerTable()) {
            KAVRectSplit split;
            if (!split.parse(d))
                continue;
            ++accepted;
            // Width, height and border are read back from the text as 64-bit values, so right = W
            // - border and bottom = H - border are exclusive limits that do not overflow near
            // INT_MAX.
            const QStringList f = d.split('-');
            const qint64 lace = f[3].toLongLong();
            const qint64 right = f[1].toLongLong() - lace, bottom = f[2].toLongLong() - lace;
            QList<QRect> all;
            for (int t = 0; t < KAVRectSplit::TypeCount; ++t)
                all += split.rects(t);
            for (int i = 0; i < all.size(); ++i) {
                const QRect &r = all[i];
                // The sums are done in qint64 for the same reason; zero-size rectangles are
                // allowed and, having no pixel, never count as intersecting.
                QVERIFY2(r.x() >= lace && r.y() >= lace && r.width() >= 0 && r.height() >= 0
                             && qint64(r.x()) + r.width() <= right
                             && qint64(r.y()) + r.height() <= bottom,
                         qPrintable(d));
                for (int j = i + 1; j < all.size(); ++j)
                    QVERIFY2(!r.intersects(all[j]), qPrintable(d));
            }
        }
        QVERIFY(accepted > 400);
    }

    void matchesPeer()
    {
        const QStringList table = peerTable();
        bool ok = false;
        // The whole table goes to the peer on stdin in "parse" mode, one description per line, and
        // it answers with one JSON object per line; ok is false if the peer could not be run.
        const QByteArray out =
            testsupport::runPeer("rectsplit.py", {"parse"}, table.join('\n').toUtf8() + '\n', &ok);
        QVERIFY(ok);
        const QList<QByteArray> lines = out.trimmed().split('\n');
        // Rows are paired by index, so both sides must produce exactly one line per description.
        QCOMPARE(lines.size(), table.size());
        int accepted = 0;
        for (int i = 0; i < table.size(); ++i) {
            KAVRectSplit split;
            const bool parsed = split.parse(table[i]);
            accepted += parsed;
            // The JSON shapes must match exactly, empty lists included, for QJsonObject equality
            // to hold.
            const QJsonObject ours = asJson(parsed, split);
            const QJsonObject theirs = QJsonDocument::fromJson(lines[i]).object();
            QVERIFY2(ours == theirs,
                     qPrintable(table[i] + "\n ours:  " + QJsonDocument(ours).toJson(QJsonDocument::Compact)
                                + "\n peer:  " + lines[i]));
        }
        // Both bounds make sure the table exercises accepted and refused descriptions alike.
        QVERIFY(accepted > 400);
        QVERIFY(accepted < table.size());
    }

    void countsMatchPeer()
    {
        QStringList table;
        // section() keeps fields 1 to 4, the "W-H-border-areas" text cellCount takes, e.g.
        // "split-64-32-0-0,1-3-7" becomes "64-32-0-0,1".
        for (const QString &d : peerTable())
            table << d.section('-', 1, 4);
        // Extra rows the table lacks: three fields, five fields, a lone "-" and a non-number type.
        table << "64-32-0" << "64-32-0-1-2" << "-" << "64-32-0-0,x";
        bool ok = false;
        const QByteArray out =
            testsupport::runPeer("rectsplit.py", {"count"}, table.join('\n').toUtf8() + '\n', &ok);
        QVERIFY(ok);
        const QList<QByteArray> lines = out.trimmed().split('\n');
        QCOMPARE(lines.size(), table.size());
        // The peer's "count" mode prints one integer per line, read with toInt.
        for (int i = 0; i < table.size(); ++i)
            QVERIFY2(KAVRectSplit::cellCount(table[i]) == lines[i].toInt(), qPrintable(table[i]));
    }
};

SORVANE_TEST_MAIN(TestRectSplit)
#include "tst_rectsplit.moc"
