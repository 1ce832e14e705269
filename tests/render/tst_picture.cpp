// Picture, GIF and video areas drawn through the drawer, on pictures and videos that the
// ffmpeg tool makes at test time (tests/data/video/make_fixtures.py).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "model/KAVInfo.h"
#include "model/KAVPublicTools.h"
#include "model/KAVResource.h"
#include "render/KAVVideoToImageList.h"
#include "render/LEDImageDrawer.h"
#include "support/ImageCompare.h"
#include "support/TestSupport.h"

namespace {

const QString kSep = QStringLiteral("-K)H(V-");
const QString kNoLace = QStringLiteral("0-01001004.bmp-1-2");
const QString kTwoPixelLace = QStringLiteral("lace-lace/02002001.bmp-1-2");

// The area options that make the drawer fill with that colour.
QString colourArea(const QString &colour)
{
    return QStringLiteral("bkclr-") + colour + kSep + QStringLiteral("0");
}

QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The grey of the drawer's weights, written out: (5 R + 16 G + 11 B) >> 5.
QRgb grey(QRgb p)
{
    const int g = (5 * qRed(p) + 16 * qGreen(p) + 11 * qBlue(p)) >> 5;
    return qRgba(g, g, g, qAlpha(p));
}

// The frame number of a coded video frame (12 bars of 8 pixels, bit 0 leftmost).
int frameNumber(const QImage &image)
{
    int n = 0;
    for (int bit = 0; bit < 12; ++bit) {
        if (qGray(image.pixel(8 * bit + 4, 3)) > 128)
            n |= 1 << bit;
    }
    return n;
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    KAVResource *m_resource = nullptr;
    QString m_pictureRef; // the 100 x 40 PNG named ".jpg"
    QString m_gifRef;     // the 12-frame GIF

    QString fixture(const QString &name) const { return m_dir.filePath(name); }

    // Puts a fixture into the catalogue's "gif" category and answers its reference.
    QString import(const QString &name)
    {
        QFile::remove(m_resource->downloadFolder() + name);
        if (!QFile::copy(fixture(name), m_resource->downloadFolder() + name))
            return QString();
        const int index =
            m_resource->appendResource(m_resource->backgroundTypeIndex(QStringLiteral("gif")), name, 2);
        return index < 0 ? QString() : QStringLiteral("gif-%1-0").arg(index);
    }

    // What the drawer should show: the adjusted picture centred on the colour.
    static QImage centred(QImage picture, const KAVInfo &item, const QSize &area, const QColor &colour)
    {
        const KAVPublicTools tools;
        tools.transformImage(picture, item.cutPara(), item.mirror(), item.rotate(),
                             item.stretchMode(), item.gamma(), area.width(), area.height(), 0, 0,
                             0, -1, 8);
        QImage expected = filled(area, colour);
        QPainter painter(&expected);
        painter.drawImage((area.width() - picture.width()) / 2,
                          (area.height() - picture.height()) / 2, picture);
        return expected;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess maker;
        maker.setProcessChannelMode(QProcess::ForwardedChannels);
        maker.start(QStringLiteral(SORVANE_PYTHON),
                    {QStringLiteral(SORVANE_TEST_DATA_DIR "/video/make_fixtures.py"), m_dir.path(),
                     "picture.jpg", "twelve.gif", "coded.avi"});
        QVERIFY(maker.waitForFinished(60000));
        QCOMPARE(maker.exitCode(), 0);
        m_resource = KAVResource::instance();
        QVERIFY(QDir().mkpath(m_resource->downloadFolder()));
        m_pictureRef = import(QStringLiteral("picture.jpg"));
        m_gifRef = import(QStringLiteral("twelve.gif"));
        QVERIFY(!m_pictureRef.isEmpty());
        QVERIFY(!m_gifRef.isEmpty());
    }

    // Empty and unreadable references give the area in its background colour.
    void emptyPictures_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("sendMode");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("0-0-0") << "0-0-0" << true;
        QTest::newRow("two fields") << "gif-1" << false;
        QTest::newRow("four fields") << "gif-1-0-0" << true;
        QTest::newRow("missing item") << "gif-9999-0" << false;
    }
    void emptyPictures()
    {
        QFETCH(QString, content);
        QFETCH(bool, sendMode);
        KAVInfo item(KAVInfo::Picture, 2);
        item.setContent(content);
        LEDImageDrawer drawer(sendMode);
        QImage out;
        QVERIFY(drawer.drawArea(QRect(3, 2, 20, 10), &item, colourArea("#204060"), kNoLace,
                                "0-0-0", 64, 32, &out));
        SORVANE_COMPARE_IMAGES(out, filled(QSize(20, 10), QColor("#204060")), "empty");
        QCOMPARE(drawer.frameCount(), 1);
        QCOMPARE(drawer.contentWidth(), 20);
        QCOMPARE(drawer.contentHeight(), 10);
    }

    // The picture file is a PNG named ".jpg": it is still read (from its bytes when its
    // name misleads) and centred with truncating offsets in every stretch mode.
    void picturePlaced_data()
    {
        QTest::addColumn<int>("stretchMode");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("stretch") << 0 << QSize(64, 32) << QPoint(0, 0);
        QTest::newRow("fill, cut at both sides") << 1 << QSize(64, 32) << QPoint(0, 0);
        QTest::newRow("fit, centred") << 2 << QSize(64, 32) << QPoint(0, 3);
        QTest::newRow("fit, odd remainder") << 2 << QSize(65, 33) << QPoint(0, 3);
        QTest::newRow("fit, tall area") << 2 << QSize(30, 40) << QPoint(0, 14);
    }
    void picturePlaced()
    {
        QFETCH(int, stretchMode);
        QFETCH(QSize, area);
        QFETCH(QPoint, at);
        KAVInfo item(KAVInfo::Picture, 2);
        item.setContent(m_pictureRef);
        item.setStretchMode(stretchMode);
        QVERIFY(!item.isGif());
        QImage picture;
        QVERIFY(picture.loadFromData([this] {
            QFile f(fixture("picture.jpg"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }()));
        QCOMPARE(picture.size(), QSize(100, 40));

        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawArea(QRect(QPoint(1, 1), area), &item, colourArea("#204060"), kNoLace,
                                "0-0-0", 128, 64, &out));
        QCOMPARE(drawer.frameCount(), 1);
        QCOMPARE(out.size(), area);
        SORVANE_COMPARE_IMAGES(out, centred(picture, item, area, QColor("#204060")), "picture");
        // The red left part begins where the offset says, the background around it.
        QCOMPARE(out.pixel(at.x(), at.y()), qRgb(255, 0, 0));
        if (at.y() > 0)
            QCOMPARE(out.pixel(at.x(), at.y() - 1), QColor("#204060").rgb());
    }

    void greyPicture()
    {
        KAVInfo item(KAVInfo::Picture, 2);
        item.setContent(m_pictureRef);
        item.setStretchMode(2);
        item.setToGray(true);
        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawArea(QRect(0, 0, 64, 32), &item, colourArea("#204060"), kNoLace,
                                "0-0-0", 64, 32, &out));
        QCOMPARE(out.pixel(0, 0), grey(QColor("#204060").rgb()));
        QCOMPARE(out.pixel(0, 0), qRgb(70, 70, 70));
        QCOMPARE(out.pixel(2, 10), qRgb(39, 39, 39));  // red
        QCOMPARE(out.pixel(60, 10), qRgb(87, 87, 87)); // blue
    }

    // A GIF counts its frames but shows its first; for the play data every frame is
    // adjusted to the area inside its border.
    void gifFrames()
    {
        KAVInfo item(KAVInfo::Picture, 2);
        item.setContent(m_gifRef);
        QVERIFY(item.isGif());
        QImageReader reader(fixture("twelve.gif"));
        QCOMPARE(reader.imageCount(), 12);
        QList<QImage> source;
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
            source << frame;
        QCOMPARE(source.size(), 12);

        LEDImageDrawer drawer(false);
        QImage out;
        const QSize area(64, 32);
        QVERIFY(drawer.drawArea(QRect(QPoint(0, 0), area), &item, colourArea("#000000"), kNoLace,
                                "0-0-0", 64, 32, &out));
        QCOMPARE(drawer.frameCount(), 12);
        SORVANE_COMPARE_IMAGES(out, centred(source.first(), item, area, Qt::black), "gif first");

        const QString areaText = QStringList{"1", "0,0,64,32", kTwoPixelLace, "0-0-0", "0"}.join(kSep);
        QVector<QImage> frames{QImage(1, 1, QImage::Format_ARGB32)};
        drawer.renderGifFrames(item.paraString(false) + "-K)SP(V-" + areaText, &frames);
        QCOMPARE(frames.size(), 12);
        const KAVPublicTools tools;
        for (int i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames.at(i).size(), QSize(60, 28));
            QImage expected = source.at(i);
            tools.transformImage(expected, item.cutPara(), false, 0, 0, item.gamma(), 60, 28, 0,
                                 0, 0, -1, 8);
            SORVANE_COMPARE_IMAGES(frames.at(i), expected, QStringLiteral("gif %1").arg(i));
            if (i > 0)
                QVERIFY(frames.at(i) != frames.at(i - 1));
        }
        // Without a border the frames take the whole area.
        const QString plain = QStringList{"1", "0,0,64,32", kNoLace, "0-0-0", "0"}.join(kSep);
        drawer.renderGifFrames(item.paraString(false) + "-K)SP(V-" + plain, &frames);
        QCOMPARE(frames.size(), 12);
        QCOMPARE(frames.first().size(), QSize(64, 32));
        // No picture, no frames.
        KAVInfo none(KAVInfo::Picture, 2);
        drawer.renderGifFrames(none.paraString(false) + "-K)SP(V-" + plain, &frames);
        QVERIFY(frames.isEmpty());
    }

    // A picture is read by its declared size first: one that declares more than may be
    // decoded (35 bytes of GIF declaring 16000 x 16000) is drawn as a missing one at once,
    // in the preview, for sending and as GIF frames; a photo is decoded at no more than the
    // area needs, and its crop still takes the same part of it.
    void picturesByTheirDeclaredSize()
    {
        QVERIFY(QFile::copy(testsupport::dataFile("pictures/declared-16000x16000.gif"), fixture("huge.gif")));
        const QString hugeRef = import(QStringLiteral("huge.gif"));
        QVERIFY(!hugeRef.isEmpty());
        KAVInfo huge(KAVInfo::Picture, 2);
        huge.setContent(hugeRef);
        QElapsedTimer clock;
        clock.start();
        for (bool sendMode : {false, true}) {
            LEDImageDrawer drawer(sendMode);
            QImage out;
            QVERIFY(drawer.drawArea(QRect(0, 0, 64, 32), &huge, colourArea("#204060"), kNoLace, "0-0-0", 64, 32,
                                    &out));
            SORVANE_COMPARE_IMAGES(out, filled(QSize(64, 32), QColor("#204060")), "huge");
        }
        LEDImageDrawer drawer(true);
        QVector<QImage> frames{QImage(1, 1, QImage::Format_ARGB32)};
        const QString plain = QStringList{"1", "0,0,64,32", kNoLace, "0-0-0", "0"}.join(kSep);
        drawer.renderGifFrames(huge.paraString(false) + "-K)SP(V-" + plain, &frames);
        QVERIFY(frames.isEmpty());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QPainter(&photo).fillRect(2000, 0, 2000, 3000, Qt::blue);
        QVERIFY(photo.save(fixture("photo.jpg"), "JPEG", 90));
        KAVInfo item(KAVInfo::Picture, 2);
        item.setContent(import(QStringLiteral("photo.jpg")));
        QImage out;
        QVERIFY(drawer.drawArea(QRect(0, 0, 64, 32), &item, colourArea("#000000"), kNoLace, "0-0-0", 64, 32, &out));
        QCOMPARE(out.pixelColor(2, 16).red() > 200 && out.pixelColor(2, 16).blue() < 60, true);
        QCOMPARE(out.pixelColor(61, 16).blue() > 200 && out.pixelColor(61, 16).red() < 60, true);
        item.setCutPara(QStringLiteral("2000-0-2000-3000")); // the blue half
        QVERIFY(drawer.drawArea(QRect(0, 0, 64, 32), &item, colourArea("#000000"), kNoLace, "0-0-0", 64, 32, &out));
        QCOMPARE(out.pixelColor(2, 16).blue() > 200 && out.pixelColor(2, 16).red() < 60, true);
        QCOMPARE(out.pixelColor(61, 16).blue() > 200, true);
    }

    // Pictures and videos are never composed over the program's background.
    void neverOverProgramBackground_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("picture") << int(KAVInfo::Picture);
        QTest::newRow("video") << int(KAVInfo::Video);
    }
    void neverOverProgramBackground()
    {
        QFETCH(int, type);
        KAVInfo item(type, 2);
        if (type == KAVInfo::Picture) {
            item.setContent(m_pictureRef);
            item.setStretchMode(2);
        } else {
            item.setContent(fixture("coded.avi"));
        }
        LEDImageDrawer plain(false);
        LEDImageDrawer behind(false);
        QImage a;
        QImage b;
        const QRect rect(0, 0, 64, 32);
        QVERIFY(plain.drawArea(rect, &item, colourArea("#000000"), kNoLace, "0-0-0", 64, 32, &a));
        QVERIFY(behind.drawArea(rect, &item, colourArea("#000000"), kNoLace, "gif-1-0", 64, 32, &b));
        // The same drawer composes a caption over it: the background gives a picture.
        KAVInfo caption(KAVInfo::Caption, 2);
        QImage c(64, 32, QImage::Format_ARGB32);
        c.fill(Qt::black);
        QVERIFY(LEDImageDrawer::composeProgramBackground(&c, &behind.background(), "gif-1-0", rect, 64, 32));
        QVERIFY(c != filled(QSize(64, 32), Qt::black));
        SORVANE_COMPARE_IMAGES(b, a, "no program background");
    }

    // Preview: the start frame adjusted to the area; send: the decoded stretch.
    void videoArea()
    {
        KAVInfo item(KAVInfo::Video, 2);
        item.setContent(fixture("coded.avi"));
        item.setCaptureStart(6);
        item.setCaptureLength(10);
        item.setGamma(1.0);

        LEDImageDrawer preview(false);
        QImage out;
        const QRect rect(4, 4, 96, 32);
        QVERIFY(preview.drawArea(rect, &item, colourArea("#000000"), kNoLace, "0-0-0", 128, 64, &out));
        QCOMPARE(preview.frameCount(), 1);
        QCOMPARE(out.size(), QSize(96, 32));
        QCOMPARE(frameNumber(out), 6);
        QImage start;
        QVERIFY(item.captureStartImage(&start));
        SORVANE_COMPARE_IMAGES(out, start, "start frame");

        // Half the size: the adjustment scales the start frame into the area.
        QVERIFY(preview.drawArea(QRect(0, 0, 48, 16), &item, colourArea("#000000"), kNoLace,
                                 "0-0-0", 128, 64, &out));
        QCOMPARE(out.size(), QSize(48, 16));

        LEDImageDrawer send(true);
        QVERIFY(send.drawArea(rect, &item, colourArea("#102030"), kNoLace, "0-0-0", 128, 64, &out));
        SORVANE_COMPARE_IMAGES(out, filled(QSize(96, 32), QColor("#102030")), "send background");
        QCOMPARE(send.frameCount(), 6);
        QCOMPARE(send.frameImages.size(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(frameNumber(send.frameImages.at(i)), 6 + 2 * i);

        // Grey frames by the drawer's weights.
        item.setToGray(true);
        const QList<QImage> colour = send.frameImages;
        QVERIFY(send.drawArea(rect, &item, colourArea("#102030"), kNoLace, "0-0-0", 128, 64, &out));
        QCOMPARE(send.frameImages.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const QImage &g = send.frameImages.at(i);
            for (const QPoint p : {QPoint(0, 20), QPoint(50, 30), QPoint(95, 9)})
                QCOMPARE(g.pixel(p), grey(colour.at(i).pixel(p)));
        }
    }

    void videoMissing()
    {
        KAVInfo item(KAVInfo::Video, 2);
        item.setContent(fixture("absent.avi"));
        LEDImageDrawer preview(false);
        LEDImageDrawer send(true);
        QImage out;
        QVERIFY(preview.drawArea(QRect(0, 0, 16, 8), &item, colourArea("#102030"), kNoLace,
                                 "0-0-0", 64, 32, &out));
        QCOMPARE(preview.frameCount(), 1);
        SORVANE_COMPARE_IMAGES(out, filled(QSize(16, 8), QColor("#102030")), "preview");
        send.frameImages << QImage(2, 2, QImage::Format_ARGB32);
        QVERIFY(send.drawArea(QRect(0, 0, 16, 8), &item, colourArea("#102030"), kNoLace, "0-0-0",
                              64, 32, &out));
        QCOMPARE(send.frameCount(), 0);
        QVERIFY(send.frameImages.isEmpty());
    }
};

SORVANE_TEST_MAIN(TestPicture)
#include "tst_picture.moc"
