/*
 * Checks LEDImageDrawer::calculateLayout for date, timer and lunar items, first against a Python
 * peer and then by exact values for cases the peer does not cover. Every test slot runs with a
 * FixedClock pinned to kNow, built in init and dropped in cleanup, and with the process zone set
 * to Asia/Shanghai before kNow is constructed. againstPeer lays out each Case and records texts,
 * colours, rects, content size and returned size. It then sends the item's fields and the font
 * measurements of drawer.textFont to clock_layout.py and compares the peer's answer for each case
 * with ours as compact JSON. The other slots check timer digits, line gaps, one-line spacing, tiny
 * fonts, zone conversion and dial texts.
 */
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <ctime>
#include <functional>
#include <memory>

#include "model/KAVInfo.h"
#include "model/KAVTimeZones.h"
#include "render/KAVLunar.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// The layout engine of date, timer, lunar and sensor items against an independent peer
// (tests/peers/clock_layout.py) that gets only the item's fields, the moment, and the
// font's advances and line height as QFontMetrics measures them.

namespace {

// Local time in this test is China's (no daylight saving), 8 hours ahead of UTC.
const bool kZoneSet = [] {
    // The lambda runs during static initialization, and kZoneSet is defined before kNow in this
    // file, so the C library already uses this zone when kNow's local time is interpreted.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    return true;
}();
// 8 × 3600 = 28800 seconds, sent to the peer as localOffset so it can turn kNow into UTC itself.
constexpr int kLocalOffset = 8 * 3600;
// A Sunday, shortly after the lunar new year began in China (22 January 2023).
const QDateTime kNow(QDate(2023, 1, 22), QTime(5, 10, 30), Qt::LocalTime);

QString hei()
{
    // Picks the first registered built-in family whose name contains "hei" in any case. Otherwise
    // it falls back to the first family, or to an empty string when none are registered.
    for (const QString &f : testsupport::registerBuiltInFonts()) {
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    }
    return testsupport::registerBuiltInFonts().value(0);
}

// A built-in family and pixel size whose line is 16 pixels high.
QPair<QString, int> lineOf16()
{
    for (const QString &family : testsupport::registerBuiltInFonts()) {
        // Pixel sizes 8 to 23 are tried with NoAntialias, the same strategy drawer.textFont
        // carries, so the measured height matches what the drawer will use.
        for (int px = 8; px < 24; ++px) {
            QFont f;
            f.setFamily(family);
            f.setPixelSize(px);
            f.setStyleStrategy(QFont::NoAntialias);
            if (QFontMetrics(f).height() == 16)
                return qMakePair(family, px);
        }
    }
    // The -1 size makes severalLinesGap fail at its font.second > 0 check instead of laying out
    // with an unsuitable font.
    return qMakePair(QString(), -1);
}

// Returns the position of the first English zone name that starts with the prefix, which is the
// index setTimeDifference expects, or -1 if no name matches.
int zoneIndex(const QString &prefix)
{
    const QStringList names = KAVTimeZones::standard().englishNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

// One peer case: name labels failures, area and margin go straight to calculateLayout, and setup,
// which may be null, configures the item after makeItem's defaults.
struct Case
{
    QString name;
    int type;
    QSize area;
    int margin;
    std::function<void(KAVInfo *)> setup;
};

std::unique_ptr<KAVInfo> makeItem(const Case &c)
{
    // Family and size 12 are set before setup runs, so a case's setup can override them.
    auto item = std::make_unique<KAVInfo>(c.type, renderfixtures::kLanguage);
    item->setFontFamily(hei());
    item->setFontSize(12);
    if (c.setup)
        c.setup(item.get());
    return item;
}

// A negative week hides the week but is still stored as formatWeek. The four colours differ so
// that the colours array shows which part each text came from.
void date(KAVInfo *i, const QString &content, bool d, int week, bool t, bool multi,
          const QString &fd = QStringLiteral("yyyy-MM-dd"), const QString &ft = QStringLiteral("HH:mm:ss"))
{
    i->setContent(content);
    i->setShowDate(d);
    i->setShowWeek(week >= 0);
    i->setFormatWeek(week);
    i->setShowTime(t);
    i->setDateMultiLine(multi);
    i->setFormatDate(fd);
    i->setFormatTime(ft);
    i->setColor(QStringLiteral("#112233"));
    i->setDateColor(QStringLiteral("#00ff00"));
    i->setWeekColor(QStringLiteral("yellow"));
    i->setTimeColor(QStringLiteral("#0000ff"));
}

void timer(KAVInfo *i, const QString &target, int type, const QString &units, bool acc, int align,
           bool multi, const QString &caption = QStringLiteral("Left"))
{
    // Target is "date time" split at the first space. Without a space, as in "soon", the whole
    // string becomes the date and the time is empty.
    const QStringList t = target.split(QLatin1Char(' '));
    i->setTimerTargetDate(t.value(0));
    i->setTimerTargetTime(t.value(1));
    i->setTimerType(type);
    i->setTimerShowUnit(units);
    i->setTimerUnitCaption(QStringLiteral("d-h-m-s"));
    i->setTimerAccmulation(acc);
    i->setXAlign(align);
    i->setTimerMultiLine(multi);
    i->setContent(caption);
    i->setColor(QStringLiteral("#ff8000"));
}

// 7 days plus 2 h 5 min 20 s is 604800 + 7520 = 612320 seconds before kNow.
const QString kPast = QStringLiteral("2023-01-15 03:05:10");   // 7 d 2 h 5 min 20 s ago
// 3 days plus 6 h 49 min 30 s is 259200 + 24570 = 283770 seconds after kNow.
const QString kFuture = QStringLiteral("2023-01-25 12:00:00"); // 3 d 6 h 49 min 30 s ahead
const QString kNowText = QStringLiteral("2023-01-22 05:10:30");

QList<Case> cases()
{
    // Zones are found by their UTC-offset prefix, so the cases do not depend on where those zones
    // sit in the table.
    const int newfoundland = zoneIndex(QStringLiteral("(UTC-03:30)"));
    const int kathmandu = zoneIndex(QStringLiteral("(UTC+05:45)"));
    QList<Case> list;
    auto add = [&](const QString &n, int type, QSize area, int margin, std::function<void(KAVInfo *)> s) {
        list.append(Case{n, type, area, margin, std::move(s)});
    };
    // A 64×16 area is narrow for date and time on one line, which exercises how the engine treats
    // text wider than the area.
    add("date+time one line, narrow area", 3, {64, 16}, 0,
        [](KAVInfo *i) { date(i, "", true, -1, true, false); });
    add("all four, one line, Chinese", 3, {400, 40}, 0, [](KAVInfo *i) {
        date(i, "今天", true, 0, true, false, "yyyy年MM月dd日", "HH时mm分ss秒");
    });
    add("three lines, English week", 3, {100, 100}, 0, [](KAVInfo *i) { date(i, "", true, 1, true, true); });
    add("four lines, small area", 3, {10, 10}, 0,
        [](KAVInfo *i) { date(i, "Now", true, 0, true, true, "yy.MM.dd", "HH:mm"); });
    add("week style 5 shows nothing", 3, {80, 20}, 0, [](KAVInfo *i) { date(i, "", false, 5, true, false); });
    add("nothing shown", 3, {30, 20}, 0, [](KAVInfo *i) { date(i, "", false, -1, false, false); });
    add("Newfoundland", 3, {0, 0}, 0, [newfoundland](KAVInfo *i) {
        date(i, "", true, 1, true, false);
        i->setTimeDifference(newfoundland);
    });
    add("Kathmandu", 3, {0, 0}, 0, [kathmandu](KAVInfo *i) {
        date(i, "", true, 0, true, true, "MM/dd/yy", "HH:mm");
        i->setTimeDifference(kathmandu);
    });
    // 9999 is beyond the zone table; clockTimeZones shows such an index yields UTC.
    add("index past the table: UTC", 3, {0, 0}, 0, [](KAVInfo *i) {
        date(i, "", true, 1, true, false);
        i->setTimeDifference(9999);
    });
    // A margin of 15 in a 20×20 area leaves nothing positive once both sides are taken off.
    add("margin over half the area", 3, {20, 20}, 15, [](KAVInfo *i) { date(i, "", true, -1, true, true); });
    add("margin", 3, {200, 60}, 5, [](KAVInfo *i) { date(i, "x", true, 1, false, false); });
    // Timers: every type in the past, now and the future.
    for (int type = 0; type < 3; ++type) {
        for (const QString &target : {kPast, kNowText, kFuture}) {
            // 3 types × 3 targets gives nine timer cases, all with every unit shown in a 60×16
            // area.
            add(QStringLiteral("timer type %1 target %2").arg(type).arg(target), 5, {60, 16}, 0,
                [type, target](KAVInfo *i) { timer(i, target, type, "1111", false, 0, false); });
        }
    }
    add("0011 accumulating", 5, {0, 0}, 0, [](KAVInfo *i) { timer(i, kPast, 2, "0011", true, 0, false); });
    add("0001 accumulating", 5, {0, 0}, 0, [](KAVInfo *i) { timer(i, kPast, 1, "0001", true, 0, false); });
    add("0001 accumulating, future", 5, {0, 0}, 0,
        [](KAVInfo *i) { timer(i, kFuture, 1, "0001", true, 0, false); });
    add("0101 accumulating", 5, {0, 0}, 0, [](KAVInfo *i) { timer(i, kFuture, 1, "0101", true, 0, false); });
    add("count up 1111 align 2", 5, {0, 0}, 0, [](KAVInfo *i) { timer(i, kPast, 0, "1111", false, 2, false); });
    add("count up 1111 align 0", 5, {0, 0}, 0, [](KAVInfo *i) { timer(i, kPast, 0, "1111", false, 0, false); });
    add("count up 0111 align 1", 5, {0, 0}, 0, [](KAVInfo *i) { timer(i, kPast, 0, "0111", false, 1, false); });
    add("1110 digits", 5, {0, 0}, 0, [](KAVInfo *i) { timer(i, kFuture, 1, "1110", false, 0, false); });
    add("captions with spaces", 5, {0, 0}, 0, [](KAVInfo *i) {
        timer(i, kPast, 2, "1111", false, 0, false);
        i->setTimerUnitCaption(QStringLiteral("d -h -m -s "));
    });
    add("two lines, caption, centred", 5, {120, 60}, 0,
        [](KAVInfo *i) { timer(i, kFuture, 1, "1111", false, 1, true); });
    add("two lines, no caption, right", 5, {120, 60}, 0,
        [](KAVInfo *i) { timer(i, kFuture, 1, "0111", false, 2, true, QString()); });
    add("two lines, small area", 5, {10, 10}, 0,
        [](KAVInfo *i) { timer(i, kPast, 2, "1111", false, 0, true); });
    // Month 13, day 45 and hour 25 cannot parse, so the timer must cope with an invalid target.
    add("target that is not a date", 5, {0, 0}, 0,
        [](KAVInfo *i) { timer(i, QStringLiteral("2023-13-45 25:00:00"), 1, "1111", false, 0, false); });
    add("lunar, wide area", 8, {200, 40}, 0, [](KAVInfo *i) { i->setColor(QStringLiteral("#ff0000")); });
    add("lunar, no area", 8, {0, 0}, 0, nullptr);
    // A lunar item has no time-zone field: it always shows the local date.
    add("lunar, no time-zone field", 8, {50, 20}, 0,
        [newfoundland](KAVInfo *i) { i->setTimeDifference(newfoundland); });
    // Sensors have their own layout and peer (tst_sensorlayout, sensor_layout.py).
    return list;
}

// Each rect becomes [x, y, width, height] so the peer can state rects as plain arrays.
QJsonArray rectArray(const QVector<QRect> &rects)
{
    QJsonArray out;
    for (const QRect &r : rects)
        out.append(QJsonArray{r.x(), r.y(), r.width(), r.height()});
    return out;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private:
    // Created fresh before every slot and destroyed after it, so all layouts see the same moment,
    // kNow.
    std::unique_ptr<testsupport::FixedClock> m_clock;

private slots:
    void init() { m_clock = std::make_unique<testsupport::FixedClock>(kNow); }
    void cleanup() { m_clock.reset(); }

    void againstPeer()
    {
        // Naming kZoneSet here keeps its initializer, which sets TZ, referenced from the test.
        QVERIFY(kZoneSet);
        const QList<Case> all = cases();
        QJsonArray requests;
        QList<QJsonObject> ours;
        // One drawer serves every case; its public layout fields are read right after each
        // calculateLayout call, before the next item replaces them.
        LEDImageDrawer drawer(false);
        const QStringList zones = KAVTimeZones::standard().englishNames();
        for (const Case &c : all) {
            auto item = makeItem(c);
            const QSize size = drawer.calculateLayout(item.get(), c.area.width(), c.area.height(), c.margin);
            QJsonObject result{{"texts", QJsonArray::fromStringList(drawer.layoutTexts)},
                               {"colours", QJsonArray::fromStringList(drawer.layoutColours)},
                               {"rects", rectArray(drawer.layoutRects)},
                               {"content", QJsonArray{drawer.contentWidth(), drawer.contentHeight()}},
                               {"size", QJsonArray{size.width(), size.height()}}};
            // Only timers report timerDigits, the raw digit string whose format timerTexts checks
            // by value.
            if (c.type == KAVInfo::Timer)
                result.insert("timerDigits", drawer.timerDigits);
            if (c.type == KAVInfo::Sensor)
                result.remove("colours");
            ours.append(result);

            // Metrics come from the font the drawer actually chose, not from the item's settings,
            // so the peer's arithmetic uses the same advances and line height.
            const QFontMetrics m(drawer.textFont);
            QJsonObject chars;
            // Collects every character the peer might measure: the formats, the content, the
            // laid-out texts and a fixed set of digits and Chinese and English weekday names.
            // Repeated characters just rewrite the same key.
            QString all = item->formatDate() + item->formatTime() + item->content()
                          + drawer.layoutTexts.join(QString())
                          + QStringLiteral("025星期一二三四五六日MonTueWedThuFriSatSun");
            for (const QChar ch : all)
                chars.insert(QString(ch), m.horizontalAdvance(ch));
            QJsonObject texts;
            // Whole strings are measured as well, because a string's advance may differ from the
            // sum of its characters. The space supplies the gap between parts on one line, and
            // 正月初一 is a lunar text.
            for (const QString &t : drawer.layoutTexts + QStringList{item->content(), QStringLiteral(" "),
                                                                      QStringLiteral("正月初一")})
                texts.insert(t, m.horizontalAdvance(t));
            // A zone name is sent only for indices inside the table other than 0. Index 0 means
            // local time and out-of-range indices mean UTC, so the peer gets an empty name for
            // both.
            const int td = item->timeDifference();
            QJsonObject r{{"type", c.type},
                          {"w", c.area.width()},
                          {"h", c.area.height()},
                          {"margin", c.margin},
                          {"now", kNow.toString(Qt::ISODate)},
                          {"localOffset", kLocalOffset},
                          {"timeDifference", td},
                          {"zone", td > 0 && td < zones.size() ? zones.at(td) : QString()},
                          {"lineHeight", m.height()},
                          {"charAdvances", chars},
                          {"textAdvances", texts},
                          {"content", item->content()},
                          {"color", item->color()},
                          {"showDate", item->showDate()},
                          {"showWeek", item->showWeek()},
                          {"showTime", item->showTime()},
                          {"formatDate", item->formatDate()},
                          {"formatWeek", item->formatWeek()},
                          {"formatTime", item->formatTime()},
                          {"dateColor", item->dateColor()},
                          {"weekColor", item->weekColor()},
                          {"timeColor", item->timeColor()},
                          {"multiLine", item->dateMultiLine()},
                          {"targetDate", item->timerTargetDate()},
                          {"targetTime", item->timerTargetTime()},
                          {"timerType", item->timerType()},
                          {"showUnit", item->timerShowUnit()},
                          {"unitCaption", item->timerUnitCaption()},
                          {"accumulate", item->timerAccmulation()},
                          {"xAlign", item->xAlign()},
                          {"timerMultiLine", item->timerMultiLine()}};
            requests.append(r);
        }
        bool ok = false;
        // ok reports whether the peer ran successfully; on failure its output becomes the failure
        // message.
        const QByteArray out = testsupport::runPeer(
            QStringLiteral("clock_layout.py"), {},
            QJsonDocument(QJsonObject{{"cases", requests}}).toJson(QJsonDocument::Compact), &ok);
        QVERIFY2(ok, out.constData());
        const QJsonArray peer = QJsonDocument::fromJson(out).object().value("cases").toArray();
        // The peer must answer every case, in the same order as the requests.
        QCOMPARE(peer.size(), all.size());
        for (int i = 0; i < all.size(); ++i) {
            QJsonObject expected = peer.at(i).toObject();
            QJsonObject mine = ours.at(i);
            // For lunar cases the peer returns only the date it would show. Its texts are filled
            // in here from lunarDate, so this comparison checks which date and layout are used,
            // not the lunar conversion.
            if (expected.contains("clockDate")) {
                const QDate d = QDate::fromString(expected.take("clockDate").toString(), Qt::ISODate);
                expected.insert("texts", QJsonArray::fromStringList(lunarDate(d.year(), d.month(), d.day())));
            }
            // Both sides are compared as compact JSON. QJsonObject serializes keys in sorted
            // order, so the order of insertion does not matter.
            const QByteArray a = QJsonDocument(mine).toJson(QJsonDocument::Compact);
            const QByteArray b = QJsonDocument(expected).toJson(QJsonDocument::Compact);
            QVERIFY2(a == b, qPrintable(all.at(i).name + QStringLiteral("\n ours: ") + QString::fromUtf8(a)
                                        + QStringLiteral("\n peer: ") + QString::fromUtf8(b)));
        }
    }

    // The edge cases the peer does not state on its own, checked by value.
    void timerTexts_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("units");
        QTest::addColumn<bool>("accumulate");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("digits");
        // 7 d 2 h 5 min 20 s = 612320 s ago; 3 d 6 h 49 min 30 s = 283770 s ahead.
        QTest::newRow("count down, past: zeros") << kPast << 1 << "1111" << false << 0 << "0|00|00|00";
        QTest::newRow("count up, future: zeros") << kFuture << 0 << "1111" << false << 0 << "0|00|00|00";
        // A 612320-second gap split as 7 d, 2 h, 5 min and 20 s, with every unit after the first
        // padded to two digits.
        QTest::newRow("count up, past") << kPast << 0 << "1111" << false << 0 << "7|02|05|20";
        // With xAlign 2 the first unit is padded to two digits; with xAlign 1 in the next row it
        // keeps one.
        QTest::newRow("first unit width 2") << kPast << 0 << "1111" << false << 2 << "07|02|05|20";
        QTest::newRow("0111 first width 1") << kPast << 0 << "0111" << false << 1 << "2|05|20";
        // With days and hours hidden, minutes absorb them: 612320 / 60 = 10205 minutes, remainder
        // 20 seconds.
        QTest::newRow("0011 accumulating") << kPast << 2 << "0011" << true << 0 << "10205|20";
        QTest::newRow("0001 accumulating") << kFuture << 1 << "0001" << true << 0 << "283770";
        // 283770 / 3600 = 78 hours, remainder 2970 seconds, which the seconds unit shows whole
        // because minutes are hidden.
        QTest::newRow("0101 accumulating") << kFuture << 1 << "0101" << true << 0 << "78|2970";
        QTest::newRow("1110: no trailing bar") << kFuture << 1 << "1110" << false << 0 << "3|06|49";
        // Thirty seconds ahead, shown as 00030, five digits with leading zeros.
        QTest::newRow("0001 small accumulating") << QStringLiteral("2023-01-22 05:11:00") << 1 << "0001"
                                                 << true << 0 << "00030";
        QTest::newRow("not a date") << QStringLiteral("soon") << 2 << "1111" << false << 2 << "0|00|00|00";
    }
    void timerTexts()
    {
        QFETCH(QString, target);
        QFETCH(int, type);
        QFETCH(QString, units);
        QFETCH(bool, accumulate);
        QFETCH(int, align);
        QFETCH(QString, digits);
        // Area and margin are zero because only timerDigits is checked.
        KAVInfo item(KAVInfo::Timer, renderfixtures::kLanguage);
        timer(&item, target, type, units, accumulate, align, false);
        LEDImageDrawer drawer(false);
        drawer.calculateLayout(&item, 0, 0, 0);
        QCOMPARE(drawer.timerDigits, digits);
    }

    // Three lines of 16 px in a 100 px height leave 52 px, split into four gaps of 13. The tops
    // are 13, 13 + 16 + 13 = 42 and 42 + 29 = 71, and the last line ends 13 px above 100.
    void severalLinesGap()
    {
        const QPair<QString, int> font = lineOf16();
        QVERIFY(font.second > 0);
        KAVInfo item(KAVInfo::Date, renderfixtures::kLanguage);
        date(&item, "", true, 1, true, true);
        item.setFontFamily(font.first);
        item.setFontSize(font.second);
        LEDImageDrawer drawer(false);
        QCOMPARE(drawer.calculateLayout(&item, 40, 100, 0).height(), 100);
        QCOMPARE(drawer.layoutRects.size(), 3);
        QCOMPARE(drawer.layoutRects.at(0).top(), 13);
        QCOMPARE(drawer.layoutRects.at(1).top(), 42);
        QCOMPARE(drawer.layoutRects.at(2).top(), 71);
    }

    // Date and time on one line must be separated by exactly one space advance, and the pair must
    // be centred, with left and right free space differing by at most 1 px.
    void oneLineSpacing()
    {
        KAVInfo item(KAVInfo::Date, renderfixtures::kLanguage);
        date(&item, "", true, -1, true, false);
        item.setFontFamily(hei());
        item.setFontSize(12);
        LEDImageDrawer drawer(false);
        const QSize size = drawer.calculateLayout(&item, 300, 20, 0);
        const QFontMetrics m(drawer.textFont);
        QCOMPARE(drawer.layoutTexts, (QStringList{"2023-01-22", "05:10:30"}));
        const QRect a = drawer.layoutRects.at(0);
        const QRect b = drawer.layoutRects.at(1);
        QCOMPARE(b.left() - a.right() - 1, m.horizontalAdvance(QLatin1Char(' ')));
        // Centred as one block.
        QVERIFY(qAbs(a.left() - (size.width() - 1 - b.right())) <= 1);
        QVERIFY(drawer.textFont.styleStrategy() & QFont::NoAntialias);
    }

    void otherTypesAndTinyFonts()
    {
        // A default Date item yields some texts. A Caption item yields 0×0 and empties all three
        // layout lists, and a null item also yields 0×0.
        LEDImageDrawer drawer(false);
        KAVInfo date(KAVInfo::Date, renderfixtures::kLanguage);
        drawer.calculateLayout(&date, 100, 20, 0);
        QVERIFY(!drawer.layoutTexts.isEmpty());
        KAVInfo caption(KAVInfo::Caption, renderfixtures::kLanguage);
        QCOMPARE(drawer.calculateLayout(&caption, 100, 20, 0), QSize(0, 0));
        QVERIFY(drawer.layoutTexts.isEmpty());
        QVERIFY(drawer.layoutRects.isEmpty());
        QVERIFY(drawer.layoutColours.isEmpty());
        QCOMPARE(drawer.calculateLayout(nullptr, 100, 20, 0), QSize(0, 0));

        // A size of 0 or less is the smallest text, not Qt's default size (and no warning).
        KAVInfo lunar(KAVInfo::Lunar, renderfixtures::kLanguage);
        lunar.setFontFamily(hei());
        // Both a zero and a negative size must become pixel size 1, leaving a content height of at
        // most 3 px.
        for (const int size : {0, -7}) {
            lunar.setFontSize(size);
            drawer.calculateLayout(&lunar, 0, 0, 0);
            QCOMPARE(drawer.textFont.pixelSize(), 1);
            QVERIFY(drawer.contentHeight() <= 3);
        }
    }

    // Time zones: index 0 local time, Newfoundland UTC - 3:30, past the table UTC.
    void clockTimeZones()
    {
        LEDImageDrawer drawer(false);
        // At index 0 kNow stays at 05:10:30 local. Newfoundland is 21:10:30 UTC on the 21st minus
        // 3:30, which is 17:40:30, carried with a UTC spec.
        QCOMPARE(drawer.clockTime(0).time(), QTime(5, 10, 30));
        QCOMPARE(drawer.clockTime(zoneIndex(QStringLiteral("(UTC-03:30)"))),
                 QDateTime(QDate(2023, 1, 21), QTime(17, 40, 30), Qt::UTC));
        // Both an index past the table and -1 give plain UTC: 05:10:30 local minus 8 hours, on the
        // previous day.
        QCOMPARE(drawer.clockTime(9999), QDateTime(QDate(2023, 1, 21), QTime(21, 10, 30), Qt::UTC));
        QCOMPARE(drawer.clockTime(-1), QDateTime(QDate(2023, 1, 21), QTime(21, 10, 30), Qt::UTC));
    }

    // Dial layout fills dialDateText and dialWeekText and their sizes from their own fonts. It
    // leaves layoutTexts as it was, which the "kept" entry checks.
    void dialLines()
    {
        LEDImageDrawer drawer(false);
        KAVInfo dial(KAVInfo::Dial, renderfixtures::kLanguage);
        dial.setDialDateStyle(4);
        dial.setDialDateFontFamily(hei());
        dial.setDialDateFontSize(12);
        dial.setDialWeekStyle(2);
        dial.setDialWeekFontFamily(hei());
        dial.setDialWeekFontSize(10);
        drawer.layoutTexts = QStringList{QStringLiteral("kept")};
        const QSize size = drawer.calculateLayout(&dial, 10, 10, 0);
        QCOMPARE(drawer.dialDateText, QStringLiteral("23-01-22"));
        QCOMPARE(drawer.dialWeekText, QStringLiteral("Sun"));
        QFont df;
        df.setFamily(hei());
        df.setPixelSize(12);
        df.setStyleStrategy(QFont::NoAntialias);
        QFont wf = df;
        wf.setPixelSize(10);
        const QFontMetrics dm(df);
        const QFontMetrics wm(wf);
        QCOMPARE(drawer.dialDateSize, QSize(dm.horizontalAdvance("23-01-22"), dm.height()));
        QCOMPARE(drawer.dialWeekSize, QSize(wm.horizontalAdvance("Sun"), wm.height()));
        // Content height is twice the sum of the date and week line heights, and content width is
        // the wider of the two texts.
        QCOMPARE(drawer.contentHeight(), 2 * (dm.height() + wm.height()));
        QCOMPARE(drawer.contentWidth(), std::max(drawer.dialDateSize.width(), drawer.dialWeekSize.width()));
        // The returned size is the area grown to the content: each side is max(10, content).
        QCOMPARE(size, QSize(std::max(10, drawer.contentWidth()), std::max(10, drawer.contentHeight())));
        QCOMPARE(drawer.layoutTexts, QStringList{QStringLiteral("kept")});

        // Styles outside the tables show no text.
        dial.setDialDateStyle(9);
        dial.setDialWeekStyle(3);
        QCOMPARE(drawer.calculateLayout(&dial, 50, 40, 0), QSize(50, 40));
        QVERIFY(drawer.dialDateText.isEmpty());
        QVERIFY(drawer.dialWeekText.isEmpty());
        QCOMPARE(drawer.contentHeight(), 0);
        // Date style 8 and week style 1 give the Chinese forms of the same date and weekday.
        dial.setDialDateStyle(8);
        dial.setDialWeekStyle(1);
        drawer.calculateLayout(&dial, 50, 40, 0);
        QCOMPARE(drawer.dialDateText, QStringLiteral("2023年01月22日"));
        QCOMPARE(drawer.dialWeekText, QStringLiteral("星期日"));
    }
};

SORVANE_RENDER_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
