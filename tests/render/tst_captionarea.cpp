/*
 * Tests the full preview of a caption area. The expected image is built by drawing the caption
 * alone with drawCaption. Its pure black pixels are then replaced by a tiled program background,
 * and a dotted white outline is added when the area is plain. The result is compared with
 * drawArea's output. initTestCase writes that tile and an index.json listing it into a temporary
 * downloads folder, and creates the KAVResource that both drawers are given. pagesReadByManager
 * runs outside the renderer alone: it builds an LEDManager and an LEDImageProvider, and checks the
 * manager's frame properties after each preview request.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "render/LEDImageDrawer.h"
#include "render/LEDImageProvider.h"
#include "support/ImageCompare.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

namespace {

// Joins an area's background part to its trailing field when area strings are built, as at 106.
const QString kSep = QStringLiteral("-K)H(V-");
// Background argument for drawing the caption alone; the area's own colour reaches that drawer
// separately, through readAreaOptions.
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
const QRgb kWhite = 0xffffffff;
// The loop at 129 expects the program background at screen pixel (x, y) to equal tile pixel (x %
// 17, y % 9).
const QSize kTile(17, 9);

// Returns the first registered built-in family whose name contains "hei" in any case, else the
// first registered one; the fallback calls registerBuiltInFonts a second time.
QString family()
{
    for (const QString &f : testsupport::registerBuiltInFonts())
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    return testsupport::registerBuiltInFonts().value(0);
}

// A picture whose every pixel tells its position and is never black.
QImage makeTile()
{
    // Blue is ((x + y) * 5 + 1) & 255. With x + y at most 24 it stays between 1 and 121, so no
    // pixel is black; pixel (0, 0) is (3, 5, 1).
    QImage image(kTile, QImage::Format_ARGB32);
    for (int y = 0; y < kTile.height(); ++y)
        for (int x = 0; x < kTile.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + 3) & 255, (y * 13 + 5) & 255, ((x + y) * 5 + 1) & 255));
    return image;
}

// Red text with outline colour "0" and show style 1, long enough that a 64 × 32 area needs at
// least two pages, as 116 asserts.
std::unique_ptr<KAVInfo> pagedCaption()
{
    std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::Caption));
    item->setContent(QStringLiteral("Sorvane LED 0123456789 abcdefghij KLMNOPQRST uvwxyz"));
    item->setColor(QStringLiteral("#ff0000"));
    item->setOutlineColor(QStringLiteral("0"));
    item->setFontFamily(family());
    item->setFontSize(9); // 16 pixels
    item->setShowStyle(1);
    return item;
}

} // namespace

// A caption area's whole preview: the caption over the program background and the area's
// outline; and the page figures the manager reads once a preview has been drawn.
class TestCaptionArea : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    KAVResource *m_resource = nullptr;

private slots:
    void initTestCase()
    {
        // The files are written before KAVResource is created on the folder, and the resource
        // takes this test object as its parent.
        QVERIFY(m_dir.isValid());
        const QString downloads = m_dir.filePath(QStringLiteral("downloads/"));
        QVERIFY(QDir().mkpath(downloads));
        QVERIFY(makeTile().save(downloads + QStringLiteral("tst-tile17x9.png")));
        QFile index(downloads + QStringLiteral("index.json"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(QJsonDocument(QJsonArray{QJsonObject{{"type", "tst"},
                                                         {"displayName", "Test"},
                                                         {"fileName", "tile17x9.png,1"}}})
                        .toJson());
        index.close();
        m_resource = new KAVResource(downloads, this);
    }

    // The program background shows exactly where the caption's page is black (the
    // caption's own background colour hides it), and the outline only for the plain area.
    void overProgramBackground_data()
    {
        // Of the three rows, only the lime area colour is expected to cover every black pixel of
        // the caption's page.
        QTest::addColumn<QString>("areaBackground");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("plain area") << "0-0-0" << true;
        QTest::newRow("coloured area") << "bkclr-lime" << false;
        QTest::newRow("black area colour") << "bkclr-#000000" << false;
    }
    void overProgramBackground()
    {
        QFETCH(QString, areaBackground);
        QFETCH(bool, outlined);
        // The area is offset from the screen origin, so its pixel (0, 0) expects tile pixel (5,
        // 3): the background is tiled from the screen, not from the area.
        const QRect rect(5, 3, 64, 32);
        const QSize screen(128, 64);
        const QString area = areaBackground + kSep + QStringLiteral("0");
        std::unique_ptr<KAVInfo> item = pagedCaption();

        // The caption alone, second page, on the area's colour.
        item->setCurrentPage(1);
        // colourType 2 is the value the date test's rows name "full colour".
        LEDImageDrawer alone(false, nullptr, m_resource);
        alone.colourType = 2;
        alone.readAreaOptions(area);
        QImage caption;
        QVERIFY(alone.drawCaption(rect, item.get(), kNoBackground, &caption));
        QVERIFY(item->pageCount() >= 2);
        QCOMPARE(caption.size(), rect.size());
        int lit = 0, black = 0;
        // Converted so that pixel and setPixel work on a known format; the copy becomes the
        // expected image.
        QImage expected = caption.convertToFormat(QImage::Format_ARGB32);
        const QImage tile = makeTile();
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = expected.pixel(x, y);
                // Only pure black RGB counts as the empty page, whatever the alpha. Such a pixel
                // keeps its alpha and takes the tile's RGB; any other pixel is caption text or
                // area colour and is kept.
                if ((p & 0xffffff) != 0) {
                    ++lit;
                    continue;
                }
                ++black;
                expected.setPixel(x, y, (p & 0xff000000)
                                            | (tile.pixel((rect.x() + x) % kTile.width(),
                                                          (rect.y() + y) % kTile.height())
                                               & 0xffffff));
            }
        }
        QVERIFY(lit > 0);
        // A lime area fills the page, while the plain area and the black area colour leave black
        // pixels.
        QCOMPARE(black > 0, areaBackground != QLatin1String("bkclr-lime"));
        if (outlined) {
            // Every third pixel along each edge turns white. With a 64 × 32 rect, x runs 0, 3, …,
            // 63 and y runs 0, 3, …, 30, so the corner (63, 31) is set by the bottom-edge loop.
            for (int x = 0; x < rect.width(); x += 3) {
                expected.setPixel(x, 0, kWhite);
                expected.setPixel(x, rect.height() - 1, kWhite);
            }
            for (int y = 0; y < rect.height(); y += 3) {
                expected.setPixel(0, y, kWhite);
                expected.setPixel(rect.width() - 1, y, kWhite);
            }
        }

        // Reset so both drawings start on the same page; 155 then checks that drawArea leaves it
        // there.
        item->setCurrentPage(1);
        LEDImageDrawer drawer(false, nullptr, m_resource);
        drawer.colourType = 2;
        QImage out;
        // The area rect is passed together with the 128 × 64 screen size.
        QVERIFY(drawer.drawArea(rect, item.get(), area, QStringLiteral("0-0-0"),
                                QStringLiteral("tst-0-2"), screen.width(), screen.height(), &out));
        SORVANE_COMPARE_IMAGES(out, expected, QTest::currentDataTag());
        QCOMPARE(item->currentPage(), 1);
    }

    // After the preview the image provider draws, the manager reads the item's page count
    // and its current page, set back to the last page when it was past it.
    void pagesReadByManager()
    {
        QString why;
        // Skips with the helper's reason when it reports no private network.
        if (!testsupport::inPrivateNetwork(&why))
            QSKIP(qPrintable(why));
        // Settings are cleared and one value is stored, and the default project file is removed,
        // before the manager is built.
        QSettings().clear();
        QSettings().setValue("isAgreeStateMent", 1);
        QFile::remove(KAVPaths::appFile("default.prjg"));
        QQmlApplicationEngine engine;
        LEDManager m(qobject_cast<QApplication *>(qApp), &engine, 2);
        KAVRect *area = m.currentRect();
        QVERIFY(area);
        area->setType(KAVInfo::Caption);
        area->clearInfos();
        // The area gets a single new caption item, parented to the area.
        area->infos << new KAVInfo(KAVInfo::Caption, 2, area);
        // Re-selects the current rect before currentInfo is read, so that call returns the new
        // item.
        m.setShowRectIndex(m.rectIndex());
        KAVInfo *item = m.currentInfo();
        QVERIFY(item);
        // A font as high as the area: one line a page, so three pages.
        item->setContent(QStringLiteral("a%0Ab%0Ac"));
        item->setFontFamily(family());
        // Size 0 fits the font to the area, as captionFont in the layout test builds it with
        // min(w, h).
        item->setFontSize(0);
        item->setShowStyle(1);
        // Page 7 lies past the three pages, so the first preview is expected to set it back to 3,
        // the last page.
        item->setCurrentPage(7);

        LEDImageProvider provider;
        QSize size;
        const QImage preview =
            provider.requestImage(m.previewId() + QStringLiteral("-K)SP(V-1"), &size, QSize());
        QVERIFY(!preview.isNull());
        QCOMPARE(m.property("frameCount").toInt(), 3);
        QCOMPARE(m.property("curFrame").toInt(), 3);
        QCOMPARE(m.property("canNextFrame").toBool(), false);

        // With false, curFrame is expected to move back one page, from 3 to 2, after which a next
        // frame exists.
        m.showNextFrame(false);
        provider.requestImage(m.previewId() + QStringLiteral("-K)SP(V-2"), &size, QSize());
        QCOMPARE(m.property("curFrame").toInt(), 2);
        QCOMPARE(m.property("canNextFrame").toBool(), true);

        // A shorter text: the page count follows the next preview, the page is clamped.
        item->setContent(QStringLiteral("a"));
        provider.requestImage(m.previewId() + QStringLiteral("-K)SP(V-3"), &size, QSize());
        QCOMPARE(m.property("frameCount").toInt(), 1);
        QCOMPARE(m.property("curFrame").toInt(), 1);
    }
};

SORVANE_RENDER_TEST_MAIN(TestCaptionArea)
#include "tst_captionarea.moc"
