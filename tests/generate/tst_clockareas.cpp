/*
 * Checks the play data that clock areas produce: date, dial, timer, lunar and sensor items. Small
 * factories build the items, and render() passes each one through an LEDImageDrawer and a
 * ClockAreaWriter at a fixed base offset. caseOf() and readByPeer() send the resulting hex to the
 * reader peer as JSON cases. The peer returns a summary of slots, glyph sets and codes, plus the
 * composed picture as hex rows, and the tests compare codes, set sizes, glyph boxes and whole
 * pictures, including across quarter turns. init() fixes the clock before every test and cleanup()
 * resets it, so rendered times stay reproducible unless a test sets its own instant.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "generate/ClockAreaWriter.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "model/KAVSensorPara.h"
#include "render/LEDImageDrawer.h"
#include "support/PeerFrames.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// The play data of date, dial, timer, lunar and sensor areas, read and composed by the
// independent reader: links, counts, codes, glyph sizes, and the controller's picture on
// screens turned every way.

namespace {

// The same value goes to the writer in render() and to the peer as "base" in caseOf(), so both
// read the offsets inside the data from the same origin.
constexpr int kBase = 5000; // where the data would lie in the play data
const QString kRed = QStringLiteral("#ff0000");
// A second colour used for the time or humidity text: a part drawn in a colour of its own gets its
// own digit set, which dateCodes and sensorSetsAndVariables count.
const QString kGreen = QStringLiteral("#00ff00");

// Returns the first registered built-in font whose family contains "hei", in any case. Otherwise
// it returns the first registered font, or an empty QString when the list is empty, since value(0)
// falls back to a default.
QString hei()
{
    for (const QString &f : testsupport::registerBuiltInFonts())
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    return testsupport::registerBuiltInFonts().value(0);
}

// The base every factory starts from: the hei font at size 14 in red. Callers then set the
// kind-specific fields on top.
std::unique_ptr<KAVInfo> clockItem(int type)
{
    auto item = std::make_unique<KAVInfo>(type, renderfixtures::kLanguage);
    item->setFontFamily(hei());
    item->setFontSize(14);
    item->setColor(kRed);
    return item;
}

// An empty date or time string hides that part, and a negative week hides the week. The week
// format is clamped to 0, so week -1 gives showWeek false and formatWeek 0.
std::unique_ptr<KAVInfo> dateItem(const QString &date, const QString &time, int week,
                                  const QString &timeColour = kRed)
{
    auto item = clockItem(KAVInfo::Date);
    item->setContent(QString());
    item->setShowDate(!date.isEmpty());
    if (!date.isEmpty())
        item->setFormatDate(date);
    item->setShowWeek(week >= 0);
    item->setFormatWeek(std::max(0, week));
    item->setShowTime(!time.isEmpty());
    if (!time.isEmpty())
        item->setFormatTime(time);
    item->setDateColor(kRed);
    item->setWeekColor(kRed);
    item->setTimeColor(timeColour);
    item->setTimeDifference(0);
    return item;
}

// Edits the thermo-hygrometer's parameter list by position. Entries 2 and 7 take colours, and
// entry 14 takes "1" or "0" from sign. The list is joined again with the resource's separator, so
// it must keep its length.
std::unique_ptr<KAVInfo> sensorItem(bool sign, const QString &humidityColour)
{
    auto item = clockItem(KAVInfo::Sensor);
    item->setSensorType(KAVSensorPara::ThermoHygrometer);
    QStringList e = item->sensorClassList();
    e[0] = QStringLiteral("2");
    e[2] = kRed;
    e[7] = humidityColour;
    e[14] = sign ? QStringLiteral("1") : QStringLiteral("0");
    item->setSensorPara(e.join(KAVResource::instance()->sensorParaSeparator()));
    return item;
}

// The target is 2025-12-31 23:59:58, and units is a string of per-unit flags such as "1100".
// accumulate is handed to setTimerAccmulation unchanged.
std::unique_ptr<KAVInfo> timerItem(const QString &units, bool accumulate,
                                   const QString &title = QString())
{
    auto item = clockItem(KAVInfo::Timer);
    item->setContent(title);
    item->setTimerTargetDate(QStringLiteral("2025-12-31"));
    item->setTimerTargetTime(QStringLiteral("23:59:58"));
    item->setTimerType(1);
    item->setTimerShowUnit(units);
    item->setTimerAccmulation(accumulate);
    return item;
}

// One rendered area: the bytes the writer appended and the size the reader should compose them
// into.
struct Rendered
{
    QByteArray data;
    QSize turnedSize; // the area as the controller sees it
};

// The item's data on a full-colour screen of eight grey bits, the area turned by turns.
Rendered render(KAVInfo *item, const QSize &area, int turns, int border = 0,
                const QString &background = QStringLiteral("0-0-0"), int firstVariable = 0)
{
    // Dials are drawn once into a scratch frame before the writer runs. The frame is thrown away,
    // and only the drawer's state after drawing goes on to the writer.
    LEDImageDrawer drawer(true, nullptr);
    if (item->type() == KAVInfo::Dial) {
        QImage frame;
        drawer.drawArea(QRect(QPoint(0, 0), area), item, background + QStringLiteral("-K)H(V-0"),
                        QStringLiteral("0-0-0"), QString(), 1000, 1000, &frame);
    }
    // 2 and 7 are the channel and grey indexes, one less than the C 3 and G 8 that caseOf reports
    // to the peer. If they disagree, the peer reads the planes with the wrong layout.
    ClockAreaWriter writer(&drawer, 2, 7);
    // The variable number given to the first variable slot. The sensor tests pass 300 and expect
    // codes counting up from there.
    writer.firstVariable = firstVariable;
    Rendered r;
    writer.render(kBase, item, area.width(), area.height(), border, background, turns, r.data);
    // For a dial the size is the area minus the border on each side: 100x80 with border 2 gives
    // 96x76. Other kinds take the size from the drawer's layout.
    QSize size = area - QSize(2 * border, 2 * border);
    if (item->type() != KAVInfo::Dial)
        size = drawer.calculateLayout(item, area.width(), area.height(), border);
    // An odd number of quarter turns swaps the sides, so a 200x40 area turned once is read as
    // 40x200.
    r.turnedSize = turns % 2 ? size.transposed() : size;
    return r;
}

// Packs one rendered area into a peer case, with values holding the instant, hand positions, lunar
// indexes or variable values to compose.
QJsonObject caseOf(const Rendered &r, int type, int turns, const QJsonObject &values)
{
    return QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(r.data.toHex())},
                       {QStringLiteral("base"), kBase},
                       {QStringLiteral("C"), 3},
                       {QStringLiteral("G"), 8},
                       {QStringLiteral("kind"), type},
                       {QStringLiteral("width"), r.turnedSize.width()},
                       {QStringLiteral("height"), r.turnedSize.height()},
                       {QStringLiteral("turns"), turns},
                       {QStringLiteral("values"), values}};
}

// When sheet is set, the peer is also given a path to write a picture sheet to. The answer is an
// array with one entry per case, or empty if the peer fails.
QJsonArray readByPeer(const QJsonArray &cases, const QString &sheet = QString())
{
    QJsonObject request{{QStringLiteral("cases"), cases}};
    if (!sheet.isEmpty())
        request.insert(QStringLiteral("sheet"), sheet);
    return testsupport::askPlayDataPeer({QStringLiteral("clock")}, request).toArray();
}

// Wraps a single case. An empty answer becomes an object with "error", so the callers' QVERIFY2 on
// "error" reports the peer failure instead of reading empty fields.
QJsonObject readOne(const Rendered &r, int type, int turns = 0,
                    const QJsonObject &values = QJsonObject())
{
    const QJsonArray out = readByPeer({caseOf(r, type, turns, values)});
    return out.isEmpty() ? QJsonObject{{QStringLiteral("error"), QStringLiteral("peer failed")}}
                         : out.first().toObject();
}

// The code of each slot in summary order. Fixed characters read as 0, and digits and variables
// read as non-zero.
QList<int> codesOf(const QJsonObject &read)
{
    QList<int> codes;
    for (const QJsonValue &s : read.value(QStringLiteral("summary")).toObject().value(QStringLiteral("slots")).toArray())
        codes << s.toObject().value(QStringLiteral("code")).toInt();
    return codes;
}

// The number of glyphs in each set, in set order. A ten-glyph set holds digits.
QList<int> setSizes(const QJsonObject &read)
{
    QList<int> sizes;
    for (const QJsonValue &s : read.value(QStringLiteral("summary")).toObject().value(QStringLiteral("sets")).toArray())
        sizes << s.toArray().size();
    return sizes;
}

QJsonArray slotsOf(const QJsonObject &read)
{
    return read.value(QStringLiteral("summary")).toObject().value(QStringLiteral("slots")).toArray();
}

// An out-of-range set index gives an undefined value, which becomes an empty array.
QJsonArray glyphsOf(const QJsonObject &read, int set)
{
    return read.value(QStringLiteral("summary")).toObject().value(QStringLiteral("sets")).toArray().at(set).toArray();
}

// Each row is a hex string of 6 characters per pixel (red, green, blue bytes). The width comes
// from the first row: "ff000000ff00" gives 2 pixels. An empty picture returns a null image, which
// callers check.
QImage pictureOf(const QJsonObject &read)
{
    const QJsonArray rows = read.value(QStringLiteral("picture")).toArray();
    if (rows.isEmpty())
        return QImage();
    const int w = rows.first().toString().size() / 6;
    QImage image(w, rows.size(), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y) {
        const QByteArray row = QByteArray::fromHex(rows.at(y).toString().toLatin1());
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(uchar(row[3 * x]), uchar(row[3 * x + 1]), uchar(row[3 * x + 2])));
    }
    return image;
}

// Returns -1 for a size mismatch so it cannot pass as zero differences. When where is given, it
// receives the bounding box of all differing pixels, for the failure message.
int differingPixels(const QImage &a, const QImage &b, QRect *where = nullptr)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                box |= QRect(x, y, 1, 1);
            }
    if (where)
        *where = box;
    return n;
}

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

} // namespace

class TestClockAreas : public QObject
{
    Q_OBJECT
private slots:
    // Every test starts at 2025-03-04 05:06:07 local time. timerCodes overrides this per row, and
    // cleanup undoes it.
    void init() { KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime)); }
    void cleanup() { KAVClock::reset(); }

    void dateCodes_data();
    void dateCodes();
    void dateGlyphsAreTheFontsCharacters();
    void dateRunsUpwardsOnQuarterTurn();
    void dial();
    void dialSecondHandBoxIsWidenedAndClamped();
    void dialPiecesPastTheCountAreCut();
    void timerTarget();
    void timerCodes_data();
    void timerCodes();
    void lunar();
    void sensorSetsAndVariables();
    void sensorSelfDefinedTexts();
    void firstVariableByRawSlot();
    void rotationInvariance_data();
    void rotationInvariance();
    void screenOfEveryKindReadsBack();
    void sensorSlotsNameTheRecordPositions_data();
    void sensorSlotsNameTheRecordPositions();
};

// codes lists each slot's code in order, and sets lists each glyph set's size. "yyyy-MM-dd" gives
// ten slots: digits 1 to 8, and 0 for the two dashes. It also gives one ten-glyph digit set and
// two one-glyph sets.
void TestClockAreas::dateCodes_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("timeColour");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("sets");
    QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd" << "" << -1 << kRed
                                << QList<int>{1, 2, 3, 4, 0, 5, 6, 0, 7, 8} << QList<int>{10, 1, 1};
    // Week style 0 gives three slots: two fixed characters and a code-9 slot whose set has seven
    // glyphs. The English style 1 gives only the code-9 slot.
    QTest::newRow("chinese week") << "" << "" << 0 << kRed << QList<int>{0, 0, 9}
                                  << QList<int>{1, 1, 7};
    QTest::newRow("english week") << "" << "" << 1 << kRed << QList<int>{9} << QList<int>{7};
    QTest::newRow("HH:mm:ss") << "" << "HH:mm:ss" << -1 << kRed
                              << QList<int>{10, 11, 0, 15, 16, 0, 17, 18} << QList<int>{10, 1, 1};
    QTest::newRow("HH:mm") << "" << "HH:mm" << -1 << kRed << QList<int>{10, 11, 0, 15, 16}
                           << QList<int>{10, 1};
    // A week style the layout does not show gets no slot, and the time keeps its codes.
    QTest::newRow("week not laid out") << "" << "HH:mm" << 2 << kRed
                                       << QList<int>{10, 11, 0, 15, 16} << QList<int>{10, 1};
    // Each Chinese unit character after a number is a fixed one-glyph slot with code 0. So the
    // two-digit year fills 3 and 4, and the time fills 10, 11, 15, 16, 17 and 18.
    QTest::newRow("yy年 and 时分秒") << QStringLiteral("yy年MM月dd日") << QStringLiteral("HH时mm分ss秒")
                                   << -1 << kRed
                                   << QList<int>{3, 4, 0, 5, 6, 0, 7, 8, 0, 10, 11, 0, 15, 16, 0, 17, 18, 0}
                                   << QList<int>{10, 1, 1, 1, 1, 1, 1};
    // With the time in green, the time digits get a second ten-glyph set, giving sets {10, 1, 1,
    // 10, 1}.
    QTest::newRow("two colours, two digit sets")
        << "MM/dd/yy" << "HH:mm" << -1 << kGreen
        << QList<int>{5, 6, 0, 7, 8, 0, 3, 4, 10, 11, 0, 15, 16} << QList<int>{10, 1, 1, 10, 1};
}

// Checks the header bytes, then the codes and glyph set sizes that the peer reads.
void TestClockAreas::dateCodes()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, week);
    QFETCH(QString, timeColour);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, sets);
    auto item = dateItem(date, time, week, timeColour);
    const Rendered r = render(item.get(), QSize(200, 40), 0);
    // No time-zone block, then the slot count.
    QCOMPARE(r.data.left(4), hex("0000") + QByteArray(1, '\0') + QByteArray(1, char(codes.size())));
    // The instant tells the peer which digit glyphs to compose, so it matches the fixed clock.
    const QJsonObject read = readOne(r, KAVInfo::Date, 0,
                                     {{QStringLiteral("datetime"), QStringLiteral("2025-03-04 05:06:07")}});
    QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
    QCOMPARE(codesOf(read), codes);
    QCOMPARE(setSizes(read), sets);
}

// Glyph pixels: the composed picture equals the same characters drawn in the same font in
// the slots' rectangles.
void TestClockAreas::dateGlyphsAreTheFontsCharacters()
{
    // Draws the expected picture itself. It draws the same font and colour into each slot
    // rectangle the peer reports, one character of "2031-12-09" per slot, using the same text
    // flags for every slot.
    auto item = dateItem(QStringLiteral("yyyy-MM-dd"), QString(), -1);
    const Rendered r = render(item.get(), QSize(140, 30), 0);
    const QJsonObject read = readOne(r, KAVInfo::Date, 0,
                                     {{QStringLiteral("datetime"), QStringLiteral("2031-12-09 00:00:00")}});
    const QImage picture = pictureOf(read);
    QVERIFY(!picture.isNull());

    LEDImageDrawer drawer(true, nullptr);
    // A separate drawer laid out on the same 140x30 area supplies the text font and the layout
    // rectangles the writer used.
    drawer.calculateLayout(item.get(), 140, 30, 0);
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter painter(&expected);
    painter.setFont(drawer.textFont);
    painter.setPen(QColor(kRed));
    const QString shown = QStringLiteral("2031-12-09");
    const QJsonArray cells = slotsOf(read);
    QCOMPARE(cells.size(), shown.size());
    for (int i = 0; i < cells.size(); ++i) {
        const QJsonObject s = cells.at(i).toObject();
        painter.drawText(QRect(s.value(QStringLiteral("x")).toInt(), s.value(QStringLiteral("y")).toInt(),
                               s.value(QStringLiteral("w")).toInt(), s.value(QStringLiteral("h")).toInt()),
                         0x184, shown.mid(i, 1));
    }
    painter.end();
    QCOMPARE(differingPixels(picture, expected), 0);
    // The slots stand where the layout put the date, one character after the other.
    QCOMPARE(cells.first().toObject().value(QStringLiteral("x")).toInt(), drawer.layoutRects.first().left());
}

// After one quarter turn, each slot's width and height swap, its x takes the upright y, and each
// slot's y is above the previous one, so the date reads upwards.
void TestClockAreas::dateRunsUpwardsOnQuarterTurn()
{
    auto item = dateItem(QStringLiteral("yyyy-MM-dd"), QString(), -1);
    const Rendered upright = render(item.get(), QSize(200, 40), 0);
    const Rendered turned = render(item.get(), QSize(200, 40), 1);
    const QJsonArray a = slotsOf(readOne(upright, KAVInfo::Date));
    const QJsonArray b = slotsOf(readOne(turned, KAVInfo::Date));
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i) {
        const QJsonObject u = a.at(i).toObject();
        const QJsonObject t = b.at(i).toObject();
        QCOMPARE(t.value(QStringLiteral("w")), u.value(QStringLiteral("h")));
        QCOMPARE(t.value(QStringLiteral("h")), u.value(QStringLiteral("w")));
        QCOMPARE(t.value(QStringLiteral("x")), u.value(QStringLiteral("y")));
        if (i > 0)
            QVERIFY(t.value(QStringLiteral("y")).toInt() < b.at(i - 1).toObject().value(QStringLiteral("y")).toInt());
    }
}

// Border 2 on a 100x80 dial. The header counts 4 slots: the face and three hands. The face is one
// glyph of 96x76 at (2, 2), and each hand has a 60-glyph set.
void TestClockAreas::dial()
{
    auto item = clockItem(KAVInfo::Dial);
    item->setDialDateStyle(0);
    item->setDialWeekStyle(0);
    item->setTimeDifference(0);
    const Rendered r = render(item.get(), QSize(100, 80), 0, 2);
    QCOMPARE(r.data.left(4), hex("00000004"));
    const QJsonObject read = readOne(r, KAVInfo::Dial, 0, {{QStringLiteral("hands"), QJsonArray{0, 0, 0}}});
    QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
    QCOMPARE(setSizes(read), (QList<int>{1, 60, 60, 60}));
    const QJsonArray faceSlot = QJsonArray{0, 0, 96, 76};
    const QJsonObject face = slotsOf(read).first().toObject();
    QCOMPARE((QJsonArray{face.value(QStringLiteral("x")), face.value(QStringLiteral("y")),
                         face.value(QStringLiteral("w")), face.value(QStringLiteral("h"))}),
             faceSlot);
    QCOMPARE(glyphsOf(read, 0).first().toArray(), (QJsonArray{96, 76, 2, 2}));
    for (int k = 1; k < 4; ++k) {
        // Hands 1 to 3 carry flag 2, codes 19 to 21, and a slot of zero width and height.
        const QJsonObject hand = slotsOf(read).at(k).toObject();
        QCOMPARE(hand.value(QStringLiteral("flag")).toInt(), 2);
        QCOMPARE(hand.value(QStringLiteral("code")).toInt(), 18 + k);
        QCOMPARE(hand.value(QStringLiteral("w")).toInt() + hand.value(QStringLiteral("h")).toInt(), 0);
    }

    // Rotation 1: glyph 0 of the hour hand points left from the centre, glyph 15 up.
    const Rendered turned = render(item.get(), QSize(80, 80), 1, 0);
    const QJsonObject t = readOne(turned, KAVInfo::Dial);
    // Glyph 0 and glyph 15 of the hour hand's set, read on an 80x80 dial turned once with no
    // border.
    const QJsonArray g0 = glyphsOf(t, 1).at(0).toArray();  // w, h, left, top
    const QJsonArray g15 = glyphsOf(t, 1).at(15).toArray();
    // The hour hand is 24 long, 21 of it past the centre (40, 40).
    QCOMPARE(g0, (QJsonArray{24, 2, 19, 39}));
    QCOMPARE(g15, (QJsonArray{2, 24, 39, 19}));
}

void TestClockAreas::dialSecondHandBoxIsWidenedAndClamped()
{
    // The expected boxes are w, h, left, top: 8 wide at left 36 on an 80 dial, 40 tall from top 8.
    auto item = clockItem(KAVInfo::Dial);
    item->setDialDateStyle(0);
    item->setDialWeekStyle(0);
    const QJsonObject read = readOne(render(item.get(), QSize(80, 80), 0), KAVInfo::Dial);
    // At 0° the line from (40, 40 - 32) to (40, 48) has a box of zero width: 4 more each side.
    QCOMPARE(glyphsOf(read, 3).at(0).toArray(), (QJsonArray{8, 40, 36, 8}));
    // A dial 6 wide: the widened box would start left of the face and is clamped to it.
    const QJsonObject narrow = readOne(render(item.get(), QSize(6, 40), 0), KAVInfo::Dial);
    QVERIFY2(!narrow.contains(QStringLiteral("error")), qPrintable(narrow.value(QStringLiteral("error")).toString()));
    const QJsonArray box = glyphsOf(narrow, 3).at(0).toArray();
    // On the 6-wide dial the box starts at 0 and is 6 wide, exactly the face.
    QCOMPARE(box.at(2).toInt(), 0);
    QCOMPARE(box.at(0).toInt(), 6);
}

// Fills the drawer with 300 one-character pieces and calls renderDialArea directly. The writer
// cuts the slot list, sets cut, writes 0xFF as the count's low byte, and the peer reads 255 slots.
void TestClockAreas::dialPiecesPastTheCountAreCut()
{
    auto item = clockItem(KAVInfo::Dial);
    LEDImageDrawer drawer(true, nullptr);
    for (int i = 0; i < 300; ++i) {
        LEDTextPiece piece(QStringLiteral("-"), kRed, QRect(i % 40, 50, 4, 8), 0);
        piece.font = QFont(hei());
        drawer.sensorPieces.append(piece);
    }
    ClockAreaWriter writer(&drawer, 2, 7);
    Rendered r;
    writer.renderDialArea(kBase, item.get(), QStringLiteral("0-0-0"), 60, 60, 0, r.data, 0);
    // renderDialArea is called without render(), so the size the peer composes to is set by hand.
    r.turnedSize = QSize(60, 60);
    QVERIFY(writer.cut);
    QCOMPARE(r.data.left(4), hex("000000FF"));
    const QJsonObject read = readOne(r, KAVInfo::Dial);
    QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
    QCOMPARE(slotsOf(read).size(), 255);
}

// Checks the first header bytes for a readable target. An empty date and an impossible 2025-02-30
// must both produce the same fallback bytes.
void TestClockAreas::timerTarget()
{
    auto item = timerItem(QStringLiteral("1111"), false);
    QCOMPARE(render(item.get(), QSize(200, 30), 0).data.left(12), hex("000A013A3B171F0C0319010F"));
    // A target that does not read: 2000-01-01 00:00:00, a Saturday.
    item->setTimerTargetDate(QString());
    QCOMPARE(render(item.get(), QSize(200, 30), 0).data.left(10), hex("000A0100000001010600"));
    item->setTimerTargetDate(QStringLiteral("2025-02-30"));
    QCOMPARE(render(item.get(), QSize(200, 30), 0).data.left(10), hex("000A0100000001010600"));
}

// digitCodes lists only the non-zero slot codes, in summary order. 123 days and 5 hours give five
// digits (three plus two), 100 accumulated hours give three, and 2 d 3 h 4 m 5 s give seven.
void TestClockAreas::timerCodes_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("accumulate");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<int>>("digitCodes");
    const QDateTime target(QDate(2025, 12, 31), QTime(23, 59, 58), Qt::LocalTime);
    // 123 days and 5 hours before the target.
    QTest::newRow("days and hours") << "1100" << false << target.addSecs(-(123 * 86400 + 5 * 3600))
                                    << "" << QList<int>{34, 33, 32, 31, 30};
    QTest::newRow("accumulated hours") << "0100" << true << target.addSecs(-100 * 3600) << "T"
                                       << QList<int>{43, 42, 41};
    QTest::newRow("all units") << "1111" << false << target.addSecs(-(2 * 86400 + 3 * 3600 + 4 * 60 + 5))
                               << "" << QList<int>{32, 31, 30, 29, 28, 27, 26};
}

// setFixed moves the clock to the row's instant before rendering, so the writer sees the intended
// time to the target. cleanup resets it.
void TestClockAreas::timerCodes()
{
    QFETCH(QString, units);
    QFETCH(bool, accumulate);
    QFETCH(QDateTime, now);
    QFETCH(QString, title);
    QFETCH(QList<int>, digitCodes);
    KAVClock::setFixed(now);
    auto item = timerItem(units, accumulate, title);
    const Rendered r = render(item.get(), QSize(300, 30), 0);
    const QJsonObject read = readOne(r, KAVInfo::Timer);
    QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
    QList<int> digits;
    int zeros = 0;
    for (const int c : codesOf(read)) {
        if (c == 0)
            ++zeros;
        else
            digits << c;
    }
    QCOMPARE(digits, digitCodes);
    // The title and each caption character are code 0; one digit set in all.
    QVERIFY(zeros >= (title.isEmpty() ? 0 : 1));
    QCOMPARE(setSizes(read).count(10), 1);
    // Bytes 12 and 13 hold the slot count, high byte first: 0x00 0x0A would mean 10 slots.
    QCOMPARE(int(r.data.at(12)) * 256 + uchar(r.data.at(13)), codesOf(read).size());
}

// The header gives two slots, which the peer reads as codes 68 and 69 with glyph sets of 12 and
// 30. The lunar values [1, 1] pick what the peer composes.
void TestClockAreas::lunar()
{
    auto item = clockItem(KAVInfo::Lunar);
    const Rendered r = render(item.get(), QSize(120, 30), 0);
    QCOMPARE(r.data.left(4), hex("00000002"));
    QCOMPARE(r.data.mid(28, 4), hex("00000044"));
    const QJsonObject read = readOne(r, KAVInfo::Lunar, 0, {{QStringLiteral("lunar"), QJsonArray{1, 1}}});
    QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
    QCOMPARE(codesOf(read), (QList<int>{68, 69}));
    QCOMPARE(setSizes(read), (QList<int>{12, 30}));
}

// Compares the slot codes with the pieces of a drawer laid out on the same area. A piece of code 0
// keeps slot code 0, and each other piece takes the next variable number from 300. Pieces coded 0,
// 1, 0, 2 give 0, 300, 0, 301.
void TestClockAreas::sensorSetsAndVariables()
{
    for (const bool oneColour : {true, false}) {
        auto item = sensorItem(true, oneColour ? kRed : kGreen);
        LEDImageDrawer drawer(true, nullptr);
        drawer.calculateLayout(item.get(), 200, 40, 0);
        const QVector<LEDTextPiece> pieces = drawer.sensorPieces;
        const Rendered r = render(item.get(), QSize(200, 40), 0, 0, QStringLiteral("0-0-0"), 300);
        const QJsonObject read = readOne(r, KAVInfo::Sensor);
        QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
        const QList<int> codes = codesOf(read);
        QCOMPARE(codes.size(), pieces.size());
        int v = 300;
        bool sawSign = false;
        for (int i = 0; i < pieces.size(); ++i) {
            QCOMPARE(codes.at(i), pieces.at(i).pieceCode == 0 ? 0 : v++);
            // Pieces coded 2 are the sign, whose glyph set must hold exactly two glyphs.
            if (pieces.at(i).pieceCode == 2) {
                sawSign = true;
                const int set = slotsOf(read).at(i).toObject().value(QStringLiteral("set")).toInt();
                QCOMPARE(glyphsOf(read, set).size(), 2);
            }
        }
        QVERIFY(sawSign);
        // One shared eleven-glyph set when humidity is red, and two when it is green.
        QCOMPARE(setSizes(read).count(11), oneColour ? 1 : 2);
    }
}

// A self-defined text piece gets one glyph per text and turns like every other slot.
void TestClockAreas::sensorSelfDefinedTexts()
{
    // Entries 9 and 10 of the parameter list are written, so the list is first padded to at least
    // 11 entries. Entry 10 holds two level texts joined by the resource's separators.
    auto item = clockItem(KAVInfo::Sensor);
    item->setSensorType(KAVSensorPara::ModbusSlave);
    const KAVResource *res = KAVResource::instance();
    const QString d = res->sensorSelfDefinedStringSeparator();
    QStringList e = item->sensorClassList();
    while (e.size() < 11)
        e << QString();
    e[9] = QStringLiteral("2");
    e[10] = QStringList{QStringList{"1", "0", "1", "10", "Low"}.join(d),
                        QStringList{"0", "10", "1", "99", "Higher"}.join(d)}
                .join(res->sensorSelfDefinedSeparator());
    item->setSensorPara(e.join(res->sensorParaSeparator()));
    item->setXAlign(2);
    // Variable numbering starts at 300, so codes.last() is the number the values below must name.
    const Rendered first = render(item.get(), QSize(200, 40), 0, 0, QStringLiteral("0-0-0"), 300);
    const QJsonObject upright = readOne(first, KAVInfo::Sensor);
    QVERIFY2(!upright.contains(QStringLiteral("error")), qPrintable(upright.value(QStringLiteral("error")).toString()));
    QVERIFY(setSizes(upright).contains(2));
    // The self-defined texts are the last piece and take the last variable.
    const QList<int> codes = codesOf(upright);
    QCOMPARE(codes.last(), *std::max_element(codes.begin(), codes.end()));
    QCOMPARE(glyphsOf(upright, setSizes(upright).lastIndexOf(2)).size(), 2);
    // Showing "Higher", the picture is the same on every turn.
    const QJsonObject values{{QStringLiteral("vars"), QJsonObject{{QString::number(codes.last()), 1}}}};
    QJsonArray cases;
    for (int turns = 0; turns < 4; ++turns)
        cases.append(caseOf(render(item.get(), QSize(200, 40), turns, 0, QStringLiteral("0-0-0"), 300),
                            KAVInfo::Sensor, turns, values));
    const QJsonArray read = readByPeer(cases);
    QCOMPARE(read.size(), 4);
    for (int turns = 1; turns < 4; ++turns)
        QCOMPARE(differingPixels(pictureOf(read.at(turns).toObject()), pictureOf(read.at(0).toObject())), 0);
}

// Looks up a block's first variable number by program and raw slot index. (0, 1) gives 256 and (1,
// 0) gives 260, while slot 0 of program 0 has no block and gives 0.
void TestClockAreas::firstVariableByRawSlot()
{
    QVector<GenerateData::CountRec> blocks(2);
    blocks[0] = {0, 1, 256, 4, {}};  // program 0, slot 1 (slot 0 empty)
    blocks[1] = {1, 0, 260, 3, {}};
    QCOMPARE(ClockAreaWriter::firstVariableOf(blocks, 0, 1), 256);
    QCOMPARE(ClockAreaWriter::firstVariableOf(blocks, 1, 0), 260);
    QCOMPARE(ClockAreaWriter::firstVariableOf(blocks, 0, 0), 0);
}

// Every row expects an identical picture on all turns. The only exception is the dial with hands
// at 7, 22 and 41, which allows up to 4 differing pixels.
void TestClockAreas::rotationInvariance_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QJsonObject>("values");
    QTest::addColumn<int>("tolerance");
    const QJsonObject when{{QStringLiteral("datetime"), QStringLiteral("2025-03-04 05:06:07")}};
    QTest::newRow("date") << int(KAVInfo::Date) << QSize(210, 36) << when << 0;
    QTest::newRow("lunar") << int(KAVInfo::Lunar) << QSize(64, 20)
                           << QJsonObject{{QStringLiteral("lunar"), QJsonArray{2, 5}}} << 0;
    QTest::newRow("sensor") << int(KAVInfo::Sensor) << QSize(200, 40)
                            << QJsonObject{{QStringLiteral("vars"), QJsonObject{{QStringLiteral("1"), 7}, {QStringLiteral("2"), 3}}}} << 0;
    QTest::newRow("timer") << int(KAVInfo::Timer) << QSize(240, 30)
                           << QJsonObject{{QStringLiteral("timer"), QJsonObject{{QStringLiteral("d"), 123}, {QStringLiteral("h"), 4}, {QStringLiteral("m"), 56}, {QStringLiteral("s"), 7}}}} << 0;
    for (const int p : {0, 15, 30, 45})
        QTest::newRow(qPrintable(QStringLiteral("dial hands at %1").arg(p)))
            << int(KAVInfo::Dial) << QSize(80, 80)
            << QJsonObject{{QStringLiteral("hands"), QJsonArray{p, p, p}}} << 0;
    QTest::newRow("dial not square") << int(KAVInfo::Dial) << QSize(100, 60)
                                     << QJsonObject{{QStringLiteral("hands"), QJsonArray{0, 15, 30}}} << 0;
    QTest::newRow("dial other positions") << int(KAVInfo::Dial) << QSize(80, 80)
                                          << QJsonObject{{QStringLiteral("hands"), QJsonArray{7, 22, 41}}} << 4;
}

// Composed from the data of a screen turned 0°, 90°, 180° and 270° and turned back, the
// controller's picture is the same.
void TestClockAreas::rotationInvariance()
{
    QFETCH(int, type);
    QFETCH(QSize, area);
    QFETCH(QJsonObject, values);
    QFETCH(int, tolerance);
    std::unique_ptr<KAVInfo> item;
    // Date items show a title, date, time and week with the time in green. Dials add date and week
    // styles with their own fonts. Lunar falls to the default item.
    switch (type) {
    case KAVInfo::Date:
        item = dateItem(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"), 0, kGreen);
        item->setContent(QStringLiteral("T"));
        break;
    case KAVInfo::Sensor:
        item = sensorItem(true, kGreen);
        break;
    case KAVInfo::Timer:
        item = timerItem(QStringLiteral("1111"), false, QStringLiteral("Go"));
        break;
    case KAVInfo::Dial:
        item = clockItem(type);
        item->setDialDateStyle(8);
        item->setDialWeekStyle(2);
        item->setDialDateFontFamily(hei());
        item->setDialWeekFontFamily(hei());
        item->setDialDateFontSize(9);
        item->setDialWeekFontSize(10);
        break;
    default:
        item = clockItem(type);
        break;
    }
    // insert replaces the row's "vars" for sensors. Numbering starts at 1 (the last render
    // argument), so the keys "1", "2", "3" and "5" name variable slots.
    if (type == KAVInfo::Sensor)
        values.insert(QStringLiteral("vars"), QJsonObject{{QStringLiteral("1"), 1}, {QStringLiteral("2"), 7}, {QStringLiteral("3"), 4}, {QStringLiteral("5"), 2}});
    // Dials show a date and a week, so the peer is also given the instant.
    if (type == KAVInfo::Dial)
        values.insert(QStringLiteral("datetime"), QStringLiteral("2025-03-04 05:06:07"));
    QJsonArray cases;
    // The same item, rendered on the same area at 0 to 3 quarter turns, forms four cases in one
    // peer request.
    for (int turns = 0; turns < 4; ++turns)
        cases.append(caseOf(render(item.get(), area, turns, 0, QStringLiteral("0-0-0"), 1), type,
                            turns, values));
    // Only when SORVANE_CLOCK_SHEET is set, a preview drawn by a second drawer and the peer's
    // picture sheet are saved under that directory, named by the data tag. The comparisons do not
    // depend on it.
    const QString sheet = qEnvironmentVariable("SORVANE_CLOCK_SHEET");
    if (!sheet.isEmpty()) {
        LEDImageDrawer preview(false, nullptr);
        QImage drawn;
        preview.drawArea(QRect(QPoint(0, 0), area), item.get(), QStringLiteral("0-0-0-K)H(V-0"),
                         QStringLiteral("0-0-0"), QString(), 1000, 1000, &drawn);
        drawn.save(sheet + QStringLiteral("/%1-preview.png").arg(QTest::currentDataTag()));
    }
    const QJsonArray read = readByPeer(
        cases, sheet.isEmpty() ? QString() : sheet + QStringLiteral("/%1.png").arg(QTest::currentDataTag()));
    QCOMPARE(read.size(), 4);
    const QImage upright = pictureOf(read.at(0).toObject());
    QVERIFY2(!upright.isNull(), qPrintable(read.at(0).toObject().value(QStringLiteral("error")).toString()));
    // Something is shown.
    int lit = 0;
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            lit += upright.pixel(x, y) != qRgb(0, 0, 0);
    QVERIFY(lit > 20);
    for (int turns = 1; turns < 4; ++turns) {
        const QJsonObject r = read.at(turns).toObject();
        QVERIFY2(!r.contains(QStringLiteral("error")), qPrintable(r.value(QStringLiteral("error")).toString()));
        QRect where;
        // A size mismatch gives -1, which the range check rejects like too many differences.
        const int differ = differingPixels(pictureOf(r), upright, &where);
        QVERIFY2(differ >= 0 && differ <= tolerance,
                 qPrintable(QStringLiteral("%1 quarter turns: %2 pixels differ in (%3, %4) %5 x %6")
                                .arg(turns).arg(differ).arg(where.x()).arg(where.y())
                                .arg(where.width()).arg(where.height())));
    }
}

// A screen holding captions and every clock kind generates, and the reader walks every clock area's data.
void TestClockAreas::screenOfEveryKindReadsBack()
{
    using namespace renderfixtures;
    // A 256x128 screen using the same channel and grey indexes as render(). Each area is 64x64 at
    // ((i % 4) * 64, (i / 4 % 2) * 64), so i = 5 lands at (64, 64). A new program starts every
    // eighth area, so these six share one.
    std::unique_ptr<KAVScreen> screen(renderfixtures::screen(256, 128, 2, 7));
    // Captions and the clock kinds: the other kinds' data are built elsewhere.
    const QList<int> types{KAVInfo::Caption, KAVInfo::Dial, KAVInfo::Date, KAVInfo::Timer,
                           KAVInfo::Lunar, KAVInfo::Sensor};
    KAVProgram *p = nullptr;
    for (int i = 0; i < types.size(); ++i) {
        if (i % 8 == 0)
            p = program(screen.get());
        const int type = types.at(i);
        KAVRect *r = area(p, type, QRect((i % 4) * 64, (i / 4 % 2) * 64, 64, 64));
        KAVInfo *info = add(r, item(type));
        info->setFontFamily(hei());
    }
    GenerateData generator;
    // Builds the whole play data and lets the reader walk it. The five clock items fall in area
    // kinds 2, 3, 5 and 6, and each must carry a non-empty clock object.
    generator.generate(screen.get(), QByteArray(), false, false);
    bool ok = false;
    const QJsonObject summary = testsupport::readPlayData(generator.data, {}, &ok);
    QVERIFY(ok);
    int clocks = 0;
    QStringList lines;
    for (const QJsonValue &prog : summary.value(QStringLiteral("programs")).toArray()) {
        for (const QJsonValue &a : prog.toObject().value(QStringLiteral("areas")).toArray()) {
            const QJsonObject area = a.toObject();
            const int kind = area.value(QStringLiteral("kind")).toInt();
            for (const QJsonValue &it : area.value(QStringLiteral("items")).toArray()) {
                const QJsonObject clock = it.toObject().value(QStringLiteral("clock")).toObject();
                if (kind == 2 || kind == 3 || kind == 5 || kind == 6) {
                    QVERIFY2(!clock.isEmpty(), qPrintable(QStringLiteral("area kind %1").arg(kind)));
                    ++clocks;
                }
                lines << QStringLiteral("kind %1: %2").arg(kind).arg(
                    QString::fromUtf8(QJsonDocument(clock).toJson(QJsonDocument::Compact)));
            }
        }
    }
    QCOMPARE(clocks, 5);
    // With SORVANE_CLOCK_SHEET set, the per-item clock summaries are written as text beside the
    // pictures.
    const QString keep = qEnvironmentVariable("SORVANE_CLOCK_SHEET");
    if (!keep.isEmpty()) {
        QFile summaryFile(keep + QStringLiteral("/screen-summary.txt"));
        if (summaryFile.open(QIODevice::WriteOnly))
            summaryFile.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
}

// One row for each sensor kind 0 to 5 with its default class, plus an eight-in-one row whose
// second class gets two custom levels.
void TestClockAreas::sensorSlotsNameTheRecordPositions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("classLevels"); // eight-in-one: levels of a second, custom class
    for (int kind = 0; kind < 6; ++kind)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind << QString();
    const QString d = KAVResource::instance()->sensorSelfDefinedStringSeparator();
    QTest::newRow("eight-in-one, custom class")
        << int(KAVSensorPara::EightInOne)
        << QStringList{QStringList{"1", "0", "0", "10", "Low"}.join(d),
                       QStringList{"1", "10", "1", "99", "High"}.join(d)}
               .join(KAVResource::instance()->sensorSelfDefinedSeparator());
}

// The variable numbers of a sensor area's glyph slots are the position numbers that its
// display records name. The area under test lies in the second program behind an empty
// slot 0, after a counter area of the first program, so its numbers do not start at 256.
void TestClockAreas::sensorSlotsNameTheRecordPositions()
{
    QFETCH(int, kind);
    QFETCH(QString, classLevels);
    using namespace renderfixtures;
    // Program 1 holds a kind-1 sensor area that takes the first numbers. Program 2 gets a caption
    // in slot 0 and the tested sensor in slot 1. Deleting slot 0 then leaves it empty, which the
    // check after setup confirms.
    std::unique_ptr<KAVScreen> s(screen(192, 64, 2, 7));
    auto sensorOf = [](int k) {
        auto i = clockItem(KAVInfo::Sensor);
        i->setSensorType(k);
        return i.release();
    };
    add(area(program(s.get()), KAVInfo::Sensor, QRect(0, 0, 96, 16)), sensorOf(1));
    KAVProgram *p = program(s.get());
    area(p, KAVInfo::Caption, QRect(0, 0, 32, 16));
    KAVInfo *tested = add(area(p, KAVInfo::Sensor, QRect(0, 16, 192, 32)), sensorOf(kind));
    p->deleteRect(0);
    // Rewrites fields 1, 5 and 6 of class entry 2 with the custom levels. setSensorPara must
    // accept the result, or the row would test the default class.
    if (!classLevels.isEmpty()) {
        const KAVResource *res = KAVResource::instance();
        QStringList e = tested->sensorClassList();
        QStringList cls = e[2].split(res->sensorClassSeparator());
        cls[1] = QStringLiteral("1");
        cls[5] = QStringLiteral("2");
        cls[6] = classLevels;
        e[2] = cls.join(res->sensorClassSeparator());
        QVERIFY(tested->setSensorPara(e.join(res->sensorParaSeparator())));
    }
    QVERIFY(!p->rect(0) && p->rect(1) && p->rect(1)->infos.first() == tested);

    GenerateData generator;
    generator.generate(s.get(), QByteArray(), false, false);
    bool ok = false;
    const QJsonObject summary = testsupport::readPlayData(generator.data, {}, &ok);
    QVERIFY(ok);
    const QJsonArray programs = summary.value(QStringLiteral("programs")).toArray();
    QCOMPARE(programs.size(), 2);
    // The non-zero codes of each program's first area, one set per program.
    QList<QSet<int>> codes;
    for (const QJsonValue &prog : programs) {
        const QJsonObject area =
            prog.toObject().value(QStringLiteral("areas")).toArray().at(0).toObject();
        QSet<int> numbers;
        const QJsonObject clock = area.value(QStringLiteral("items")).toArray().at(0).toObject()
                                      .value(QStringLiteral("clock")).toObject();
        for (const QJsonValue &c : clock.value(QStringLiteral("codes")).toArray())
            if (c.toInt() != 0)
                numbers.insert(c.toInt());
        codes << numbers;
    }
    // Every "g=" number in the reader's tree is a position some display record names.
    const QString tree = summary.value(QStringLiteral("tree")).toString();
    QSet<int> named;
    QRegularExpressionMatchIterator g = QRegularExpression(QStringLiteral("g=(\\d+)")).globalMatch(tree);
    while (g.hasNext())
        named.insert(g.next().captured(1).toInt());
    // The counter's numbers run from 256; the tested area's follow them without a gap.
    const int counterPositions = codes.at(0).size();
    QVERIFY(counterPositions > 0 && !codes.at(1).isEmpty());
    for (int n = 0; n < counterPositions; ++n)
        QVERIFY(codes.at(0).contains(256 + n));
    // The tested numbers follow the first program's without a gap. If that area has 4 positions,
    // 256 to 259, the tested area starts at 260.
    for (int n = 0; n < codes.at(1).size(); ++n)
        QVERIFY2(codes.at(1).contains(256 + counterPositions + n),
                 qPrintable(tree));
    // Together the two areas' numbers must equal exactly the named positions. A custom class must
    // also produce a level record in the tree.
    QCOMPARE(codes.at(0) + codes.at(1), named);
    QVERIFY(classLevels.isEmpty() || tree.contains(QLatin1String("level g=")));
}

QTEST_MAIN(TestClockAreas)
#include "tst_clockareas.moc"

