/*
 * Tests LEDImageDrawer's caption drawing: text preparation, font choice, page and frame counts,
 * and the pixels of paged, strip, turned, stretched, outlined, textured, randomly coloured and
 * fitted captions. Most expectations are redrawn independently with QPainter in captionFont, which
 * matches what the drawer's textFont is checked to be, and compared with the drawer's output over
 * the empty background kNoBackground. draw() makes a fresh drawer for each call, while
 * oneDrawerFollowsEdits reuses a single drawer across edits to check that nothing carries over.
 * cleanup resets KAVRandom after each test, so queued random values never leak into the next one.
 */
#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

#include "../i18n/I18nCatalogue.h"
#include "model/KAVInfo.h"
#include "model/KAVRandom.h"
#include "render/LEDImageDrawer.h"
#include "support/ImageCompare.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

namespace {

// Equal to "0-0-0" plus the background separator and texture 0, which loads neither an image nor a
// texture, so every unlit pixel stays opaque black.
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
// Opaque black in ARGB; the tests treat every other value as ink.
const QRgb kBlack = 0xff000000;

// The built-in sans-serif face: the pixel tests draw with it only.
QString family()
{
    // Returns the first registered built-in family whose name contains "hei" in any case;
    // otherwise it falls back to the first registered family.
    for (const QString &f : testsupport::registerBuiltInFonts()) {
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    }
    return testsupport::registerBuiltInFonts().value(0);
}

// Field order matters: tests fill it positionally, as in {text, effect, rotate}, and randomColours
// reaches colour as the tenth value.
struct Setup
{
    QString text;
    int effect = 1;
    int rotate = 0;
    int fontSize = 9; // pixel size 16
    int charSP = 0;
    int rowSP = 0;
    int addY = 0;
    int xAlign = 0;
    int yAlign = 0;
    QString colour = QStringLiteral("#ff0000");
};

std::unique_ptr<KAVInfo> captionItem(const Setup &s)
{
    // Every test builds its item through here and then changes single fields on it.
    std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::Caption));
    item->setContent(s.text);
    item->setColor(s.colour);
    item->setFontFamily(family());
    item->setFontSize(s.fontSize);
    item->setShowStyle(s.effect);
    item->setRotate(s.rotate);
    item->setCharSP(s.charSP);
    item->setRowSP(s.rowSP);
    item->setAddY(s.addY);
    item->setXAlign(s.xAlign);
    item->setYAlign(s.yAlign);
    // The outline test treats this value as the plain case that randomColours and the other pixel
    // tests draw against.
    item->setOutlineColor(QStringLiteral("0"));
    return item;
}

// The font a caption of that pixel size and spacing is drawn with, made here by hand.
QFont captionFont(int px, int charSP = 0)
{
    QFont f(family());
    f.setPixelSize(px);
    f.setLetterSpacing(QFont::AbsoluteSpacing, charSP);
    f.setWeight(50);
    // Without antialiasing, every pixel is either ink or black, so the hand-drawn images can match
    // the drawer's output exactly.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Frame count and content sizes stay 0 when drawing fails.
struct Drawn
{
    QImage image;
    int frames = 0;
    int contentW = 0;
    int contentH = 0;
};

Drawn draw(KAVInfo *item, int w, int h, bool send, int colourType = 2)
{
    // A fresh drawer for each call, so nothing from an earlier draw can show up; colourType 2
    // unless a test passes another.
    LEDImageDrawer drawer(send, nullptr);
    drawer.colourType = colourType;
    Drawn d;
    if (!drawer.drawCaption(QRect(0, 0, w, h), item, kNoBackground, &d.image))
        return d;
    d.frames = drawer.frameCount();
    d.contentW = drawer.contentWidth();
    d.contentH = drawer.contentHeight();
    return d;
}

// Collects the distinct non-black colours inside r, edges included.
QSet<QRgb> coloursIn(const QImage &image, const QRect &r)
{
    QSet<QRgb> set;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != kBlack)
                set.insert(image.pixel(x, y));
    return set;
}

// Texts in scripts of the program's languages, as their readers write them.
// joined: the script's characters take their shapes from each other and must be drawn
// together; the others stand each at its own advance in a strip or in a colour of its own,
// as they always have.
struct Script
{
    const char *name;
    QString text;
    bool joined;
};

const QVector<Script> &scripts()
{
    // Built once on first use and shared by the data functions.
    static const QVector<Script> list{
        {"Arabic", QString::fromUtf8("مرحبا بالعالم"), true},
        {"Uyghur", QString::fromUtf8("ئۇيغۇرچە يېزىق"), true},
        {"Tibetan", QString::fromUtf8("བོད་ཀྱི་སྐད་ཡིག"), true},
        {"Vietnamese", QString::fromUtf8("Tiếng Việt nhập"), false},
        {"Chinese", QString::fromUtf8("中文字幕"), false},
        {"Latin", QStringLiteral("Sorvane"), false},
    };
    return list;
}

// The whole text as the text layout draws it, in red on black, its left end at x and its
// baseline at y, in the direction its first strong character gives.
QImage wholeText(const QFont &font, const QString &text, int x, int y, const QSize &size,
                 const QColor &colour = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(colour);
    // The automatic direction lays out right-to-left scripts from the right, as the drawer must do
    // for a whole text.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.drawText(x, y, text);
    return image;
}

// The text one character at a time, each at the sum of the advances before it.
QImage characterByCharacter(const QFont &font, const QString &text, int x, int y,
                            const QSize &size, const QColor &colour = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(colour);
    const QFontMetrics fm(font);
    for (const QChar c : text) {
        p.drawText(x, y, QString(c));
        x += fm.horizontalAdvance(c);
    }
    return image;
}

// The part of an image that holds ink (not black).
QImage inked(const QImage &image)
{
    // The bounding box of all non-black pixels, so two drawings can be compared by their ink
    // regardless of where it sits on the canvas.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kBlack)
                r |= QRect(x, y, 1, 1);
    return image.copy(r);
}

// Ink as white on black, whatever its colour.
QImage inkMask(const QImage &image)
{
    // Every non-black pixel becomes white, so random colours per character can be compared by
    // shape only.
    QImage mask = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.setPixel(x, y, mask.pixel(x, y) == kBlack ? kBlack : 0xffffffff);
    return mask;
}

int clusterCount(const QString &text)
{
    // Counts the moves from the start to each following boundary: "ab" has boundaries 0, 1 and 2,
    // so two moves and a count of 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

} // namespace

class TestCaption : public QObject
{
    Q_OBJECT

private slots:
    // Clears any queued values and state of the shared random source after every test function.
    void cleanup() { KAVRandom::reset(); }

    // The prompt of an empty caption is the catalogue's text, in the language installed.
    void promptFromCatalogue()
    {
        QString error;
        // The error text stays empty when the catalogue loads.
        const QVector<i18ncat::Entry> entries = i18ncat::load(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QMap<QString, QString> texts;
        for (const auto &e : entries)
            if (e.context == QLatin1String("LEDImageDrawer") && e.key == QLatin1String("PleaseInputMessage"))
                texts = e.texts;
        // The prompt must be translated into all 14 languages of the catalogue.
        QCOMPARE(texts.size(), 14);

        // Content "DFCPT" is what captionText replaces with the prompt, per the comparisons that
        // follow.
        std::unique_ptr<KAVInfo> item(captionItem({QStringLiteral("DFCPT")}));
        QCOMPARE(LEDImageDrawer::captionText(item.get(), false), texts.value(QStringLiteral("en_US")));
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/German.qm")));
        // Once the German translation is installed, captionText returns the German catalogue text.
        QCoreApplication::installTranslator(&translator);
        const QString german = texts.value(QStringLiteral("German"));
        QCOMPARE(LEDImageDrawer::captionText(item.get(), false), german);
        item->setTextReverse(true);
        QString reversed = german;
        // The expectation reverses the German prompt unit by unit in UTF-16.
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(LEDImageDrawer::captionText(item.get(), true), reversed);
        // Removed again so later tests see untranslated texts.
        QCoreApplication::removeTranslator(&translator);
    }

    void textPreparation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QStringList>("paragraphs");
        // "%0A" breaks lines just as "\n" does; an empty line between two others is kept as a
        // single space.
        QTest::newRow("empty line kept as a space") << "a%0A%0Ab" << false << QStringList{"a", " ", "b"};
        // Blanks at the end of a line are trimmed, and blank lines at the end are dropped.
        QTest::newRow("line feeds and trailing blanks") << "a\nb \n \n" << false << QStringList{"a", "b"};
        QTest::newRow("only blanks") << "  \n \n" << false << QStringList{" "};
        // Stripping removes every break of either kind and joins the lines, but keeps the trailing
        // space.
        QTest::newRow("strip drops every break") << "a\nb%0Ac " << true << QStringList{"abc "};
    }
    void textPreparation()
    {
        QFETCH(QString, text);
        QFETCH(bool, strip);
        QFETCH(QStringList, paragraphs);
        std::unique_ptr<KAVInfo> item(captionItem({text}));
        const QString prepared = LEDImageDrawer::captionText(item.get(), strip);
        // A text that prepares to nothing is only checked against the single-space expectation.
        if (prepared.isEmpty())
            QCOMPARE(paragraphs, QStringList{" "});
        else
            QCOMPARE(LEDImageDrawer::captionParagraphs(prepared, strip), paragraphs);
    }

    void fontFromItem()
    {
        std::unique_ptr<KAVInfo> item(captionItem({QStringLiteral("ab")}));
        // Size codes 0 and 9 both give a 16 pixel font in a 16 pixel high area, and a spacing of
        // −20 ends up as −8.
        for (int code : {0, 9}) {
            item->setFontSize(code);
            item->setCharSP(-20);
            LEDImageDrawer drawer(false, nullptr);
            QImage out;
            QVERIFY(drawer.drawCaption(QRect(0, 0, 64, 16), item.get(), kNoBackground, &out));
            QCOMPARE(drawer.textFont.pixelSize(), 16);
            QCOMPARE(int(drawer.textFont.letterSpacing()), -8);
            QCOMPARE(drawer.textFont.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
        }
    }

    // Page counts, frame counts and image sizes, including the limits and the operator
    // values that could divide by zero.
    void pagesAndSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("rowSP");
        QTest::addColumn<int>("heightAdjustment");
        QTest::addColumn<bool>("headToTail");
        QTest::addColumn<bool>("send");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QSize>("imageSize");

        // Every expected size below is derived from the metrics of the 16 pixel caption font.
        const QFontMetrics fm(captionFont(16));
        const int lineH = fm.height();
        // aw is the width of "ab" as the sum of the two advances, the repeat unit of the
        // head-to-tail strip.
        const int aw = fm.horizontalAdvance(QStringLiteral("a")) + fm.horizontalAdvance(QStringLiteral("b"));
        // A blank text draws one blank frame of the area's size and leaves the page count at the
        // −1 set before drawing.
        QTest::newRow("blank text: one blank frame, page count kept")
            << "  \n " << 1 << 0 << QSize(64, 16) << 0 << 0 << false << true << -1 << QSize(64, 16);
        // One line per page in send mode stacks all three pages into one image, three line heights
        // tall.
        QTest::newRow("three lines, one a page") << "a%0A%0Ab" << 1 << 0 << QSize(64, lineH) << 0 << 0
                                                 << false << true << 3 << QSize(64, 3 * lineH);
        // The preview draws a single page, while the page count still says 3.
        QTest::newRow("preview is one page") << "a%0A%0Ab" << 1 << 0 << QSize(64, lineH) << 0 << 0
                                             << false << false << 3 << QSize(64, lineH);
        // The height fits two lines plus one row spacing, so five lines make three pages, stacked
        // three times 2 * lineH + 1 high.
        QTest::newRow("two lines a page") << "a%0Ab%0Ac%0Ad%0Ae" << 1 << 0 << QSize(64, 2 * lineH + 1)
                                          << 1 << 0 << false << true << 3 << QSize(64, 3 * (2 * lineH + 1));
        QString many = QStringLiteral("a");
        for (int i = 1; i < 10000; ++i)
            many += QStringLiteral("%0Aa");
        // 10000 one-line pages of 8 rows would be 80000 rows; the image stops at 65528 rows, which
        // is 8191 whole pages of 8.
        QTest::newRow("frame cap 65528 / H") << many << 1 << 0 << QSize(64, 8) << 0 << 0 << false << true
                                             << 8191 << QSize(64, 65528);
        // Lines that stand on each other: the divisor counts as 1, one line a page.
        QTest::newRow("rowSP = -lineHc") << "a%0Ab%0Ac" << 1 << 0 << QSize(64, lineH) << -lineH << 0
                                         << false << true << 3 << QSize(64, 3 * lineH);
        // An adjustment of −100 collapses the lines, leaving one page of the area's size.
        QTest::newRow("negative height adjustment") << "a%0Ab" << 1 << 0 << QSize(64, 16) << 0 << -100
                                                    << false << true << 1 << QSize(64, 16);
        // The strip width rounds 100 up to whole repeats of aw, and the pages cover that width in
        // blocks of 100; if aw were 14, the width would be 8 * 14 = 112 over 2 pages.
        QTest::newRow("head to tail in send mode") << "ab" << 19 << 0 << QSize(100, 16) << 0 << 0 << true
                                                   << true << (((100 + aw - 1) / aw) * aw + 99) / 100
                                                   << QSize(((100 + aw - 1) / aw) * aw, 16);
        // The preview ignores head to tail and draws the area alone.
        QTest::newRow("head to tail not in preview") << "ab" << 19 << 0 << QSize(100, 16) << 0 << 0 << true
                                                     << false << 1 << QSize(100, 16);
        // Three lines with a gap of 2 between each give 3 * (lineH + 2) − 2 rows, cut into pages
        // of 16 rows rounded up.
        QTest::newRow("vertical strip") << "a%0Ab%0Ac" << 17 << 0 << QSize(64, 16) << 2 << 0 << false << true
                                        << (3 * (lineH + 2) - 2 + 15) / 16 << QSize(64, 3 * (lineH + 2) - 2);
    }
    void pagesAndSizes()
    {
        QFETCH(QString, text);
        QFETCH(int, effect);
        QFETCH(int, rotate);
        QFETCH(QSize, area);
        QFETCH(int, rowSP);
        QFETCH(int, heightAdjustment);
        QFETCH(bool, headToTail);
        QFETCH(bool, send);
        QFETCH(int, pages);
        QFETCH(QSize, imageSize);
        Setup s{text, effect, rotate};
        s.rowSP = rowSP;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        item->setHeightAdjustment(heightAdjustment);
        item->setTextHeadCloseToTail(headToTail);
        // Set to −1 so the test sees whether drawing writes a count.
        item->setPageCount(-1);
        const Drawn d = draw(item.get(), area.width(), area.height(), send);
        QCOMPARE(d.image.size(), imageSize);
        QCOMPARE(item->pageCount(), pages);
        // Only paged effects draw one frame per page, so the vertical strip (17) and effects from
        // 19 up are left out.
        if (effect != 17 && effect < 19 && pages > 0)
            QCOMPARE(d.frames, pages);
    }

    void stripCappedAt65528()
    {
        // 10000 digits make a strip far wider than the cap.
        std::unique_ptr<KAVInfo> item(captionItem({QStringLiteral("0123456789").repeated(1000), 19}));
        const Drawn d = draw(item.get(), 64, 16, true);
        const int widest = QFontMetrics(captionFont(16)).horizontalAdvance(QStringLiteral("W"));
        QVERIFY(d.image.width() <= 65528);
        // The strip stops within one glyph of 65528, so it ends at whole characters instead of far
        // short of the cap.
        QVERIFY(d.image.width() > 65528 - widest);
        // Past the painter's 32767 limit the digits go on as below it: no seam, no gap.
        int period = 0;
        for (QChar ch : QStringLiteral("0123456789"))
            period += QFontMetrics(captionFont(16)).horizontalAdvance(QString(ch));
        const QImage a = d.image.copy(32767 - 2 * period, 0, 4 * period, 16);
        const QImage b = d.image.copy(32767 - period, 0, 4 * period, 16);
        // Two windows one period apart that straddle column 32767 must be identical.
        SORVANE_COMPARE_IMAGES(a, b, QStringLiteral("periodic"));
    }

    // Paged lines drawn by hand at the positions of the page formulas.
    void pagedPixels_data()
    {
        QTest::addColumn<int>("xAlign");
        QTest::addColumn<int>("yAlign");
        QTest::addColumn<int>("rowSP");
        QTest::addColumn<int>("addY");
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                QTest::addRow("align %d %d", x, y) << x << y << 0 << 0;
        QTest::newRow("rowSP and addY") << 1 << 1 << 3 << 2;
        QTest::newRow("negative addY") << 2 << 0 << 1 << -3;
    }
    void pagedPixels()
    {
        QFETCH(int, xAlign);
        QFETCH(int, yAlign);
        QFETCH(int, rowSP);
        QFETCH(int, addY);
        const int W = 96, H = 48;
        const QStringList lines{QStringLiteral("Tg"), QStringLiteral("abc")};
        Setup s{lines.join(QStringLiteral("%0A"))};
        s.xAlign = xAlign;
        s.yAlign = yAlign;
        s.rowSP = rowSP;
        s.addY = addY;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        const Drawn d = draw(item.get(), W, H, false);

        const QFont font = captionFont(16);
        const QFontMetrics fm(font);
        // A line is never taller than the area, so it shows at most H rows.
        const int lineHc = std::min(fm.height(), H);
        const int block = 2 * lineHc + rowSP;
        // Vertical alignment of the two-line block: 0 top, 2 bottom, otherwise centred with
        // integer division.
        const int yOff = yAlign == 0 ? 0 : yAlign == 2 ? H - block : (H - block) / 2;
        QImage expected(W, H, QImage::Format_ARGB32);
        expected.fill(Qt::black);
        QPainter p(&expected);
        p.setFont(font);
        p.setPen(QColor(Qt::red));
        for (int i = 0; i < lines.size(); ++i) {
            const int len = fm.horizontalAdvance(lines.at(i));
            // Each line is aligned on its own across the width by its own advance.
            const int x = xAlign == 0 ? 0 : xAlign == 2 ? W - len : (W - len) / 2;
            // addY shifts every line, and the baseline sits one ascent below the line's top.
            p.drawText(x, yOff + addY + i * (lineHc + rowSP) + fm.ascent(), lines.at(i));
        }
        p.end();
        SORVANE_COMPARE_IMAGES(d.image, expected, QStringLiteral("paged"));
    }

    // A height adjustment stretches the line drawn at font height to lineH rows and shows
    // its middle lineHc rows; a line taller than the area shows its middle H rows.
    void stretchedLinePixels_data()
    {
        QTest::addColumn<int>("adjust");
        QTest::addColumn<int>("H");
        QTest::newRow("taller by 6") << 3 << 48;
        QTest::newRow("shorter by 4") << -2 << 48;
        QTest::newRow("taller than the area") << 4 << 18;
        QTest::newRow("font taller than the area") << 0 << 12;
    }
    void stretchedLinePixels()
    {
        QFETCH(int, adjust);
        QFETCH(int, H);
        const int W = 64;
        const QString text = QStringLiteral("Tgj");
        Setup s{text};
        s.xAlign = 1;
        s.yAlign = 1;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        item->setHeightAdjustment(adjust);
        const Drawn d = draw(item.get(), W, H, false);

        const QFont font = captionFont(16);
        const QFontMetrics fm(font);
        // Each unit of adjustment adds two rows: 3 gives the font height plus 6, and −2 gives the
        // font height minus 4.
        const int lineH = fm.height() + 2 * adjust;
        const int lineHc = std::min(lineH, H);
        const int len = fm.horizontalAdvance(text);
        QImage line(len, fm.height(), QImage::Format_ARGB32);
        line.fill(Qt::black);
        {
            QPainter p(&line);
            p.setFont(font);
            p.setPen(QColor(Qt::red));
            p.drawText(0, fm.ascent(), text);
        }
        // The line is drawn at font height, then stretched to lineH rows with nearest-neighbour
        // sampling, as the drawer is expected to do.
        const QImage stretched = line.scaled(len, lineH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QImage expected(W, H, QImage::Format_ARGB32);
        expected.fill(Qt::black);
        // The middle lineHc rows of the stretched line are centred in the area; when lineH exceeds
        // H, the rows dropped split evenly above and below.
        QPainter(&expected).drawImage(QPoint((W - len) / 2, (H - lineHc) / 2), stretched,
                                      QRect(0, (lineH - lineHc) / 2, len, lineHc));
        // Guards against the expectation being all black, which would let an empty drawing pass.
        QVERIFY(!coloursIn(expected, expected.rect()).isEmpty());
        SORVANE_COMPARE_IMAGES(d.image, expected, QStringLiteral("stretched"));
    }

    // Turned text: each character drawn upright in a cell of its advance by lineH, turned by
    // quarter turns, the cells placed along the record a step (or, upside down, an advance)
    // apart and centred across it; the records stacked rowSP apart; the page aligned.
    void turnedPixels_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("rowSP");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter turn, top left") << 1 << 0 << 0 << QStringLiteral("Ab");
        QTest::newRow("upside down, centred") << 2 << 1 << 0 << QStringLiteral("Ab");
        QTest::newRow("three quarters, bottom right") << 3 << 2 << 0 << QStringLiteral("Ab");
        QTest::newRow("two records, rowSP 2") << 1 << 1 << 2 << QStringLiteral("Abcdef");
    }
    void turnedPixels()
    {
        QFETCH(int, rotate);
        QFETCH(int, align);
        QFETCH(int, rowSP);
        QFETCH(QString, text);
        const int W = 64, H = 48;
        Setup s{text, 1, rotate};
        s.xAlign = align;
        s.yAlign = align;
        s.rowSP = rowSP;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        const Drawn d = draw(item.get(), W, H, false);
        QCOMPARE(item->pageCount(), 1);

        const QFont font = captionFont(16);
        const QFontMetrics fm(font);
        const int lineH = fm.height();
        // Quarter turns stack characters across the area; upside down keeps one greedy line along
        // it.
        const bool across = rotate != 2;
        const int step = lineH;
        // Records: runs of n characters across, the one greedy line upside down.
        QStringList records;
        // A record holds as many characters as whole steps fit in W, at least one; if lineH were
        // 19, n would be 3 and "Abcdef" would split into "Abc" and "def".
        const int n = across ? std::max(1, W / step) : text.size();
        for (int i = 0; i < text.size(); i += n)
            records << text.mid(i, n);
        QVector<int> thickness, length;
        for (const QString &r : records) {
            int t = 0;
            for (const QChar ch : r)
                t = std::max(t, fm.horizontalAdvance(ch));
            // A turned record is as thick as its widest advance; upside down it is one line
            // height, clamped to the area.
            thickness << (across ? t : std::min(lineH, H));
            length << (across ? step * r.size() : fm.horizontalAdvance(r));
        }
        // used starts at −rowSP, so n records take their thicknesses plus n − 1 gaps.
        int pageW = 1, used = -rowSP;
        for (int i = 0; i < records.size(); ++i) {
            pageW = std::max(pageW, length.at(i));
            used += thickness.at(i) + rowSP;
        }
        QImage page(pageW, used, QImage::Format_ARGB32);
        page.fill(Qt::black);
        {
            QPainter pp(&page);
            int top = 0;
            for (int i = 0; i < records.size(); ++i) {
                int x = 0;
                for (const QChar ch : records.at(i)) {
                    QImage cell(fm.horizontalAdvance(ch), lineH, QImage::Format_ARGB32);
                    cell.fill(Qt::black);
                    {
                        QPainter cp(&cell);
                        cp.setFont(font);
                        cp.setPen(QColor(Qt::red));
                        cp.drawText(0, fm.ascent(), QString(ch));
                    }
                    // Each upright cell is turned by quarter turns; the rotated size becomes the
                    // cell's extent along and across the record.
                    const QImage t = cell.transformed(QTransform().rotate(-90.0 * rotate));
                    // Each cell is centred across the record's thickness.
                    pp.drawImage(x, top + (thickness.at(i) - t.height()) / 2, t);
                    x += across ? step : fm.horizontalAdvance(ch);
                }
                top += thickness.at(i) + rowSP;
            }
        }
        // The same alignment rule on both axes: 0 start, 2 end, otherwise centred.
        auto place = [&](int outer, int inner) {
            return align == 0 ? 0 : align == 2 ? outer - inner : (outer - inner) / 2;
        };
        QImage expected(W, H, QImage::Format_ARGB32);
        expected.fill(Qt::black);
        QPainter(&expected).drawImage(place(W, pageW), place(H, used), page);
        QVERIFY(!coloursIn(expected, expected.rect()).isEmpty());
        SORVANE_COMPARE_IMAGES(d.image, expected, QStringLiteral("turned"));
    }

    // Preview page c is block c of what send mode draws, for every family of effects.
    void previewIsBlockOfSend_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("rotate");
        QTest::newRow("paged") << 1 << 0;
        QTest::newRow("vertical strip") << 17 << 0;
        QTest::newRow("horizontal strip") << 19 << 0;
        QTest::newRow("horizontal strip turned") << 20 << 1;
        QTest::newRow("paged upside down") << 1 << 2;
    }
    void previewIsBlockOfSend()
    {
        QFETCH(int, effect);
        QFETCH(int, rotate);
        const int W = 40, H = 20;
        // Long enough, with a second paragraph, to need several pages in a 40 x 20 area; the
        // assertion below enforces that.
        Setup s{QStringLiteral("Sorvane shows 42 lines of text here, page by page%0Aand more"),
                effect, rotate};
        s.rowSP = 1;
        s.xAlign = 1;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        const Drawn all = draw(item.get(), W, H, true);
        const int pages = item->pageCount();
        QVERIFY(pages > 1);
        // Horizontal strips lay pages side by side W apart; every other effect stacks them H
        // apart.
        const bool across = effect == 19 || effect == 20;
        for (int c = 0; c < pages; ++c) {
            item->setCurrentPage(c);
            const Drawn one = draw(item.get(), W, H, false);
            QCOMPARE(item->currentPage(), c);
            // The block past the end of a strip is background, as the preview is.
            QImage block(W, H, QImage::Format_ARGB32);
            block.fill(Qt::black);
            // Page c is the send image shifted back by c blocks; anything past the end of the send
            // image stays black, like the preview.
            QPainter(&block).drawImage(across ? -c * W : 0, across ? 0 : -c * H, all.image);
            SORVANE_COMPARE_IMAGES(one.image, block, QStringLiteral("page%1").arg(c));
        }
    }

    // The provider keeps one drawer for every preview: what it drew before, for this text
    // or another, never shows through after an edit.
    void oneDrawerFollowsEdits_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("rotate");
        QTest::newRow("paged") << 1 << 0;
        QTest::newRow("paged turned") << 1 << 1;
        QTest::newRow("vertical strip") << 17 << 0;
        QTest::newRow("horizontal strip") << 19 << 0;
        QTest::newRow("horizontal strip turned") << 20 << 3;
    }
    void oneDrawerFollowsEdits()
    {
        QFETCH(int, effect);
        QFETCH(int, rotate);
        std::unique_ptr<KAVInfo> item(captionItem(
            {QStringLiteral("Sorvane keeps the layout of a long text while pages turn"), effect, rotate}));
        // A single drawer kept across every edit and page, unlike draw(), which builds a fresh
        // drawer each time.
        LEDImageDrawer shared(false, nullptr);
        shared.colourType = 2;
        QSize area(40, 20);
        // The edits pile up: each applies on top of all before it, and the area change works
        // through the captured reference.
        const QList<std::function<void()>> edits = {
            [] {},
            [&] { item->setContent(QStringLiteral("A shorter text")); },
            [&] { item->setFontSize(5); },
            [&] { item->setHeightAdjustment(2); },
            [&] { item->setCharSP(3); },
            [&] { area = QSize(56, 24); },
            [&] { item->setContent(QStringLiteral("Sorvane keeps the layout of a long text while pages turn")); },
        };
        for (int e = 0; e < edits.size(); ++e) {
            edits.at(e)();
            item->setCurrentPage(0);
            // A fresh draw first, so that the page count matches the edited item before the pages
            // are walked.
            draw(item.get(), area.width(), area.height(), false);
            const int pages = item->pageCount();
            for (int c = 0; c < pages; ++c) {
                item->setCurrentPage(c);
                QImage kept;
                QVERIFY(shared.drawCaption(QRect(QPoint(), area), item.get(), kNoBackground, &kept));
                const int keptPages = item->pageCount();
                // Set again so the fresh drawer is asked for the same page as the kept one.
                item->setCurrentPage(c);
                const Drawn fresh = draw(item.get(), area.width(), area.height(), false);
                QCOMPARE(keptPages, item->pageCount());
                // The reused drawer must give exactly what a fresh one gives, page for page.
                SORVANE_COMPARE_IMAGES(kept, fresh.image, QStringLiteral("edit%1-page%2").arg(e).arg(c));
            }
        }
    }

    void mirror()
    {
        std::unique_ptr<KAVInfo> item(captionItem({QStringLiteral("mirror me"), 19}));
        const Drawn plain = draw(item.get(), 32, 16, true);
        item->setMirror(true);
        const Drawn mirrored = draw(item.get(), 32, 16, true);
        // Mirroring flips the whole strip image left to right.
        SORVANE_COMPARE_IMAGES(mirrored.image, plain.image.mirrored(true, false), QStringLiteral("mirror"));
    }

    // Each character its own colour of the palette, never its neighbour's, the first never
    // the palette's first, whatever the random source says.
    void randomColours()
    {
        const QString text = QStringLiteral("HHHHHHHH");
        // The tenth positional value is the colour, here "random".
        std::unique_ptr<KAVInfo> item(captionItem({text, 19, 0, 9, 0, 0, 0, 0, 0, QStringLiteral("random")}));
        // Values KAVRandom hands out in this order; cleanup clears whatever is left.
        KAVRandom::queue({0, 3, 1, 1, 4, 2, 2, 5, 0, 0, 7, 1});
        // colourType 1 is expected to draw from the three-colour palette red, lime and yellow.
        const Drawn d = draw(item.get(), 16, 16, true, 1);
        const int adv = QFontMetrics(captionFont(16)).horizontalAdvance(QStringLiteral("H"));
        const QSet<QRgb> palette{QColor("red").rgba(), QColor("lime").rgba(), QColor("yellow").rgba()};
        // Starts as red, so the loop also checks that the first character never takes the
        // palette's first colour.
        QRgb previous = QColor("red").rgba();
        for (int i = 0; i < text.size(); ++i) {
            // Each character's cell is its advance wide, and it must hold exactly one colour.
            const QSet<QRgb> cs = coloursIn(d.image, QRect(i * adv, 0, adv, 16));
            QCOMPARE(cs.size(), 1);
            const QRgb c = *cs.begin();
            QVERIFY(palette.contains(c));
            QVERIFY2(c != previous, qPrintable(QStringLiteral("character %1").arg(i)));
            previous = c;
        }
        // From the queue: 0 is the "previous" before the first, so 3 % 3 = 0 is drawn again.
        QCOMPARE(coloursIn(d.image, QRect(0, 0, adv, 16)).values().first(), QColor("lime").rgba());
    }

    void randomWithoutPalette()
    {
        std::unique_ptr<KAVInfo> item(captionItem({QStringLiteral("H"), 1, 0, 9, 0, 0, 0, 0, 0, QStringLiteral("random")}));
        // With colourType 5, "random" draws plain red and the item keeps "random"; with colourType
        // 0 (below), it also draws red but the item's colour is rewritten to "red".
        Drawn d = draw(item.get(), 16, 16, true, 5);
        QCOMPARE(coloursIn(d.image, d.image.rect()), QSet<QRgb>{QColor(Qt::red).rgba()});
        QCOMPARE(item->color(), QStringLiteral("random"));
        d = draw(item.get(), 16, 16, true, 0);
        QCOMPARE(coloursIn(d.image, d.image.rect()), QSet<QRgb>{QColor(Qt::red).rgba()});
        QCOMPARE(item->color(), QStringLiteral("red"));
    }

    // The outline's lit pixels are the glyphs grown by one pixel, less the glyphs.
    void outline()
    {
        Setup s{QStringLiteral("Ox")};
        s.xAlign = 1;
        s.yAlign = 1;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        // The plain drawing, with the outline value set by captionItem.
        const QImage plain = draw(item.get(), 48, 24, true).image;
        item->setOutlineColor(QStringLiteral("random"));
        // A "random" outline draws nothing extra.
        SORVANE_COMPARE_IMAGES(draw(item.get(), 48, 24, true).image, plain, QStringLiteral("random"));
        item->setOutlineColor(QStringLiteral("#00ff00"));
        const QImage ringed = draw(item.get(), 48, 24, true).image;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 48; ++x) {
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (plain.rect().contains(x + dx, y + dy) && plain.pixel(x + dx, y + dy) != kBlack)
                            near = true;
                // Glyph pixels keep their colour; a black pixel with ink among its eight
                // neighbours turns green; everything else stays black.
                const QRgb expected = plain.pixel(x, y) != kBlack ? plain.pixel(x, y)
                                      : near                      ? QColor(0, 255, 0).rgba()
                                                                  : kBlack;
                QCOMPARE(ringed.pixel(x, y), expected);
            }
        }
    }

    void textureColours()
    {
        Setup s{QStringLiteral("WWWW WWWW")};
        // The test expects this colour value to take lit pixels from the texture file XCZ/3.png.
        s.colour = QStringLiteral("JBZ3");
        std::unique_ptr<KAVInfo> item(captionItem(s));
        const int W = 64, H = 32;
        const QImage coloured = draw(item.get(), W, H, true).image;
        item->setColor(QStringLiteral("white"));
        const QImage white = draw(item.get(), W, H, true).image;
        // The texture is stretched to 128 by the area height and, as the modulo below assumes,
        // repeats every 128 columns.
        const QImage texture = QImage(QStringLiteral(":/background/XCZ/3.png"))
                                   .scaled(128, H, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!texture.isNull());
        int lit = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // The white drawing decides which pixels are lit, so the texture may only replace
                // the colour, never change the shape.
                if (white.pixel(x, y) == kBlack) {
                    QCOMPARE(coloured.pixel(x, y), kBlack);
                } else {
                    ++lit;
                    // Only the RGB parts are compared, so a difference in alpha alone does not
                    // fail.
                    QCOMPARE(coloured.pixel(x, y) & 0xffffff, texture.pixel(x % 128, y) & 0xffffff);
                }
            }
        }
        QVERIFY(lit > 0);
    }

    // ---- every script ------------------------------------------------------------------

    // A caption in any of the program's scripts shows what the text layout draws of the
    // whole text: joined and right to left where the script is, a vowel sign on its letter,
    // a tall stack whole; in a page, a strip scrolling left or up, previewed or sent. One
    // colour per character moves no pixel.
    void scriptsAsTheTextLayoutDrawsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("joined");
        // Per script: a page, a horizontal strip and a vertical strip, each previewed and sent,
        // plus two rows with a colour per character in send mode.
        for (const Script &s : scripts()) {
            for (int effect : {1, 19, 17})
                for (bool send : {false, true})
                    QTest::addRow("%s, effect %d, %s", s.name, effect, send ? "play data" : "preview")
                        << s.text << effect << send << false << s.joined;
            QTest::addRow("%s, a colour per character", s.name) << s.text << 1 << true << true << s.joined;
            QTest::addRow("%s, scrolling, a colour per character", s.name)
                << s.text << 19 << true << true << s.joined;
        }
    }
    void scriptsAsTheTextLayoutDrawsThem()
    {
        QFETCH(QString, text);
        QFETCH(int, effect);
        QFETCH(bool, send);
        QFETCH(bool, random);
        QFETCH(bool, joined);
        const int W = 240, H = 64;
        Setup s{text, effect};
        s.xAlign = 1;
        s.yAlign = 1;
        if (random)
            s.colour = QStringLiteral("random");
        std::unique_ptr<KAVInfo> item(captionItem(s));
        item->setTextHeadCloseToTail(false);
        const Drawn d = draw(item.get(), W, H, send);

        const QFont font = captionFont(16);
        const QFontMetrics fm(font);
        const int len = fm.horizontalAdvance(text);
        // The text must fit the width, or centring would push ink outside the area.
        QVERIFY(len < W);
        // A page centres the line; a strip scrolling left starts at its left end, one
        // scrolling up at its top.
        const int x = effect == 19 ? 0 : (W - len) / 2;
        const int top = effect == 17 ? 0 : (H - fm.height()) / 2;
        // Scripts that do not join are drawn one character at a time in a horizontal strip or with
        // random colours; every joined script, and any page of a single colour, is drawn whole.
        const bool byCharacter = !joined && (effect == 19 || random);
        auto drawn = [&](int dx, int dy, const QSize &size) {
            return byCharacter ? characterByCharacter(font, text, x + dx, top + fm.ascent() + dy, size)
                               : wholeText(font, text, x + dx, top + fm.ascent() + dy, size);
        };
        const QImage expected = drawn(0, 0, QSize(W, H));
        // Drawn again offset into a canvas three times larger, the ink must look the same, so the
        // expectation loses nothing at the area's edges.
        if (effect != 17) // nothing of the text is outside the area
            QCOMPARE(inked(expected), inked(drawn(W, H, QSize(3 * W, 3 * H))));
        // With random colours only the ink shape is compared, since the colours come from the
        // random source.
        if (random)
            SORVANE_COMPARE_IMAGES(inkMask(d.image), inkMask(expected), QStringLiteral("ink"));
        else
            SORVANE_COMPARE_IMAGES(d.image, expected, QStringLiteral("whole"));
    }

    // Turned characters stand one to a cell by grapheme cluster: a vowel sign stays with its
    // letter instead of taking a cell (and a dotted circle) of its own.
    void turnedScriptsKeepTheirClusters_data()
    {
        QTest::addColumn<QString>("text");
        for (const Script &s : scripts())
            QTest::newRow(s.name) << s.text;
        // Decomposed, the marks are separate characters, yet they must stay in their letters'
        // clusters and cells.
        QTest::newRow("Vietnamese with separate marks")
            << QString::fromUtf8("Tiếng Việt nhập").normalized(QString::NormalizationForm_D);
    }
    void turnedScriptsKeepTheirClusters()
    {
        QFETCH(QString, text);
        std::unique_ptr<KAVInfo> item(captionItem({text, 1, 1}));
        LEDImageDrawer drawer(true, nullptr);
        drawer.colourType = 2;
        QImage image;
        QVERIFY(drawer.drawCaption(QRect(0, 0, 2000, 64), item.get(), kNoBackground, &image));
        // A turned caption advances one line height per cell.
        const int step = QFontMetrics(captionFont(16)).height();
        QCOMPARE(drawer.layoutRects.size(), 1);
        // One record whose length is one step per grapheme cluster, not per UTF-16 unit.
        QCOMPARE(drawer.layoutRects.first().width(), step * clusterCount(text));
    }

    // "Fit the area" sizes the text so that its marks above and below the line stay inside
    // the area: what shows is the whole text as the text layout draws it at that size. A text
    // that fitted at the area's height keeps that size.
    void fitKeepsMarksInside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("keepsHeight");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QString>("font");
        for (const Script &s : scripts())
            for (int effect : {1, 19})
                QTest::addRow("%s, effect %d", s.name, effect) << s.text << effect << false << s.joined << family();
        // Text whose ink is no taller than the area keeps the area's height as its size.
        for (int effect : {1, 19}) {
            QTest::addRow("capitals, effect %d", effect)
                << QStringLiteral("SORVANE") << effect << true << false << family();
            QTest::addRow("Chinese, effect %d", effect)
                << QString::fromUtf8("中文字幕") << effect << true << false << family();
        }
    }
    void fitKeepsMarksInside()
    {
        QFETCH(QString, text);
        QFETCH(int, effect);
        QFETCH(bool, keepsHeight);
        QFETCH(bool, joined);
        QFETCH(QString, font);
        const int W = 400, H = 24;
        Setup s{text, effect};
        // Size code 0 selects fitting the area, per this test's expectations.
        s.fontSize = 0;
        s.xAlign = 1;
        s.yAlign = 1;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        item->setFontFamily(font);
        item->setTextHeadCloseToTail(false);
        LEDImageDrawer drawer(true, nullptr);
        drawer.colourType = 2;
        QImage image;
        QVERIFY(drawer.drawCaption(QRect(0, 0, W, H), item.get(), kNoBackground, &image));
        const QFont fitted = drawer.textFont;
        // Text that fits keeps the area height as its pixel size; every row at least stays within
        // it.
        if (keepsHeight)
            QCOMPARE(fitted.pixelSize(), H);
        QVERIFY(fitted.pixelSize() <= H);
        const QFontMetrics fm(fitted);
        // Drawn at (W, H) on a canvas three times larger, so no mark is cut off before the inked
        // regions are compared.
        const QImage whole = !joined && effect == 19
                                 ? characterByCharacter(fitted, text, W, H + fm.ascent(), QSize(3 * W, 3 * H))
                                 : wholeText(fitted, text, W, H + fm.ascent(), QSize(3 * W, 3 * H));
        SORVANE_COMPARE_IMAGES(inked(image), inked(whole), QStringLiteral("fitted"));
    }

    // Text without marks keeps what "fit the area" has always given it: the area's smaller
    // side as its size and its line's box centred in the area, even where the box reaches
    // past the area (a tail below the line, the lowest row of the built-in song face).
    void fitLeavesTextWithoutMarksAsItWas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("font");
        for (int effect : {1, 19}) {
            QTest::addRow("Latin with tails, effect %d", effect)
                << QStringLiteral("Hello gypq Qj") << effect << family();
            QTest::addRow("Chinese, song face, effect %d", effect)
                << QString::fromUtf8("欢迎光临显示屏") << effect << QStringLiteral("tlei");
        }
    }
    void fitLeavesTextWithoutMarksAsItWas()
    {
        QFETCH(QString, text);
        QFETCH(int, effect);
        QFETCH(QString, font);
        const int W = 400, H = 24;
        Setup s{text, effect};
        s.fontSize = 0;
        s.xAlign = 1;
        s.yAlign = 1;
        std::unique_ptr<KAVInfo> item(captionItem(s));
        item->setFontFamily(font);
        item->setTextHeadCloseToTail(false);
        LEDImageDrawer drawer(true, nullptr);
        drawer.colourType = 2;
        QImage image;
        QVERIFY(drawer.drawCaption(QRect(0, 0, W, H), item.get(), kNoBackground, &image));
        // Without marks, fitting keeps the area's height as the pixel size.
        QCOMPARE(drawer.textFont.pixelSize(), H);
        QFont f = captionFont(H);
        f.setFamily(font);
        const QFontMetrics fm(f);
        // Confirms the line box really overflows the area, so the row tests centring past the
        // edges.
        QVERIFY(fm.height() > H);
        // The box is centred even when taller than the area, giving a negative top; a box of 28
        // rows in 24 would start at row −2.
        const int baseline = (H - fm.height()) / 2 + fm.ascent();
        const QImage expected = effect == 19
                                    ? characterByCharacter(f, text, 0, baseline, QSize(W, H))
                                    : wholeText(f, text, (W - fm.horizontalAdvance(text)) / 2, baseline,
                                                QSize(W, H));
        SORVANE_COMPARE_IMAGES(image, expected, QStringLiteral("as it was"));
    }

    void tooSmallAreaLeavesOut()
    {
        std::unique_ptr<KAVInfo> item(captionItem({QStringLiteral("a")}));
        LEDImageDrawer drawer(false, nullptr);
        QImage out(3, 3, QImage::Format_ARGB32);
        out.fill(Qt::blue);
        // A zero-width area fails the draw and leaves the given image unchanged.
        QVERIFY(!drawer.drawCaption(QRect(0, 0, 0, 10), item.get(), kNoBackground, &out));
        QCOMPARE(out.pixel(1, 1), QColor(Qt::blue).rgba());
    }
};

SORVANE_RENDER_TEST_MAIN(TestCaption)
#include "tst_caption.moc"
