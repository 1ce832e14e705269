/*
 * Checks KAVPublicTools::transformImage, which crops, turns, mirrors, scales to an area, applies
 * gamma and can dither a QImage, and checks ditherImage on its own. Most inputs come from
 * coordinates(), whose pixels hold their own position, so a test can read back which source pixel
 * each output pixel came from. rows() packs pixel bytes without scan-line padding, so results can
 * be compared byte for byte with the dither.py peer run through testsupport::runPeer. transform()
 * builds a fresh KAVPublicTools for each call and passes zeros for the three arguments no test
 * varies.
 */
#include <QRandomGenerator>

#include "model/KAVPublicTools.h"
#include "support/TestSupport.h"

// The picture pipeline of picture and video areas.
class TestImagePipeline : public QObject
{
    Q_OBJECT

    // Every pixel tells where it came from: red = x, green = y.
    static QImage coordinates(int w, int h)
    {
        // ARGB32 keeps each channel exactly as set. qRgba keeps only the low byte of each value,
        // so a coordinate above 255 would wrap; every picture built here is at most 100 pixels on
        // a side.
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgba(x, y, 0, 255));
        return img;
    }
    static QByteArray rows(const QImage &img)
    {
        // Bytes in use per scan line, worked out from the depth: 4 per pixel for ARGB32 and 1 for
        // Grayscale8. Scan lines are padded to multiples of 4 bytes, so a 7-pixel grey row uses 7
        // of its 8 bytes. Copying only bpl bytes per row gives the packed layout that the peer
        // reads and writes.
        const int bpl = img.width() * (img.depth() / 8);
        QByteArray out;
        for (int y = 0; y < img.height(); ++y)
            out.append(reinterpret_cast<const char *>(img.constScanLine(y)), bpl);
        return out;
    }
    // Arguments follow transformImage's order: crop text, left-right mirror, clockwise quarter
    // turns, scale mode, gamma, area width and height, three zeros, dither mode and bit depth. As
    // the tests below show, scale mode 0 stretches, 1 fills and cuts, and 2 fits inside. A dither
    // of -1 leaves the pixels undithered.
    static void transform(QImage &img, const QString &crop, bool mirror, int turns, int scale,
                          double gamma, int w, int h, int dither = -1, int bits = 8)
    {
        KAVPublicTools tools;
        tools.transformImage(img, crop, mirror, turns, scale, gamma, w, h, 0, 0, 0, dither, bits);
    }

private slots:
    // Fill scales by the larger factor, max(64/100, 64/50) = 1.28. The 100 x 50 picture becomes
    // 128 x 64 and is centred in the 64 x 64 area, so 64 columns are cut, 32 on each side.
    void fillScalesAndCutsBothSides()
    {
        QImage img = coordinates(100, 50);
        transform(img, "0-0-0-0", false, 0, 1, 1.0, 64, 64);
        QCOMPARE(img.size(), QSize(64, 64));
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        // scaled to 128 × 64 and painted at (−32, 0): the left edge shows source column 25
        QVERIFY(qAbs(qRed(img.pixel(0, 0)) - 25) <= 1);
        // Right edge: (63 + 32) / 1.28 ≈ 74.2. The tolerance of one allows for rounding or
        // smoothing in the scaler.
        QVERIFY(qAbs(qRed(img.pixel(63, 0)) - 74) <= 1);
        // The bottom row maps to 63 / 1.28 ≈ 49.2, which is the last source row.
        QVERIFY(qAbs(qGreen(img.pixel(0, 63)) - 49) <= 1);
    }

    void fitKeepsAspectWithoutPadding()
    {
        QImage img = coordinates(100, 50);
        // Fit uses the smaller factor, 0.64, so 100 x 50 becomes 64 x 32. The result keeps that
        // size and nothing pads it out to the area.
        transform(img, "", false, 0, 2, 1.0, 64, 64);
        QCOMPARE(img.size(), QSize(64, 32));
    }

    void stretchIgnoresAspect()
    {
        QImage img = coordinates(100, 50);
        // Stretch scales each side on its own, so the 2:1 source ends up exactly 30 x 70.
        transform(img, "", false, 0, 0, 1.0, 30, 70);
        QCOMPARE(img.size(), QSize(30, 70));
    }

    // Crop texts are left-top-width-height. firstRed is the red channel of the result's top-left
    // pixel, which in a coordinates picture is the source column where the crop starts.
    void crop_data()
    {
        QTest::addColumn<QString>("crop");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("firstRed");
        QTest::newRow("none") << "0-0-0-0" << QSize(10, 10) << 0;
        QTest::newRow("three parts") << "2-2-5" << QSize(10, 10) << 0;
        // A crop with the picture's own width and height leaves it whole and unshifted, despite
        // the offset of 3.
        QTest::newRow("own size, moved") << "3-3-10-10" << QSize(10, 10) << 0;
        // Width 4 and height 3 starting at column 2, so the first pixel's red is 2.
        QTest::newRow("inside") << "2-1-4-3" << QSize(4, 3) << 2;
        // Cut at the edge: 10 - 6 = 4 columns and 4 rows remain.
        QTest::newRow("reaches outside") << "6-6-20-20" << QSize(4, 4) << 6;
        // texts that are no crop rectangle leave the picture whole
        QTest::newRow("empty") << "" << QSize(10, 10) << 0;
        QTest::newRow("empty fields") << "---" << QSize(10, 10) << 0;
        QTest::newRow("width past int, empty fields") << "5--2147483647-" << QSize(10, 10) << 0;
        QTest::newRow("five parts") << "1-2-3-4-5" << QSize(10, 10) << 0;
        QTest::newRow("letters") << "a-b-c-d" << QSize(10, 10) << 0;
        QTest::newRow("number and text") << "1-1-3x-2" << QSize(10, 10) << 0;
        QTest::newRow("sign") << "+2-1-4-3" << QSize(10, 10) << 0;
        QTest::newRow("space") << "2-1- 4-3" << QSize(10, 10) << 0;
        QTest::newRow("negative width") << "2-1--4-3" << QSize(10, 10) << 0;
        // huge numbers are clamped to the picture
        QTest::newRow("size past int") << "3-0-2147483647-4" << QSize(7, 4) << 3;
        QTest::newRow("both past int") << "0-0-2147483648-2147483648" << QSize(10, 10) << 0;
        // Twenty-digit sizes exceed 64 bits, yet they still clamp, to 10 - 2 = 8.
        QTest::newRow("past 64 bits") << "2-2-99999999999999999999-99999999999999999999"
                                      << QSize(8, 8) << 2;
        // The width clamps to 10 - 1 = 9 and the height to 10 - 9 = 1.
        QTest::newRow("int64 max")
            << "1-9-9223372036854775807-9223372036854775807" << QSize(9, 1) << 1;
    }
    void crop()
    {
        QFETCH(QString, crop);
        QFETCH(QSize, size);
        QFETCH(int, firstRed);
        QImage img = coordinates(10, 10);
        // Stretch with a 0 x 0 area keeps the cropped size, so the size compared here reflects the
        // crop alone.
        transform(img, crop, false, 0, 0, 1.0, 0, 0);
        QCOMPARE(img.size(), size);
        QCOMPARE(qRed(img.pixel(0, 0)), firstRed);
    }

    // Each crop leaves nothing of the 10 x 10 picture. The rows cover a crop far outside, starts
    // at int or int64 limits where adding the size must not wrap back inside, zero width, and a
    // start at column 10, one past the last.
    void cropOutsideThePictureStopsThePipeline_data()
    {
        QTest::addColumn<QString>("crop");
        QTest::newRow("far away") << "50-50-5-5";
        QTest::newRow("left at int max") << "2147483647-0-5-5";
        QTest::newRow("left and size at int max") << "2147483647-0-2147483647-5";
        QTest::newRow("all int64 max")
            << "9223372036854775807-9223372036854775807-9223372036854775807-9223372036854775807";
        QTest::newRow("zero width") << "4-4-0-3";
        QTest::newRow("at the right edge") << "10-0-3-3";
    }
    void cropOutsideThePictureStopsThePipeline()
    {
        QFETCH(QString, crop);
        QImage img = coordinates(10, 10);
        // Every later step is on: mirror, one turn, fill scaling, gamma 2, and dither mode 1 with
        // 3 bits. The result must still be null, so an empty crop ends the pipeline instead of
        // passing an empty picture on.
        transform(img, crop, true, 1, 1, 2.0, 64, 32, 1, 3);
        QVERIFY(img.isNull());
        // A null input stays null instead of being scaled up to the 64 x 64 area.
        QImage null;
        transform(null, "", false, 0, 1, 1.0, 64, 64);
        QVERIFY(null.isNull());
    }

    // Crop, then rotate clockwise, then mirror left-right: a quarter turn followed by the
    // mirror is a transpose. Mirror-then-rotate would give the other diagonal.
    void stepsRunInOrder()
    {
        // Crop 1-0-4-2 keeps columns 1 to 4 of rows 0 and 1, a 4 x 2 piece. The quarter turn makes
        // it 2 x 4, which matches the area, so stretch does no resampling.
        QImage img = coordinates(6, 4);
        transform(img, "1-0-4-2", true, 1, 0, 1.0, 2, 4);
        QCOMPARE(img.size(), QSize(2, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x) {
                // Transposed: output (x, y) holds the crop's pixel at column y, row x, and crop
                // column y is source column y + 1.
                QCOMPARE(qRed(img.pixel(x, y)), y + 1);
                QCOMPARE(qGreen(img.pixel(x, y)), x);
            }

        QImage turned = coordinates(3, 2);
        // Without a mirror, a 3 x 2 picture turned clockwise becomes 2 x 3.
        transform(turned, "", false, 1, 0, 1.0, 2, 3);
        // clockwise: the bottom-left source pixel lands top-left
        QCOMPARE(qRed(turned.pixel(0, 0)), 0);
        QCOMPARE(qGreen(turned.pixel(0, 0)), 1);
        // The bottom-right output pixel comes from the top-right source pixel, (2, 0).
        QCOMPARE(qRed(turned.pixel(1, 2)), 2);
        QCOMPARE(qGreen(turned.pixel(1, 2)), 0);
    }

    // Quarter turns clockwise on a picture whose pixels name their source, no scaling
    // (the area is the turned size). Stored values outside 0-3 turn by their remainder.
    void rotation_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<int>("effective");
        // ((t % 4) + 4) % 4 maps C++ remainders, which keep the sign of t, into 0 to 3. For
        // example, -1 gives 3, -5 gives (-1 + 4) % 4 = 3, -4 gives 0 and 401 gives 1.
        for (int t : {0, 1, 2, 3, 4, 5, 7, -1, -2, -3, -4, -5, 401})
            for (bool m : {false, true})
                QTest::newRow(qPrintable(QString("%1%2").arg(t).arg(m ? " mirrored" : "")))
                    << t << m << ((t % 4) + 4) % 4;
    }
    void rotation()
    {
        QFETCH(int, turns);
        QFETCH(bool, mirror);
        QFETCH(int, effective);
        const int w = 6, h = 4;
        // Odd turn counts swap width and height. The area is set to the turned size, so stretch
        // keeps pixels one to one.
        const QSize size = effective % 2 ? QSize(h, w) : QSize(w, h);
        QImage img = coordinates(w, h);
        transform(img, "", mirror, turns, 0, 1.0, size.width(), size.height());
        QCOMPARE(img.size(), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // undo the mirror, then undo each clockwise turn: (x, y) in a picture of
                // width cw and height ch came from (y, ch - 1 - x) of the one before
                int sx = mirror ? size.width() - 1 - x : x, sy = y;
                int cw = size.width(), ch = size.height();
                for (int k = 0; k < effective; ++k) {
                    // Worked for one turn of 6 x 4 (cw = 4): output (0, 0) gives px = 0 and py = 4
                    // - 1 - 0 = 3. That is source (0, 3), the bottom-left pixel, which
                    // rotationCorners also expects.
                    const int px = sy, py = cw - 1 - sx;
                    sx = px;
                    sy = py;
                    // The picture before each turn had the other orientation, so width and height
                    // trade places for the next step back.
                    std::swap(cw, ch);
                }
                QCOMPARE(qRed(img.pixel(x, y)), sx);
                QCOMPARE(qGreen(img.pixel(x, y)), sy);
            }
    }

    void rotationCorners()
    {
        // One quarter turn clockwise: the top-left source corner lands top-right.
        QImage img = coordinates(6, 4);
        // Five turns act as one, so 6 x 4 becomes 4 x 6.
        transform(img, "", false, 5, 0, 1.0, 4, 6);
        QCOMPARE(img.size(), QSize(4, 6));
        QCOMPARE(img.pixel(3, 0), qRgba(0, 0, 0, 255));
        QCOMPARE(img.pixel(0, 0), qRgba(0, 3, 0, 255));
        // The bottom-left output pixel comes from the bottom-right source pixel, (5, 3).
        QCOMPARE(img.pixel(0, 5), qRgba(5, 3, 0, 255));
        // Three quarter turns (or -1): the top-left source corner lands bottom-left.
        QImage back = coordinates(6, 4);
        // -1 acts as three clockwise turns.
        transform(back, "", false, -1, 0, 1.0, 4, 6);
        QCOMPARE(back.pixel(0, 5), qRgba(0, 0, 0, 255));
        QCOMPARE(back.pixel(3, 5), qRgba(0, 3, 0, 255));
    }

    // The whole pipeline without scaling against the reference, dithering included.
    void pipelineAgainstPeer_data()
    {
        QTest::addColumn<QString>("crop");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<int>("turns");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("bits");
        QTest::newRow("plain 3 bits") << "" << false << 0 << 1.0 << 3;
        QTest::newRow("crop turn gamma") << "2-1-9-6" << false << 1 << 2.0 << 4;
        QTest::newRow("mirror two turns") << "0-0-0-0" << true << 2 << 0.7 << 2;
        QTest::newRow("five turns 1 bit") << "1-2-11-5" << true << 5 << 1.0 << 1;
        QTest::newRow("minus one") << "" << false << -1 << 2.2 << 5;
    }
    void pipelineAgainstPeer()
    {
        QFETCH(QString, crop);
        QFETCH(bool, mirror);
        QFETCH(int, turns);
        QFETCH(double, gamma);
        QFETCH(int, bits);
        const int w = 13, h = 8;
        // Random pixels, alpha included, from a fixed seed per bit depth, so every run feeds the
        // same bytes to the peer and to transformImage.
        QRandomGenerator rng(77 + bits);
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256),
                                         rng.bounded(256)));
        bool ok = false;
        // The peer gets the dimensions, crop, mirror flag, turns, gamma and bits as arguments and
        // the packed rows as input. Gamma is written with 17 significant digits so the peer uses
        // the same double.
        const QByteArray peer = testsupport::runPeer(
            "dither.py",
            {"pipeline", QString::number(w), QString::number(h), crop, mirror ? "1" : "0",
             QString::number(turns), QString::number(gamma, 'g', 17), QString::number(bits)},
            rows(img), &ok);
        QVERIFY(ok);
        // The peer answers with a first line "width height" for its result, followed by its packed
        // rows.
        const int nl = peer.indexOf('\n');
        const QList<QByteArray> dims = peer.left(nl).split(' ');
        const QSize size(dims.at(0).toInt(), dims.at(1).toInt());

        // The area is the peer's size and the scale mode is 0, so no scaling happens. Any
        // difference must come from the crop, turn, mirror, gamma or dither mode 1.
        transform(img, crop, mirror, turns, 0, gamma, size.width(), size.height(), 1, bits);
        QCOMPARE(img.size(), size);
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        QCOMPARE(testsupport::toHex(rows(img)), testsupport::toHex(peer.mid(nl + 1)));
    }

    // Mode 0 makes grey first: a colour picture comes out one byte per pixel, the grey
    // levels dithered as the reference does them.
    void greyModeOnColourInput()
    {
        QImage img(7, 5, QImage::Format_ARGB32);
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                qRgb(200, 120, 40), qRgb(17, 230, 180)};
        // Each row shifts the cycle of five colours by two places.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                img.setPixel(x, y, colours[(x + 2 * y) % 5]);
        // The reference input is Qt's own greyscale conversion, one grey byte per pixel.
        const QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
        // red, green and blue are different greys, green the lightest and blue the darkest
        QVERIFY(qGray(grey.pixel(1, 0)) > qGray(grey.pixel(0, 0)));
        QVERIFY(qGray(grey.pixel(0, 0)) > qGray(grey.pixel(2, 0)));
        bool ok = false;
        // Peer arguments: width, height, bytes per pixel and bits, the same layout
        // ditherAgainstPeer uses.
        const QByteArray expected = testsupport::runPeer("dither.py", {"7", "5", "1", "3"},
                                                         rows(grey), &ok);
        QVERIFY(ok);

        // Dither mode 0 with 3 bits: the ARGB32 input must come out as Grayscale8.
        transform(img, "", false, 0, 0, 1.0, 7, 5, 0, 3);
        QCOMPARE(img.format(), QImage::Format_Grayscale8);
        QCOMPARE(testsupport::toHex(rows(img)), testsupport::toHex(expected));
    }

    void gamma_data()
    {
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("1.0 unchanged") << 1.0 << 64 << 64;
        QTest::newRow("2.0") << 2.0 << 64 << 127;   // 255 × (64/255)^0.5 = 127.75
        QTest::newRow("0.5") << 0.5 << 128 << 64;   // 255 × (128/255)^2 = 64.25
        QTest::newRow("2.2 white") << 2.2 << 255 << 255;
        QTest::newRow("zero ignored") << 0.0 << 64 << 64;
        QTest::newRow("negative ignored") << -1.0 << 64 << 64;
    }
    void gamma()
    {
        QFETCH(double, gamma);
        QFETCH(int, in);
        QFETCH(int, out);
        QImage img(2, 1, QImage::Format_ARGB32);
        // All three colour channels get the same level and alpha is 77. The test reads red at one
        // pixel and blue at the other, and checks that alpha passes through gamma unchanged.
        // Results are truncated, so 127.75 becomes 127.
        img.fill(qRgba(in, in, in, 77));
        transform(img, "", false, 0, 0, gamma, 2, 1);
        QCOMPARE(qRed(img.pixel(1, 0)), out);
        QCOMPARE(qBlue(img.pixel(0, 0)), out);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 77);
    }

    void ditherAgainstPeer_data()
    {
        // Mode 0 works on one grey byte per pixel, and modes 1 and 2 work on ARGB32, matching how
        // the picture is built below.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QSize>("size");
        QTest::newRow("colour 3 bits") << 1 << 3 << QSize(7, 5);
        QTest::newRow("colour 1 bit") << 1 << 1 << QSize(5, 4);
        QTest::newRow("colour 8 bits") << 2 << 8 << QSize(3, 3);
        QTest::newRow("grey 2 bits") << 0 << 2 << QSize(9, 4);
        QTest::newRow("one row") << 1 << 4 << QSize(6, 1);
    }
    void ditherAgainstPeer()
    {
        QFETCH(int, mode);
        QFETCH(int, bits);
        QFETCH(QSize, size);
        QRandomGenerator rng(1234 + bits);
        QImage img(size, mode == 0 ? QImage::Format_Grayscale8 : QImage::Format_ARGB32);
        // Random bytes fill only the used part of each scan line. The padding is left alone, and
        // rows() never reads it.
        for (int y = 0; y < img.height(); ++y) {
            uchar *row = img.scanLine(y);
            for (int i = 0; i < img.width() * (img.depth() / 8); ++i)
                row[i] = uchar(rng.bounded(256));
        }
        const QByteArray before = rows(img);
        // ps is 1 for grey and 4 for ARGB32, and tells the peer the pixel layout.
        const int ps = img.depth() / 8;
        bool ok = false;
        const QByteArray expected = testsupport::runPeer(
            "dither.py",
            {QString::number(size.width()), QString::number(size.height()), QString::number(ps),
             QString::number(bits)},
            before, &ok);
        QVERIFY(ok);
        // Dithers in place, without the rest of the pipeline.
        KAVPublicTools::ditherImage(img, mode, bits);
        QCOMPARE(testsupport::toHex(rows(img)), testsupport::toHex(expected));
        // Each ARGB32 pixel is one 32-bit value, so on little-endian hosts its bytes run blue,
        // green, red, alpha, and the byte at every offset of 3 mod 4 is alpha.
        if (ps == 4) // alpha is never touched, the last row included
            for (int i = 3; i < before.size(); i += 4)
                QCOMPARE(rows(img).at(i), before.at(i));
    }

    void noDitheringBelowZero()
    {
        QImage img = coordinates(8, 8);
        const QImage before = img;
        // Dither -1 with 1 bit: the bit depth is ignored, and the picture stays equal to the copy
        // taken before.
        transform(img, "", false, 0, 0, 1.0, 8, 8, -1, 1);
        QCOMPARE(img, before);
    }
};

SORVANE_TEST_MAIN(TestImagePipeline)
#include "tst_imagepipeline.moc"
