/*
 * Tests LEDImageProvider::requestImage on two kinds of id: "split-" ids, drawn as 128 x 64 outline
 * thumbnails, and ids joined by kSep, which ask for a 320 x 64 preview or go on to a drawer.
 * Thumbnails are checked against rectangles from the rectsplit.py peer process, outlined here by
 * drawOutline and compared pixel for pixel, with firstDifference naming the first mismatch.
 * Malformed ids must give an all-black picture of their kind's size. Requests made off the test's
 * own thread must give null images and exactly one warning, which WarningCounter's message handler
 * counts.
 */
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThread>

#include "render/LEDImageProvider.h"
#include "support/TestSupport.h"

namespace {

// QImage::pixel on ARGB32 returns alpha as well, so comparisons with these constants also require
// full opacity.
const QRgb kBlack = 0xff000000;
const QRgb kWhite = 0xffffffff;
// What a size the provider leaves alone still reads.
const QSize kUnset(-7, -7);

// The outline a 1-pixel pen gives a rectangle: its columns l and l + w and its rows t and
// t + h over the closed ranges, clipped to the picture; a rectangle of no extent has none.
// The outline of (l, t, w, h) one pixel wide, its right and bottom sides at l + w and t + h,
// kept on the picture's last column and row when they would fall past it.
void drawOutline(QImage *image, int l, int t, int w, int h)
{
    // Only a rectangle with both sides 0 is skipped; one with just w == 0 still draws a vertical
    // line at x = l, because right then equals l.
    if (w == 0 && h == 0)
        return;
    // Drops pixels off the picture, so coordinates that scaling pushes negative or past the edge
    // are ignored rather than written.
    auto set = [image](int x, int y) {
        if (x >= 0 && y >= 0 && x < image->width() && y < image->height())
            image->setPixel(x, y, kWhite);
    };
    // Example: l = 0, w = 128 on a 128-wide picture gives right = min(128, 127) = 127, which is
    // what the "right side on the last column" row of edgeCases expects.
    const int right = std::min(l + w, image->width() - 1);
    const int bottom = std::min(t + h, image->height() - 1);
    // Both loops run over closed ranges, so an unclipped side of width w covers w + 1 pixels.
    for (int x = l; x <= right; ++x) {
        set(x, t);
        set(x, bottom);
    }
    for (int y = t; y <= bottom; ++y) {
        set(l, y);
        set(right, y);
    }
}

// Builds the failure text for QVERIFY2: the number of differing pixels and the first one in row
// order, both colours as 8 hex digits.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    // Checked first because the pixel loop reads expected at actual's coordinates and needs both
    // images to match in shape.
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return QStringLiteral("size or format differs");
    int count = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) == expected.pixel(x, y))
                continue;
            // Only the first difference is recorded, but counting continues over the whole image.
            if (count++ == 0)
                first = QStringLiteral("(%1, %2) is %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                            .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return QStringLiteral("%1 pixels differ, first %2").arg(count).arg(first);
}

// Returns true for an image with no pixels.
bool allBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kBlack)
                return false;
    return true;
}

// Counts the provider's warnings while it lives; other messages go on as before.
class WarningCounter
{
public:
    // The handler is a plain function, so the previous handler and the count live in statics; the
    // destructor puts the previous handler back.
    WarningCounter() { s_previous = qInstallMessageHandler(&WarningCounter::handle); }
    ~WarningCounter() { qInstallMessageHandler(s_previous); }
    int count() const
    {
        // The mutex is needed because the handler runs on whichever thread logs, here the loader
        // thread, while count() is read from the test thread.
        QMutexLocker lock(&s_mutex);
        return s_count;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("ledimage:"))) {
            QMutexLocker lock(&s_mutex);
            ++s_count;
            return;
        }
        // Messages that are not the provider's warnings go to the handler installed before, so
        // their output is unchanged.
        s_previous(type, context, text);
    }
    static QtMessageHandler s_previous;
    static QMutex s_mutex;
    static int s_count;
};
QtMessageHandler WarningCounter::s_previous = nullptr;
QMutex WarningCounter::s_mutex;
int WarningCounter::s_count = 0;

const QString kSep = QStringLiteral("-K)SP(V-");

} // namespace

class TestProvider : public QObject
{
    Q_OBJECT

private slots:
    void edgeCases_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QSize>("imageSize");
        // "reported" is what the size argument holds after the call; kUnset means the provider
        // must not write it.
        QTest::addColumn<QSize>("reported");
        QTest::addColumn<QPoint>("white"); // (-1, -1): no white pixel expected
        QTest::addColumn<QPoint>("black");

        const QPoint none(-1, -1);
        QTest::newRow("split with six fields: plain black")
            << "split-256-64-0-0-1" << false << QSize(128, 64) << QSize(128, 64) << none
            << QPoint(0, 0);
        // Border 3 on a 256-wide screen: the one area starts at x = 3, drawn at x = 1.
        QTest::newRow("256-wide screen halves x")
            << "split-256-64-3-0-1-5" << false << QSize(128, 64) << kUnset << QPoint(1, 3)
            << QPoint(0, 3);
        // Scaled by 128 / 256 = 0.5, the area's left edge at 3 becomes 1 and its 250 columns
        // become 125, so its right side falls on 126 and column 127 stays black.
        QTest::newRow("256-wide screen: right edge at 1 + 250 / 2")
            << "split-256-64-3-0-1-5" << false << QSize(128, 64) << kUnset << QPoint(126, 3)
            << QPoint(127, 3);
        // An area down to the screen's bottom and right edges: its outline closes on the
        // thumbnail's last row and column.
        QTest::newRow("bottom side on the last row")
            << "split-128-64-0-0,1-0-1" << false << QSize(128, 64) << kUnset << QPoint(3, 63)
            << QPoint(3, 62);
        QTest::newRow("right side on the last column")
            << "split-128-64-0-0,1-0-1" << false << QSize(128, 64) << kUnset << QPoint(127, 3)
            << QPoint(126, 3);
        // A four-field id gives a black 320 x 64 picture and writes that size.
        QTest::newRow("preview with four fields: black 320 x 64")
            << "7" + kSep + "0" + kSep + "2" + kSep + "0" << false << QSize(320, 64)
            << QSize(320, 64) << none << QPoint(319, 63);
        // No screen answers handle 7, so the drawer has nothing: a null image, size 0 x 0.
        QTest::newRow("nonce beginning with ')' goes to the drawer")
            << "7" + kSep + "0" + kSep + "2" + kSep + "0" + kSep + ")4711" << true << QSize(0, 0)
            << QSize(0, 0) << none << none;
        // Any fifth field, even an empty one, sends the id to the drawer; with no screen behind
        // the handle, the result is null and the reported size is 0 x 0.
        QTest::newRow("plain nonce goes to the drawer")
            << "7" + kSep + "0" + kSep + "2" + kSep + "0" + kSep + "4711" << true << QSize(0, 0)
            << QSize(0, 0) << none << none;
        QTest::newRow("handle 0 names no screen")
            << "0" + kSep + "0" + kSep + "0" + kSep + "0" + kSep + "1" << true << QSize(0, 0)
            << QSize(0, 0) << none << none;
        QTest::newRow("empty nonce is still a fifth field")
            << "7" + kSep + "0" + kSep + "2" + kSep + "0" + kSep << true << QSize(0, 0) << QSize(0, 0)
            << none << none;
    }

    void edgeCases()
    {
        QFETCH(QString, id);
        QFETCH(bool, null);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, reported);
        QFETCH(QPoint, white);
        QFETCH(QPoint, black);

        LEDImageProvider provider;
        QSize size = kUnset;
        // The requested 40 x 20 has no effect: every expected size above differs from it.
        const QImage image = provider.requestImage(id, &size, QSize(40, 20));
        QCOMPARE(image.isNull(), null);
        QCOMPARE(image.size(), imageSize);
        QCOMPARE(size, reported);
        // Format is checked only for non-null pictures.
        if (!null)
            QCOMPARE(image.format(), QImage::Format_ARGB32);
        // Pixel checks are skipped when the row gives x = -1.
        if (white.x() >= 0)
            QCOMPARE(image.pixel(white), kWhite);
        if (black.x() >= 0)
            QCOMPARE(image.pixel(black), kBlack);
        // Asking without a size pointer gives the same picture.
        QCOMPARE(provider.requestImage(id, nullptr, QSize()), image);
    }

    // Thumbnails against rectangles an independent peer computes, scaled here by
    // truncating x * (128 / width) and y * (64 / height), outlined with plain loops.
    void splitThumbnails()
    {
        QStringList ids;
        // Appends count ids; for example ("split-128-64-0-0,1-", 6, "1") gives
        // split-128-64-0-0,1-0-1 through split-128-64-0-0,1-5-1.
        auto variants = [&ids](const QString &prefix, int count, const QString &nonce) {
            for (int k = 0; k < count; ++k)
                ids << prefix + QString::number(k) + QLatin1Char('-') + nonce;
        };
        ids << "split-256-64-3-0-1-5";
        variants("split-128-64-0-0,1-", 6, "1");
        variants("split-128-64-2-0,1,4-", 6, "9");
        variants("split-128-64-0-0,1,4,6-", 9, "3");
        variants("split-64-32-1-0,1-", 6, "3"); // scaled up twice
        variants("split-97-41-2-0,1,4-", 6, "1");
        variants("split-320-96-4-3.40.16.1,0,1-", 4, "7");
        variants("split-1000-64-0-2.3.16,0-", 2, "1"); // a strip 0 wide once scaled
        variants("split-4096-2048-8-0,1,4,6-", 9, "1");
        variants("split-333-111-0-11.50.20,9,9,10-", 4, "8");
        ids << "split-2147483647-2147483647-0-0,1-0-1"
            << "split-2147483647-2147483647-0-2.1.1,0-0-1"
            << "split-1000-1000-495-0,1,4,6-2-1"; // areas of no extent once scaled: no outline
        // Well-formed sizes the division refuses: black, and size left alone.
        ids << "split-100-50-0-0,1-9-1" << "split-100-50-60-0-0-1" << "split-100-50-0-2.200.16-0-1"
            << "split-100-50-0-0,1,4,6,7-0-1" << "split-100-50-0-12-0-1";

        // The peer gets all ids in one run, one per line, and answers one JSON line per id in the
        // same order, holding "ok" and, when divided, "lists" of [x, y, w, h] arrays.
        bool ok = false;
        const QByteArray out =
            testsupport::runPeer("rectsplit.py", {"parse"}, ids.join('\n').toUtf8() + '\n', &ok);
        QVERIFY(ok);
        // trimmed() drops the final newline, so no empty last line is counted against ids.size().
        const QList<QByteArray> lines = out.trimmed().split('\n');
        QCOMPARE(lines.size(), ids.size());

        LEDImageProvider provider;
        int outlined = 0, refused = 0;
        for (int i = 0; i < ids.size(); ++i) {
            const QStringList fields = ids[i].split('-');
            // After splitting on '-', fields[1] and fields[2] are the screen's width and height;
            // split-64-32 gives sx = sy = 2.
            const double sx = 128.0 / fields[1].toInt();
            const double sy = 64.0 / fields[2].toInt();
            QImage expected(128, 64, QImage::Format_ARGB32);
            // A refused id expects this all-black picture unchanged.
            expected.fill(kBlack);
            const QJsonObject peer = QJsonDocument::fromJson(lines[i]).object();
            const bool divided = peer.value("ok").toBool();
            if (divided) {
                for (const QJsonValue &list : peer.value("lists").toArray()) {
                    for (const QJsonValue &rv : list.toArray()) {
                        const QJsonArray r = rv.toArray();
                        // int() truncates toward zero; x = 3 on a 256-wide screen gives int(1.5) =
                        // 1.
                        drawOutline(&expected, int(r[0].toDouble() * sx), int(r[1].toDouble() * sy),
                                    int(r[2].toDouble() * sx), int(r[3].toDouble() * sy));
                    }
                }
            }
            QSize size = kUnset;
            // The requested 300 x 300 is ignored; every thumbnail is 128 x 64.
            const QImage actual = provider.requestImage(ids[i], &size, QSize(300, 300));
            QVERIFY2(actual == expected,
                     qPrintable(ids[i] + ": " + firstDifference(actual, expected)));
            // Well-formed split ids never write the size, whether drawn or refused; only malformed
            // ones do (see malformedIds).
            QVERIFY2(size == kUnset, qPrintable(ids[i]));
            (divided ? outlined : refused) += 1;
        }
        // The list holds 61 ids, so with exactly 5 refused, 56 must be outlined; this keeps the
        // comparisons from passing on all-black pictures alone.
        QVERIFY(outlined > 50);
        QCOMPARE(refused, 5);
    }

    void malformedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("expected");
        // Ids starting with "split-" fall back to the thumbnail size and all others to the preview
        // size; the prefix is matched case-sensitively and must include its dash.
        const QSize thumb(128, 64), preview(320, 64);

        QTest::newRow("split: nothing after the prefix") << "split-" << thumb;
        QTest::newRow("split: six fields") << "split-256-64-0-0-1" << thumb;
        QTest::newRow("split: eight fields") << "split-256-64-0-0-1-7-9" << thumb;
        QTest::newRow("split: negative width") << "split--256-64-0-0-1-7" << thumb;
        QTest::newRow("split: width 0") << "split-0-64-0-0-1-7" << thumb;
        QTest::newRow("split: height 0") << "split-256-0-0-0-1-7" << thumb;
        QTest::newRow("split: both 0") << "split-0-0-0-0-0-7" << thumb;
        QTest::newRow("split: width +0") << "split-+0-64-0-0-0-7" << thumb;
        QTest::newRow("split: empty width") << "split--64-0-0-0-7" << thumb;
        QTest::newRow("split: empty height") << "split-256--0-0-0-7" << thumb;
        QTest::newRow("split: width not a number") << "split-abc-64-0-0-0-7" << thumb;
        QTest::newRow("split: height not a number") << "split-256-6x4-0-0-0-7" << thumb;
        // 2147483648 is one past the largest int.
        QTest::newRow("split: width past int") << "split-2147483648-64-0-0-0-7" << thumb;

        QTest::newRow("preview: empty id") << "" << preview;
        QTest::newRow("preview: one field") << "12" << preview;
        QTest::newRow("preview: three fields") << "1" + kSep + "0" + kSep + "0" << preview;
        QTest::newRow("preview: four fields") << "1" + kSep + "0" + kSep + "0" + kSep + "0" << preview;
        QTest::newRow("preview: six fields")
            << "1" + kSep + "0" + kSep + "0" + kSep + "0" + kSep + "5" + kSep + "6" << preview;
        QTest::newRow("preview: 'split' without its dash") << "split" << preview;
        QTest::newRow("preview: prefix in capitals") << "SPLIT-256-64-0-0-0-7" << preview;
    }

    void malformedIds()
    {
        QFETCH(QString, id);
        QFETCH(QSize, expected);
        LEDImageProvider provider;
        QSize size = kUnset;
        // The requested 17 x 9 has no effect; both the picture and the reported size are the
        // kind's default.
        const QImage image = provider.requestImage(id, &size, QSize(17, 9));
        QCOMPARE(image.size(), expected);
        QCOMPARE(size, expected);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // allBlack also requires opaque alpha, so a transparent fill would fail.
        QVERIFY(allBlack(image));
    }

    // An asynchronous Image asks from a loader thread: no picture, one warning however
    // often it asks, and the GUI thread is still served afterwards.
    void otherThreadGetsNothing()
    {
        LEDImageProvider provider;
        const QString split = "split-128-64-0-0,1-0-1";
        const QString preview = "4" + kSep + "0" + kSep + "0" + kSep + "0";
        // Served on the test's own thread first, to compare with after the loader thread's
        // attempts.
        const QImage served = provider.requestImage(split, nullptr, QSize());
        QVERIFY(!served.isNull());

        // Installed after the first request, so only the loader thread's warnings are counted.
        WarningCounter warnings;
        // Starting values that are not null and not 0 x 0 prove that the null results and 0 x 0
        // sizes come from the provider.
        QImage fromSplit(1, 1, QImage::Format_ARGB32), fromPreview(1, 1, QImage::Format_ARGB32);
        QSize splitSize = kUnset, previewSize = kUnset;
        // The thread is declared after warnings, so it is destroyed before the handler is put
        // back.
        QScopedPointer<QThread> thread(QThread::create([&] {
            fromSplit = provider.requestImage(split, &splitSize, QSize());
            fromPreview = provider.requestImage(preview, &previewSize, QSize());
            // A third request from the same thread still adds no second warning.
            provider.requestImage(split, nullptr, QSize());
        }));
        thread->start();
        // The 30-second bound makes a hang fail the test instead of blocking it.
        QVERIFY(thread->wait(30000));
        QVERIFY(fromSplit.isNull());
        QVERIFY(fromPreview.isNull());
        QCOMPARE(splitSize, QSize(0, 0));
        QCOMPARE(previewSize, QSize(0, 0));
        QCOMPARE(warnings.count(), 1);

        // Once the thread has finished, the test thread gets the same pixels as before and causes
        // no further warning.
        QCOMPARE(provider.requestImage(split, nullptr, QSize()), served);
        QCOMPARE(provider.requestImage(preview, nullptr, QSize()).size(), QSize(320, 64));
        QCOMPARE(warnings.count(), 1);
    }
};

SORVANE_TEST_MAIN(TestProvider)
#include "tst_provider.moc"
