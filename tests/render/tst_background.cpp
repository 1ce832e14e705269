/*
 * Tests LEDBackground, which takes a dash-separated parameter (kind, item indexes, then a scale
 * mode, or for templates colours, units and rows), optionally followed by a texture number after
 * kSep, and serves image frames, texture frames, placements and tiled drawings. initTestCase
 * writes synthetic pictures and an index.json into a temporary downloads folder, so that the
 * KAVResource built over it knows a downloaded category "tst" besides the program's built-in ones.
 * Every later test constructs LEDBackground over that resource, so initTestCase must run first.
 * Expectations come from documented numbers, images rebuilt by hand, or a Pillow peer that gets
 * the same cases as JSON and writes its frames as PNG files for pixel comparison.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImageReader>
#include <QTemporaryDir>

#include "model/KAVResource.h"
#include "render/LEDBackground.h"
#include "support/ImageCompare.h"
#include "support/RenderSupport.h"

namespace {

// Splits the background part from the texture number. The edge cases pin the rules: a texture part
// that is not a number loads no texture but keeps the image, and a second separator (three parts)
// also drops the texture.
const QString kSep = QStringLiteral("-K)H(V-");

// Synthetic pictures of a downloaded category "tst": every pixel tells its position.
struct Picture
{
    // File name without the "tst-" prefix that initTestCase adds when saving, and the name listed
    // in index.json.
    const char *name;
    int width;
    int height;
    // Selects the repeating alpha pattern of makePicture instead of fully opaque pixels.
    bool translucent;
};
// The position in this array is the item index used in "tst-<index>-<mode>" parameters, because
// initTestCase lists the files in this order.
const Picture kPictures[] = {
    {"p64x32.png", 64, 32, false},  // 0: the size of the documented example
    {"p17x9.png", 17, 9, false},    // 1: small and odd
    {"p200x50.png", 200, 50, false}, // 2: one side larger than most targets
    {"p301x301.png", 301, 301, false}, // 3: larger than every target
    {"p33x77.png", 33, 77, true},   // 4: tall, odd, with translucent and clear pixels
};

// Each channel is a different linear function of x or y masked to 0..255, so any misplaced,
// mirrored or wrongly scaled pixel shows as a different colour. For example, pixel (1, 2) gets red
// 10, green 31 and blue 15.
QImage makePicture(const Picture &p)
{
    QImage image(p.width, p.height, QImage::Format_ARGB32);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int alpha = 255;
            if (p.translucent)
                alpha = (x + y) % 5 == 0 ? 0 : (x + y) % 5 == 1 ? 128 : 255;
            // The blue term parses as ((x + y) * 5) & 255, since * binds tighter than &.
            image.setPixel(x, y, qRgba((x * 7 + 3) & 255, (y * 13 + 5) & 255, (x + y) * 5 & 255, alpha));
        }
    }
    return image;
}

// Passes a null QImage, so the background must allocate the frame itself; the texture flag picks
// the texture sequence instead of the image sequence.
QImage frameOf(const LEDBackground &bg, int index, bool texture = false)
{
    QImage out;
    if (texture)
        bg.drawTextureFrame(index, &out);
    else
        bg.drawImageFrame(index, &out);
    return out;
}

} // namespace

class TestBackground : public QObject
{
    Q_OBJECT
private:
    // Kept alive as long as the test object, so the downloads folder and its files stay for every
    // test.
    QTemporaryDir m_dir;
    // Parented to the test object in initTestCase, which deletes it.
    KAVResource *m_resource = nullptr;
    // Ends with a slash, so file names are appended to it directly.
    QString m_downloads;

    // Expected frame of a template drawn in the colour: built from the template file.
    QImage simpleExpected(int templateNumber, const QColor &colour, const QSize &frame) const
    {
        // templateNumber is zero-based and the resource files are numbered from 1, so template 0
        // is 1.gif.
        const QImage t = QImage(QStringLiteral(":/background/simple/%1.gif").arg(templateNumber + 1))
                             .convertToFormat(QImage::Format_ARGB32);
        QImage out(frame, QImage::Format_ARGB32);
        out.fill(qRgb(0, 0, 0));
        // The 16 x 16 template is centred with integer division; for a 40 x 20 frame, left is 12
        // and top is 2.
        const int left = (frame.width() - 16) / 2;
        const int top = (frame.height() - 16) / 2;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                QRgb p = t.pixel(x, y);
                // Only exact pure red (255, 0, 0) takes the colour; its alpha is kept, so a
                // half-transparent red stays half-transparent in the new colour.
                if (qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0)
                    p = qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(p));
                const int a = qAlpha(p);
                // Composed over black as any picture pixel.
                out.setPixel(left + x, top + y,
                             a == 255 ? p
                                      : qRgba((qRed(p) * a + 127) / 255, (qGreen(p) * a + 127) / 255,
                                              (qBlue(p) * a + 127) / 255, 255));
            }
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The trailing slash matters: KAVResource and the file names below take this string as a
        // folder prefix.
        m_downloads = m_dir.filePath(QStringLiteral("downloads/"));
        QVERIFY(QDir().mkpath(m_downloads));
        QStringList names;
        for (const Picture &p : kPictures) {
            QVERIFY(makePicture(p).save(m_downloads + QStringLiteral("tst-") + QLatin1String(p.name)));
            // Each entry is the file name followed by ",1"; the entries are joined with '|' into
            // the fileName field below.
            names << QLatin1String(p.name) + QStringLiteral(",1");
        }
        QFile index(m_downloads + QStringLiteral("index.json"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(QJsonDocument(QJsonArray{QJsonObject{{"type", "tst"},
                                                          {"displayName", "Test"},
                                                          {"fileName", names.join('|')}}})
                        .toJson());
        index.close();
        m_resource = new KAVResource(m_downloads, this);
        // The downloaded category follows the built-in ones in the catalogue; typeIndexes relies
        // on this index 5.
        QCOMPARE(m_resource->backgroundTypeIndex(QStringLiteral("tst")), 5);
    }

    // The documented cases, and the ones around them that load nothing.
    void edgeCases_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("imageFrames");
        QTest::addColumn<QSize>("frameSize");
        QTest::addColumn<int>("textureFrames");
        QTest::addColumn<QSize>("textureSize");

        const QSize none(0, 0);
        const QSize t(128, 64);
        // The "0-0-0" kind loads nothing, and texture 0 adds nothing either.
        QTest::newRow("none") << "0-0-0" << t << 0 << none << 0 << none;
        QTest::newRow("none, texture 0") << "0-0-0" + kSep + "0" << t << 0 << none << 0 << none;
        // A texture alone gives 8 texture frames stretched to the target and no image frames.
        QTest::newRow("none, texture 3") << "0-0-0" + kSep + "3" << t << 0 << none << 8 << t;
        QTest::newRow("empty") << "" << t << 0 << none << 0 << none;
        QTest::newRow("no dash") << "gif" << t << 0 << none << 0 << none;
        // A plain colour kind loads neither image nor texture frames, with or without a texture
        // (next row).
        QTest::newRow("plain colour") << "bkclr-red" << t << 0 << none << 0 << none;
        QTest::newRow("plain colour, texture") << "bkclr-#00ff00" + kSep + "1" << t << 0 << none << 8 << t;
        QTest::newRow("unknown kind") << "nosuch-1,2-0" << t << 0 << none << 0 << none;
        QTest::newRow("index past the end") << "gif-999-0" << t << 0 << none << 0 << none;
        QTest::newRow("texture past the end") << "0-0-0" + kSep + "99" << t << 0 << none << 0 << none;
        // A texture part that does not parse loses only the texture: the gif still gives 8 frames
        // at the target size.
        QTest::newRow("texture not a number") << "gif-0-0" + kSep + "x" << t << 8 << t << 0 << none;
        QTest::newRow("three parts: no texture") << "gif-0-0" + kSep + "2" + kSep << t << 8 << t << 0 << none;
        // The frame stays at the 16 x 16 template size, although the target divided by units and
        // rows would give 128 / 20 by 64 / 8.
        QTest::newRow("simple 20 x 8") << "simple-0-red-20-8" << t << 1 << QSize(16, 16) << 0 << none;
        // Two templates by two colours give 4 frames, each 128 / 4 by 64 / 2 = 32 x 32.
        QTest::newRow("simple 2 x 2 colours") << "simple-0,1-red,lime-4-2" << t << 4 << QSize(32, 32) << 0 << none;
        QTest::newRow("colour, three") << "color-0,5,14-0" << t << 3 << t << 0 << none;
        // Colour index 99 yields no frame, so only the frame of index 0 remains.
        QTest::newRow("colour, unknown index") << "color-0,99-0" << t << 1 << t << 0 << none;
        QTest::newRow("XC picture") << "XC-0-3" << QSize(50, 20) << 8 << QSize(50, 20) << 0 << none;
        QTest::newRow("mode 0") << "tst-0-0" << QSize(128, 128) << 1 << QSize(128, 128) << 0 << none;
        // Mode 2 keeps the picture's natural 64 x 32 frame, while modes 0 and 4 give frames the
        // size of the target.
        QTest::newRow("mode 2") << "tst-0-2" << QSize(128, 128) << 1 << QSize(64, 32) << 0 << none;
        QTest::newRow("mode 4") << "tst-0-4" << QSize(128, 128) << 1 << QSize(128, 128) << 0 << none;
        // With mode 9 the frame is 200 x 50, the larger of the two pictures, and the 10 x 10
        // target does not shrink it.
        QTest::newRow("two files") << "tst-0,2-9" << QSize(10, 10) << 2 << QSize(200, 50) << 0 << none;
    }

    void edgeCases()
    {
        QFETCH(QString, parameter);
        QFETCH(QSize, target);
        QFETCH(int, imageFrames);
        QFETCH(QSize, frameSize);
        QFETCH(int, textureFrames);
        QFETCH(QSize, textureSize);

        // Every row reuses a fresh object, first loaded with an image and a texture, so that
        // leftovers from a previous load would make the checks below fail.
        LEDBackground bg(m_resource, nullptr);
        // A used object starts from empty.
        bg.setBackground("gif-1-0" + kSep + "5", 64, 64);
        QVERIFY(bg.hasImage() && bg.hasTexture());
        bg.setBackground(parameter, target.width(), target.height());
        QCOMPARE(bg.parameter(), parameter);
        QCOMPARE(bg.targetSize(), target);
        QCOMPARE(bg.frameCount(false), imageFrames);
        QCOMPARE(bg.hasImage(), imageFrames > 0);
        QCOMPARE(bg.frameSize(false), frameSize);
        QCOMPARE(bg.frameCount(true), textureFrames);
        QCOMPARE(bg.hasTexture(), textureFrames > 0);
        QCOMPARE(bg.frameSize(true), textureSize);
        QCOMPARE(bg.isActive(), imageFrames > 0 || textureFrames > 0);
        if (textureFrames > 0) {
            // The texture rectangle covers the whole target, while textureSize() below stays at
            // 128 x 32 whatever the target.
            QCOMPARE(bg.textureRect(), QRect(QPoint(0, 0), target));
            QCOMPARE(bg.textureSize(), QSize(128, 32));
        }
        // Without image frames, both drawing calls must leave a given image unchanged, pixel for
        // pixel.
        if (!bg.hasImage()) {
            QImage untouched(4, 4, QImage::Format_ARGB32);
            untouched.fill(qRgb(1, 2, 3));
            const QImage before = untouched;
            bg.drawImageFrame(0, &untouched);
            bg.drawTiled(&untouched);
            QCOMPARE(untouched, before);
        }
    }

    // The picture example in numbers: where each scale mode puts a 64 x 32 picture in a
    // 128 x 128 target.
    void documentedPlacements_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("place");
        // Stretch scales the 64 x 32 picture to the whole 128 x 128 target.
        QTest::newRow("stretch") << 0 << QSize(128, 128) << QRect(0, 0, 128, 128);
        QTest::newRow("tile") << 1 << QSize(64, 32) << QRect(0, 0, 64, 32);
        QTest::newRow("cut") << 2 << QSize(64, 32) << QRect(0, 0, 64, 32);
        // Fill scales by the larger factor, max(128 / 64, 128 / 32) = 4, to 256 x 128, centred at
        // x = (128 − 256) / 2 = −64.
        QTest::newRow("fill") << 3 << QSize(128, 128) << QRect(-64, 0, 256, 128);
        // Fit scales by the smaller factor, 2, to 128 x 64, centred at y = (128 − 64) / 2 = 32.
        QTest::newRow("fit") << 4 << QSize(128, 128) << QRect(0, 32, 128, 64);
        // An unknown mode keeps the natural frame and places an empty rectangle at its centre, (64
        // / 2, 32 / 2).
        QTest::newRow("other") << 5 << QSize(64, 32) << QRect(32, 16, 0, 0);
    }

    void documentedPlacements()
    {
        QFETCH(int, mode);
        QFETCH(QSize, frame);
        QFETCH(QRect, place);
        LEDBackground bg(m_resource, nullptr);
        bg.setBackground(QStringLiteral("tst-0-%1").arg(mode), 128, 128);
        QCOMPARE(bg.scaleMode(), mode);
        QCOMPARE(bg.frameSize(false), frame);
        QCOMPARE(bg.placements(), QVector<QRect>{place});
    }

    // Frame sizes, placements and pixels of every scale mode over a grid of picture and
    // target sizes, against the peer.
    void scaleModesAgainstPeer()
    {
        // The peer writes one PNG per frame into this folder, named "<case name>-<frame
        // index>.png".
        QTemporaryDir out;
        QVERIFY(out.isValid());
        struct Case
        {
            QString name;
            QString parameter;
            QSize target;
        };
        QVector<Case> cases;
        QJsonArray request;
        // The targets include odd sizes and a tall, narrow 7 x 300, so every mode meets pictures
        // both larger and smaller than the target on each axis.
        const QList<QSize> targets{{128, 128}, {64, 32}, {31, 17}, {100, 40}, {7, 300}};
        // Mode 9 lies outside the documented 0 to 4.
        const QList<int> modes{0, 1, 2, 3, 4, 9};
        QList<QList<int>> sets;
        for (int i = 0; i < int(std::size(kPictures)); ++i)
            sets << QList<int>{i};
        // Besides each picture alone, two mixed sets: two opaque sizes, and a set that starts with
        // the translucent picture.
        sets << QList<int>{0, 2} << QList<int>{4, 1, 3};
        for (const QSize &t : targets) {
            for (int mode : modes) {
                for (const QList<int> &set : sets) {
                    QStringList indexes;
                    QJsonArray files;
                    for (int i : set) {
                        indexes << QString::number(i);
                        files << m_downloads + "tst-" + QLatin1String(kPictures[i].name);
                    }
                    // The name, for example "t31x17-m3-p4_1_3", is the key the peer answers under
                    // and the prefix of its PNG files, so it must be unique for each case.
                    const QString name = QStringLiteral("t%1x%2-m%3-p%4")
                                             .arg(t.width())
                                             .arg(t.height())
                                             .arg(mode)
                                             .arg(indexes.join('_'));
                    // The same case as a parameter: indexes joined by commas, for example
                    // "tst-4,1,3-3".
                    cases.append({name, QStringLiteral("tst-%1-%2").arg(indexes.join(',')).arg(mode), t});
                    request << QJsonObject{{"name", name},
                                           {"files", files},
                                           {"target", QJsonArray{t.width(), t.height()}},
                                           {"mode", mode}};
                }
            }
        }
        // A built-in still picture, through the program's own catalogue.
        cases.append({"builtin-m01", "gif-147-3", QSize(100, 40)});
        // The peer receives the file directly, so this case holds only if item 147 of the built-in
        // gif category is m01.png.
        request << QJsonObject{{"name", "builtin-m01"},
                               {"files", QJsonArray{QString(SORVANE_SOURCE_DIR) + "/resources/background/gif/m01.png"}},
                               {"target", QJsonArray{100, 40}},
                               {"mode", 3}};

        bool ok = false;
        // The request carries the output folder and every case; the answer is a JSON object keyed
        // by case name, holding the frame size, the placements and the frame count. ok reports
        // whether the peer ran and answered.
        const QByteArray answer = testsupport::runPillowPeer(
            QStringLiteral("background.py"), {},
            QJsonDocument(QJsonObject{{"out", out.path()}, {"cases", request}}).toJson(), &ok);
        QVERIFY(ok);
        const QJsonObject expected = QJsonDocument::fromJson(answer).object();
        // A count mismatch means the peer skipped or added cases, which would make the lookups
        // below read empty objects.
        QCOMPARE(expected.size(), cases.size());

        // One object serves every case, so each setBackground must replace all state left by the
        // case before it.
        LEDBackground bg(m_resource, nullptr);
        for (const Case &c : cases) {
            bg.setBackground(c.parameter, c.target.width(), c.target.height());
            const QJsonObject e = expected.value(c.name).toObject();
            const QJsonArray f = e.value("frame").toArray();
            const QSize frame(f.at(0).toInt(), f.at(1).toInt());
            QVERIFY2(bg.frameSize(false) == frame, qPrintable(c.name));
            QVector<QRect> places;
            for (const QJsonValue &p : e.value("places").toArray()) {
                const QJsonArray r = p.toArray();
                places << QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
            }
            QVERIFY2(bg.placements() == places, qPrintable(c.name));
            // Frames are checked only up to the count both sides agree on.
            QCOMPARE(bg.frameCount(false), e.value("count").toInt());
            for (int i = 0; i < bg.frameCount(false); ++i) {
                const QImage image = frameOf(bg, i);
                // An empty frame size means the peer wrote no PNG, and the drawer must hand back a
                // null image.
                if (frame.isEmpty()) {
                    QVERIFY2(image.isNull(), qPrintable(c.name));
                    continue;
                }
                const QImage peer(QStringLiteral("%1/%2-%3.png").arg(out.path(), c.name).arg(i));
                QVERIFY2(!peer.isNull(), qPrintable(c.name));
                SORVANE_COMPARE_IMAGES(image, peer, QStringLiteral("%1-%2").arg(c.name).arg(i));
            }
        }
    }

    // Templates in chosen colours: template frame varies fastest, then the colour; only
    // the pure red of a template takes the colour.
    void simpleFrames()
    {
        LEDBackground bg(m_resource, nullptr);
        bg.setBackground(QStringLiteral("simple-0,1-red,lime-4-2"), 128, 64);
        // Two templates by two colours give four frames.
        QCOMPARE(bg.frameCount(false), 4);
        QCOMPARE(bg.colourList(), QStringList({"red", "lime"}));
        // One placement per template, each centred in the 32 x 32 frame at (32 − 16) / 2 = 8.
        QCOMPARE(bg.placements(), QVector<QRect>({QRect(8, 8, 16, 16), QRect(8, 8, 16, 16)}));
        const QSize frame(32, 32);
        // Frames run template 0 and 1 in red, then template 0 and 1 in lime: the template index
        // varies fastest.
        SORVANE_COMPARE_IMAGES(frameOf(bg, 0), simpleExpected(0, Qt::red, frame), "frame0");
        SORVANE_COMPARE_IMAGES(frameOf(bg, 1), simpleExpected(1, Qt::red, frame), "frame1");
        SORVANE_COMPARE_IMAGES(frameOf(bg, 2), simpleExpected(0, QColor("lime"), frame), "frame2");
        SORVANE_COMPARE_IMAGES(frameOf(bg, 3), simpleExpected(1, QColor("lime"), frame), "frame3");
        // Past the end: the last frame.
        SORVANE_COMPARE_IMAGES(frameOf(bg, 17), simpleExpected(1, QColor("lime"), frame), "clamped");

        // A "#rrggbb" colour, and a template that is red in places only: its other
        // colours stay.
        bg.setBackground(QStringLiteral("simple-7-#123456-1-1"), 40, 20);
        // One unit and one row give a frame the size of the whole target.
        QCOMPARE(bg.frameSize(false), QSize(40, 20));
        const QImage seven = frameOf(bg, 0);
        SORVANE_COMPARE_IMAGES(seven, simpleExpected(7, QColor("#123456"), QSize(40, 20)), "hex");
        // Makes sure the colour really appears, so the comparison above is not merely between two
        // images without it.
        bool sawColour = false;
        for (int y = 0; y < seven.height(); ++y)
            for (int x = 0; x < seven.width(); ++x)
                sawColour |= seven.pixel(x, y) == qRgb(0x12, 0x34, 0x56);
        QVERIFY(sawColour);
    }

    // Stored units per row or rows that would not divide count as 1.
    void simpleUnitsThatDoNotDivide_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QSize>("frame");
        // Zero units count as 1, so the width stays 128; two rows halve the height to 32.
        QTest::newRow("zero units") << "0" << "2" << QSize(128, 32);
        QTest::newRow("zero rows") << "4" << "0" << QSize(32, 64);
        // Text that is not a number and an empty field both count as 1.
        QTest::newRow("not numbers") << "x" << "" << QSize(128, 64);
        QTest::newRow("both missing") << QString() << QString() << QSize(128, 64);
    }

    void simpleUnitsThatDoNotDivide()
    {
        QFETCH(QString, units);
        QFETCH(QString, rows);
        QFETCH(QSize, frame);
        QString parameter = QStringLiteral("simple-2-cyan");
        // The "both missing" row leaves out both fields and their dashes entirely.
        if (!units.isNull())
            parameter += "-" + units + "-" + rows;
        LEDBackground bg(m_resource, nullptr);
        bg.setBackground(parameter, 128, 64);
        QCOMPARE(bg.frameCount(false), 1);
        QCOMPARE(bg.frameSize(false), frame);
        // Whatever the frame size, there is one frame with template 2 in cyan centred in it.
        SORVANE_COMPARE_IMAGES(frameOf(bg, 0), simpleExpected(2, Qt::cyan, frame), "frame");

        // Negative counts cannot be written between "-" separators; callers that hand the
        // fields over themselves get the same rule.
        bg.parsePara({QStringLiteral("simple"), QStringLiteral("2"), QStringLiteral("cyan"),
                      QStringLiteral("-4"), QStringLiteral("-1")});
        // Fields passed straight to parsePara with negative counts also count as 1, so the frame
        // is the whole 128 x 64 target.
        QCOMPARE(bg.frameCount(false), 1);
        QCOMPARE(bg.frameSize(false), QSize(128, 64));
    }

    void colourFrames()
    {
        LEDBackground bg(m_resource, nullptr);
        bg.setBackground(QStringLiteral("color-0,14,12-0"), 30, 10);
        QCOMPARE(bg.frameCount(false), 3);
        // The expected colours of the colour list: index 0 is cyan, 14 red and 12 blue.
        const QRgb colours[] = {qRgb(0, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
            QImage expected(30, 10, QImage::Format_ARGB32);
            expected.fill(colours[i]);
            SORVANE_COMPARE_IMAGES(frameOf(bg, i), expected, QString::number(i));
        }
    }

    // Textures stretch over the target; frame indexes are clamped.
    void textureFrames()
    {
        LEDBackground bg(m_resource, nullptr);
        // A texture alone, at 128 x 32, shows the file at its natural size as the comparisons
        // below require.
        bg.setBackground("0-0-0" + kSep + "4", 128, 32);
        QVERIFY(bg.hasTexture() && !bg.hasImage());
        // The expected sequence is every frame of the texture file decoded in order.
        QImageReader reader(QStringLiteral(":/background/XC/4.gif"));
        QVector<QImage> natural;
        for (QImage i = reader.read(); !i.isNull(); i = reader.read())
            natural << i.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(bg.frameCount(true), natural.size());
        // At its natural size a texture frame is the file's frame (over black).
        auto overBlack = [](QImage i) {
            for (int y = 0; y < i.height(); ++y)
                for (int x = 0; x < i.width(); ++x)
                    if (qAlpha(i.pixel(x, y)) == 0)
                        i.setPixel(x, y, qRgb(0, 0, 0));
            return i;
        };
        // Index −5 clamps to the first frame and 100 to the last.
        SORVANE_COMPARE_IMAGES(frameOf(bg, -5, true), overBlack(natural.first()), "before the first");
        SORVANE_COMPARE_IMAGES(frameOf(bg, 3, true), overBlack(natural.at(3)), "third");
        SORVANE_COMPARE_IMAGES(frameOf(bg, 100, true), overBlack(natural.last()), "past the end");

        // Stretched: twice as wide, each source column twice.
        bg.setBackground("0-0-0" + kSep + "4", 256, 32);
        const QImage wide = frameOf(bg, 0, true);
        QCOMPARE(wide.size(), QSize(256, 32));
        const QImage first = overBlack(natural.first());
        // Each target column x takes source column x / 2 (nearest neighbour): columns 0 and 1 both
        // come from column 0.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 256; ++x)
                QCOMPARE(wide.pixel(x, y), first.pixel(x / 2, y));
    }

    // The last frame repeated from the origin over the target; an image given is drawn
    // into without resizing.
    void tiled()
    {
        LEDBackground bg(m_resource, nullptr);
        // Mode 2 keeps natural sizes, so the frame is 64 x 32, the larger of the 17 x 9 and 64 x
        // 32 pictures.
        bg.setBackground(QStringLiteral("tst-1,0-2"), 70, 45);
        QCOMPARE(bg.frameSize(false), QSize(64, 32));
        // Frame 1 is picture 0; the tiling repeats this last frame.
        const QImage last = frameOf(bg, 1);
        QImage expected(70, 45, QImage::Format_ARGB32);
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 70; ++x)
                expected.setPixel(x, y, last.pixel(x % 64, y % 32));
        QImage out;
        bg.drawTiled(&out);
        SORVANE_COMPARE_IMAGES(out, expected, "new");

        // A given image that is larger than the target keeps its size, and only the 70 x 45 target
        // area is drawn.
        QImage larger(80, 50, QImage::Format_ARGB32);
        larger.fill(qRgb(9, 9, 9));
        QImage wanted = larger;
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 70; ++x)
                wanted.setPixel(x, y, expected.pixel(x, y));
        bg.drawTiled(&larger);
        SORVANE_COMPARE_IMAGES(larger, wanted, "given");

        // A frame drawn into a larger image blackens only the frame.
        QImage frameInto(80, 50, QImage::Format_ARGB32);
        frameInto.fill(qRgb(9, 9, 9));
        // The frame goes into the top-left 64 x 32 corner; pixels just right of and below it keep
        // their old colour.
        bg.drawImageFrame(1, &frameInto);
        QCOMPARE(frameInto.size(), QSize(80, 50));
        QCOMPARE(frameInto.copy(0, 0, 64, 32), last);
        QCOMPARE(frameInto.pixel(64, 0), qRgb(9, 9, 9));
        QCOMPARE(frameInto.pixel(0, 32), qRgb(9, 9, 9));
    }

    void animated_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated gif") << "gif-0-0" << true;
        // Only the first file decides: gif item 0 is animated and item 147 is still, in either
        // order.
        QTest::newRow("first file decides") << "gif-0,147-0" << true;
        QTest::newRow("still png first") << "gif-147,0-0" << false;
        QTest::newRow("still jpg") << "gif-155-4" << false;
        // The texture kind drawn as an image counts as animated.
        QTest::newRow("texture kind") << "XC-2-0" << true;
        QTest::newRow("simple template") << "simple-3-red-1-1" << false;
        QTest::newRow("colour") << "color-1-0" << false;
        QTest::newRow("none") << "0-0-0" << false;
        // A texture alone does not make the background animated; only the image part counts.
        QTest::newRow("none with texture") << "0-0-0" + kSep + "3" << false;
        QTest::newRow("downloaded still") << "tst-2-0" << false;
        QTest::newRow("unknown") << "nosuch-0-0" << false;
    }

    void animated()
    {
        QFETCH(QString, parameter);
        QFETCH(bool, animated);
        LEDBackground bg(m_resource, nullptr);
        // Asking about a parameter works before anything is loaded.
        QCOMPARE(bg.isAnimated(parameter), animated);
        // An empty parameter asks about the loaded one.
        bg.setBackground(parameter, 64, 32);
        QCOMPARE(bg.isAnimated(), animated);
        // Single-file animated parameters are expected to load eight frames.
        if (animated && !parameter.contains(QLatin1Char(',')))
            QCOMPARE(bg.frameCount(false), 8);
    }

    void typeIndexes()
    {
        LEDBackground bg(m_resource, nullptr);
        QCOMPARE(bg.typeIndex(QStringLiteral("simple-1-red-1-1")), 0);
        QCOMPARE(bg.typeIndex(QStringLiteral("color-1-0")), 1);
        QCOMPARE(bg.typeIndex(QStringLiteral("gif-1-0")), 2);
        QCOMPARE(bg.typeIndex(QStringLiteral("XC-1-0")), 3);
        QCOMPARE(bg.typeIndex(QStringLiteral("tst-1-0")), 5);
        // "0-0-0" loads no background and so has no type.
        QCOMPARE(bg.typeIndex(QStringLiteral("0-0-0")), -1);
        QCOMPARE(bg.typeIndex(QStringLiteral("nosuch-1-0")), -1);
        // With nothing loaded, the type index is −1; after loading it follows the loaded
        // parameter.
        QCOMPARE(bg.typeIndex(), -1);
        bg.setBackground(QStringLiteral("tst-0-0"), 10, 10);
        QCOMPARE(bg.typeIndex(), 5);
        // Without a catalogue of its own it reads the program's, which has no "tst".
        LEDBackground shared;
        QCOMPARE(shared.typeIndex(QStringLiteral("tst-0-0")), -1);
        // The program's own catalogue still knows the built-in kinds.
        QCOMPARE(shared.typeIndex(QStringLiteral("gif-0-0")), 2);
    }

    // Every picture of the built-in categories, and every texture, loads.
    void builtInFilesLoad()
    {
        LEDBackground bg(m_resource, nullptr);
        for (const ResourceCategory &c : m_resource->categories()) {
            if (c.type == QLatin1String("lace") || c.type == QLatin1String("tst"))
                continue;
            for (int i = 0; i < c.items.size(); ++i) {
                // A template needs colours; two colours make two frames per template.
                const QString parameter = c.type == QLatin1String("simple")
                                              ? QStringLiteral("simple-%1-red,blue-1-1").arg(i)
                                              : QStringLiteral("%1-%2-0").arg(c.type).arg(i);
                bg.setBackground(parameter, 64, 32);
                QVERIFY2(bg.hasImage(), qPrintable(parameter));
                // The last frame is drawn, so the whole sequence must decode to frames of the
                // reported size.
                const QImage frame = frameOf(bg, bg.frameCount(false) - 1);
                QVERIFY2(frame.size() == bg.frameSize(false), qPrintable(parameter));
                if (c.type == QLatin1String("simple"))
                    QCOMPARE(bg.frameCount(false), 2);
            }
            if (c.type == QLatin1String("XC")) {
                // Texture numbers start at 1 while item indexes start at 0, so n runs from 1 up to
                // the item count.
                for (int n = 1; n <= c.items.size(); ++n) {
                    bg.setBackground("0-0-0" + kSep + QString::number(n), 64, 32);
                    QVERIFY2(bg.hasTexture() && bg.frameCount(true) > 0, qPrintable(QString::number(n)));
                    // Each texture frame is stretched to the 64 x 32 target.
                    QCOMPARE(frameOf(bg, 0, true).size(), QSize(64, 32));
                }
            }
        }
    }
};

SORVANE_RENDER_TEST_MAIN(TestBackground)
#include "tst_background.moc"
