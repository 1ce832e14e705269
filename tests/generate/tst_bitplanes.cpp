#include <array>
#include <cstring>
#include "generate/GenerateData.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

QImage randomImage(QRandomGenerator &rng, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        if (y > 0 && rng.bounded(3) == 0) { // some rows repeat the one above
            std::memcpy(line, img.constScanLine(y - 1), size_t(w) * 4);
            continue;
        }
        for (int x = 0; x < w; ++x)
            line[x] = rng.bounded(4) ? rng.generate() : 0xFF000000u; // some black runs
    }
    return img;
}

QJsonArray decode(const QJsonArray &cases)
{
    bool ok = false;
    const QByteArray out = testsupport::runPeer(
        QStringLiteral("playdata.py"), {QStringLiteral("planes")},
        QJsonDocument(QJsonObject{{QStringLiteral("cases"), cases}}).toJson(), &ok);
    return ok ? QJsonDocument::fromJson(out).array() : QJsonArray();
}

// The channel values a picture should decode to: the top g bits of red, green, blue (as
// many as c) of every pixel of its first rows rows.
QVector<int> expectedValues(const QImage &img, int c, int g, int rows)
{
    const int mask = (0xFF << (8 - g)) & 0xFF;
    QVector<int> v;
    const QImage src = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            const int ch[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int k = 0; k < c; ++k)
                v.append(ch[k] & mask);
        }
    }
    return v;
}

QVector<int> toInts(const QJsonValue &v)
{
    QVector<int> out;
    for (const QJsonValue &e : v.toArray())
        out.append(e.toInt());
    return out;
}

QJsonObject encodeCase(const QByteArray &planes, int c, int g, int band, int w, int h, int effect)
{
    return QJsonObject{{"kind", "encode"}, {"C", c},      {"G", g},
                       {"band", band},     {"width", w},  {"height", h},
                       {"effect", effect}, {"hex", QString::fromLatin1(planes.toHex())}};
}

int encodedRows(int h, int band, int effect)
{
    if ((effect >= 17 && effect <= 20) || effect >= 25)
        return h;
    return h / band * band;
}

} // namespace

class TestBitPlanes : public QObject
{
    Q_OBJECT
private slots:
    void examples();
    void randomPicturesDecodeBack();
    void narrowPicturesTakeTheColourPath();
    void greyscaleOnSingleColour();
    void imageToPlanes();
    void noBandHeightWritesNothing();
};

void TestBitPlanes::examples()
{
    QByteArray out;
    // 10 pixels wide: 2 bytes a row, the last 6 bits 0
    QImage white(10, 1, QImage::Format_RGB32);
    white.fill(Qt::white);
    GenerateData::encodeImage(white, out, 1, 0, 0, 0);
    QCOMPARE(out.toHex(' '), QByteArray("ff c0"));
    // grey level 7: eight planes per channel, bit 7 first
    QImage px(1, 1, QImage::Format_RGB32);
    px.setPixel(0, 0, qRgb(0xA5, 0x0F, 0x80));
    GenerateData::encodeImage(px, out, 1, 0, 2, 7);
    QCOMPARE(out.size(), 24);
    QCOMPARE(out.left(8).toHex(' '), QByteArray("80 00 80 00 00 80 00 80")); // red A5
    QCOMPARE(out.mid(8, 8).toHex(' '), QByteArray("00 00 00 00 80 80 80 80")); // green 0F
    QCOMPARE(out.mid(16).toHex(' '), QByteArray("80 00 00 00 00 00 00 00")); // blue 80
    // single colour: red only; dual colour: red then green
    GenerateData::encodeImage(px, out, 1, 0, 0, 0);
    QCOMPARE(out.toHex(' '), QByteArray("80"));
    GenerateData::encodeImage(px, out, 1, 0, 1, 0);
    QCOMPARE(out.toHex(' '), QByteArray("80 00"));
    // bands: 5 rows with band height 2 keep 4 rows, unless the effect makes one band
    QImage tall(8, 5, QImage::Format_RGB32);
    tall.fill(Qt::red);
    for (int effect : {0, 14, 16, 21, 24}) {
        GenerateData::encodeImage(tall, out, 2, effect, 0, 0);
        QCOMPARE(out.size(), 4);
    }
    for (int effect : {17, 18, 19, 20, 25, 30}) {
        GenerateData::encodeImage(tall, out, 2, effect, 0, 0);
        QCOMPARE(out.size(), 5);
    }
    // band order: channel, bit, row within each band
    QImage two(8, 2, QImage::Format_RGB32);
    two.fill(Qt::black);
    two.setPixel(0, 1, qRgb(0, 0x80, 0));
    GenerateData::encodeImage(two, out, 1, 0, 1, 0);
    QCOMPARE(out.toHex(' '), QByteArray("00 00 00 80"));
    // the member form reads the screen format it was given
    GenerateData gen;
    gen.setPlaneFormat(1, 0);
    QByteArray member;
    gen.encodeImage(two, member, 1, 0, 12345);
    QCOMPARE(member, out);
}

// Random pictures of every channel count, grey level, effect class and band height: the
// peer decodes our planes back to the source's channel bits.
void TestBitPlanes::randomPicturesDecodeBack()
{
    QRandomGenerator rng(2582);
    const int effects[] = {0, 14, 17, 18, 19, 20, 25};
    QJsonArray cases;
    QVector<QVector<int>> expected;
    for (int i = 0; i < 168; ++i) {
        const bool large = i >= 160; // full-colour bands of the common widths, some past 32 KiB
        const int c = large ? 3 : rng.bounded(1, 4);
        const int g = large ? rng.bounded(6, 9) : rng.bounded(1, 9);
        // every fourth picture wide enough for the groups packed several at a time
        const int w = large ? std::array<int, 4>{64, 128, 256, 200}[i % 4]
                            : i % 4 == 3 ? rng.bounded(34, 160) : rng.bounded(1, 34);
        const int h = large ? rng.bounded(40, 100) : rng.bounded(1, 41);
        const int effect = effects[rng.bounded(7)];
        const int band = (i % 2 && h > 1) ? h / (1 + rng.bounded(qMin(h, 4))) : rng.bounded(1, h + 3);
        const QImage img = randomImage(rng, w, h);
        QByteArray planes;
        QVERIFY(GenerateData::encodeImage(img, planes, qMax(1, band), effect, c - 1, g - 1));
        cases.append(encodeCase(planes, c, g, qMax(1, band), w, h, effect));
        expected.append(expectedValues(img, c, g, encodedRows(h, qMax(1, band), effect)));
    }
    const QJsonArray got = decode(cases);
    QCOMPARE(got.size(), cases.size());
    for (int i = 0; i < got.size(); ++i) {
        QVERIFY2(got[i].isArray(), qPrintable(QStringLiteral("case %1: wrong length or fill bits").arg(i)));
        QVERIFY2(toInts(got[i]) == expected[i], qPrintable(QStringLiteral("case %1").arg(i)));
    }
}

// A 1-bit or indexed picture is converted and encoded by its colours, never by its raw
// bytes (which would be read past the rows, or give palette indexes).
void TestBitPlanes::narrowPicturesTakeTheColourPath()
{
    QImage mono(13, 3, QImage::Format_Mono);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(0xC0, 0x40, 0x20));
    mono.fill(0);
    for (int y = 0; y < 3; ++y)
        for (int x = y; x < 13; x += 3)
            mono.setPixel(x, y, 1);
    QImage indexed(9, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0x90, 0x10, 0x01), qRgb(0x01, 0x02, 0x03), qRgb(0xFF, 0xFF, 0xFF)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            indexed.setPixel(x, y, (x + y) % 3);

    QJsonArray cases;
    QVector<QVector<int>> expected;
    for (const QImage &img : {mono, indexed}) {
        for (int c = 1; c <= 3; ++c) {
            QByteArray planes;
            GenerateData::encodeImage(img, planes, img.height(), 0, c - 1, 7);
            QByteArray viaColour;
            GenerateData::encodeImage(img.convertToFormat(QImage::Format_ARGB32), viaColour,
                                      img.height(), 0, c - 1, 7);
            QCOMPARE(planes, viaColour);
            cases.append(encodeCase(planes, c, 8, img.height(), img.width(), img.height(), 0));
            expected.append(expectedValues(img, c, 8, img.height()));
        }
    }
    const QJsonArray got = decode(cases);
    QCOMPARE(got.size(), cases.size());
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(toInts(got[i]), expected[i]);
}

// On a single-colour screen a greyscale picture is read byte by byte, without bands.
void TestBitPlanes::greyscaleOnSingleColour()
{
    QRandomGenerator rng(8);
    QJsonArray cases;
    QVector<QVector<int>> expected;
    for (int g = 1; g <= 8; ++g) {
        const int w = rng.bounded(1, 34), h = rng.bounded(1, 20);
        QImage img(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.scanLine(y)[x] = uchar(rng.bounded(256));
        QByteArray planes;
        GenerateData::encodeImage(img, planes, 3, 0, 0, g - 1); // band height not used
        QJsonObject c{{"kind", "grey"}, {"G", g}, {"width", w}, {"height", h},
                      {"hex", QString::fromLatin1(planes.toHex())}};
        cases.append(c);
        QVector<int> v;
        const int mask = (0xFF << (8 - g)) & 0xFF;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v.append(img.constScanLine(y)[x] & mask);
        expected.append(v);
    }
    const QJsonArray got = decode(cases);
    QCOMPARE(got.size(), cases.size());
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(toInts(got[i]), expected[i]);
}

void TestBitPlanes::imageToPlanes()
{
    // 12 wide with left fill: 4 zero pixels first
    QImage white(12, 1, QImage::Format_RGB32);
    white.fill(Qt::white);
    QByteArray r("x"), g, b;
    GenerateData::imageToPlanes(white, r, g, b, true, 0);
    QCOMPARE(r.toHex(' '), QByteArray("78 0f ff")); // appended after what was there
    QCOMPARE(g.toHex(' '), QByteArray("0f ff"));
    GenerateData::imageToPlanes(white, r, g, b, false, 0);
    QCOMPARE(g.toHex(' '), QByteArray("0f ff ff f0"));

    // always three channels, whatever the screen; random pictures through the peer
    QRandomGenerator rng(2589);
    QJsonArray cases;
    QVector<QVector<int>> expected;
    for (int i = 0; i < 40; ++i) {
        const int gb = rng.bounded(1, 9), w = rng.bounded(1, 34), h = rng.bounded(1, 12);
        const bool left = i % 2;
        const QImage img = randomImage(rng, w, h);
        QByteArray pr, pg, pb;
        GenerateData gen;
        gen.setPlaneFormat(0, gb - 1);
        gen.imageToPlanes(img, pr, pg, pb, left);
        cases.append(QJsonObject{{"kind", "split"}, {"G", gb}, {"width", w}, {"height", h},
                                 {"leftFill", left}, {"red", QString::fromLatin1(pr.toHex())},
                                 {"green", QString::fromLatin1(pg.toHex())},
                                 {"blue", QString::fromLatin1(pb.toHex())}});
        expected.append(expectedValues(img, 3, gb, h));
    }
    const QJsonArray got = decode(cases);
    QCOMPARE(got.size(), cases.size());
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(toInts(got[i]), expected[i]);
}

void TestBitPlanes::noBandHeightWritesNothing()
{
    QImage img(16, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int band : {0, -3}) {
        for (int effect : {0, 18, 25}) {
            QByteArray out("old");
            QVERIFY(GenerateData::encodeImage(img, out, band, effect, 2, 7));
            QVERIFY(out.isEmpty());
        }
    }
    QByteArray out("old");
    GenerateData::encodeImage(QImage(), out, 4, 0, 2, 7);
    QVERIFY(out.isEmpty());
}

SORVANE_TEST_MAIN(TestBitPlanes)
#include "tst_bitplanes.moc"
