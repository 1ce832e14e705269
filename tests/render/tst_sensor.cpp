/*
 * Checks what LEDImageDrawer draws for sensor and timer areas by pixel scanning. The helpers build
 * KAVInfo items with one fixed font and size and a pure text colour, so each lit pixel can be
 * matched to a text piece by its exact RGB value. checkPieces then scans a drawing twice: once for
 * lit pixels that no piece accounts for, and once for pieces that light nothing. A FixedClock is
 * created before each test function and released after it, so every run draws timers and
 * stopwatches at the same moment.
 */
#include <QPainter>
#include <QtTest>

#include <memory>

#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "model/KAVSensorPara.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// Sensor and timer areas as drawn: every piece stands in its layout rectangle in its own
// colour; the area background only on full-colour previews; the stopwatch cut to its area.

namespace {

// kNoBackground is the background for every drawing; kTexture is used only to see whether giving
// an area a background changes the picture.
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
const QString kTexture = QStringLiteral("0-0-0-K)H(V-3");

// Returns the first registered built-in font whose name contains "hei" in any case, otherwise the
// first registered font; if none is registered, value(0) yields an empty family name.
QString hei()
{
    for (const QString &f : testsupport::registerBuiltInFonts()) {
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    }
    return testsupport::registerBuiltInFonts().value(0);
}

std::unique_ptr<KAVInfo> sensorItem(int kind, bool twoLines, int align)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Sensor, renderfixtures::kLanguage);
    item->setSensorType(kind);
    // Only the thermo-hygrometer gets its class list rewritten: entries 0 and 7 are replaced and
    // the list is joined back with the resource's separator. The list must therefore hold at least
    // eight entries.
    if (kind == KAVSensorPara::ThermoHygrometer) {
        QStringList e = item->sensorClassList();
        e[0] = QStringLiteral("2");
        e[7] = QStringLiteral("#0000ff");
        item->setSensorPara(e.join(KAVResource::instance()->sensorParaSeparator()));
    }
    item->setFontFamily(hei());
    item->setFontSize(14);
    // Pure green, so its pixels never match the timer's yellow or the unlit black.
    item->setColor(QStringLiteral("#00ff00"));
    item->setTimerMultiLine(twoLines);
    item->setXAlign(align);
    return item;
}

// Builds a yellow timer with a "Left:" label and a fixed target time. Because the clock is fixed
// too, the digits it shows are the same on every run.
std::unique_ptr<KAVInfo> timerItem(int type, bool twoLines)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Timer, renderfixtures::kLanguage);
    item->setFontFamily(hei());
    item->setFontSize(14);
    item->setColor(QStringLiteral("#ffff00"));
    item->setContent(QStringLiteral("Left:"));
    item->setTimerType(type);
    item->setTimerTargetDate(QStringLiteral("2023-01-23"));
    item->setTimerTargetTime(QStringLiteral("12:00:00"));
    item->setTimerMultiLine(twoLines);
    return item;
}

// Whether the piece's font draws any pixel of its text at all (a font may hold a character
// with an empty bitmap at small sizes).
bool drawsSomething(const LEDTextPiece &piece)
{
    // The 8-pixel margin and centred drawing keep glyphs that overhang the piece's rectangle
    // inside the scratch image.
    QImage alone(piece.rect.width() + 8, piece.rect.height() + 8, QImage::Format_ARGB32);
    alone.fill(Qt::black);
    QPainter painter(&alone);
    QFont font = piece.font;
    // Without antialiasing, every glyph pixel is drawn fully white, so any non-black pixel proves
    // the font drew something.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(alone.rect(), Qt::AlignCenter, piece.text);
    painter.end();
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if ((alone.pixel(x, y) & 0xffffff) != 0)
                return true;
    return false;
}

// Every lit pixel lies in a piece's rectangle of its colour; every visible piece lights a
// pixel of its colour inside its rectangle.
void checkPieces(const QImage &image, const QVector<LEDTextPiece> &pieces, const QString &what)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked off so that only the colour is compared; exact black counts as
            // unlit.
            const QRgb p = image.pixel(x, y) & 0xffffff;
            if (p == 0)
                continue;
            bool found = false;
            // A pixel passes if any piece both contains it and has exactly its colour, so
            // overlapping pieces of different colours are each allowed.
            for (const LEDTextPiece &piece : pieces)
                found = found || (piece.rect.contains(x, y) && (QColor(piece.colour).rgb() & 0xffffff) == p);
            QVERIFY2(found, qPrintable(what + QStringLiteral(" stray pixel %1,%2").arg(x).arg(y)));
        }
    }
    for (const LEDTextPiece &piece : pieces) {
        // Blank texts and fonts that render nothing at this size could never light a pixel, so
        // checking them would fail for reasons unrelated to the drawer.
        if (piece.text.trimmed().isEmpty() || !drawsSomething(piece))
            continue;
        bool lit = false;
        // Clipped to the image, because a piece's rectangle may reach past the drawn area.
        const QRect r = piece.rect.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom() && !lit; ++y)
            for (int x = r.left(); x <= r.right() && !lit; ++x)
                lit = (image.pixel(x, y) & 0xffffff) == (QColor(piece.colour).rgb() & 0xffffff);
        QVERIFY2(lit, qPrintable(what + QStringLiteral(" piece not drawn: ") + piece.text));
    }
}

} // namespace

class SensorAreaTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::FixedClock> m_clock;

private slots:
    void init()
    {
        m_clock = std::make_unique<testsupport::FixedClock>(
            QDateTime(QDate(2023, 1, 22), QTime(10, 10, 30), Qt::LocalTime));
    }
    void cleanup() { m_clock.reset(); }

    void sensorPiecesInTheirRectangles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("twoLines");
        // Every sensor kind is tested on one line and on two, and the test itself repeats each row
        // for all three horizontal alignments.
        for (int kind = 0; kind < KAVSensorPara::kindCount; ++kind) {
            QTest::newRow(qPrintable(QStringLiteral("kind %1 one line").arg(kind))) << kind << false;
            QTest::newRow(qPrintable(QStringLiteral("kind %1 two lines").arg(kind))) << kind << true;
        }
    }
    void sensorPiecesInTheirRectangles()
    {
        QFETCH(int, kind);
        QFETCH(bool, twoLines);
        for (int align = 0; align < 3; ++align) {
            auto item = sensorItem(kind, twoLines, align);
            LEDImageDrawer drawer(true);
            QImage out;
            QVERIFY(drawer.drawArea(QRect(0, 0, 260, 60), item.get(), kNoBackground, QStringLiteral("0-0-0"),
                                    QStringLiteral("0-0-0"), 260, 60, &out));
            // Without any pieces, the second half of checkPieces would have nothing to check; this
            // guards against a blank drawing passing.
            QVERIFY(!drawer.sensorPieces.isEmpty());
            QCOMPARE(out.size(), QSize(260, 60));
            checkPieces(out, drawer.sensorPieces, QStringLiteral("align %1").arg(align));
        }
    }

    // A stopwatch wider than its area shows the area's part from the top-left corner.
    void stopwatchCutToTheArea()
    {
        auto item = sensorItem(KAVSensorPara::Stopwatch, false, 0);
        LEDImageDrawer drawer(true);
        // The natural layout is wider than 30 pixels, so an output of exactly 30×20 shows that the
        // stopwatch was cut rather than laid out to fit.
        const QSize layout = drawer.calculateLayout(item.get(), 30, 20, 0);
        QVERIFY(layout.width() > 30);
        QImage out;
        QVERIFY(drawer.drawSensor(QRect(0, 0, 30, 20), item.get(), kNoBackground, &out));
        QCOMPARE(out.size(), QSize(30, 20));
        // A counter drawn into the same small area comes out wider than 30, which shows the cut
        // applies to the stopwatch rather than to every sensor.
        auto counter = sensorItem(KAVSensorPara::Counter, false, 0);
        QVERIFY(drawer.drawSensor(QRect(0, 0, 30, 20), counter.get(), kNoBackground, &out));
        QVERIFY(out.width() > 30);
    }

    void timerPiecesInTheirRectangles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("twoLines");
        for (int type = 0; type < 3; ++type) {
            QTest::newRow(qPrintable(QStringLiteral("type %1 one line").arg(type))) << type << false;
            QTest::newRow(qPrintable(QStringLiteral("type %1 two lines").arg(type))) << type << true;
        }
    }
    void timerPiecesInTheirRectangles()
    {
        QFETCH(int, type);
        QFETCH(bool, twoLines);
        auto item = timerItem(type, twoLines);
        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawTimer(QRect(0, 0, 220, 50), item.get(), kNoBackground, &out));
        QCOMPARE(out.size(), QSize(220, 50));
        QVector<LEDTextPiece> pieces;
        // layoutTexts, layoutColours and layoutRects are parallel lists: index i in each one
        // describes the same piece.
        for (int i = 0; i < drawer.layoutTexts.size(); ++i)
            pieces.append(LEDTextPiece(drawer.layoutTexts.at(i), drawer.layoutColours.at(i),
                                       drawer.layoutRects.at(i), 0));
        // The timer is expected to lay out exactly two pieces.
        QCOMPARE(pieces.size(), 2);
        checkPieces(out, pieces, QString());
    }

    // Single- and dual-colour screens never show the area background of a timer or sensor;
    // full-colour previews do.
    void areaBackgroundOnFullColourOnly_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<bool>("changed");
        QTest::newRow("single") << 0 << false;
        QTest::newRow("dual") << 1 << false;
        QTest::newRow("full") << 2 << true;
    }
    void areaBackgroundOnFullColourOnly()
    {
        QFETCH(int, colourType);
        QFETCH(bool, changed);
        // A kind of -1 stands for a timer item; the counter sensor covers the sensor path.
        for (int kind : {-1, int(KAVSensorPara::Counter)}) {
            auto item = kind < 0 ? timerItem(1, false) : sensorItem(kind, false, 1);
            // Two separate drawers with the same colour type, so nothing kept by the first drawing
            // can affect the second.
            LEDImageDrawer plain(false);
            plain.colourType = colourType;
            LEDImageDrawer textured(false);
            textured.colourType = colourType;
            QImage a;
            QImage b;
            const QRect area(0, 0, 160, 30);
            if (kind < 0) {
                QVERIFY(plain.drawTimer(area, item.get(), kNoBackground, &a));
                QVERIFY(textured.drawTimer(area, item.get(), kTexture, &b));
            } else {
                QVERIFY(plain.drawSensor(area, item.get(), kNoBackground, &a));
                QVERIFY(textured.drawSensor(area, item.get(), kTexture, &b));
            }
            // Both images are converted to one format first, so only a pixel difference counts.
            // Single and dual colour must come out identical; full colour must differ.
            QCOMPARE(a.convertToFormat(QImage::Format_ARGB32) != b.convertToFormat(QImage::Format_ARGB32),
                     changed);
        }
    }
};

QTEST_MAIN(SensorAreaTest)
#include "tst_sensor.moc"
