#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "model/KAVPictureReader.h"
#include "support/TestSupport.h"

// Pictures are read with their declared size known before any pixel: one past the bounds
// is refused at once, a photo comes at no more than the size it is shown at, and all the
// frames of one file share one budget.

namespace {

// Left half red, right half blue.
QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

} // namespace

class TestPictureReader : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(halves(4000, 3000).save(path("photo.jpg"), "JPEG", 90));
        QVERIFY(halves(8000, 6000).save(path("large.jpg"), "JPEG", 50));
        QVERIFY(halves(200, 100).save(path("small.png")));
        QVERIFY(QFile::copy(path("small.png"), path("named.jpg"))); // a PNG under a JPEG name
        QVERIFY(halves(4100, 4100).save(path("over.png")));
        QCOMPARE(mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
        QFile text(path("text.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }

    // The declared size decides before anything is decoded.
    void declaredSize_data()
    {
        using S = KAVPictureReader::Status;
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QSize>("size");
        QTest::newRow("35-byte GIF of 16000 x 16000")
            << testsupport::dataFile("pictures/declared-16000x16000.gif") << int(S::TooLarge) << QSize(16000, 16000);
        QTest::newRow("PNG past 4096 x 4096 pixels") << path("over.png") << int(S::TooLarge) << QSize(4100, 4100);
        QTest::newRow("JPEG photo of 48 million pixels") << path("large.jpg") << int(S::Ok) << QSize(8000, 6000);
        QTest::newRow("PNG under a JPEG name") << path("named.jpg") << int(S::Ok) << QSize(200, 100);
        QTest::newRow("not a picture") << path("text.png") << int(S::Unreadable) << QSize();
        QTest::newRow("a pipe") << path("pipe") << int(S::Unreadable) << QSize();
        QTest::newRow("a folder") << m_dir.path() << int(S::Unreadable) << QSize();
        QTest::newRow("missing") << path("missing.png") << int(S::Unreadable) << QSize();
    }

    void declaredSize()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QSize, size);
        QElapsedTimer clock;
        clock.start();
        KAVPictureReader reader(file);
        QCOMPARE(int(reader.status()), status);
        QCOMPARE(reader.size(), size);
        // Refused or unreadable at once: nothing was decoded.
        if (status != int(KAVPictureReader::Status::Ok))
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        const QImage image = reader.read();
        QCOMPARE(image.isNull(), status != int(KAVPictureReader::Status::Ok));
    }

    // The refusal names the file as it is called, place markers in its name included.
    void refusalNamesTheFileAsItIs()
    {
        const KAVPictureReader reader(testsupport::dataFile("pictures/declared-16000x16000.gif"));
        QCOMPARE(reader.tooLargeMessage(QStringLiteral("sale %2 %1.gif")),
                 QStringLiteral("sale %2 %1.gif is 16000 × 16000 pixels, more than the 4096 × 4096 pixels a "
                                "picture of its kind may have."));
    }

    // A photo is decoded at no more than its target needs after the crop and the turns;
    // without a target, whole up to the bound and scaled down past it.
    void photoComesAtTheSizeItIsShownAt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QString>("crop");
        QTest::addColumn<int>("turns");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("whole, 64 x 32") << "photo.jpg" << QSize(64, 32) << "0-0-0-0" << 0 << QSize(64, 48);
        QTest::newRow("cut to 400 x 300") << "photo.jpg" << QSize(64, 32) << "1000-1000-400-300" << 0 << QSize(640, 480);
        QTest::newRow("cut and turned") << "photo.jpg" << QSize(64, 32) << "1000-1000-400-300" << 1 << QSize(854, 640);
        QTest::newRow("larger target than the picture") << "photo.jpg" << QSize(8000, 6000) << "0-0-0-0" << 0
                                                         << QSize(4000, 3000);
        QTest::newRow("no target") << "photo.jpg" << QSize() << "0-0-0-0" << 0 << QSize(4000, 3000);
        QTest::newRow("no target, past the bound") << "large.jpg" << QSize() << "0-0-0-0" << 0 << QSize(4729, 3547);
        QTest::newRow("a PNG comes whole") << "small.png" << QSize(20, 10) << "0-0-0-0" << 0 << QSize(200, 100);
    }

    void photoComesAtTheSizeItIsShownAt()
    {
        QFETCH(QString, file);
        QFETCH(QSize, target);
        QFETCH(QString, crop);
        QFETCH(int, turns);
        QFETCH(QSize, decoded);
        KAVPictureReader reader(path(file));
        const QImage image = reader.read(target, crop, turns);
        QCOMPARE(image.size(), decoded);
        QVERIFY(qint64(image.width()) * image.height() <= KAVPictureReader::kMaxPixels);
        // The same part of the picture is cut from the smaller image: the left half red,
        // the right half blue, as in the whole picture.
        const QString mapped = KAVPictureReader::cropFor(crop, reader.size(), image.size());
        QRect part = image.rect();
        if (crop != "0-0-0-0") {
            const QStringList n = mapped.split('-');
            part = QRect(n.at(0).toInt(), n.at(1).toInt(), n.at(2).toInt(), n.at(3).toInt());
        }
        const QColor left = image.pixelColor(part.left() + 2, part.center().y());
        const QColor right = image.pixelColor(part.right() - 2, part.center().y());
        const bool acrossTheMiddle = crop == "0-0-0-0";
        QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
        QCOMPARE(right.blue() > 200, acrossTheMiddle);
    }

    // Crop texts move onto the decoded picture's pixels; an empty or whole crop stays what
    // it was, and a text that is no crop is left alone.
    void cropFor_data()
    {
        QTest::addColumn<QString>("crop");
        QTest::addColumn<QString>("mapped");
        QTest::newRow("quarter") << "1000-600-401-300" << "100-60-41-30";
        QTest::newRow("whole") << "0-0-4000-3000" << "0-0-400-300";
        QTest::newRow("empty") << "10-10-0-0" << "1-1-0-0";
        QTest::newRow("none") << "0-0-0-0" << "0-0-0-0";
        QTest::newRow("not a crop") << "a-b-c-d" << "a-b-c-d";
        QTest::newRow("one pixel") << "3-3-1-1" << "0-0-1-1";
    }

    void cropFor()
    {
        QFETCH(QString, crop);
        QFETCH(QString, mapped);
        QCOMPARE(KAVPictureReader::cropFor(crop, QSize(4000, 3000), QSize(400, 300)), mapped);
        QCOMPARE(KAVPictureReader::cropFor(crop, QSize(400, 300), QSize(400, 300)), crop);
    }

    // The frames of one file share the reader's budget: past it, reading ends.
    void framesShareOneBudget()
    {
        const QString gif = QStringLiteral(":/background/gif/b01.gif"); // 8 frames of 128 x 64
        KAVPictureReader all(gif);
        QCOMPARE(all.imageCount(), 8);
        int frames = 0;
        while (!all.read().isNull())
            ++frames;
        QCOMPARE(frames, 8);
        KAVPictureReader three(gif, 3 * 128 * 64);
        frames = 0;
        while (!three.read().isNull())
            ++frames;
        QCOMPARE(frames, 3);
        QVERIFY(!three.canRead());
    }
};

SORVANE_TEST_MAIN(TestPictureReader)
#include "tst_picturereader.moc"
