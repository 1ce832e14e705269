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
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgba(x, y, 0, 255));
        return img;
    }
    static QByteArray rows(const QImage &img)
    {
        const int bpl = img.width() * (img.depth() / 8);
        QByteArray out;
        for (int y = 0; y < img.height(); ++y)
            out.append(reinterpret_cast<const char *>(img.constScanLine(y)), bpl);
        return out;
    }
    static void transform(QImage &img, const QString &crop, bool mirror, int turns, int scale,
                          double gamma, int w, int h, int dither = -1, int bits = 8)
    {
        KAVPublicTools tools;
        tools.transformImage(img, crop, mirror, turns, scale, gamma, w, h, 0, 0, 0, dither, bits);
    }

private slots:
    void fillScalesAndCutsBothSides()
    {
        QImage img = coordinates(100, 50);
        transform(img, "0-0-0-0", false, 0, 1, 1.0, 64, 64);
        QCOMPARE(img.size(), QSize(64, 64));
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        // scaled to 128 × 64 and painted at (−32, 0): the left edge shows source column 25
        QVERIFY(qAbs(qRed(img.pixel(0, 0)) - 25) <= 1);
        QVERIFY(qAbs(qRed(img.pixel(63, 0)) - 74) <= 1);
        QVERIFY(qAbs(qGreen(img.pixel(0, 63)) - 49) <= 1);
    }

    void fitKeepsAspectWithoutPadding()
    {
        QImage img = coordinates(100, 50);
        transform(img, "", false, 0, 2, 1.0, 64, 64);
        QCOMPARE(img.size(), QSize(64, 32));
    }

    void stretchIgnoresAspect()
    {
        QImage img = coordinates(100, 50);
        transform(img, "", false, 0, 0, 1.0, 30, 70);
        QCOMPARE(img.size(), QSize(30, 70));
    }

    void crop_data()
    {
        QTest::addColumn<QString>("crop");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("firstRed");
        QTest::newRow("none") << "0-0-0-0" << QSize(10, 10) << 0;
        QTest::newRow("three parts") << "2-2-5" << QSize(10, 10) << 0;
        QTest::newRow("own size, moved") << "3-3-10-10" << QSize(10, 10) << 0;
        QTest::newRow("inside") << "2-1-4-3" << QSize(4, 3) << 2;
        QTest::newRow("reaches outside") << "6-6-20-20" << QSize(4, 4) << 6;
    }
    void crop()
    {
        QFETCH(QString, crop);
        QFETCH(QSize, size);
        QFETCH(int, firstRed);
        QImage img = coordinates(10, 10);
        transform(img, crop, false, 0, 0, 1.0, 0, 0);
        QCOMPARE(img.size(), size);
        QCOMPARE(qRed(img.pixel(0, 0)), firstRed);
    }

    void cropOutsideThePictureStopsThePipeline()
    {
        QImage img = coordinates(10, 10);
        transform(img, "50-50-5-5", true, 1, 1, 2.0, 64, 32, 1, 3);
        QVERIFY(img.isNull());
        QImage null;
        transform(null, "", false, 0, 1, 1.0, 64, 64);
        QVERIFY(null.isNull());
    }

    // Crop, then rotate clockwise, then mirror left-right: a quarter turn followed by the
    // mirror is a transpose. Mirror-then-rotate would give the other diagonal.
    void stepsRunInOrder()
    {
        QImage img = coordinates(6, 4);
        transform(img, "1-0-4-2", true, 1, 0, 1.0, 2, 4);
        QCOMPARE(img.size(), QSize(2, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x) {
                QCOMPARE(qRed(img.pixel(x, y)), y + 1);
                QCOMPARE(qGreen(img.pixel(x, y)), x);
            }

        QImage turned = coordinates(3, 2);
        transform(turned, "", false, 1, 0, 1.0, 2, 3);
        // clockwise: the bottom-left source pixel lands top-left
        QCOMPARE(qRed(turned.pixel(0, 0)), 0);
        QCOMPARE(qGreen(turned.pixel(0, 0)), 1);
        QCOMPARE(qRed(turned.pixel(1, 2)), 2);
        QCOMPARE(qGreen(turned.pixel(1, 2)), 0);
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
        img.fill(qRgba(in, in, in, 77));
        transform(img, "", false, 0, 0, gamma, 2, 1);
        QCOMPARE(qRed(img.pixel(1, 0)), out);
        QCOMPARE(qBlue(img.pixel(0, 0)), out);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 77);
    }

    void ditherAgainstPeer_data()
    {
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
        for (int y = 0; y < img.height(); ++y) {
            uchar *row = img.scanLine(y);
            for (int i = 0; i < img.width() * (img.depth() / 8); ++i)
                row[i] = uchar(rng.bounded(256));
        }
        const QByteArray before = rows(img);
        const int ps = img.depth() / 8;
        bool ok = false;
        const QByteArray expected = testsupport::runPeer(
            "dither.py",
            {QString::number(size.width()), QString::number(size.height()), QString::number(ps),
             QString::number(bits)},
            before, &ok);
        QVERIFY(ok);
        KAVPublicTools::ditherImage(img, mode, bits);
        QCOMPARE(testsupport::toHex(rows(img)), testsupport::toHex(expected));
        if (ps == 4) // alpha is never touched, the last row included
            for (int i = 3; i < before.size(); i += 4)
                QCOMPARE(rows(img).at(i), before.at(i));
    }

    void noDitheringBelowZero()
    {
        QImage img = coordinates(8, 8);
        const QImage before = img;
        transform(img, "", false, 0, 0, 1.0, 8, 8, -1, 1);
        QCOMPARE(img, before);
    }
};

SORVANE_TEST_MAIN(TestImagePipeline)
#include "tst_imagepipeline.moc"
