/*
 * Renders a countdown timer item two ways and checks that they agree: through the preview drawer,
 * and through ClockAreaWriter's play data as the playdata.py peer composes it. The cases cover
 * every registered built-in font plus three named families, five pixel sizes, and one- or two-line
 * layouts. For each case the preview must give the expected count text, keep the count's rectangle
 * inside the drawn width, and light exactly as many pixels in that rectangle as its characters
 * light when drawn alone. All play-data requests then go to the peer in one batch, and each
 * decoded picture is compared with its preview pixel by pixel. Faults are collected so every case
 * reports before the single final comparison.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>

#include <memory>

#include "generate/ClockAreaWriter.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"

// A timer's count, in the preview and in the play data as the independent reader composes
// it, at many fonts and sizes: every glyph whole, inside its rectangle and the area, and
// the controller's picture the same as the preview.

namespace {

const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
// Given both to the writer and to the peer's request as "base", so the peer reads the data against
// the same value the writer used.
constexpr int kBase = 7000;

// Builds the timer every case draws. Only the family, the size and the two-line choice vary, so
// the expected count text is the same in every case.
std::unique_ptr<KAVInfo> timer(const QString &family, int size, bool twoLines)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Timer, renderfixtures::kLanguage);
    item->setFontFamily(family);
    item->setFontSize(size);
    item->setColor(QStringLiteral("#ffff00"));
    item->setContent(twoLines ? QStringLiteral("Go") : QString());
    item->setTimerType(1);
    item->setTimerShowUnit(QStringLiteral("1111"));
    item->setTimerUnitCaption(QStringLiteral("天-时-分-秒"));
    item->setTimerTargetDate(QStringLiteral("2025-03-08"));
    item->setTimerTargetTime(QStringLiteral("07:15:37"));
    item->setTimerMultiLine(twoLines);
    return item;
}

// Alpha is masked off: any non-black RGB counts as lit, because every canvas here starts black.
bool lit(QRgb p) { return (p & 0xffffff) != 0; }

// Bounds are inclusive, from top to bottom and from left to right. The caller keeps the rectangle
// inside the image, as the caller that intersects with drawn.rect() does.
int litCount(const QImage &image, const QRect &within)
{
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            n += lit(image.pixel(x, y));
    return n;
}

// Pixels of a character's ink, drawn alone with nothing to cut it.
int inkOf(QChar c, const QFont &font)
{
    // The room is four line heights, and the canvas is three rooms square with the baseline at
    // room + ascent. This leaves at least one room of margin around the glyph, so none of its ink
    // is clipped. For example, a height of 15 gives a room of 60, a 180×180 canvas and the pen at
    // x = 60.
    const QFontMetrics m(font);
    const int room = 4 * m.height();
    QImage canvas(3 * room, 3 * room, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.setFont(font);
    p.setPen(Qt::yellow);
    p.drawText(QPoint(room, room + m.ascent()), QString(c));
    p.end();
    return litCount(canvas, canvas.rect());
}

// The peer's "picture" holds one hex string per row with three bytes (R, G, B) per pixel. The
// function returns a null image when the row count or any row's length does not match the size.
QImage pictureOf(const QJsonObject &read, const QSize &size)
{
    const QJsonArray rows = read.value(QStringLiteral("picture")).toArray();
    if (rows.size() != size.height())
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y) {
        const QByteArray row = QByteArray::fromHex(rows.at(y).toString().toLatin1());
        if (row.size() != 3 * size.width())
            return QImage();
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(uchar(row[3 * x]), uchar(row[3 * x + 1]), uchar(row[3 * x + 2])));
    }
    return image;
}

} // namespace

class TimerTextTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::registerBuiltInFonts(); }
    // Runs before each test function, so every case counts from the same fixed moment.
    void init()
    {
        // 4 days, 2 hours, 9 minutes and 30 seconds before the target.
        KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime));
    }
    // Restores the real clock after each test function.
    void cleanup() { KAVClock::reset(); }

    void countGlyphsAreWhole()
    {
        // Registering again only to get the built-in family names; the three added families must
        // be installed on the machine.
        QStringList families = testsupport::registerBuiltInFonts();
        families << QStringLiteral("DejaVu Sans") << QStringLiteral("DejaVu Serif")
                 << QStringLiteral("Noto Sans CJK SC");
        struct Case
        {
            QString name;
            QSize size;
            QImage preview;
            QRect count;
        };
        QList<Case> cases;
        QJsonArray requests;
        QStringList faults;
        for (const QString &family : families) {
            for (const int px : {9, 12, 16, 24, 32}) {
                for (const bool twoLines : {false, true}) {
                    const QString name = QStringLiteral("%1 %2 px%3").arg(family).arg(px).arg(twoLines ? QStringLiteral(" two lines") : QString());
                    auto item = timer(family, px, twoLines);
                    // An area smaller than the count: its content decides the size.
                    const QSize area(10, 10);
                    LEDImageDrawer preview(false);
                    QImage drawn;
                    // The drawn image takes its size from the content rather than from the 10×10
                    // area. For that reason, both the request and the comparison use drawn's size.
                    QVERIFY(preview.drawTimer(QRect(QPoint(0, 0), area), item.get(), kNoBackground, &drawn));
                    // The count is taken as the last laid-out text and rectangle.
                    const QString count = preview.layoutTexts.last();
                    const QRect q = preview.layoutRects.last();
                    // From the fixed clock: 4 days, 2 hours, 9 minutes and 30 seconds. Hours,
                    // minutes and seconds have two digits each; days are not padded.
                    QCOMPARE(count, QStringLiteral("4天02时09分30秒"));
                    // Only the horizontal extent is checked against the image.
                    if (q.left() < 0 || q.right() >= drawn.width())
                        faults << QStringLiteral("%1: count rectangle %2..%3 outside the area 0..%4")
                                      .arg(name).arg(q.left()).arg(q.right()).arg(drawn.width() - 1);
                    int ink = 0;
                    // The expected ink is the sum of each character drawn alone in the preview's
                    // own font. A glyph that its rectangle or the image edge cuts shows fewer lit
                    // pixels than this sum.
                    for (const QChar c : count)
                        ink += inkOf(c, preview.textFont);
                    // Intersected so that litCount never reads outside the image.
                    const int shown = litCount(drawn, q.intersected(drawn.rect()));
                    if (shown != ink)
                        faults << QStringLiteral("%1: the preview shows %2 of the count's %3 ink pixels")
                                      .arg(name).arg(shown).arg(ink);

                    LEDImageDrawer sender(true);
                    // The writer draws with its own drawer, made with the other constructor flag,
                    // and writes the play data into data.
                    ClockAreaWriter writer(&sender, 2, 7);
                    QByteArray data;
                    QVERIFY(writer.render(kBase, item.get(), area.width(), area.height(), 0,
                                          QStringLiteral("0-0-0"), 0, data));
                    // The timer values repeat the fixed clock's difference, so that the peer
                    // composes the same count the preview drew.
                    requests.append(QJsonObject{
                        {QStringLiteral("hex"), QString::fromLatin1(data.toHex())},
                        {QStringLiteral("base"), kBase},
                        {QStringLiteral("C"), 3},
                        {QStringLiteral("G"), 8},
                        {QStringLiteral("kind"), int(KAVInfo::Timer)},
                        {QStringLiteral("width"), drawn.width()},
                        {QStringLiteral("height"), drawn.height()},
                        {QStringLiteral("turns"), 0},
                        {QStringLiteral("values"),
                         QJsonObject{{QStringLiteral("timer"),
                                      QJsonObject{{QStringLiteral("d"), 4}, {QStringLiteral("h"), 2},
                                                  {QStringLiteral("m"), 9}, {QStringLiteral("s"), 30}}}}}});
                    // Cases are kept in request order; the peer's answers are matched to them by
                    // index.
                    cases.append({name, drawn.size(), drawn, q});
                }
            }
        }
        bool ok = false;
        // One peer run for all cases; ok stays false if the run fails.
        const QByteArray out = testsupport::runPeer(
            QStringLiteral("playdata.py"), {QStringLiteral("clock")},
            QJsonDocument(QJsonObject{{QStringLiteral("cases"), requests}}).toJson(), &ok);
        QVERIFY(ok);
        const QJsonArray read = QJsonDocument::fromJson(out).array();
        QCOMPARE(read.size(), cases.size());
        // When set to a folder, a comparison picture is saved there for each case.
        const QString sheet = qEnvironmentVariable("SORVANE_TIMER_PICTURES");
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases.at(i);
            const QJsonObject r = read.at(i).toObject();
            // A case the peer could not read is recorded and skips the pixel comparison.
            if (r.contains(QStringLiteral("error"))) {
                faults << c.name + QStringLiteral(": ") + r.value(QStringLiteral("error")).toString();
                continue;
            }
            const QImage shown = pictureOf(r, c.size);
            const QImage preview = c.preview.convertToFormat(QImage::Format_RGB32);
            if (!sheet.isEmpty()) {
                // Preview on top and the peer's picture below, with a grey gap of two rows between
                // them, scaled by three. For example, a 40×16 case gives 40×34, saved as 120×102.
                QImage both(c.size.width(), 2 * c.size.height() + 2, QImage::Format_RGB32);
                both.fill(qRgb(90, 90, 90));
                QPainter p(&both);
                p.drawImage(0, 0, preview);
                p.drawImage(0, c.size.height() + 2, shown);
                p.end();
                both.scaled(both.size() * 3).save(sheet + QLatin1Char('/') + c.name + QStringLiteral(".png"));
            }
            // Only RGB is compared; the preview was converted to RGB32 above so that both images
            // are read the same way.
            int differing = 0;
            for (int y = 0; y < c.size.height(); ++y)
                for (int x = 0; x < c.size.width(); ++x)
                    differing += (preview.pixel(x, y) & 0xffffff) != (shown.pixel(x, y) & 0xffffff);
            if (differing != 0)
                faults << QStringLiteral("%1: the controller's picture differs from the preview in %2 pixels")
                              .arg(c.name).arg(differing);
        }
        // Every fault is printed before the one comparison, so a failing run lists all the cases.
        for (const QString &f : qAsConst(faults))
            qWarning("%s", qPrintable(f));
        QCOMPARE(faults.size(), 0);
    }
};

QTEST_MAIN(TimerTextTest)
#include "tst_timertext.moc"
