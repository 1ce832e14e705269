/*
 * Tests LEDImageDrawer's area, preview and background steps on synthetic inputs whose pixels give
 * away their position. initTestCase writes pictures and an index.json into a temporary downloads
 * folder and builds the KAVResource catalogue from them. It must run first, because later slots
 * rely on those files and on the catalogue positions they get. Expected images are built by hand
 * or by an external peer script run on saved inputs. Preview tests build screens with the fixtures
 * and address an item by an id joining screen handle, program, area and item. The largest cases
 * also bound time and memory growth.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

#include "model/KAVResource.h"
#include "model/KAVScreenHandles.h"
#include "render/LEDBackground.h"
#include "render/LEDImageDrawer.h"
#include "support/BenchMemory.h"
#include "support/HostileInputs.h"
#include "support/ImageCompare.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

namespace {

// Separates an area background's option part from its texture part; the tests build every area
// background string with it.
const QString kSep = QStringLiteral("-K)H(V-");
// Separates the fields of a preview id; see previewId.
const QString kIdSep = QStringLiteral("-K)SP(V-");
// Opaque white, the colour the outline is expected in.
const QRgb kWhite = 0xffffffff;
// The texture and the text-colouring picture this test adds to the catalogue's "XC"
// category come after its 22 built-in entries.
const int kTextureIndex = 22;

// Synthetic pictures of a downloaded category "tst"; every pixel tells its position.
struct Picture
{
    const char *name;
    int width;
    int height;
    // When set, makePicture gives the picture clear, half-see-through and opaque pixels.
    bool translucent;
};
// Saved with the "tst-" prefix in this order, so a picture's array index is its position in the
// tst category. A parameter such as "tst-0-2" uses that position.
const Picture kPictures[] = {
    {"tile17x9.png", 17, 9, false},  // tst 0: repeated behind areas
    {"big300x90.png", 300, 90, false}, // tst 1: stretched over whole screens
    {"glass6x5.png", 6, 5, true},    // tst 2: translucent and clear pixels
};

QImage makePicture(int width, int height, bool translucent, int salt = 0)
{
    // Colour follows position: red from x shifted by salt, green from y and blue from x + y, each
    // masked to 0..255, so a shifted or scaled copy shows. When translucent, alpha cycles 0, 100
    // and 255 along x + y: (0,0) is clear, (1,0) has alpha 100 and (2,0) is opaque. The texture
    // and the XC picture use other salts to get colours of their own.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int alpha = 255;
            if (translucent)
                alpha = (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 100 : 255;
            // Never all black, so a background pixel is always told from an empty one.
            image.setPixel(x, y, qRgba((x * 7 + 3 + salt) & 255, (y * 13 + 5) & 255,
                                       ((x + y) * 5 + 1) & 255, alpha));
        }
    }
    return image;
}

// Rendered content: every third pixel empty (black, with alpha 255, 0 or 77 in turn),
// the others coloured, some with an alpha of their own.
QImage makeContent(int width, int height)
{
    // k = x + 2y decides each pixel. When k is a multiple of 3 the pixel is empty, with alpha from
    // (k / 3) mod 3: (0,0) is opaque black, (3,0) clear black and (6,0) black at 77. (1,0), with k
    // = 1, becomes (200, 3, 0, 255), while (7,0) has alpha 130 because 7 is a multiple of 7.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int k = x + 2 * y;
            if (k % 3 == 0) {
                const int alpha = (k / 3) % 3 == 0 ? 255 : (k / 3) % 3 == 1 ? 0 : 77;
                image.setPixel(x, y, qRgba(0, 0, 0, alpha));
            } else {
                image.setPixel(x, y, qRgba(k % 2 ? 200 : 0, (x * 3) & 255, k % 5 ? 0 : 9,
                                           k % 7 ? 255 : 130));
            }
        }
    }
    return image;
}

// The outline expected on an image: every third pixel of the top and bottom rows from
// the left, and of the left and right columns from the top.
void addOutline(QImage *image)
{
    // Steps of 3 from 0, and the last row and column are set whatever their index. A 40-wide image
    // gets top and bottom dots at x = 0, 3, …, 39. The corner (w - 1, 0) comes from the column
    // loop.
    const int w = image->width();
    const int h = image->height();
    for (int x = 0; x < w; x += 3) {
        image->setPixel(x, 0, kWhite);
        image->setPixel(x, h - 1, kWhite);
    }
    for (int y = 0; y < h; y += 3) {
        image->setPixel(0, y, kWhite);
        image->setPixel(w - 1, y, kWhite);
    }
}

QImage filled(int width, int height, QRgb colour)
{
    // placeholder passes 0, which gives a fully transparent black image.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QString previewId(int handle, const QString &program, const QString &area, const QString &item)
{
    // Joins the four numbers with kIdSep and adds one fixed last field. Handle 5, program "0",
    // area "0" and item "1" become "5", "0", "0", "1" and that field, each pair split by kIdSep.
    return QString::number(handle) + kIdSep + program + kIdSep + area + kIdSep + item + kIdSep
           + QStringLiteral(")42");
}

} // namespace

class TestDrawer : public QObject
{
    Q_OBJECT
private:
    // Holds the downloads folder and the inputs saved for the peer; QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Parented to the test object in initTestCase, so it serves every slot and is deleted with
    // that object.
    KAVResource *m_resource = nullptr;
    // Ends with a slash, so file names can be appended to it directly.
    QString m_downloads;

    // A picture file's name is its category, a dash and the name from the index. initTestCase
    // checks that the resource resolves the texture to such a path.
    QString picturePath(int index) const
    {
        return m_downloads + QStringLiteral("tst-") + QLatin1String(kPictures[index].name);
    }
    QString texturePath() const { return m_downloads + QStringLiteral("XC-texture8x4.png"); }
    QString xcPicturePath() const { return m_downloads + QStringLiteral("XC-letters23x11.png"); }

    // Runs the peer on the cases (each gets "name" and "op" filled in by the caller) and
    // answers its images by name.
    QMap<QString, QImage> peer(const QJsonArray &cases)
    {
        // The peer writes one <name>.png per case into this folder, which is removed when the
        // function returns, so the images are loaded before then. A failed run returns an empty
        // map, which the callers' size checks catch.
        QTemporaryDir out;
        const QJsonObject request{{"out", out.path()}, {"cases", cases}};
        bool ok = false;
        testsupport::runPillowPeer(QStringLiteral("drawer.py"), {},
                                   QJsonDocument(request).toJson(QJsonDocument::Compact), &ok);
        QMap<QString, QImage> images;
        if (!ok)
            return images;
        for (const QJsonValue &c : cases) {
            const QString name = c.toObject().value("name").toString();
            // Loaded as ARGB32, the format the content images made here use.
            images.insert(name, QImage(out.filePath(name + ".png")).convertToFormat(QImage::Format_ARGB32));
        }
        return images;
    }

    QString saveInput(const QImage &image, const QString &name)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        // The caller gets an empty path when the save fails.
        return image.save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_downloads = m_dir.filePath(QStringLiteral("downloads/"));
        QVERIFY(QDir().mkpath(m_downloads));
        QStringList names;
        // Each tst picture is saved and listed as "name,1", in array order, which fixes its
        // catalogue position.
        for (int i = 0; i < int(std::size(kPictures)); ++i) {
            const Picture &p = kPictures[i];
            QVERIFY(makePicture(p.width, p.height, p.translucent).save(picturePath(i)));
            names << QLatin1String(p.name) + QStringLiteral(",1");
        }
        // The XC texture (salt 90) and its text-colouring picture (salt 40), told apart from the
        // tst pictures by their colours.
        QVERIFY(makePicture(8, 4, false, 90).save(texturePath()));
        QVERIFY(makePicture(23, 11, false, 40).save(xcPicturePath()));
        QFile index(m_downloads + QStringLiteral("index.json"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Two categories: tst, with the three pictures joined by '|', and XC, with the texture and
        // the letters picture.
        index.write(QJsonDocument(QJsonArray{
                                      QJsonObject{{"type", "tst"},
                                                  {"displayName", "Test"},
                                                  {"fileName", names.join('|')}},
                                      QJsonObject{{"type", "XC"},
                                                  {"fileName", "texture8x4.png,1|letters23x11.png,1"}}})
                        .toJson());
        index.close();
        m_resource = new KAVResource(m_downloads, this);
        // Checks the numbering the other tests rely on: XC position kTextureIndex resolves to the
        // texture file written above.
        QCOMPARE(m_resource->resourcePaths("XC", KAVResource::FilePath, QString::number(kTextureIndex)),
                 texturePath());
    }

    // A render that fails (no item) leaves the image as the caller gave it: no program
    // background, no outline. (A picture that is not there draws the empty area: the
    // picture tests.) Item types without a renderer
    // (10, 12 and others) never reach the drawer: reading an item repairs its type.
    void failedRenderLeavesImage_data()
    {
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<bool>("nullImage");
        QTest::newRow("no item") << false << false;
        QTest::newRow("no item, null image") << false << true;
    }

    void failedRenderLeavesImage()
    {
        QFETCH(bool, withItem);
        QFETCH(bool, nullImage);
        std::unique_ptr<KAVInfo> item(withItem ? renderfixtures::picture(QStringLiteral("gif-999-0"))
                                               : nullptr);
        LEDImageDrawer drawer(false, nullptr, m_resource);
        const QImage before = nullImage ? QImage() : makeContent(20, 10);
        QImage out = before;
        // Without an item, drawArea returns false and leaves out exactly as given, whether that is
        // 20 x 10 content or a null image.
        QVERIFY(!drawer.drawArea(QRect(0, 0, 64, 32), item.get(), "0-0-0" + kSep + "0",
                                 "0-0-0", "tst-0-2", 128, 64, &out));
        QCOMPARE(out, before);
        QCOMPARE(out.isNull(), nullImage);
    }

    // The area's options: the fill colour and whether the preview is outlined.
    void areaOptions_data()
    {
        QTest::addColumn<QString>("areaBackground");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("outlined");
        const QColor black(Qt::black);
        // Anything not read as a plain colour leaves black, including "bkclr-nosuch" and a plain
        // colour with an extra field. Only "0-0-0" or option 5 with a texture part, or a bare "0",
        // ask for the outline.
        QTest::newRow("none") << "0-0-0" + kSep + "0" << black << true;
        QTest::newRow("none with a texture") << "0-0-0" + kSep + "4" << black << true;
        QTest::newRow("option 5") << "5-1-2" + kSep + "0" << black << true;
        QTest::newRow("plain colour red") << "bkclr-red" + kSep + "0" << QColor(255, 0, 0) << false;
        QTest::newRow("plain colour hex") << "bkclr-#12ab34" + kSep + "3" << QColor(0x12, 0xab, 0x34) << false;
        QTest::newRow("plain colour unreadable") << "bkclr-nosuch" + kSep + "0" << black << false;
        QTest::newRow("plain colour, extra field") << "bkclr-red-1" + kSep + "0" << black << false;
        QTest::newRow("picture") << "tst-0-2" + kSep + "0" << black << false;
        QTest::newRow("colour kind") << "color-0-0" + kSep + "0" << black << false;
        // Without the texture part the whole text is the option.
        QTest::newRow("no texture part: 0-0-0") << "0-0-0" << black << false;
        QTest::newRow("no texture part: 0") << "0" << black << true;
        QTest::newRow("no texture part: bkclr") << "bkclr-red" << black << false;
        QTest::newRow("three parts") << "0-0-0" + kSep + "0" + kSep << black << false;
        QTest::newRow("empty") << "" << black << false;
    }

    void areaOptions()
    {
        QFETCH(QString, areaBackground);
        QFETCH(QColor, colour);
        QFETCH(bool, outlined);
        LEDImageDrawer drawer(false, nullptr, m_resource);
        // An odd starting colour shows that readAreaOptions sets the colour on every row, either
        // black or the plain colour, rather than leaving it as it was.
        drawer.backgroundColour = QColor(1, 2, 3);
        QCOMPARE(drawer.readAreaOptions(areaBackground), outlined);
        QCOMPARE(drawer.backgroundColour, colour);
    }

    // drawArea reads the options on every call: a red area, then one without colour.
    void backgroundColourResets()
    {
        LEDImageDrawer drawer(true);
        // A new drawer starts black, with no frames and in the send mode given to its constructor.
        QCOMPARE(drawer.backgroundColour, QColor(Qt::black));
        QCOMPARE(drawer.frameCount(), 0);
        QVERIFY(drawer.sendMode);
        std::unique_ptr<KAVInfo> item(renderfixtures::caption(QStringLiteral("A")));
        QImage out;
        drawer.drawArea(QRect(0, 0, 64, 32), item.get(), "bkclr-red" + kSep + "0", "0-0-0", "0-0-0",
                        0, 0, &out);
        QCOMPARE(drawer.backgroundColour, QColor(Qt::red));
        // The second call must set black again, so the red of the first call is not kept between
        // areas.
        drawer.drawArea(QRect(0, 0, 64, 32), item.get(), "0-0-0" + kSep + "0", "0-0-0", "0-0-0",
                        0, 0, &out);
        QCOMPARE(drawer.backgroundColour, QColor(Qt::black));
    }

    void borderShrink_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("lace");
        QTest::addColumn<QRect>("expected");
        // This border shrinks every side by 4: 64 x 32 at (0,0) becomes 56 x 24 at (4,4). On the
        // "thicker than half" row, 6 x 9 at (3,3) would shrink to a width of -2; the result is 0 x
        // 1 at (7,7). Borders that are off, in the old form, missing or past the catalogue's end
        // leave the rect unchanged.
        const QString four = QStringLiteral("lace-lace/04004001.bmp-1-2");
        QTest::newRow("4 pixels, 64 x 32") << QRect(0, 0, 64, 32) << four << QRect(4, 4, 56, 24);
        QTest::newRow("4 pixels, placed") << QRect(10, 20, 64, 32) << four << QRect(14, 24, 56, 24);
        QTest::newRow("1 pixel") << QRect(0, 0, 64, 32) << "lace-lace/01001004.bmp-0-2"
                                 << QRect(1, 1, 62, 30);
        QTest::newRow("thicker than half") << QRect(3, 3, 6, 9) << four << QRect(7, 7, 0, 1);
        QTest::newRow("border off") << QRect(0, 0, 64, 32) << "0-0-0" << QRect(0, 0, 64, 32);
        QTest::newRow("old form") << QRect(0, 0, 64, 32) << "0-01001004.bmp-1-2" << QRect(0, 0, 64, 32);
        QTest::newRow("missing image") << QRect(0, 0, 64, 32) << "lace-lace/nosuch.bmp-1-2"
                                       << QRect(0, 0, 64, 32);
        QTest::newRow("catalogue position past the end")
            << QRect(0, 0, 64, 32) << "lace-99-1-2" << QRect(0, 0, 64, 32);
    }

    void borderShrink()
    {
        QFETCH(QRect, rect);
        QFETCH(QString, lace);
        QFETCH(QRect, expected);
        // A static call that needs only the rect, the border text and the resource.
        QCOMPARE(LEDImageDrawer::drawingRect(rect, lace, m_resource), expected);
    }

    // An item index at the end of the list gives the area-sized outlined placeholder,
    // whatever the program background.
    void placeholder_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("items");
        QTest::newRow("one item") << QSize(128, 64) << QRect(8, 4, 40, 20) << 1;
        QTest::newRow("empty area") << QSize(128, 64) << QRect(0, 0, 128, 64) << 0;
        QTest::newRow("1 x 1") << QSize(128, 64) << QRect(5, 5, 1, 1) << 0;
        // On a 65535 x 65535 screen the placeholder must still be only area-sized.
        QTest::newRow("screen claiming 65535 x 65535")
            << QSize(65535, 65535) << QRect(60000, 50000, 128, 64) << 2;
    }

    void placeholder()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, geometry);
        QFETCH(int, items);
        std::unique_ptr<KAVScreen> s(renderfixtures::screen(screen.width(), screen.height(), 1, 3));
        KAVProgram *p = renderfixtures::program(s.get(), "tst-0-2");
        // The area is given a plain colour background, which the placeholder must ignore as well.
        KAVRect *r = renderfixtures::area(p, KAVInfo::Caption, geometry, "bkclr-red", "2");
        for (int i = 0; i < items; ++i)
            renderfixtures::add(r, renderfixtures::caption(QStringLiteral("x")));
        LEDImageDrawer drawer(false, nullptr, m_resource);
        QImage out;
        const int handle = KAVScreenHandles::handleOf(s.get());
        // An item index equal to the item count points one past the last item, which gives the
        // placeholder.
        QVERIFY(drawer.drawPreview(previewId(handle, "0", "0", QString::number(items)), &out));
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        // Expected: a fully transparent, area-sized image with the outline on top. For 40 x 20 the
        // top and bottom dots fall at x = 0, 3, …, 39.
        QImage expected = filled(geometry.width(), geometry.height(), 0);
        addOutline(&expected);
        SORVANE_COMPARE_IMAGES(out, expected, "placeholder");
        // The preview also copies the colour settings and the height of the screen the fixture
        // built.
        QCOMPARE(drawer.colourType, 1);
        QCOMPARE(drawer.greyLevels, 4);
        QCOMPARE(drawer.screenHeight, screen.height());
    }

    // An area reaching far past its screen (a hand-made or damaged document) is drawn as
    // the area cut to the screen is, at once and within the screen's size; one wholly
    // beyond the screen gives no picture, nor does its empty slot. Drawn whole, an area of
    // 20 000 x 20 000 takes 15 to 50 s and 1.5 to 5 GB, one of 65 535 x 65 535 far more.
    void areasPastTheScreenShowWhatTheScreenShows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QRect>("shown");
        const QRect screen(0, 0, 160, 64);
        // Every item type except video gets a 20 000 x 20 000 area on a 160 x 64 screen, and must
        // look like the whole screen-sized area.
        for (int type : renderfixtures::allTypes()) {
            if (type == KAVInfo::Video)
                continue; // a video area without a file draws nothing
            QTest::newRow(qPrintable(QStringLiteral("type %1, 20 000 x 20 000").arg(type)))
                << type << QRect(0, 0, 20000, 20000) << screen;
        }
        QTest::newRow("caption, 65 535 x 65 535") << int(KAVInfo::Caption) << QRect(0, 0, 65535, 65535) << screen;
        QTest::newRow("animation, 65 535 x 65 535") << int(KAVInfo::Animation) << QRect(0, 0, 65535, 65535)
                                                    << screen;
        // At (100, 40), 160 - 100 = 60 by 64 - 40 = 24 pixels are on screen. An area starting at x
        // = 200 lies wholly off the 160-wide screen, so shown is empty.
        QTest::newRow("caption past the corner") << int(KAVInfo::Caption) << QRect(100, 40, 20000, 20000)
                                                 << QRect(100, 40, 60, 24);
        QTest::newRow("caption wholly beyond the screen") << int(KAVInfo::Caption) << QRect(200, 0, 64, 32)
                                                          << QRect();
    }
    void areasPastTheScreenShowWhatTheScreenShows()
    {
        QFETCH(int, type);
        QFETCH(QRect, geometry);
        QFETCH(QRect, shown);
        // clocks, dates and timers show the same moment in both drawings
        const testsupport::FixedClock fixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
        std::unique_ptr<KAVScreen> past(hostileinputs::screenWithArea(QSize(160, 64), type, geometry));
        std::unique_ptr<KAVScreen> cut(
            hostileinputs::screenWithArea(QSize(160, 64), type, shown.isEmpty() ? QRect(0, 0, 8, 8) : shown));
        for (const char *item : {"0", "1"}) { // the item, then the empty slot's outline
            // The peak resident size is reset first. Afterwards VmHWM may exceed the VmRSS taken
            // now by less than 256 × 1024 kB, 256 MB, and the draw must take under 3 s.
            benchmemory::resetPeak();
            const long before = benchmemory::statusKb("VmRSS:");
            QElapsedTimer clock;
            clock.start();
            LEDImageDrawer drawer(false, nullptr, m_resource);
            QImage out;
            const bool drawn =
                drawer.drawPreview(previewId(KAVScreenHandles::handleOf(past.get()), "0", "0", item), &out);
            QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
            const long grown = benchmemory::statusKb("VmHWM:") - before;
            QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grown)));
            // The draw succeeds only when part of the area is on screen; off screen, the item and
            // the placeholder both return false.
            QCOMPARE(drawn, !shown.isEmpty());
            if (shown.isEmpty())
                continue;
            // A fresh drawer renders the cut area, so no state from the first draw carries over.
            LEDImageDrawer again(false, nullptr, m_resource);
            QImage expected;
            QVERIFY(again.drawPreview(previewId(KAVScreenHandles::handleOf(cut.get()), "0", "0", item), &expected));
            SORVANE_COMPARE_IMAGES(out, expected, "shown-part");
        }
        // The preview must not write the cut geometry back into the document.
        QCOMPARE(past->programs.first()->rect(0)->geometry, geometry); // the document keeps it
    }

    // Ids that name nothing: no image, nothing touched.
    void previewIdsNamingNothing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("item");
        // The program at index 1 has one item in area slot 3, so "1", "3", "1" names its
        // placeholder and is the only row that draws. Every other row changes one field to a value
        // that is out of range, empty or not a plain integer.
        QTest::newRow("control: placeholder") << "1" << "3" << "1";
        QTest::newRow("program negative") << "-1" << "3" << "1";
        QTest::newRow("program past the end") << "2" << "3" << "1";
        QTest::newRow("program not a number") << "one" << "3" << "1";
        QTest::newRow("program empty") << "" << "3" << "1";
        QTest::newRow("area negative") << "1" << "-1" << "1";
        QTest::newRow("area past the slots") << "1" << "8" << "1";
        QTest::newRow("area slot empty") << "1" << "0" << "1";
        QTest::newRow("area not a number") << "1" << "3x" << "1";
        QTest::newRow("item negative") << "1" << "3" << "-1";
        QTest::newRow("item past the end") << "1" << "3" << "2";
        QTest::newRow("item far past the end") << "1" << "3" << "2147483647";
        QTest::newRow("item not a number") << "1" << "3" << "1.0";
        QTest::newRow("item empty") << "1" << "3" << "";
    }

    void previewIdsNamingNothing()
    {
        QFETCH(QString, program);
        QFETCH(QString, area);
        QFETCH(QString, item);
        std::unique_ptr<KAVScreen> s(renderfixtures::screen(128, 64));
        // Two programs, so the one with the area is at index 1 and index 2 is past the end.
        renderfixtures::program(s.get());
        KAVProgram *p = renderfixtures::program(s.get());
        // Slot 3 is filled by hand with a 30 x 20 area holding one caption; slot 0 stays empty.
        p->rects[3] = new KAVRect(30, 20, p);
        p->rects[3]->geometry = QRect(0, 0, 30, 20);
        renderfixtures::add(p->rects[3], renderfixtures::caption(QStringLiteral("x")));
        LEDImageDrawer drawer(false, nullptr, m_resource);
        const QImage before = makeContent(5, 5);
        QImage out = before;
        const bool drawn = drawer.drawPreview(previewId(KAVScreenHandles::handleOf(s.get()), program,
                                                        area, item),
                                              &out);
        // The control row draws the 30 x 20 placeholder; the others must return false and leave
        // the 5 x 5 image as given.
        if (QByteArray(QTest::currentDataTag()).startsWith("control")) {
            QVERIFY(drawn);
            QCOMPARE(out.size(), QSize(30, 20));
        } else {
            QVERIFY(!drawn);
            QCOMPARE(out, before);
        }
    }

    void screenHandlesNamingNothing()
    {
        // After one good preview the screen is deleted, so its handle then names nothing, like
        // "0", "-3", a word and empty text.
        KAVScreen *s = renderfixtures::screen(64, 32);
        renderfixtures::area(renderfixtures::program(s), KAVInfo::Caption, QRect(0, 0, 64, 32));
        const int handle = KAVScreenHandles::handleOf(s);
        LEDImageDrawer drawer(false);
        QImage out;
        QVERIFY(drawer.drawPreview(previewId(handle, "0", "0", "0"), &out));
        delete s;
        for (const QString &h : {QString::number(handle), QStringLiteral("0"), QStringLiteral("-3"),
                                 QStringLiteral("screen"), QString()}) {
            QImage untouched;
            QVERIFY2(!drawer.drawPreview(h + kIdSep + "0" + kIdSep + "0" + kIdSep + "0" + kIdSep + "1",
                                         &untouched),
                     qPrintable(h));
            QVERIFY(untouched.isNull());
        }
        // A bare handle with none of the other fields fails as well.
        QVERIFY(!drawer.drawPreview(QString::number(handle), &out));
    }

    // The last step of a preview on synthetic content: the program background where the
    // content is empty (never behind pictures and videos), then the outline when asked.
    void finishPreview_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("areaBackground");
        QTest::addColumn<QString>("programBackground");
        QTest::addColumn<bool>("composed");
        QTest::addColumn<bool>("outlined");
        // Rows give the area background, the program background, whether empty pixels take the
        // program picture and whether the outline follows. Types 1 and 4 are the picture and video
        // items.
        const QString none = "0-0-0" + kSep + "0";
        QTest::newRow("caption, nothing behind") << 0 << none << "0-0-0" << false << true;
        QTest::newRow("caption, option 5") << 0 << "5-0-0" + kSep + "0" << "0-0-0" << false << true;
        QTest::newRow("caption, plain colour") << 0 << "bkclr-red" + kSep + "0" << "0-0-0" << false << false;
        QTest::newRow("caption, picture area") << 0 << "tst-0-2" + kSep + "0" << "0-0-0" << false << false;
        QTest::newRow("caption over a picture") << 0 << none << "tst-0-2" << true << true;
        // A coloured area still gets the program picture behind its empty pixels; only the outline
        // depends on the area colour.
        QTest::newRow("date over a picture, coloured area") << 3 << "bkclr-lime" + kSep + "1" << "tst-0-2" << true << false;
        QTest::newRow("picture item: never composed") << 1 << none << "tst-0-2" << false << true;
        QTest::newRow("video item: never composed") << 4 << none << "tst-0-2" << false << true;
        // A program background that gives no picture ends the preview: no outline either.
        QTest::newRow("program colour only") << 0 << none << "bkclr-red" << false << false;
        QTest::newRow("program picture missing") << 0 << none << "tst-9-2" << false << false;
    }

    void finishPreview()
    {
        QFETCH(int, type);
        QFETCH(QString, areaBackground);
        QFETCH(QString, programBackground);
        QFETCH(bool, composed);
        QFETCH(bool, outlined);
        const QRect rect(5, 3, 40, 16);
        const QSize screen(128, 64);
        const QImage content = makeContent(rect.width(), rect.height());
        QImage expected = content;
        // Each pixel whose colour bits are all zero keeps its alpha and takes the colour of tile 0
        // at its screen position, ((5 + x) mod 17, (3 + y) mod 9). The tile is thus anchored to
        // the screen, not the area: content pixel (0,0) takes tile pixel (5,3).
        if (composed) {
            const QImage tile = makePicture(17, 9, false);
            for (int y = 0; y < rect.height(); ++y)
                for (int x = 0; x < rect.width(); ++x)
                    if ((content.pixel(x, y) & 0xffffff) == 0)
                        expected.setPixel(x, y, (content.pixel(x, y) & 0xff000000)
                                                    | (tile.pixel((rect.x() + x) % 17, (rect.y() + y) % 9)
                                                       & 0xffffff));
        }
        if (outlined)
            addOutline(&expected);

        LEDImageDrawer drawer(false, nullptr, m_resource);
        QImage out = content;
        // The outline flag comes from readAreaOptions, and the screen size places the program
        // picture over the whole screen.
        drawer.finishPreview(type, rect, drawer.readAreaOptions(areaBackground), programBackground,
                             screen.width(), screen.height(), &out);
        SORVANE_COMPARE_IMAGES(out, expected, "finish");
    }

    // The program background against the peer: position pairing over the overlap, areas
    // at the screen's edge, content wider or narrower than the area, a stretched picture
    // on a screen no image of its size could hold.
    void programBackgroundAgainstPeer()
    {
        struct Case
        {
            const char *name;
            QSize content;
            int picture;
            int mode;
            QSize screen;
            QRect rect;
        };
        // Each case gives a content size, a tst picture, a mode, a screen and an area. For
        // example, "past-the-screen" puts a 64 x 32 area at (170, 80) on a 200 x 100 screen, so
        // only 30 x 20 of it is on screen.
        const Case cases[] = {
            {"fits", {40, 16}, 0, 2, {128, 64}, {5, 3, 40, 16}},
            {"wider-content", {100, 20}, 0, 2, {128, 64}, {7, 2, 64, 32}},
            {"narrower-content", {30, 40}, 0, 2, {128, 64}, {1, 1, 50, 20}},
            {"past-the-screen", {64, 32}, 0, 2, {200, 100}, {170, 80, 64, 32}},
            {"stretched", {64, 32}, 1, 0, {640, 160}, {300, 70, 64, 32}},
            {"stretched-huge-screen", {128, 64}, 1, 0, {65535, 65535}, {40000, 30001, 128, 64}},
            {"larger-than-screen", {64, 32}, 1, 2, {128, 64}, {10, 10, 64, 32}},
        };
        QJsonArray requests;
        for (const Case &c : cases) {
            const QString content = saveInput(makeContent(c.content.width(), c.content.height()),
                                              QStringLiteral("content-") + c.name);
            requests << QJsonObject{{"name", c.name},
                                    {"op", "compose"},
                                    {"content", content},
                                    {"picture", picturePath(c.picture)},
                                    {"mode", c.mode},
                                    {"screen", QJsonArray{c.screen.width(), c.screen.height()}},
                                    {"rect", QJsonArray{c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height()}}};
        }
        // The peer composes every case in one run, and one image per case must come back before
        // any comparison.
        const QMap<QString, QImage> expected = peer(requests);
        QCOMPARE(expected.size(), int(std::size(cases)));
        for (const Case &c : cases) {
            QImage out = makeContent(c.content.width(), c.content.height());
            // A fresh LEDBackground for each case, so no picture loaded for one case serves the
            // next.
            LEDBackground background(m_resource, nullptr);
            QVERIFY(LEDImageDrawer::composeProgramBackground(
                &out, &background, QStringLiteral("tst-%1-%2").arg(c.picture).arg(c.mode), c.rect,
                c.screen.width(), c.screen.height()));
            SORVANE_COMPARE_IMAGES(out, expected.value(c.name), c.name);
        }
    }

    // The area's part of the tiled screen is exactly what tiling the whole screen and
    // cutting gives, for every kind of picture background.
    void tiledPartMatchesWholeScreen()
    {
        const QSize screen(150, 70);
        // The parts are the whole screen, a tile-sized part, one running past the bottom-right
        // corner and one starting at negative coordinates. For the last two, QImage::copy fills
        // the outside with zeros, and tiledPart must match that.
        const QRect parts[] = {{0, 0, 150, 70}, {3, 5, 40, 16}, {17, 9, 17, 9}, {140, 60, 30, 30},
                               {-5, -2, 20, 10}};
        const QStringList backgrounds{"tst-0-0", "tst-0-1", "tst-0-2", "tst-0-3", "tst-0-4",
                                      "tst-0-7", "tst-1-1", "tst-1-2", "tst-1-3", "tst-2-0",
                                      "tst-2-1", "tst-2-4", "tst-0,1,2-1", "simple-0,1-red,lime-4-2",
                                      "simple-2-blue-200-1", "color-0,5-0", "gif-1-0", "gif-1-2",
                                      "XC-" + QString::number(kTextureIndex + 1) + "-0"};
        for (const QString &parameter : backgrounds) {
            LEDBackground background(m_resource, nullptr);
            background.setBackground(parameter, screen.width(), screen.height());
            // Every listed parameter, whatever its kind, must produce an image before its parts
            // are compared.
            QVERIFY2(background.hasImage(), qPrintable(parameter));
            QImage whole;
            background.drawTiled(&whole);
            for (const QRect &part : parts)
                SORVANE_COMPARE_IMAGES(background.tiledPart(part), whole.copy(part),
                                       parameter + QStringLiteral("@%1,%2").arg(part.x()).arg(part.y()));
        }
        // A plain colour gives no picture, so tiledPart returns a null image.
        LEDBackground none(m_resource, nullptr);
        none.setBackground("bkclr-red", 100, 100);
        QVERIFY(none.tiledPart(QRect(0, 0, 10, 10)).isNull());
    }

    // An area claiming the whole of a 65535 x 65535 screen: only the part under the
    // content is tiled.
    void programBackgroundHugeArea()
    {
        const QImage content = makeContent(8, 8);
        QImage expected = content;
        const QImage tile = makePicture(17, 9, false);
        // Only the 8 x 8 content is composed. An empty pixel at (x, y) takes tile 0 at ((3 + x)
        // mod 17, (2 + y) mod 9), so (0,0) takes (3,2), the area's own position on the screen.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((content.pixel(x, y) & 0xffffff) == 0)
                    expected.setPixel(x, y, (content.pixel(x, y) & 0xff000000)
                                                | (tile.pixel((3 + x) % 17, (2 + y) % 9) & 0xffffff));
        QImage out = content;
        LEDBackground background(m_resource, nullptr);
        // Tiling the whole 65535 x 65535 area at 4 bytes a pixel would take about 16 GiB, so only
        // the part under the content may be made.
        QVERIFY(LEDImageDrawer::composeProgramBackground(&out, &background, "tst-0-2",
                                                         QRect(3, 2, 65535, 65535), 65535, 65535));
        SORVANE_COMPARE_IMAGES(out, expected, "huge-area");
    }

    // Texture, picture and text-colouring picture composed into rendered text, against
    // the peer; then the area step that renderers call, which composes only in full-colour
    // previews with an area background.
    void applyBackgroundAgainstPeer()
    {
        // The texture part used by the texture cases, built from kTextureIndex.
        const QString texture = kSep + QString::number(kTextureIndex + 1);
        struct Case
        {
            const char *name;
            QString parameter;
            QSize image;
            QSize target;
            bool texture;
            bool picture;
            bool xc;
        };
        // The flags tell the peer which inputs to compose and what hasTexture and hasImage must
        // report. "image-wider" gives 50-pixel-wide content for a 40-pixel target.
        const Case cases[] = {
            {"texture", "0-0-0" + texture, {40, 16}, {40, 16}, true, false, false},
            {"picture", "tst-0-2" + kSep + "0", {40, 16}, {40, 16}, false, true, false},
            {"both", "tst-0-2" + texture, {40, 16}, {40, 16}, true, true, false},
            {"xc", "XC-" + QString::number(kTextureIndex + 1) + "-0", {40, 16}, {40, 16}, false, true, true},
            {"xc-and-texture", "XC-" + QString::number(kTextureIndex + 1) + "-0" + texture, {33, 21},
             {33, 21}, true, true, true},
            {"image-wider", "tst-0-2" + texture, {50, 16}, {40, 16}, true, true, false},
        };
        QJsonArray requests;
        for (const Case &c : cases) {
            QJsonObject r{{"name", c.name},
                          {"op", "apply"},
                          {"image", saveInput(makeContent(c.image.width(), c.image.height()),
                                              QStringLiteral("apply-") + c.name)},
                          {"size", QJsonArray{c.target.width(), c.target.height()}},
                          {"xc", c.xc}};
            if (c.texture)
                r.insert("texture", texturePath());
            // XC cases give the peer the letters picture as the picture; the others get tile 0.
            if (c.picture)
                r.insert("picture", c.xc ? xcPicturePath() : picturePath(0));
            requests << r;
        }
        const QMap<QString, QImage> expected = peer(requests);
        QCOMPARE(expected.size(), int(std::size(cases)));
        for (const Case &c : cases) {
            LEDBackground background(m_resource, nullptr);
            background.setBackground(c.parameter, c.target.width(), c.target.height());
            QCOMPARE(background.hasTexture(), c.texture);
            QCOMPARE(background.hasImage(), c.picture);
            QImage image = makeContent(c.image.width(), c.image.height());
            QImage out;
            // applyBackground writes out and also changes image in place, so both are compared
            // with the peer's result.
            LEDImageDrawer::applyBackground(image, &background, &out, 0, 0);
            SORVANE_COMPARE_IMAGES(out, expected.value(c.name), c.name);
            SORVANE_COMPARE_IMAGES(image, expected.value(c.name), QStringLiteral("in-place-") + c.name);

            // The renderers' step: full colour, preview mode.
            LEDImageDrawer drawer(false, nullptr, m_resource);
            drawer.colourType = 2;
            QImage viaStep = makeContent(c.image.width(), c.image.height());
            // The step takes an area background with a texture part; a parameter without the
            // separator gets "0" as that part.
            drawer.applyAreaBackground(c.parameter.contains(kSep) ? c.parameter : c.parameter + kSep + "0",
                                       &viaStep, c.target);
            SORVANE_COMPARE_IMAGES(viaStep, expected.value(c.name), QStringLiteral("step-") + c.name);
        }

        // No background, nothing to compose; the step leaves dual colour, send mode and
        // the empty background alone.
        const QImage content = makeContent(20, 10);
        LEDBackground inactive(m_resource, nullptr);
        inactive.setBackground("0-0-0" + kSep + "0", 20, 10);
        QImage image = content, out;
        // An inactive background and a null one both leave the content as it was.
        LEDImageDrawer::applyBackground(image, &inactive, &out, 20, 10);
        QCOMPARE(out, content);
        LEDImageDrawer::applyBackground(image, nullptr, &out, 20, 10);
        QCOMPARE(out, content);
        struct Untouched
        {
            bool send;
            int colours;
            QString background;
        };
        // colourType 1 or 0, send mode, or a background with neither picture nor texture each
        // leave the step's image unchanged.
        for (const Untouched &u : {Untouched{false, 1, "tst-0-2" + kSep + "0"},
                                   Untouched{false, 0, "tst-0-2" + texture},
                                   Untouched{true, 2, "tst-0-2" + texture},
                                   Untouched{false, 2, "0-0-0" + kSep + "0"}}) {
            LEDImageDrawer drawer(u.send, nullptr, m_resource);
            drawer.colourType = u.colours;
            QImage step = content;
            drawer.applyAreaBackground(u.background, &step, QSize(20, 10));
            QCOMPARE(step, content);
        }
    }

    void toGrayAgainstPeer()
    {
        QImage image = makeContent(31, 17);
        // Pure primaries and a nearly clear white at the top left; the peer computes the reference
        // grey from the same saved input.
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(1, 0, qRgb(0, 255, 0));
        image.setPixel(2, 0, qRgb(0, 0, 255));
        image.setPixel(4, 0, qRgba(255, 255, 255, 10));
        const QMap<QString, QImage> expected =
            peer({QJsonObject{{"name", "gray"}, {"op", "gray"}, {"image", saveInput(image, "gray-in")}}});
        QCOMPARE(expected.size(), 1);
        LEDImageDrawer::toGray(&image);
        SORVANE_COMPARE_IMAGES(image, expected.value("gray"), "gray");
        // Pure red, green and blue as the play data weighs them.
        QCOMPARE(image.pixel(0, 0), qRgb(39, 39, 39));
        QCOMPARE(image.pixel(1, 0), qRgb(127, 127, 127));
        QCOMPARE(image.pixel(2, 0), qRgb(87, 87, 87));
        // Alpha is kept, and white stays grey 255 with alpha 10.
        QCOMPARE(image.pixel(4, 0), qRgba(255, 255, 255, 10));
    }

    void records()
    {
        const LEDTextPiece plain;
        QCOMPARE(plain.text, QString());
        QCOMPARE(plain.colour, QStringLiteral("#ff0000"));
        QVERIFY(plain.rect.isNull());
        QCOMPARE(plain.pieceCode, 0);
        QCOMPARE(plain.secondNumber, 0);
        QCOMPARE(plain.font, QFont());
        // The four-argument constructor sets text, colour, rect and pieceCode and leaves the font
        // as the default.
        const LEDTextPiece piece("7", "lime", QRect(1, 2, 3, 4), 1);
        QCOMPARE(piece.text, QStringLiteral("7"));
        QCOMPARE(piece.colour, QStringLiteral("lime"));
        QCOMPARE(piece.rect, QRect(1, 2, 3, 4));
        QCOMPARE(piece.pieceCode, 1);
        QCOMPARE(piece.font, QFont());
        const LEDTextRun run;
        QCOMPARE(run.text, QString());
        QCOMPARE(run.thickness + run.length, 0);
    }
};

// The moc file included after it provides TestDrawer's meta-object code.
SORVANE_RENDER_TEST_MAIN(TestDrawer)
#include "tst_drawer.moc"
