/*
 * Tests printRichText, which renders stored rich text for the current area into a preview picture
 * file and returns that file's path. The picture is always as wide as the area; its height depends
 * on the item's show style and is capped at a pixel bound. Text that is not URL-safe Base64, or
 * that is empty, gives an empty path. A mixed-font render may contain only black and the text
 * colours, with no blended shades. Fonts are registered once for the whole run, and a fresh
 * manager is made for each test.
 */
#include <QImage>
#include <QQmlEngine>
#include <QTextDocument>

#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVRect.h"
#include "support/ManagerFixture.h"
#include "support/RenderSupport.h"

namespace {

// The stored form printRichText accepts: UTF-8 bytes of the HTML in URL-safe Base64.
QString stored(const QString &html)
{
    return QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

// One paragraph per line, each with the same style, so the text height grows with count.
QString lines(int count, const QString &style = QString())
{
    QString html;
    for (int i = 0; i < count; ++i)
        html += QString("<p style=\"%1\">line %2</p>").arg(style).arg(i);
    return html;
}

} // namespace

class TestRichTextPreview : public QObject
{
    Q_OBJECT
    QQmlEngine engine;
    std::unique_ptr<LEDManager> m;

    // Makes the current area a rich-text area of the given size at the origin, holding one item
    // with the given show style.
    KAVInfo *richArea(int width, int height, int showStyle)
    {
        KAVRect *area = m->currentRect();
        area->setType(KAVInfo::RichText);
        area->geometry = QRect(0, 0, width, height);
        area->clearInfos();
        area->infos << new KAVInfo(KAVInfo::RichText, 2, area);
        m->setShowRectIndex(m->rectIndex());
        m->currentInfo()->setShowStyle(showStyle);
        return m->currentInfo();
    }

private slots:
    // Exactly four built-in fonts must register; onlyTextColours uses the first and the third.
    void initTestCase() { QCOMPARE(testsupport::registerBuiltInFonts().size(), 4); }
    void init() { m = testsupport::freshManager(&engine); }
    void cleanup() { m.reset(); }

    void imageSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("showStyle");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("expectedHeight"); // -1: as tall as the text, 0: whole pages
        QTest::newRow("effect 17: as tall as the text") << 64 << 16 << 17 << 6 << -1;
        QTest::newRow("effect 18: as tall as the text") << 64 << 16 << 18 << 3 << -1;
        QTest::newRow("effect 0: one page") << 64 << 16 << 0 << 1 << 16;
        QTest::newRow("effect 0: several pages") << 64 << 16 << 0 << 5 << 0; // 0: whole pages
        // 16 Mi pixels at most: 4096 rows of 4096.
        QTest::newRow("effect 17, 4096 wide: bounded") << 4096 << 32 << 17 << 4000 << 4096;
    }
    void imageSize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, showStyle);
        QFETCH(int, lineCount);
        QFETCH(int, expectedHeight);
        richArea(width, height, showStyle);
        const QString html = lines(lineCount, "margin:0; font-size:7pt");
        // The preview's file name takes a number from the random source. Queuing 100 makes the
        // name predictable.
        testsupport::QueuedRandom random({100});
        const QString path = m->printRichText(stored(html));
        QCOMPARE(path, KAVPaths::appFile("rtPreview32.png")); // 100 % 34
        const QImage image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), width);
        // An image as tall as the text is checked against a QTextDocument laid out at the same
        // width with no margin. It must match within one pixel, be taller than the area, and stay
        // below 1000.
        if (expectedHeight < 0) {
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setHtml(html);
            doc.setTextWidth(width);
            QVERIFY(image.height() > height);
            QVERIFY(image.height() < 1000);
            QVERIFY(qAbs(image.height() - doc.size().height()) <= 1.0);
        } else if (expectedHeight == 0) {
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setHtml(html);
            // With paging, the image height is the page count times the area height. Five lines of
            // 7pt text in 16-pixel pages need more than one page.
            doc.setPageSize(QSizeF(width, height));
            QVERIFY(doc.pageCount() > 1);
            QCOMPARE(image.height(), doc.pageCount() * height);
        } else {
            QCOMPARE(image.height(), expectedHeight);
        }
        // deleteFile takes a file URL, not a plain path.
        m->deleteFile(KAVPaths::toFileUrl(path));
        QVERIFY(!QFile::exists(path));
    }

    void nothingToDraw_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not Base64") << "#### not base64 !!!";
        // Standard-alphabet Base64 containing '+' must also give an empty path, since the stored
        // form is URL-safe.
        QTest::newRow("standard alphabet with +") << "PGI+eDwvYj4="; // "<b>x</b>"
        QTest::newRow("empty") << "";
    }
    void nothingToDraw()
    {
        QFETCH(QString, text);
        richArea(64, 16, 0);
        QCOMPARE(m->printRichText(text), QString());
    }

    // LED pixels are on or off: whatever the fonts, only black and the text colours appear.
    void onlyTextColours()
    {
        richArea(160, 64, 0);
        const QStringList fonts = testsupport::registerBuiltInFonts();
        const QString html =
            QString("<p><span style=\"font-family:'%1'; font-size:14pt; color:#ff0000\">Red</span> "
                    "<span style=\"font-family:'%2'; font-size:12pt; font-weight:700; color:#00ff00\">Green</span></p>"
                    "<p><span style=\"font-family:'DejaVu Sans'; font-size:13pt; color:#ffff00; "
                    "text-decoration:underline\">Yellow text</span> "
                    "<span style=\"font-size:11pt; font-style:italic; color:#ffff00\">abc</span></p>")
                .arg(fonts.value(0), fonts.value(2));
        const QString path = m->printRichText(stored(html));
        // Converted so that pixel() returns QRgb values that compare directly with the allowed
        // set.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        const QSet<QRgb> allowed{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0)};
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(image.pixel(x, y));
        QVERIFY2((seen - allowed).isEmpty(), qPrintable(QString("%1 other colours").arg((seen - allowed).size())));
        // Equality also shows that the black background and all three text colours were actually
        // drawn.
        QCOMPARE(seen, allowed); // every colour was drawn
    }
};

SORVANE_NETWORK_TEST_MAIN(TestRichTextPreview)
#include "tst_richtextpreview.moc"
