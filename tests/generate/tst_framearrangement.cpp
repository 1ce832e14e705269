/*
 * Checks GenerateData's effect remapping, its effect support table, frame arrangement and
 * rotation, and LEDImageDrawer's rotated copies, against the playdata.py peer and against worked
 * examples. Each test image has a distinct colour at every pixel, and its red channel encodes the
 * frame index. Images go to the peer as JSON grids of ARGB numbers. peer() sends a whole batch of
 * cases in one run, and reply i is compared with case i. A failed run yields an empty array, so
 * the size checks fail instead of the loops passing with nothing to compare.
 */
#include "generate/GenerateData.h"
#include "render/LEDImageDrawer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Sends the peer {"cases": [...]} with the command as its only argument and parses its output as a
// JSON array. If the run does not report success, the result is empty, and the callers' size
// checks catch that.
QJsonArray peer(const QString &command, const QJsonArray &cases)
{
    bool ok = false;
    const QByteArray out = testsupport::runPeer(
        QStringLiteral("playdata.py"), {command},
        QJsonDocument(QJsonObject{{QStringLiteral("cases"), cases}}).toJson(), &ok);
    return ok ? QJsonDocument::fromJson(out).array() : QJsonArray();
}

// n frames of w x fh (and extra rows below): every pixel differs, and red carries the
// frame's number, so a turned, mirrored or misplaced frame shows.
QImage frameImage(int w, int fh, int n, int extra = 0)
{
    // The image height is n frames plus the extra rows. Red is 20 + 40·(y / fh), so with fh 4, row
    // 9 gets red 100 (frame 2). The extra rows continue that count as if they were one more frame.
    QImage img(w, fh * n + extra, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(20 + 40 * (y / fh), 3 + 11 * x, 5 + 7 * (y % fh)));
    return img;
}

// Builds a row-major list of rows, with each pixel stored as its 32-bit ARGB value in a JSON
// double. A double holds any quint32 exactly, so nothing is lost on the way to the peer.
QJsonArray grid(const QImage &img)
{
    QJsonArray rows;
    for (int y = 0; y < img.height(); ++y) {
        QJsonArray row;
        for (int x = 0; x < img.width(); ++x)
            row.append(double(img.pixel(x, y)));
        rows.append(row);
    }
    return rows;
}

// The width comes from the first row. An empty reply gives a null image, which samePixels then
// treats as different from any real result.
QImage fromGrid(const QJsonArray &rows)
{
    if (rows.isEmpty())
        return QImage();
    QImage img(rows[0].toArray().size(), rows.size(), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QJsonArray row = rows[y].toArray();
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, quint32(row[x].toDouble()));
    }
    return img;
}

// Compares the size and then the ARGB value at every pixel. The image formats are not compared, so
// results in different formats can still match.
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// Frame k of an image of frames fw x fh stacked top to bottom.
QImage frame(const QImage &img, int k, int fh)
{
    // Returns band k at full width, covering rows k·fh through k·fh + fh − 1; for example, k 2
    // with fh 32 gives rows 64..95.
    return img.copy(0, k * fh, img.width(), fh);
}

} // namespace

class TestFrameArrangement : public QObject
{
    Q_OBJECT
private slots:
    void remapAndSupportsTables();
    void remapExamples();
    void arrangementMatchesPeer();
    void arrangementExamples();
    void noFrameHeightLeavesImage();
    void rotations();
};

// Every effect 0..26 on every area type 0..11 and mode 0..4, against the peer's tables.
void TestFrameArrangement::remapAndSupportsTables()
{
    // Builds 12 × 27 × 5 = 1620 remap cases and 12 × 27 = 324 support cases, all answered in two
    // peer runs.
    QJsonArray remapCases, supportCases;
    for (int type = 0; type <= 11; ++type) {
        for (int effect = 0; effect <= 26; ++effect) {
            for (int mode = 0; mode <= 4; ++mode)
                remapCases.append(QJsonArray{type, effect, mode});
            supportCases.append(QJsonArray{effect, type});
        }
    }
    const QJsonArray remapped = peer(QStringLiteral("remap"), remapCases);
    const QJsonArray supported = peer(QStringLiteral("supports"), supportCases);
    // The sizes are checked first, so an empty reply from a failed peer run fails here instead of
    // skipping the loops.
    QCOMPARE(remapped.size(), remapCases.size());
    QCOMPARE(supported.size(), supportCases.size());
    for (int i = 0; i < remapCases.size(); ++i) {
        const QJsonArray c = remapCases[i].toArray();
        // Remap cases are stored as [type, effect, mode], but supportsEffect takes (effect, type);
        // the index order differs between the two loops.
        QCOMPARE(GenerateData::remapEffect(c[0].toInt(), c[1].toInt(), c[2].toInt()),
                 remapped[i].toInt());
    }
    for (int i = 0; i < supportCases.size(); ++i) {
        const QJsonArray c = supportCases[i].toArray();
        QCOMPARE(GenerateData::supportsEffect(c[0].toInt(), c[1].toInt()), supported[i].toBool());
    }
}

void TestFrameArrangement::remapExamples()
{
    for (int effect = 0; effect <= 26; ++effect)
        for (int mode = 0; mode <= 4; ++mode) {
            // Area type 7 maps every effect to 25 in every mode, and type 11 keeps every effect as
            // given.
            QCOMPARE(GenerateData::remapEffect(7, effect, mode), 25);
            QCOMPARE(GenerateData::remapEffect(11, effect, mode), effect);
        }
    for (int effect : {0, 1, 2, 25})
        for (int type = 0; type <= 10; ++type)
            QCOMPARE(GenerateData::remapEffect(type, effect, 1 + type % 3), type == 7 ? 25 : effect);
    // Single remaps on type 0 where the mode changes the result: effect 23 gives 24 in mode 2 but
    // 21 in mode 3.
    QCOMPARE(GenerateData::remapEffect(0, 24, 3), 22);
    QCOMPARE(GenerateData::remapEffect(0, 21, 2), 21);
    QCOMPARE(GenerateData::remapEffect(0, 23, 2), 24);
    QCOMPARE(GenerateData::remapEffect(0, 23, 3), 21);
    QCOMPARE(GenerateData::remapEffect(0, 3, 1), 5);
    QVERIFY(GenerateData::supportsEffect(25, 0));
    QVERIFY(!GenerateData::supportsEffect(1, 3));
    QVERIFY(GenerateData::supportsEffect(5, 7));
    // Effect 99 lies beyond the 0..26 range the table test covers, and it still counts as
    // supported on type 0.
    QVERIFY(GenerateData::supportsEffect(99, 0));
    QVERIFY(!GenerateData::supportsEffect(19, 1));
}

// Each effect class and mode 0..4, frame images with and without extra rows, pixel for
// pixel against the peer's arrangement.
void TestFrameArrangement::arrangementMatchesPeer()
{
    struct Shape { int w, fh, n, extra; };
    const Shape shapes[] = {{6, 4, 3, 0}, {5, 3, 4, 2}, {7, 7, 1, 0}, {4, 5, 2, 4}};
    QJsonArray cases;
    QVector<QImage> ours;
    for (const Shape &s : shapes) {
        for (int effect : {1, 14, 16, 17, 18, 19, 20, 3, 5, 21, 25}) {
            for (int mode = 0; mode <= 4; ++mode) {
                // A fresh image is made for each case because arrangeFrameImage changes it in
                // place. grid() is taken before that call, so the peer receives the unarranged
                // pixels.
                QImage img = frameImage(s.w, s.fh, s.n, s.extra);
                cases.append(QJsonObject{{"pixels", grid(img)}, {"effect", effect},
                                         {"frameHeight", s.fh}, {"mode", mode}});
                GenerateData::arrangeFrameImage(img, effect, s.fh, mode);
                ours.append(img);
            }
        }
    }
    // This is 4 shapes × 11 effects × 5 modes = 220 cases, sent in one run.
    const QJsonArray got = peer(QStringLiteral("arrange"), cases);
    QCOMPARE(got.size(), cases.size());
    for (int i = 0; i < got.size(); ++i) {
        const QJsonObject c = cases[i].toObject();
        // The failure message names the effect, mode and frame height of the failing case.
        QVERIFY2(samePixels(ours[i], fromGrid(got[i].toArray())),
                 qPrintable(QStringLiteral("effect %1 mode %2 frame height %3")
                                .arg(c["effect"].toInt())
                                .arg(c["mode"].toInt())
                                .arg(c["frameHeight"].toInt())));
    }
}

void TestFrameArrangement::arrangementExamples()
{
    const QImage src = frameImage(64, 32, 3);
    QImage img = src;
    // Effect 1 in mode 0 leaves the three frames exactly as they were.
    GenerateData::arrangeFrameImage(img, 1, 32, 0);
    QVERIFY(samePixels(img, src));

    img = src;
    GenerateData::arrangeFrameImage(img, 14, 32, 0);
    QCOMPARE(img.size(), src.size());
    // With effect 14 in mode 0, the frame order is reversed: output frame k is source frame 2 − k.
    for (int k = 0; k < 3; ++k)
        QVERIFY(samePixels(frame(img, k, 32), frame(src, 2 - k, 32)));

    // a quarter turn: three upright frames 32 wide and 64 tall, in drawn order
    QImage tall = src;
    GenerateData::arrangeFrameImage(tall, 1, 32, 1);
    // Each 64 × 32 frame turns into a 32 × 64 frame, and three of them stacked give 32 × 192.
    QCOMPARE(tall.size(), QSize(32, 192));
    for (int k = 0; k < 3; ++k)
        QVERIFY(samePixels(frame(tall, k, 64), GenerateData::rotateImage(frame(src, k, 32), 1)));

    img = src;
    GenerateData::arrangeFrameImage(img, 18, 32, 1);
    // Only the size is checked: 96 × 64 is three 32-wide turned frames at their 64 height.
    QCOMPARE(img.size(), QSize(96, 64));

    // rows past the last whole frame: dropped by the re-stacking, black after a reversal
    const QImage ragged = frameImage(8, 4, 2, 3);
    img = ragged;
    // The image is 8 × 11, made of two 8 × 4 frames and three extra rows. Turned, the frames
    // become 4 × 8 each, giving 4 × 16; the extra rows are not kept.
    GenerateData::arrangeFrameImage(img, 1, 4, 1);
    QCOMPARE(img.size(), QSize(4, 16));
    img = ragged;
    GenerateData::arrangeFrameImage(img, 16, 4, 0);
    // Effect 16 in mode 0 keeps all 11 rows, but rows 8..10, past the two whole frames, come out
    // opaque black.
    for (int y = 8; y < 11; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(img.pixel(x, y), qRgb(0, 0, 0));
}

void TestFrameArrangement::noFrameHeightLeavesImage()
{
    const QImage src = frameImage(6, 4, 2);
    // A zero or negative frame height returns the image unchanged for every effect and mode tried.
    for (int fh : {0, -1}) {
        for (int mode : {0, 1, 2, 3}) {
            QImage img = src;
            GenerateData::arrangeFrameImage(img, 14, fh, mode);
            QVERIFY(samePixels(img, src));
        }
    }
}

// rotateImage turns counter-clockwise like the peer; rotatedCopies gives the three turns,
// opaque black where the source is transparent, and leaves its outputs alone for a null
// source.
void TestFrameArrangement::rotations()
{
    const QImage src = frameImage(5, 3, 1);
    QJsonArray cases;
    // Effect 17 with mode q is sent to the peer as its rotation case, so the peer's mode q is
    // compared with rotateImage(src, q), including q 4.
    for (int q = 0; q <= 4; ++q)
        cases.append(QJsonObject{{"pixels", grid(src)}, {"effect", 17}, {"frameHeight", 3},
                                 {"mode", q}});
    const QJsonArray got = peer(QStringLiteral("arrange"), cases);
    QCOMPARE(got.size(), 5);
    for (int q = 0; q <= 4; ++q)
        QVERIFY(samePixels(GenerateData::rotateImage(src, q), fromGrid(got[q].toArray())));
    // A negative number of turns returns the source unchanged.
    QVERIFY(samePixels(GenerateData::rotateImage(src, -1), src));

    QImage see = src;
    // Only this corner is transparent, so any difference in the copies can come only from the
    // alpha handling.
    see.setPixel(0, 0, qRgba(255, 255, 255, 0)); // transparent corner
    QImage o270, o90, o180;
    QVERIFY(LEDImageDrawer::rotatedCopies(see, o270, o90, o180));
    QImage opaque = src;
    // This is the expected input for the copies: the transparent corner becomes opaque black.
    opaque.setPixel(0, 0, qRgb(0, 0, 0));
    // o270 matches one turn, o180 two turns and o90 three turns of rotateImage.
    QVERIFY(samePixels(o270, GenerateData::rotateImage(opaque, 1)));
    QVERIFY(samePixels(o180, GenerateData::rotateImage(opaque, 2)));
    QVERIFY(samePixels(o90, GenerateData::rotateImage(opaque, 3)));
    QCOMPARE(o90.format(), QImage::Format_ARGB32);

    QImage keep(2, 2, QImage::Format_RGB32);
    keep.fill(Qt::green);
    QImage a = keep, b = keep, c = keep;
    // A null source returns false and leaves all three green outputs exactly as they were.
    QVERIFY(!LEDImageDrawer::rotatedCopies(QImage(), a, b, c));
    QVERIFY(samePixels(a, keep) && samePixels(b, keep) && samePixels(c, keep));
}

SORVANE_TEST_MAIN(TestFrameArrangement)
#include "tst_framearrangement.moc"
