/*
 * Renders dial clocks at a fixed local time and checks them pixel by pixel. Each hand's colour is
 * projected onto its expected direction to measure its angle and reach. Marks and numerals are
 * found by colour on a transparent face drawn by drawDialFace. drawDial's full output is checked
 * for black outside the face, for the send-mode text pieces and for the preview's date and week
 * lines. A static initializer pins the time zone before any slot runs, and init installs a
 * FixedClock, so the expected angles and texts are fixed. Every drawn part gets its own colour, so
 * one pixel compare tells which part drew it.
 */
#include <QtTest>

#include <cmath>
#include <ctime>
#include <memory>

#include "model/KAVInfo.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// Dial clocks at 10:10:30: hands along their angles with their lengths, marks on the circle,
// upright and turned numerals, transparent faces, the date and week lines of both paths.

namespace {

// Runs during static initialization, before any test slot, so the local zone is fixed for the
// whole process. init refers to the flag, which makes this set-up a precondition of every test.
// The UTC row of hands_data depends on this zone.
const bool kZoneSet = [] {
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    return true;
}();
// The program background given to drawDial in every render here. blackBehindTheFace expects it to
// leave the area around the face black.
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
// spread and boxOf find a part by exact pixel equality, so each hand, each mark set and each text
// line has its own distinct colour.
const QRgb kHour = qRgb(255, 0, 0);
const QRgb kMinute = qRgb(0, 255, 0);
const QRgb kSecond = qRgb(0, 0, 255);
const QRgb kMarks369 = qRgb(255, 255, 0);
const QRgb kMarksOther = qRgb(0, 255, 255);
const QRgb kDate = qRgb(255, 0, 255);
const QRgb kWeek = qRgb(255, 128, 0);

// Picks the first registered built-in family whose name contains "hei" in any case. Otherwise it
// falls back to the first registered family, or to an empty string when none is registered, since
// QStringList::value returns a default for a missing index.
QString hei()
{
    for (const QString &f : testsupport::registerBuiltInFonts()) {
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    }
    return testsupport::registerBuiltInFonts().value(0);
}

// Turns a QRgb into the "#rrggbb" text the KAVInfo colour setters take. For example, kHour becomes
// "#ff0000".
QString name(QRgb c)
{
    return QColor(c).name();
}

// Builds a Dial item whose colours all come from the constants above. The date and week lines are
// off (style 0) and the time difference is 0. The first style and size go to the marks at 12, 3, 6
// and 9, the second to the other eight marks. The tests use 0 and 1 for dots and bars, 2 for
// Arabic numerals and 3 for Roman ones.
std::unique_ptr<KAVInfo> dialItem(int style369, int styleOther, int size369 = 0, int sizeOther = 0)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Dial, renderfixtures::kLanguage);
    item->setContent(QString());
    item->setHourColor(name(kHour));
    item->setMinuteColor(name(kMinute));
    item->setSecondColor(name(kSecond));
    item->setDial369Style(style369);
    item->setDial369Size(size369);
    item->setDial369Color(name(kMarks369));
    item->setDialOtherStyle(styleOther);
    item->setDialOtherSize(sizeOther);
    item->setDialOtherColor(name(kMarksOther));
    item->setDialDateStyle(0);
    item->setDialWeekStyle(0);
    item->setTimeDifference(0);
    return item;
}

// Turns on the date and week lines with the given styles, both in the family hei() finds. They are
// 14 and 12 pixels, coloured kDate and kWeek, with no vertical offset. sendModePieces calls it
// again with styles 0 to switch both lines off.
void withLines(KAVInfo *item, int dateStyle, int weekStyle)
{
    item->setDialDateStyle(dateStyle);
    item->setDialDateFontFamily(hei());
    item->setDialDateFontSize(14);
    item->setDialDateColor(name(kDate));
    item->setDialDateAddY(0);
    item->setDialWeekStyle(weekStyle);
    item->setDialWeekFontFamily(hei());
    item->setDialWeekFontSize(12);
    item->setDialWeekColor(name(kWeek));
    item->setDialWeekAddY(0);
}

// Extent of one colour's pixels, measured in a frame turned to a hand's direction. The ±1e9
// starting values stay only when no pixel of the colour was seen.
struct Spread
{
    int count = 0;
    double across = 0;   // largest distance from the hand's centre line
    double ahead = -1e9; // furthest point along the hand's direction
    double behind = 1e9; // furthest point the other way
};

// The pixels of colour c seen from the centre along the clockwise angle from 12 o'clock.
Spread spread(const QImage &image, QRgb c, QPointF centre, double degrees)
{
    // Unit vector for a clockwise angle from 12 o'clock in image coordinates, where y grows
    // downward. 0° gives (0, -1), straight up; 90° gives (1, 0), to the right.
    const double a = degrees * M_PI / 180.0;
    const QPointF along(std::sin(a), -std::cos(a));
    Spread s;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != c)
                continue;
            // Measured from the pixel's centre. t is the dot product with the direction: distance
            // along the hand, negative behind the centre. n is the absolute cross product:
            // distance from the hand's line. At 90° with centre (100, 100), pixel (150, 100) gives
            // d = (50.5, 0.5), so t = 50.5 and n = 0.5.
            const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
            const double t = d.x() * along.x() + d.y() * along.y();
            const double n = std::abs(d.x() * along.y() - d.y() * along.x());
            ++s.count;
            s.across = std::max(s.across, n);
            s.ahead = std::max(s.ahead, t);
            s.behind = std::min(s.behind, t);
        }
    }
    return s;
}

QRect boxOf(const QImage &image, QRgb c, const QRect &within)
{
    // QRect::united with a null rectangle returns the other one, so the first matching pixel
    // starts the box. With no match the box stays null, which callers test with isEmpty or compare
    // with QRect().
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.pixel(x, y) == c)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

// Only the clock made by init is shared between slots; each slot builds its own item and drawer.
class TestDial : public QObject
{
    Q_OBJECT

private:
    // Recreated for every test by init and released by cleanup; hands moves it per data row with
    // set.
    std::unique_ptr<testsupport::FixedClock> m_clock;

private slots:
    void init()
    {
        QVERIFY(kZoneSet);
        // 10:10:30 local time; with the pinned zone the hour hand stands at (10/60 + 10) × 30 =
        // 305°.
        m_clock = std::make_unique<testsupport::FixedClock>(
            QDateTime(QDate(2023, 1, 22), QTime(10, 10, 30), Qt::LocalTime));
    }
    void cleanup() { m_clock.reset(); }

    void handImages()
    {
        QImage hour;
        QImage minute;
        // Both helpers take the size 50 and produce a hand two pixels wide. The expected heights
        // of 30 and 40 are 0.6 and 0.8 of that size. The two pixel checks show the hour colour
        // reaches the bottom row and the minute colour the top-left corner.
        LEDImageDrawer::hourHandImage(50, QStringLiteral("red"), &hour);
        LEDImageDrawer::minuteHandImage(50, QStringLiteral("lime"), &minute);
        QCOMPARE(hour.size(), QSize(2, 30));
        QCOMPARE(minute.size(), QSize(2, 40));
        QCOMPARE(hour.pixel(1, 29), qRgb(255, 0, 0));
        QCOMPARE(minute.pixel(0, 0), qRgb(0, 255, 0));
    }

    // Hour (m / 60 + h) x 30, minute (s / 60 + m) x 6, second s x 6 degrees, each within
    // 1.5 pixels of its line and as long as the Part's fractions of r = 100 give.
    void hands_data()
    {
        QTest::addColumn<QTime>("local");
        QTest::addColumn<int>("zone");
        QTest::addColumn<double>("hourAngle");
        QTest::addColumn<double>("minuteAngle");
        // At 10:10:30 the hour hand is at (10/60 + 10) × 30 = 305° and the minute hand at 10.5 × 6
        // = 63°. The second row sets zone 9999 and expects UTC, 07:40:30, giving 7.667 × 30 = 230°
        // and 40.5 × 6 = 243°.
        QTest::newRow("10:10:30 local time") << QTime(10, 10, 30) << 0 << (10 / 60.0 + 10) * 30.0
                                             << (30 / 60.0 + 10) * 6.0;
        // 15:40:30 in China is 07:40:30 UTC.
        QTest::newRow("past the table: UTC") << QTime(15, 40, 30) << 9999 << (40 / 60.0 + 7) * 30.0
                                             << (30 / 60.0 + 40) * 6.0;
    }
    void hands()
    {
        QFETCH(QTime, local);
        QFETCH(int, zone);
        QFETCH(double, hourAngle);
        QFETCH(double, minuteAngle);
        // Only the time of day changes per row; the day stays the one init set.
        m_clock->set(QDateTime(QDate(2023, 1, 22), local, Qt::LocalTime));
        auto item = dialItem(0, 0);
        item->setTimeDifference(zone);
        LEDImageDrawer drawer(false);
        // 2 is the value the drawer tests use for full colour, so the three hands keep their own
        // configured colours.
        drawer.colourType = 2;
        QImage out;
        QVERIFY(drawer.drawDial(QRect(0, 0, 200, 200), item.get(), kNoBackground, &out));
        QCOMPARE(out.size(), QSize(200, 200));
        // A 200 x 200 rect puts the dial centre at (100, 100) with r = 100, the scale of the
        // expected reaches below.
        const QPointF centre(100, 100);
        struct Hand
        {
            QRgb colour;
            double angle;
            double ahead;
            double behind;
        };
        // Reaches for r = 100: the hour hand goes 54 ahead of the centre and 6 behind, the minute
        // hand 64 and 16, the second hand 80 and 20. At 30 s the second hand stands at 30 × 6 =
        // 180°, straight down.
        const Hand hands[] = {{kHour, hourAngle, 54, -6},
                              {kMinute, minuteAngle, 64, -16},
                              {kSecond, 30 * 6.0, 80, -20}};
        for (const Hand &h : hands) {
            const Spread s = spread(out, h.colour, centre, h.angle);
            // More than 20 pixels rules out a missing or almost hidden hand. The across bound then
            // also catches a wrong angle, since a hand drawn elsewhere strays far from the tested
            // line.
            QVERIFY(s.count > 20);
            QVERIFY2(s.across <= 1.5, qPrintable(QString::number(s.across)));
            QVERIFY2(std::abs(s.ahead - h.ahead) <= 1.5, qPrintable(QString::number(s.ahead)));
            // The part near the centre may lie under the hands drawn later.
            QVERIFY2(s.behind >= h.behind - 1.5, qPrintable(QString::number(s.behind)));
        }
    }

    // Dots at 12, 3, 6, 9 and bars elsewhere touch the circle of radius R from inside.
    void marksOnTheCircle()
    {
        // The face image is never filled here, so QImage leaves its contents undefined. The alpha
        // checks at the end therefore also show that drawDialFace clears it to transparent.
        auto item = dialItem(0, 1, 2, 1);
        LEDImageDrawer drawer(false);
        QImage face(200, 200, QImage::Format_ARGB32);
        drawer.drawDialFace(&face, 100, item.get());
        // For hour position p, the pixels of the matching colour within 0.2 rad (about 11.5°) of p
        // × 30° belong to that mark. Neighbouring marks are 30° apart, so these windows never
        // overlap.
        for (int p = 0; p < 12; ++p) {
            const QRgb c = p % 3 == 0 ? kMarks369 : kMarksOther;
            const double a = p * 30.0 * M_PI / 180.0;
            double furthest = 0;
            int count = 0;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 200; ++x) {
                    if (face.pixel(x, y) != c)
                        continue;
                    const double dx = x + 0.5 - 100;
                    const double dy = y + 0.5 - 100;
                    // atan2(dx, -dy) measures clockwise from 12 o'clock, like a. remainder folds
                    // the difference into [-π, π], so the 12 o'clock mark, whose pixels give
                    // angles on both sides of 0, is still matched.
                    const double angle = std::atan2(dx, -dy);
                    double diff = std::remainder(angle - a, 2 * M_PI);
                    if (std::abs(diff) > 0.2)
                        continue;
                    ++count;
                    furthest = std::max(furthest, std::hypot(dx, dy));
                }
            }
            QVERIFY2(count > 3, qPrintable(QString::number(p)));
            // The outermost pixel centre must lie between 98 and 100 from the centre: touching the
            // rim of r = 100 but not beyond it.
            QVERIFY2(furthest <= 100.0 && furthest >= 98.0, qPrintable(QString::number(furthest)));
        }
        // Nothing drawn in between: transparent.
        QCOMPARE(qAlpha(face.pixel(100, 100)), 0);
        QCOMPARE(qAlpha(face.pixel(100, 50)), 0);
    }

    // Upright Arabic numerals at the placement table's corners.
    void arabicNumerals()
    {
        auto item = dialItem(2, 2);
        LEDImageDrawer drawer(false);
        QImage face(200, 200, QImage::Format_ARGB32);
        drawer.drawDialFace(&face, 100, item.get());
        // Rebuilds the placement expected of the drawer. Size 0 plus 16 gives a 16-pixel font,
        // without antialiasing, measured for each numeral's width and height.
        QFont font(QStringLiteral("tlei"));
        font.setPixelSize(16);
        font.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics m(font);
        const QStringList texts{"12", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
        const double pi = 3.1415926;
        QList<QRect> places;
        for (int p = 0; p < 12; ++p) {
            const int w = m.horizontalAdvance(texts.at(p));
            const int h = m.height();
            // Angle (p - 3) × 30° from 3 o'clock, so p = 0 lands at -90°, the top of the circle of
            // radius 100.
            const double a = (p - 3) * pi / 6;
            const double cx = std::cos(a) * 100 + 100;
            const double cy = std::sin(a) * 100 + 100;
            QPoint at;
            // 12, 3, 6 and 9 sit flush against the top, right, bottom and left edges, centred the
            // other way. Each other numeral hangs off the circle point (cx, cy) by a corner. For
            // example, p = 1 at -60° gives cx = 150 and cy ≈ 13.4, so its box starts at (150 -
            // h/2, 13).
            if (p == 0)
                at = QPoint((200 - w) / 2, 0);
            else if (p == 3)
                at = QPoint(200 - w, (200 - h) / 2);
            else if (p == 6)
                at = QPoint((200 - w) / 2, 200 - h);
            else if (p == 9)
                at = QPoint(0, (200 - h) / 2);
            else if (p == 1 || p == 2)
                at = QPoint(int(cx - h / 2), int(cy));
            else if (p == 4 || p == 5)
                at = QPoint(int(cx - w), int(cy - h));
            else if (p == 7 || p == 8)
                at = QPoint(int(cx), int(cy - h));
            else
                at = QPoint(int(cx), int(cy));
            places << QRect(at, QSize(w, h));
        }
        // Each place must hold at least one pixel of its numeral's colour.
        for (int p = 0; p < 12; ++p) {
            const QRgb c = p % 3 == 0 ? kMarks369 : kMarksOther;
            const QRect box = boxOf(face, c, places.at(p));
            QVERIFY2(!box.isEmpty(), qPrintable(texts.at(p)));
        }
        // Every numeral pixel lies in one of the places.
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Transparent pixels are skipped; any other pixel, whatever its colour, must fall
                // inside some place.
                if (qAlpha(face.pixel(x, y)) == 0)
                    continue;
                bool inside = false;
                for (const QRect &r : places)
                    inside = inside || r.contains(x, y);
                QVERIFY2(inside, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // Upright: the "3" is taller than wide.
        const QRect three = boxOf(face, kMarks369, places.at(3));
        // A single upright digit in a 16-pixel font is taller than it is wide.
        QVERIFY(three.height() > three.width());
    }

    // Roman numerals stand radially: the "III" at 3 o'clock is turned a quarter.
    void romanNumerals()
    {
        auto item = dialItem(3, 3);
        LEDImageDrawer drawer(false);
        QImage face(200, 200, QImage::Format_ARGB32);
        drawer.drawDialFace(&face, 100, item.get());
        // The search windows are the right-middle strip for the numeral at 3 o'clock and the
        // top-middle strip for the one at 12. Turned a quarter, the three strokes of the 3 stack
        // vertically, so its box grows taller than wide. The 12 stays wider than tall, and both
        // must reach the face's rim.
        const QRect three = boxOf(face, kMarks369, QRect(150, 60, 50, 80));
        const QRect twelve = boxOf(face, kMarks369, QRect(60, 0, 80, 50));
        QVERIFY(!three.isEmpty() && !twelve.isEmpty());
        QVERIFY(three.height() > three.width());
        QVERIFY(twelve.width() > twelve.height());
        QVERIFY(three.right() > 180);
        QVERIFY(twelve.top() < 20);
    }

    // Tiny numeral sizes (size + 16 below 1) draw the smallest text, not Qt's default.
    void tinyNumerals()
    {
        // Size -40 gives -40 + 16 = -24, below 1, for both mark sets. Its count of kMarks369
        // pixels is set against a render at size 0, that is 16 pixels.
        auto item = dialItem(2, 2, -40, -40);
        LEDImageDrawer drawer(false);
        QImage face(200, 200, QImage::Format_ARGB32);
        drawer.drawDialFace(&face, 100, item.get());
        int tiny = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                tiny += face.pixel(x, y) == kMarks369 ? 1 : 0;
        // The same face image is drawn on again without clearing. A separate count is only
        // possible because drawDialFace clears the image first.
        drawer.drawDialFace(&face, 100, dialItem(2, 2).get());
        int normal = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                normal += face.pixel(x, y) == kMarks369 ? 1 : 0;
        // The tiny text may cover at most 16 pixels across the four numerals 12, 3, 6 and 9; the
        // normal text must cover more than 100.
        QVERIFY2(tiny <= 16 && normal > 100, qPrintable(QStringLiteral("%1 %2").arg(tiny).arg(normal)));
    }

    void blackBehindTheFace()
    {
        auto item = dialItem(0, 0);
        LEDImageDrawer drawer(false);
        QImage out;
        QVERIFY(drawer.drawDial(QRect(0, 0, 240, 200), item.get(), kNoBackground, &out));
        QCOMPARE(out.size(), QSize(240, 200));
        // A 240-wide area is wider than the 200-pixel face. (5, 100) lies beside the face and
        // (120, 50) straight above its centre, where no hand points at 10:10:30. Both must come
        // out opaque black.
        QCOMPARE(out.pixel(120, 50), qRgb(0, 0, 0));
        QCOMPARE(out.pixel(5, 100), qRgb(0, 0, 0));
    }

    // Date style 4 in send mode: one piece per layout part, digits as positions.
    void sendModePieces()
    {
        // Date style 4 and week style 2 on a send-mode drawer, which collects its text in
        // sensorPieces.
        auto item = dialItem(0, 0);
        withLines(item.get(), 4, 2);
        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawDial(QRect(0, 0, 200, 200), item.get(), kNoBackground, &out));
        // Nine pieces: the eight date characters first, then the week line.
        QCOMPARE(drawer.sensorPieces.size(), 9);
        QStringList texts;
        QList<QPair<int, int>> numbers;
        for (int i = 0; i < 8; ++i) {
            texts << drawer.sensorPieces.at(i).text;
            numbers << qMakePair(drawer.sensorPieces.at(i).pieceCode, drawer.sensorPieces.at(i).secondNumber);
        }
        QCOMPARE(texts, (QStringList{"3", "4", "-", "5", "6", "-", "7", "8"}));
        // Each pair is (pieceCode, secondNumber): code 1 with a number for each digit, and 0 and 0
        // for each dash.
        const QList<QPair<int, int>> expected{{1, 3}, {1, 4}, {0, 0}, {1, 5}, {1, 6}, {0, 0}, {1, 7}, {1, 8}};
        QCOMPARE(numbers, expected);
        // The date pieces touch with no gap: each one starts one pixel past the previous piece's
        // right edge.
        for (int i = 1; i < 8; ++i)
            QCOMPARE(drawer.sensorPieces.at(i).rect.left(), drawer.sensorPieces.at(i - 1).rect.right() + 1);
        // The week piece holds all seven day names joined by a separator, with pieceCode 3 and
        // secondNumber 9. It sits in the row just under the date pieces.
        const LEDTextPiece week = drawer.sensorPieces.at(8);
        QCOMPARE(week.text, QStringLiteral("Mon-K)d(V-Tue-K)d(V-Wed-K)d(V-Thu-K)d(V-Fri-K)d(V-Sat-K)d(V-Sun"));
        QCOMPARE(week.pieceCode, 3);
        QCOMPARE(week.secondNumber, 9);
        QCOMPARE(week.rect.top(), drawer.sensorPieces.at(0).rect.bottom() + 1);

        // Turning both lines off on the same drawer must leave sensorPieces empty after the next
        // render, so the list is rebuilt on every call, and no date or week pixel is painted.
        withLines(item.get(), 0, 0);
        QVERIFY(drawer.drawDial(QRect(0, 0, 200, 200), item.get(), kNoBackground, &out));
        QVERIFY(drawer.sensorPieces.isEmpty());
        QCOMPARE(boxOf(out, kDate, out.rect()), QRect());
        QCOMPARE(boxOf(out, kWeek, out.rect()), QRect());
    }

    // The preview draws the date and week lines where the send-mode pieces stand.
    void previewLinesWhereTheControllerDrawsThem_data()
    {
        // A square area and a wide one, so the lines' placement is also checked when the face does
        // not fill the width.
        QTest::addColumn<QSize>("area");
        QTest::newRow("square") << QSize(200, 200);
        QTest::newRow("wide") << QSize(300, 160);
    }
    void previewLinesWhereTheControllerDrawsThem()
    {
        QFETCH(QSize, area);
        auto item = dialItem(0, 0);
        // Date style 8 and week style 1. The send drawer's piece rects give the lines' positions,
        // and the preview's painted pixels must fall within them.
        withLines(item.get(), 8, 1);
        LEDImageDrawer send(true);
        LEDImageDrawer preview(false);
        QImage sent;
        QImage shown;
        QVERIFY(send.drawDial(QRect(QPoint(0, 0), area), item.get(), kNoBackground, &sent));
        QVERIFY(preview.drawDial(QRect(QPoint(0, 0), area), item.get(), kNoBackground, &shown));
        QVERIFY(preview.sensorPieces.isEmpty());
        // The date line is the union of the first piece and the piece at index 10; the week line
        // is the last piece.
        const QRect dateLine = send.sensorPieces.first().rect.united(send.sensorPieces.at(10).rect);
        const QRect weekLine = send.sensorPieces.last().rect;
        const QRect date = boxOf(shown, kDate, shown.rect());
        const QRect week = boxOf(shown, kWeek, shown.rect());
        QVERIFY(!date.isEmpty() && !week.isEmpty());
        // The preview's date pixels must stay within the date line's rows, with their centre
        // within 3 pixels of it horizontally. The week pixels must stay within the week line's
        // rows.
        QVERIFY2(date.top() >= dateLine.top() && date.bottom() <= dateLine.bottom(),
                 qPrintable(QStringLiteral("%1 %2").arg(date.top()).arg(dateLine.top())));
        QVERIFY(week.top() >= weekLine.top() && week.bottom() <= weekLine.top() + weekLine.height() - 1);
        QVERIFY(qAbs(date.center().x() - dateLine.center().x()) <= 3);
    }
};

// The moc file included after it provides TestDial's meta-object code, which is needed because the
// Q_OBJECT class is declared in this .cpp.
SORVANE_RENDER_TEST_MAIN(TestDial)
#include "tst_dial.moc"
