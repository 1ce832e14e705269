/*
 * Tests drawDate on lunar and Gregorian date items, with the clock fixed at 2023-01-22 10:10:30
 * and the time zone set to Asia/Shanghai. Checks cover where each piece's pixels fall and in which
 * colour, widening when the content is larger than the area, an empty drawing, and when the area
 * texture appears. init creates a FixedClock before each test and cleanup drops it. The zone is
 * set during static initialization, before any test runs. A last check loads each built-in font
 * file and confirms it covers the lunar month and day tables and the other characters these
 * renderers draw.
 */
#include <QRawFont>
#include <QtTest>

#include <ctime>
#include <memory>

#include "model/KAVInfo.h"
#include "render/KAVLunar.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// Date and lunar areas as drawn: pieces in their rectangles and colours, the layout's size,
// the area background on full-colour previews only; the built-in fonts draw every
// character these renderers take from their own tables.

namespace {

// Sets TZ and calls tzset while statics are initialized; init verifies the flag, so the zone is
// set before any drawing.
const bool kZoneSet = [] {
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    return true;
}();
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
// Background string whose texture the areaBackground rows expect only on a full-colour preview.
const QString kTexture = QStringLiteral("0-0-0-K)H(V-3");

QString hei()
{
    for (const QString &f : testsupport::registerBuiltInFonts()) {
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    }
    return testsupport::registerBuiltInFonts().value(0);
}

// Lit means any nonzero RGB, whatever the alpha.
bool lit(QRgb p)
{
    return (p & 0xffffff) != 0;
}

// The bounding box of the pixels that pick accepts.
template <typename Pick>
QRect boxOf(const QImage &image, Pick pick)
{
    // Starts as an empty rect, and uniting it with a pixel's 1 × 1 rect gives that rect. With no
    // accepted pixel the result stays empty, as nothingShown expects.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (pick(image.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// Red lunar item in the "hei" family, 16 by default.
std::unique_ptr<KAVInfo> lunarItem(int size = 16)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Lunar, renderfixtures::kLanguage);
    item->setFontFamily(hei());
    item->setFontSize(size);
    item->setColor(QStringLiteral("#ff0000"));
    return item;
}

// Date, week and time each get their own colour, so each piece's pixels can be found by exact
// colour.
std::unique_ptr<KAVInfo> dateItem(bool multi)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Date, renderfixtures::kLanguage);
    item->setFontFamily(hei());
    item->setFontSize(12);
    item->setContent(QString());
    item->setShowDate(true);
    item->setFormatDate(QStringLiteral("yyyy-MM-dd"));
    item->setShowWeek(true);
    item->setFormatWeek(1);
    item->setShowTime(true);
    item->setFormatTime(QStringLiteral("HH:mm:ss"));
    item->setDateMultiLine(multi);
    item->setDateColor(QStringLiteral("#ff0000"));
    item->setWeekColor(QStringLiteral("#00ff00"));
    item->setTimeColor(QStringLiteral("#0000ff"));
    return item;
}

} // namespace

class TestDate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::FixedClock> m_clock;

private slots:
    void init()
    {
        QVERIFY(kZoneSet);
        // At this fixed moment the renderers are expected to give lunar 正月初一 and the weekday Sun,
        // as 817 and 852 assert.
        m_clock = std::make_unique<testsupport::FixedClock>(
            QDateTime(QDate(2023, 1, 22), QTime(10, 10, 30), Qt::LocalTime));
    }
    void cleanup() { m_clock.reset(); }

    // The month name ends at the centre, the day name starts there, each centred in its half.
    void lunarHalves()
    {
        auto item = lunarItem();
        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawDate(QRect(0, 0, 200, 40), item.get(), kNoBackground, &out));
        QCOMPARE(out.size(), QSize(200, 40));
        QCOMPARE(drawer.layoutTexts, (QStringList{QStringLiteral("正月"), QStringLiteral("初一")}));
        const QRect month = drawer.layoutRects.at(0);
        const QRect day = drawer.layoutRects.at(1);
        // In a 200-pixel area the month's rect ends within one pixel of the centre at 100, and the
        // day's starts exactly there.
        QVERIFY(qAbs(month.right() + 1 - 100) <= 1);
        QCOMPARE(day.left(), 100);
        const QImage left = out.copy(0, 0, 100, 40);
        const QImage right = out.copy(100, 0, 100, 40);
        const QRect a = boxOf(left, lit);
        const QRect b = boxOf(right, lit).translated(100, 0);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QVERIFY2(month.contains(a), qPrintable(QStringLiteral("%1").arg(a.x())));
        QVERIFY(day.contains(b));
        QVERIFY(qAbs(a.center().x() - month.center().x()) <= 2);
        QVERIFY(qAbs(b.center().x() - day.center().x()) <= 2);
        // The lit month pixels are centred vertically within 3 pixels of the 40-pixel image's
        // middle.
        QVERIFY(qAbs(a.center().y() - 20) <= 3);
        // Every lit pixel is in the item's colour (no anti-aliasing).
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QVERIFY(!lit(out.pixel(x, y)) || out.pixel(x, y) == qRgb(255, 0, 0));
    }

    // Each piece is painted in its own colour inside its own rectangle.
    void piecesInTheirRectangles_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::newRow("one line") << false;
        QTest::newRow("several lines") << true;
    }
    void piecesInTheirRectangles()
    {
        QFETCH(bool, multi);
        auto item = dateItem(multi);
        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawDate(QRect(0, 0, 220, 60), item.get(), kNoBackground, &out));
        QCOMPARE(drawer.layoutTexts, (QStringList{"2023-01-22", "Sun", "10:10:30"}));
        const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
            const QRgb c = colours.at(i);
            // An exact match, so anti-aliased pixels of a blended shade would not count toward any
            // piece's box.
            const QRect box = boxOf(out, [c](QRgb p) { return p == c; });
            QVERIFY(!box.isEmpty());
            QVERIFY2(drawer.layoutRects.at(i).contains(box), qPrintable(drawer.layoutTexts.at(i)));
        }
    }

    // Content wider than the area widens the image; it is not cut.
    void widerThanTheArea()
    {
        auto item = dateItem(false);
        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawDate(QRect(0, 0, 30, 10), item.get(), kNoBackground, &out));
        QVERIFY(out.width() > 30);
        // A widened image takes exactly the drawer's content size.
        QCOMPARE(out.size(), QSize(drawer.contentWidth(), drawer.contentHeight()));
        const QRect box = boxOf(out, lit);
        QVERIFY(box.right() > 30);
    }

    void nothingShown()
    {
        KAVInfo item(KAVInfo::Date, renderfixtures::kLanguage);
        item.setContent(QString());
        item.setShowDate(false);
        item.setShowWeek(false);
        item.setShowTime(false);
        LEDImageDrawer drawer(true);
        // With every piece hidden, each pixel is expected to keep this background colour, so no
        // pixel differs from it.
        drawer.backgroundColour = QColor(QStringLiteral("#123456"));
        QImage out;
        QVERIFY(drawer.drawDate(QRect(0, 0, 40, 20), &item, kNoBackground, &out));
        QCOMPARE(out.size(), QSize(40, 20));
        QCOMPARE(boxOf(out, [](QRgb p) { return p != qRgb(0x12, 0x34, 0x56); }), QRect());
    }

    // The area background (a texture here) only on full-colour previews.
    void areaBackground_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("textured");
        // Only the full-colour preview is expected to show the texture; in the other rows every
        // lit pixel should be the item's red.
        QTest::newRow("single colour") << 0 << false << false;
        QTest::newRow("dual colour") << 1 << false << false;
        QTest::newRow("full colour") << 2 << false << true;
        QTest::newRow("full colour, send mode") << 2 << true << false;
    }
    void areaBackground()
    {
        QFETCH(int, colourType);
        QFETCH(bool, send);
        QFETCH(bool, textured);
        auto item = lunarItem(20);
        LEDImageDrawer drawer(send);
        drawer.colourType = colourType;
        QImage out;
        QVERIFY(drawer.drawDate(QRect(0, 0, 100, 30), item.get(), kTexture, &out));
        int red = 0;
        int other = 0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                if (lit(p))
                    ++(p == qRgb(255, 0, 0) ? red : other);
            }
        }
        QVERIFY(red + other > 20);
        QCOMPARE(other > 0, textured);
        if (!textured)
            QVERIFY(red > 20);
    }

    // Every built-in font has every character the renderers draw from their own tables.
    void fontsHoldTheTables()
    {
        QString all = lunarMonthNames().join(QString()) + lunarDayNames().join(QString())
                      + QStringLiteral("星期一二三四五六日MonTueWedThuFriSatSun年月日℃℉0123456789XIV-/.:正月初一");
        // Each font is loaded from the resources at 16 px and must be valid before its characters
        // are checked.
        for (const QString &file : {"st.ttf", "ht.ttf", "kt.ttf", "bs.ttf"}) {
            QRawFont font(QStringLiteral(":/fonts/") + file, 16);
            QVERIFY2(font.isValid(), qPrintable(file));
            for (const QChar c : all) {
                if (c != QLatin1Char('*'))
                    QVERIFY2(font.supportsCharacter(c), qPrintable(file + QStringLiteral(": ") + c));
            }
        }
    }
};

SORVANE_RENDER_TEST_MAIN(TestDate)
#include "tst_date.moc"
