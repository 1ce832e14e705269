#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "editors/DocumentHandler.h"
#include "model/KAVInfo.h"
#include "model/KAVRichTextBudget.h"
#include "render/LEDImageDrawer.h"
#include "render/KAVRichTextDocument.h"
#include "render/LEDPreviewWork.h"
#include "support/BenchMemory.h"
#include "support/HostileInputs.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"
#include "support/RichTextForms.h"
#include "support/TestSupport.h"

// Rich-text areas: the rendering cut into pages at blank rows (checked on synthetic images
// and against the peer tests/peers/richtext_pages.py), the strips of the effects, the page
// clamp, and pixels that are exactly the text colour or black.

namespace {

const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

// An image with one row per character of pattern: "#" a row with content, "." blank.
QImage rowsImage(const QString &pattern, QRgb fill = qRgb(0, 0, 0))
{
    QImage image(8, pattern.size(), QImage::Format_ARGB32);
    image.fill(fill);
    for (int y = 0; y < pattern.size(); ++y) {
        if (pattern.at(y) == QLatin1Char('#'))
            image.setPixel(y % 8, y, qRgb(255, 0, 0));
    }
    return image;
}

QString pattern(const QVector<QPair<int, int>> &blankRuns, int height)
{
    QString p(height, QLatin1Char('#'));
    for (const auto &run : blankRuns)
        for (int y = run.first; y <= run.second; ++y)
            p[y] = QLatin1Char('.');
    return p;
}

QString pagesText(const QVector<QPair<int, int>> &pages)
{
    QStringList out;
    for (const auto &p : pages)
        out << QStringLiteral("%1-%2").arg(p.first).arg(p.second);
    return out.join(QLatin1Char(' '));
}

QString family()
{
    return testsupport::registerBuiltInFonts().value(0);
}

std::unique_ptr<KAVInfo> richItem(const QString &html, int effect)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::RichText, renderfixtures::kLanguage);
    // The item keeps its document base64-encoded.
    item->setContent(QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
    item->setShowStyle(effect);
    return item;
}

// Three one-line paragraphs in the built-in font, 12 pixels, red.
QString threeLines()
{
    const QString p = QStringLiteral("<p style=\"font-family:'%1'; font-size:12px; color:#ff0000\">%2</p>");
    return p.arg(family(), QStringLiteral("One")) + p.arg(family(), QStringLiteral("Two"))
           + p.arg(family(), QStringLiteral("Six"));
}

// Tables in table cells, `depth` deep, each table `breadth` cells wide, unclosed as a
// hand-made text leaves them or closed as the editor writes them.
QString nestedTables(int depth, int breadth = 1, bool closed = false)
{
    if (depth == 0)
        return QStringLiteral("x");
    if (!closed)
        return QStringLiteral("<table><tr><td>").repeated(depth) + QStringLiteral("x");
    QString row;
    for (int i = 0; i < breadth; ++i)
        row += QStringLiteral("<td>") + nestedTables(depth - 1, breadth, true) + QStringLiteral("</td>");
    return QStringLiteral("<table border=\"1\"><tr>") + row + QStringLiteral("</tr></table>");
}

QString flatTable(int rows, int cols)
{
    const QString row = QStringLiteral("<tr>") + QStringLiteral("<td>x</td>").repeated(cols) + QStringLiteral("</tr>");
    return QStringLiteral("<table>") + row.repeated(rows) + QStringLiteral("</table>");
}

QString readData(const QString &relative)
{
    QFile in(testsupport::dataFile(relative));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// Documents an operator writes, each of a kind: none may be refused.
QString ordinaryTable()
{
    QString rows;
    for (int r = 0; r < 10; ++r) {
        rows += QStringLiteral("<tr>");
        for (int c = 0; c < 10; ++c)
            rows += QStringLiteral("<td>cell %1 %2</td>").arg(r).arg(c);
        rows += QStringLiteral("</tr>");
    }
    return QStringLiteral("<table border=\"1\">") + rows + QStringLiteral("</table>");
}

QString nestedLists(int depth)
{
    if (depth == 0)
        return QString();
    QString items;
    for (int i = 0; i < 4; ++i)
        items += QStringLiteral("<li>item %1%2</li>").arg(i).arg(nestedLists(depth - 1));
    return (depth % 2 ? QStringLiteral("<ul>") : QStringLiteral("<ol>")) + items
           + (depth % 2 ? QStringLiteral("</ul>") : QStringLiteral("</ol>"));
}

const QStringList &words()
{
    static const QStringList w = QStringLiteral("sale open today fresh bread coffee tea price new menu hours "
                                                "welcome 欢迎光临 今日特价")
                                     .split(QLatin1Char(' '));
    return w;
}

QString colouredWords()
{
    QRandomGenerator rng(7);
    QString p;
    for (int i = 0; i < 400; ++i)
        p += QStringLiteral("<span style=\"color:#%1\">%2</span> ")
                 .arg(rng.bounded(1 << 24), 6, 16, QLatin1Char('0'))
                 .arg(words().at(rng.bounded(words().size())));
    return QStringLiteral("<p>") + p + QStringLiteral("</p>");
}

// A week of lessons: double lessons span two rows, a break spans two days.
QString timetable()
{
    QString t = QStringLiteral("<table border=\"1\" cellspacing=\"0\"><tr><th></th>");
    for (int d = 0; d < 7; ++d)
        t += QStringLiteral("<th>Day %1</th>").arg(d);
    t += QStringLiteral("</tr>");
    for (int h = 0; h < 12; ++h) {
        t += QStringLiteral("<tr><td>%1:00</td>").arg(8 + h);
        for (int d = 0; d < 7; ++d) {
            if (h % 3 == 0 && d % 2 == 0)
                t += QStringLiteral("<td rowspan=\"2\">Lesson %1</td>").arg(d);
            else if (h % 3 == 1 && d % 2 == 0)
                continue;
            else if (h == 5 && d == 1)
                t += QStringLiteral("<td colspan=\"2\">Break</td>");
            else if (!(h == 5 && d == 2))
                t += QStringLiteral("<td>%1</td>").arg(words().at((h * 7 + d) % words().size()));
        }
        t += QStringLiteral("</tr>");
    }
    return t + QStringLiteral("</table>");
}

// About 50 000 characters of words in paragraphs of 20 to 120 words.
QString fiftyKilobytesOfWords()
{
    QRandomGenerator rng(50);
    QString text;
    int letters = 0;
    while (letters < 50000) {
        QStringList paragraph;
        for (int i = rng.bounded(20, 120); i > 0; --i)
            paragraph << words().at(rng.bounded(words().size()));
        const QString p = paragraph.join(QLatin1Char(' '));
        letters += p.size();
        text += QStringLiteral("<p>") + p + QStringLiteral("</p>");
    }
    return text;
}

// The rich-text editor's own HTML: coloured and bold text, a table of 3 x 3 as its toolbar
// inserts one, a table of 2 x 2 inserted into a cell of it, and a closing line.
QString editorsOwnHtml()
{
    QTextDocument document;
    DocumentHandler handler;
    handler.setTextDocument(&document);
    handler.setPageWidth(128);
    QTextCursor cursor(&document);
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    cursor.insertText(QStringLiteral("Welcome "), red);
    QTextCharFormat bold;
    bold.setFontWeight(75);
    bold.setForeground(QColor(Qt::green));
    cursor.insertText(QStringLiteral("today only"), bold);
    cursor.insertBlock();
    handler.setCursorPosition(cursor.position());
    handler.insertTable(3, 3, QColor(Qt::red));
    handler.setCursorPosition(cursor.position() + 5); // inside a cell of the new table
    handler.insertTable(2, 2, QColor(Qt::yellow));
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(QStringLiteral("Thanks"), bold);
    return QString::fromUtf8(QByteArray::fromBase64(handler.toHtml().toLatin1(), QByteArray::Base64UrlEncoding));
}

// Bands of consecutive rows with a lit pixel.
int litBands(const QImage &image)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool lit = false;
        for (int x = 0; x < image.width() && !lit; ++x)
            lit = (image.pixel(x, y) & 0xffffff) != 0;
        if (lit && !inBand)
            ++bands;
        inBand = lit;
    }
    return bands;
}

// The strip of a text for page-by-page effects made as the rendering is described: the
// document laid out on pages of the area's height and drawn whole on black, cut into pages at
// its blank rows, each page centred in a slot of the area's height and clipped to it.
QImage wholeDrawing(const QString &html, const QSize &area, const QColor &text)
{
    KAVRichTextDocument document;
    document.setDocumentMargin(0);
    if (!document.setHtmlWithoutResources(html, area.width(), area.height()))
        return QImage();
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    QTextCharFormat crisp;
    crisp.setFontStyleStrategy(QFont::NoAntialias);
    all.mergeCharFormat(crisp);
    document.setPageSize(QSizeF(area));
    const QSizeF size = document.size();
    const int w = std::max(1, std::min(area.width(), int(std::ceil(size.width()))));
    const int h = std::max(1, std::min(65534, int(std::ceil(size.height()))));
    QImage rendering(w, h, QImage::Format_ARGB32);
    rendering.fill(Qt::black);
    {
        QPainter painter(&rendering);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        LEDImageDrawer::paintRichText(&painter, &document, QRectF(0, 0, w, h), text);
    }
    const QVector<QPair<int, int>> pages = LEDImageDrawer::richTextPages(rendering, area.height());
    QImage strip(area.width(), pages.size() * area.height(), QImage::Format_ARGB32);
    strip.fill(0);
    QPainter painter(&strip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < pages.size(); ++i) {
        const QRect slot(0, i * area.height(), area.width(), area.height());
        const int pageH = pages.at(i).second - pages.at(i).first + 1;
        const int top = slot.top() + (slot.height() - pageH) / 2;
        painter.setClipRect(slot);
        painter.fillRect(QRect(0, top, w, pageH), Qt::black);
        const int skip = std::max(0, -pages.at(i).first);
        painter.drawImage(QPoint(0, top + skip), rendering, QRect(0, pages.at(i).first + skip, w, pageH - skip));
    }
    return strip;
}

} // namespace

class RichTextTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(!family().isEmpty()); }

    void pages_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the example") << pattern({{50, 60}, {120, 130}}, 200) << 64
                                     << "0-49 61-119 131-199";
        QTest::newRow("run taller than the area") << pattern({}, 100) << 32 << "0-99";
        QTest::newRow("leading blank rows") << pattern({{0, 4}, {20, 22}}, 40) << 64 << "5-39";
        QTest::newRow("nothing drawn") << QString(30, QLatin1Char('.')) << 10 << "-1-29";
        // Content after the last blank row stays on the page (the candidate is not the end).
        QTest::newRow("content after the last gap") << pattern({{10, 12}}, 21) << 64 << "0-20";
        QTest::newRow("ends blank") << pattern({{10, 12}, {18, 25}}, 26) << 64 << "0-17";
        QTest::newRow("cut one row late") << pattern({{5, 5}, {40, 40}}, 60) << 32 << "0-4 6-39 41-59";
    }
    void pages()
    {
        QFETCH(QString, rows);
        QFETCH(int, h);
        QFETCH(QString, expected);
        QCOMPARE(pagesText(LEDImageDrawer::richTextPages(rowsImage(rows), h)), expected);
        bool ok = false;
        const QByteArray peer = testsupport::runPeer(QStringLiteral("richtext_pages.py"), {},
                                                     QString::number(h).toUtf8() + ' ' + rows.toUtf8(), &ok);
        QVERIFY(ok);
        QCOMPARE(QString::fromUtf8(peer).trimmed(), expected);
    }

    // Any colour other than black leaves no blank row: one page.
    void colouredBackgroundIsOnePage()
    {
        const QImage image = rowsImage(pattern({{10, 20}, {40, 50}}, 100), qRgb(0, 0, 1));
        QCOMPARE(pagesText(LEDImageDrawer::richTextPages(image, 16)), QStringLiteral("0-99"));
    }

    void againstPeerOnRandomRows()
    {
        QRandomGenerator random(36);
        QStringList lines;
        QStringList ours;
        for (int i = 0; i < 400; ++i) {
            const int height = 1 + random.bounded(240);
            const int h = 1 + random.bounded(64);
            const int blankChance = 1 + random.bounded(60);
            QString rows;
            for (int y = 0; y < height; ++y)
                rows += random.bounded(100) < blankChance ? QLatin1Char('.') : QLatin1Char('#');
            lines << QString::number(h) + QLatin1Char(' ') + rows;
            ours << pagesText(LEDImageDrawer::richTextPages(rowsImage(rows), h));
        }
        bool ok = false;
        const QByteArray peer = testsupport::runPeer(QStringLiteral("richtext_pages.py"), {},
                                                     lines.join(QLatin1Char('\n')).toUtf8(), &ok);
        QVERIFY(ok);
        const QStringList expected = QString::fromUtf8(peer).trimmed().split(QLatin1Char('\n'));
        QCOMPARE(expected.size(), ours.size());
        for (int i = 0; i < ours.size(); ++i)
            QVERIFY2(ours.at(i) == expected.at(i), qPrintable(lines.at(i) + "\n ours " + ours.at(i)
                                                              + "\n peer " + expected.at(i)));
    }

    // Three lines in an area 16 rows high: three pages of one line each; the strip by effect.
    void strips_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QSize>("stripSize");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("page by page") << 0 << QSize(64, 48) << 3 << 3;
        QTest::newRow("left continuous") << 19 << QSize(192, 16) << 1 << 3;
        QTest::newRow("right continuous") << 20 << QSize(192, 16) << 1 << 3;
    }
    void strips()
    {
        QFETCH(int, effect);
        QFETCH(QSize, stripSize);
        QFETCH(int, frames);
        QFETCH(int, pageCount);
        auto item = richItem(threeLines(), effect);
        LEDImageDrawer send(true);
        QImage strip;
        QVERIFY(send.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &strip));
        QCOMPARE(strip.size(), stripSize);
        QCOMPARE(send.frameCount(), frames);
        QCOMPARE(item->pageCount(), pageCount);
        // Every slot holds one line, and only red or black pixels (no anti-aliasing).
        for (int i = 0; i < 3; ++i) {
            const QImage slot = effect == 0 ? strip.copy(0, 16 * i, 64, 16) : strip.copy(64 * i, 0, 64, 16);
            QCOMPARE(litBands(slot), 1);
            for (int y = 0; y < slot.height(); ++y)
                for (int x = 0; x < slot.width(); ++x) {
                    const QRgb p = slot.pixel(x, y) & 0xffffff;
                    QVERIFY2(p == 0 || p == 0xff0000, qPrintable(QString::number(p, 16)));
                }
        }
        // The preview of page 5 of 3 shows page 0 and resets the item's page.
        item->setCurrentPage(5);
        LEDImageDrawer preview(false);
        QImage shown;
        QVERIFY(preview.drawArea(QRect(0, 0, 64, 16), item.get(), kNoBackground, QStringLiteral("0-0-0"),
                                 QStringLiteral("0-0-0"), 64, 16, &shown));
        QCOMPARE(item->currentPage(), 0);
        QCOMPARE(shown.size(), QSize(64, 16));
        QVERIFY(preview.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &shown));
        QCOMPARE(shown, strip.copy(0, 0, 64, 16));
        item->setCurrentPage(2);
        QVERIFY(preview.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &shown));
        QCOMPARE(shown, effect == 0 ? strip.copy(0, 32, 64, 16) : strip.copy(128, 0, 64, 16));
    }

    // Text without a colour of its own takes the item's foreground colour (the preview and
    // the send-mode strip alike); text with its own colour keeps it.
    void uncolouredTextTakesTheItemColour()
    {
        const QString plain = QStringLiteral("<p style=\"font-family:'%1'; font-size:12px\">Plain</p>");
        const QString green = QStringLiteral("<p style=\"font-family:'%1'; font-size:12px; color:#00ff00\">Own</p>");
        auto item = richItem(plain.arg(family()) + green.arg(family()), 0);
        QCOMPARE(item->color(), QStringLiteral("#ff0000"));
        for (const bool sendMode : {true, false}) {
            LEDImageDrawer drawer(sendMode);
            for (int page = 0; page < 2; ++page) {
                item->setCurrentPage(page);
                QImage out;
                QVERIFY(drawer.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &out));
                const QImage shown = sendMode ? out.copy(0, 16 * page, 64, 16) : out;
                const QRgb want = page == 0 ? 0xff0000 : 0x00ff00;
                int lit = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        const QRgb p = shown.pixel(x, y) & 0xffffff;
                        QVERIFY2(p == 0 || p == want, qPrintable(QString::number(p, 16)));
                        lit += p == want;
                    }
                QVERIFY2(lit > 10, sendMode ? "send mode" : "preview");
            }
        }
    }

    // Effects 17 and 18: the whole document is one page centred in a strip of at least h.
    void continuousVertical()
    {
        auto item = richItem(threeLines(), 17);
        LEDImageDrawer send(true);
        QImage strip;
        QVERIFY(send.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &strip));
        QCOMPARE(send.frameCount(), 1);
        QCOMPARE(strip.width(), 64);
        QVERIFY(strip.height() > 16 && strip.height() < 200);
        QCOMPARE(litBands(strip), 3);
        QCOMPARE(item->pageCount(), (strip.height() + 15) / 16);
        QCOMPARE(send.contentHeight(), strip.height());
    }

    // The preview of each page is that page's slot of the send-mode strip, pixel for pixel,
    // for every effect, for texts shorter and taller than the area.
    void previewPagesAreSlotsOfTheStrip_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("effect");
        const QString tall = QStringLiteral("<p style=\"font-family:'%1'; font-size:48px; color:#00ff00\">|</p>")
                                 .arg(family());
        const QString one = QStringLiteral("<p style=\"font-family:'%1'; font-size:10px; color:#ff0000\">One</p>")
                                .arg(family());
        for (int effect : {0, 17, 19, 20}) {
            QTest::addRow("three lines, effect %d", effect) << threeLines() << effect;
            QTest::addRow("one short line, effect %d", effect) << one << effect;
            QTest::addRow("tall lines, effect %d", effect) << tall + threeLines() + tall << effect;
        }
    }
    void previewPagesAreSlotsOfTheStrip()
    {
        QFETCH(QString, html);
        QFETCH(int, effect);
        auto item = richItem(html, effect);
        LEDImageDrawer send(true);
        QImage strip;
        QVERIFY(send.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &strip));
        const int pages = item->pageCount();
        QVERIFY(pages >= 1);
        const bool across = effect == 19 || effect == 20;
        LEDImageDrawer preview(false);
        for (int page = 0; page <= pages; ++page) {
            item->setCurrentPage(page);
            QImage shown;
            QVERIFY(preview.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &shown));
            // A page past the last shows the first.
            const int p = page < pages ? page : 0;
            QCOMPARE(item->currentPage(), p);
            QCOMPARE(item->pageCount(), pages);
            QCOMPARE(preview.contentWidth(), send.contentWidth());
            QCOMPARE(preview.contentHeight(), send.contentHeight());
            QCOMPARE(shown, across ? strip.copy(64 * p, 0, 64, 16) : strip.copy(0, 16 * p, 64, 16));
        }
    }

    // A text drawn before and drawn again with one thing changed (its text, the area's
    // background or size, its effect's page, the default font) is drawn as it is drawn on its own, never
    // as the drawing kept of the first; with nothing changed it is the same drawing.
    void drawnAgainAfterAChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"nothing", "text", "background", "area height", "area width",
                                   "tall page", "default font"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void drawnAgainAfterAChange()
    {
        QFETCH(QString, change);
        // No size of its own: the default font's.
        const QString p = QStringLiteral("<p style=\"font-family:'%1'\">%2</p>");
        const QString base = p.arg(family(), QStringLiteral("Ab")) + p.arg(family(), QStringLiteral("Cd"));
        const QFont defaultFont = QGuiApplication::font();
        QFont small = defaultFont;
        small.setPixelSize(9);
        QFont large = defaultFont;
        large.setPixelSize(14);
        auto draw = [&](bool changed) {
            auto item = richItem(changed && change == QLatin1String("text") ? base + p.arg(family(), QStringLiteral("Ef")) : base,
                                 changed && change == QLatin1String("tall page") ? 17 : 0);
            QGuiApplication::setFont(changed && change == QLatin1String("default font") ? large : small);
            LEDImageDrawer send(true);
            if (changed && change == QLatin1String("background"))
                send.backgroundColour = QColor(0x10, 0x20, 0x30);
            const QSize area(changed && change == QLatin1String("area width") ? 48 : 64,
                             changed && change == QLatin1String("area height") ? 24 : 16);
            QImage out;
            const bool drawn = send.drawRichText(QRect(QPoint(0, 0), area), item.get(), kNoBackground, &out);
            QGuiApplication::setFont(defaultFont);
            return drawn ? out : QImage();
        };
        // Other texts drawn in between leave none of these drawings kept.
        auto drawOthers = [&] {
            LEDImageDrawer send(true);
            for (int i = 0; i < 8; ++i) {
                auto other = richItem(QStringLiteral("<p>%1</p>").arg(i), 0);
                QImage out;
                QVERIFY(send.drawRichText(QRect(0, 0, 64, 16), other.get(), kNoBackground, &out));
            }
        };
        drawOthers();
        const QImage alone = draw(true);
        QVERIFY(!alone.isNull());
        drawOthers();
        const QImage first = draw(false);
        QVERIFY(!first.isNull());
        const QImage again = draw(true);
        QCOMPARE(again, alone);
        QCOMPARE(again == first, change == QLatin1String("nothing"));
    }

    // The drawings kept for a draw of the same text go when the previews are let go (a
    // project was read), not with the process.
    void keptDrawingsGoWithThePreviews()
    {
        LEDImageDrawer send(true);
        auto item = richItem(QStringLiteral("<p>kept</p>"), 0);
        QImage out;
        QVERIFY(send.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &out));
        QVERIFY(LEDImageDrawer::keptRichTexts() > 0);
        LEDPreviewWork previews;
        previews.clear();
        QCOMPARE(LEDImageDrawer::keptRichTexts(), 0);
    }

    // A page taller than the area stays inside its own slot of the strip.
    void tallPagesStayInTheirSlots()
    {
        const QString p = QStringLiteral("<p style=\"font-family:'%1'; font-size:48px; color:%2\">|</p>");
        auto item = richItem(p.arg(family(), QStringLiteral("#ff0000")) + p.arg(family(), QStringLiteral("#00ff00")), 0);
        LEDImageDrawer send(true);
        QImage strip;
        QVERIFY(send.drawRichText(QRect(0, 0, 32, 16), item.get(), kNoBackground, &strip));
        QCOMPARE(send.frameCount(), 2);
        QCOMPARE(strip.height(), 32);
        for (int i = 0; i < 2; ++i) {
            const QRgb other = i == 0 ? 0x00ff00 : 0xff0000;
            const QRgb own = i == 0 ? 0xff0000 : 0x00ff00;
            int ownCount = 0;
            for (int y = 16 * i; y < 16 * i + 16; ++y)
                for (int x = 0; x < 32; ++x) {
                    QVERIFY((strip.pixel(x, y) & 0xffffff) != other);
                    ownCount += (strip.pixel(x, y) & 0xffffff) == own;
                }
            QVERIFY(ownCount > 0);
        }
    }

    // What a text costs to lay out is known from its HTML alone: nested tables by their
    // depth and by the pages they are laid out on, other elements by their nesting, and
    // the ends a hand-made text leaves out are supplied as the HTML reader supplies them.
    void budget_data()
    {
        using V = KAVRichTextBudget::Verdict;
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<int>("verdict");
        const QString p = QStringLiteral("<p>line</p>");
        QTest::newRow("paragraphs") << p.repeated(2000) << 16 << int(V::Fits);
        QTest::newRow("unclosed paragraphs") << QStringLiteral("<p>line").repeated(2000) << 16 << int(V::Fits);
        QTest::newRow("unclosed list items") << QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(1000)
                                             << 16 << int(V::Fits);
        QTest::newRow("unclosed cells and rows") << QStringLiteral("<table>") + QStringLiteral("<tr><td>a<td>b").repeated(300)
                                                 << 16 << int(V::Fits);
        QTest::newRow("a table in a cell") << nestedTables(2, 6, true) << 16 << int(V::Fits);
        QTest::newRow("tables 8 deep, tall page") << nestedTables(8) << 0 << int(V::Fits);
        QTest::newRow("tables 9 deep") << nestedTables(9) << 0 << int(V::TablesTooDeep);
        QTest::newRow("tables 9 deep, closed") << nestedTables(9, 1, true) << 0 << int(V::TablesTooDeep);
        QTest::newRow("tables 7 deep on low pages") << nestedTables(7) << 16 << int(V::TooMuchWork);
        QTest::newRow("tables 7 deep on one tall page") << nestedTables(7) << 0 << int(V::Fits);
        // tables that fit a page are not broken again and again
        QTest::newRow("tables 8 deep on pages of 64 rows") << nestedTables(8) << 64 << int(V::Fits);
        QTest::newRow("wide tree on low pages") << nestedTables(4, 6, true) << 32 << int(V::TooMuchWork);
        QTest::newRow("table of 4200 cells") << flatTable(70, 60) << 0 << int(V::Fits);
        QTest::newRow("table of 40000 cells") << flatTable(400, 100) << 0 << int(V::TooMuchWork);
        QTest::newRow("table of 2000 cells") << flatTable(40, 50) << 16 << int(V::Fits);
        QTest::newRow("lists 200 deep") << QStringLiteral("<ul><li>").repeated(200) << 0 << int(V::NestedTooDeep);
        QTest::newRow("a comment hides tags") << QStringLiteral("<!--") + nestedTables(30) + QStringLiteral("-->")
                                              << 16 << int(V::Fits);
        QTest::newRow("twenty cells spanning every column")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td colspan=65535>x</td>").repeated(20) << 0
            << int(V::TooMuchWork);
        QTest::newRow("a wide cell over many rows")
            << QStringLiteral("<table><tr><td colspan=\"2000\">x</td></tr>")
                   + QStringLiteral("<tr><td>y</td></tr>").repeated(200) + QStringLiteral("</table>")
            << 0 << int(V::TooMuchWork);
        QTest::newRow("a tall cell over many columns")
            << QStringLiteral("<table><tr><td rowspan='3000'>x") + QStringLiteral("<td>y</td>").repeated(20)
            << 0 << int(V::TooMuchWork);
        QTest::newRow("spans within a small table")
            << QStringLiteral("<table><tr><td colspan=3>x</td></tr>") + QStringLiteral("<tr><td>a<td>b<td>c").repeated(40)
            << 16 << int(V::Fits);
        QTest::newRow("a span of zero or less is one column")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td colspan=0>x</td><td colspan=-5>y</td>").repeated(500)
            << 0 << int(V::Fits);
        QTest::newRow("a quoted \">\" is no tag end")
            << QStringLiteral("<table title=\"a>b\"><tr><td>").repeated(9) << 0 << int(V::TablesTooDeep);
        // Tags are read as the HTML reader reads them, so that no way of writing one hides it.
        QTest::newRow("a quote inside a word quotes nothing")
            << QStringLiteral("<table a\"b><tr><td>") + nestedTables(8) << 0 << int(V::TablesTooDeep);
        QTest::newRow("a quote after a quoted value quotes nothing")
            << QStringLiteral("<table title=\"x\"y\"><tr><td>") + nestedTables(8) << 0 << int(V::TablesTooDeep);
        QTest::newRow("spaces before a tag's name")
            << QStringLiteral("<  table><tr><td>").repeated(9) << 0 << int(V::TablesTooDeep);
        QTest::newRow("a quoted tag name")
            << QStringLiteral("<\"table\"><tr><td>").repeated(9) << 0 << int(V::TablesTooDeep);
        QTest::newRow("a character reference in a tag's name")
            << QStringLiteral("<t&#97;ble><tr><td>").repeated(9) << 0 << int(V::TablesTooDeep);
        QTest::newRow("a span written with a plus sign")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td colspan=\"+65535\">x</td>").repeated(20) << 0
            << int(V::TooMuchWork);
        QTest::newRow("elements the reader does not know nest")
            << QStringLiteral("<input>").repeated(200) << 0 << int(V::NestedTooDeep);
        QTest::newRow("a tag without a name takes the next tag in")
            << QStringLiteral("<<table><tr><td>").repeated(9) << 0 << int(V::Fits);
        QTest::newRow("a comment after spaces hides tags")
            << QStringLiteral("< !--") + nestedTables(30) + QStringLiteral("-->") << 16 << int(V::Fits);
        // A style sheet makes an inline element a block only through "display".
        QTest::newRow("unclosed paragraphs after a style sheet")
            << QStringLiteral("<style>p { color: red }</style>") + QStringLiteral("<p><b>line").repeated(80) << 16
            << int(V::Fits);
        QTest::newRow("unclosed paragraphs in bold blocks")
            << QStringLiteral("<style>b { display: block }</style>") + QStringLiteral("<p><b>line").repeated(80) << 16
            << int(V::NestedTooDeep);
        QTest::newRow("a display written with an escape")
            << QStringLiteral("<style>b { dis\\70 lay: block }</style>") + QStringLiteral("<p><b>line").repeated(80)
            << 16 << int(V::NestedTooDeep);
        // A run without a place to break a line costs the square of its length.
        QTest::newRow("a word of 8 000 letters") << hostileinputs::longWord(8000) << 16 << int(V::Fits);
        QTest::newRow("a word of 100 000 letters") << hostileinputs::longWord(100000) << 64 << int(V::TooMuchWork);
        QTest::newRow("100 000 letters in words") << QStringLiteral("word ").repeated(20000) << 64 << int(V::Fits);
        // What the reader does with the square of a count is counted where the reader does it:
        // items of one list, images of one paragraph (a line break ends none, a paragraph made
        // inline may not), elements named apart, tables giving their columns widths, lists of
        // font families, and the rules of style sheets met by each element.
        const QString img = QStringLiteral("<img width=1 height=1>");
        QTest::newRow("items of one list") << QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(8000) << 64
                                           << int(V::TooMuchWork);
        QTest::newRow("items of separate lists") << QStringLiteral("<ul><li>x</ul>").repeated(8000) << 64
                                                 << int(V::Fits);
        QTest::newRow("items outside any list") << QStringLiteral("<li>x").repeated(20000) << 64 << int(V::Fits);
        QTest::newRow("images of one paragraph") << QStringLiteral("<p>") + img.repeated(8000) << 64
                                                 << int(V::TooMuchWork);
        QTest::newRow("images of separate paragraphs") << (QStringLiteral("<p>") + img + QStringLiteral("</p>")).repeated(8000)
                                                       << 64 << int(V::Fits);
        QTest::newRow("images between line breaks") << QStringLiteral("<p>") + (img + QStringLiteral("<br>")).repeated(8000)
                                                    << 64 << int(V::TooMuchWork);
        QTest::newRow("images in paragraphs a style may make inline")
            << (QStringLiteral("<p style=\"display:inline\">") + img + QStringLiteral("</p>")).repeated(8000) << 64
            << int(V::TooMuchWork);
        QTest::newRow("elements named apart")
            << [] {
                   QString t;
                   for (int i = 0; i < 8000; ++i)
                       t += QStringLiteral("<p id=\"p%1\">x</p>").arg(i);
                   return t;
               }()
            << 64 << int(V::TooMuchWork);
        QTest::newRow("elements named alike") << QStringLiteral("<p id=\"p\">x</p>").repeated(8000) << 64 << int(V::Fits);
        QTest::newRow("tables giving widths")
            << [] {
                   QString t;
                   for (int i = 0; i < 4000; ++i)
                       t += QStringLiteral("<table><tr><td width=%1>x</td></tr></table>").arg(i + 1);
                   return t;
               }()
            << 64 << int(V::TooMuchWork);
        QTest::newRow("cells of one table giving widths")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td width=10>x</td>").repeated(2000) << 0 << int(V::Fits);
        QTest::newRow("lists of font families")
            << [] {
                   QString t;
                   for (int i = 0; i < 4000; ++i)
                       t += QStringLiteral("<span style=\"font-family:a,f%1\">x</span> ").arg(i);
                   return t;
               }()
            << 64 << int(V::TooMuchWork);
        QTest::newRow("colours written with commas")
            << [] {
                   QString t;
                   for (int i = 0; i < 8000; ++i)
                       t += QStringLiteral("<span style=\"color:rgb(%1,%2,0)\">x</span> ").arg(i % 256).arg(i / 256);
                   return t;
               }()
            << 64 << int(V::Fits);
        QTest::newRow("rules met by every element")
            << QStringLiteral("<style>") + QStringLiteral("p{color:red}").repeated(2000) + QStringLiteral("</style>")
                   + QStringLiteral("<p>x</p>").repeated(2000)
            << 64 << int(V::TooMuchWork);
        QTest::newRow("braces after a style sheet are text")
            << QStringLiteral("<style>p{color:red}</style>") + QStringLiteral("{").repeated(2000)
                   + QStringLiteral("<p>x</p>").repeated(2000)
            << 64 << int(V::Fits);
        QTest::newRow("a grid of a million places, ragged")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td>x</td>").repeated(1000) + QStringLiteral("</tr>")
                   + QStringLiteral("<tr><td>y</td></tr>").repeated(1000)
            << 0 << int(V::TooMuchWork);
    }

    void budget()
    {
        QFETCH(QString, html);
        QFETCH(int, pageHeight);
        QFETCH(int, verdict);
        QCOMPARE(int(KAVRichTextBudget::check(html, 128, pageHeight)), verdict);
    }

    // Texts past the bounds draw at once as an empty area, in the preview and for sending,
    // on low and tall pages; before they were bounded, 12 levels took seconds, 14 more than
    // twenty, 25 never ended and thousands overflowed the stack inside the layout.
    void hostileNestingDrawsEmptyAtOnce_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("12 levels") << nestedTables(12);
        QTest::newRow("14 levels") << nestedTables(14);
        QTest::newRow("25 levels") << nestedTables(25);
        QTest::newRow("4300 levels") << nestedTables(4300);
        QTest::newRow("tree 6 deep, 3 wide") << nestedTables(6, 3, true);
        QTest::newRow("lists 20000 deep") << QStringLiteral("<ul><li>").repeated(20000);
    }

    void hostileNestingDrawsEmptyAtOnce()
    {
        QFETCH(QString, html);
        for (int effect : {0, 17, 19}) {
            auto item = richItem(html, effect);
            auto nothing = richItem(QString(), effect);
            for (bool sendMode : {false, true}) {
                LEDImageDrawer drawer(sendMode);
                QImage empty;
                QVERIFY(drawer.drawRichText(QRect(0, 0, 64, 16), nothing.get(), kNoBackground, &empty));
                QImage out;
                QElapsedTimer clock;
                clock.start();
                QVERIFY(drawer.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &out));
                QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
                QCOMPARE(drawer.frameCount(), 1);
                QCOMPARE(out, empty);
            }
        }
    }

    // Texts whose sizes rather than their nesting would cost minutes and gigabytes: a border
    // or spacing thousands of pixels wide is drawn only as wide as the area shows it, and
    // cells spanning thousands of columns or rows are counted as the cells they make.
    void hostileSizesDrawOrAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fits");
        QTest::newRow("wide border") << "richtext/wide-border.html" << true;
        QTest::newRow("spanning cells") << "richtext/spanning-cells.html" << false;
        QTest::newRow("spanning rows") << "richtext/spanning-rows.html" << false;
        // Texts whose tags a reading other than the HTML reader's took for fewer: a quote
        // inside a word, a space before a tag's name, a character reference in it, elements
        // counted as empty that the reader nests, or tables standing in a table outside its
        // cells, which the layout puts in the last cell; each took seconds or never ended.
        QTest::newRow("quote inside a word") << "richtext/quote-inside-word.html" << false;
        QTest::newRow("space before a name") << "richtext/space-before-name.html" << false;
        QTest::newRow("reference in a name") << "richtext/reference-in-name.html" << false;
        QTest::newRow("unknown elements nested") << "richtext/unknown-elements-nested.html" << false;
        QTest::newRow("tables outside cells") << "richtext/table-outside-cells.html" << false;
    }

    void hostileSizesDrawOrAreRefusedAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(bool, fits);
        QFile in(testsupport::dataFile(file));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(in.readAll());
        QCOMPARE(KAVRichTextBudget::fits(html, 64, 16), fits);
        for (int effect : {0, 17, 19}) {
            auto item = richItem(html, effect);
            for (bool sendMode : {false, true}) {
                LEDImageDrawer drawer(sendMode);
                QImage out;
                QElapsedTimer clock;
                clock.start();
                QVERIFY(drawer.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &out));
                QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
                QCOMPARE(out.width(), 64);
                if (!fits)
                    QCOMPARE(litBands(out), 0);
            }
        }
    }

    // Texts whose layout takes seconds to minutes while a reading of their text finds them small:
    // broken tags ("</tabl</td>", "<td</td>", "<=\"1\">", "<tatd>") that build tables
    // deeper than a reading of the text counts, and one word without a place to break a
    // line, laid out with the square of its length. Each is refused at once, as a preview
    // and for sending, page by page and as the strips of the scrolling effects, in the area
    // it was found in and in a smaller one, and draws the empty area.
    void buildsDeeperThanItReadsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QSize>("area");
        const QString brokenTags = readData(QStringLiteral("richtext/broken-tags.html"));
        QVERIFY(!brokenTags.isEmpty());
        QTest::newRow("broken tags, 320 bytes, 128 x 64") << brokenTags << QSize(128, 64);
        QTest::newRow("broken tags, 320 bytes, 64 x 32") << brokenTags << QSize(64, 32);
        // more of the kind, found by the rich-text fuzz target from the one above
        for (const char *found : {"hang-broken-tags-tables-9-deep", "hang-broken-tags-tables-9-deep-b"}) {
            const QString html = readData(QStringLiteral("fuzz/rich_text/") + QLatin1String(found));
            QVERIFY(!html.isEmpty());
            QTest::newRow(qPrintable(QStringLiteral("%1, 64 x 32").arg(QLatin1String(found)))) << html << QSize(64, 32);
            QTest::newRow(qPrintable(QStringLiteral("%1, 128 x 64").arg(QLatin1String(found)))) << html << QSize(128, 64);
        }
        QTest::newRow("a word of 100 000 letters") << hostileinputs::longWord(100000) << QSize(128, 64);
        QTest::newRow("a word of 400 000 letters") << hostileinputs::longWord(400000) << QSize(128, 64);
        QTest::newRow("a word of 100 000 letters in a cell")
            << QStringLiteral("<table><tr><td>") + hostileinputs::longWord(100000) << QSize(64, 32);
    }
    void buildsDeeperThanItReadsRefusedAtOnce()
    {
        QFETCH(QString, html);
        QFETCH(QSize, area);
        QVERIFY(!KAVRichTextBudget::fits(html, area.width(), area.height()));
        QVERIFY(!KAVRichTextBudget::fits(html, area.width(), 0));
        benchmemory::resetPeak();
        const long before = benchmemory::statusKb("VmRSS:");
        for (int effect : {0, 17, 19}) {
            auto item = richItem(html, effect);
            for (bool sendMode : {false, true}) {
                LEDImageDrawer drawer(sendMode);
                QImage out;
                QElapsedTimer clock;
                clock.start();
                QVERIFY(drawer.drawRichText(QRect(QPoint(), area), item.get(), kNoBackground, &out));
                QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
                QCOMPARE(drawer.frameCount(), 1);
                QCOMPARE(out.size(), area);
                QCOMPARE(litBands(out), 0);
            }
        }
        const long grown = benchmemory::statusKb("VmHWM:") - before;
        QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grown)));
    }

    // What an operator writes is never refused: tables, lists, colours, an inline image, a
    // timetable with spanning cells, 50 KB of words, a table inside a table cell and what
    // the rich-text editor itself writes, on low pages, pages as high as an LED area and
    // one tall page; each draws something.
    void ordinaryDocumentsAreDrawn_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("a table of 10 x 10") << ordinaryTable();
        QTest::newRow("lists nested 4 deep") << nestedLists(4);
        QTest::newRow("400 coloured words") << colouredWords();
        QTest::newRow("an inline image")
            << QStringLiteral("<p>Before <img src=\"pic.png\" width=\"16\" height=\"16\"> after</p>");
        QTest::newRow("a timetable with spanning cells") << timetable();
        QTest::newRow("50 KB of words") << fiftyKilobytesOfWords();
        QTest::newRow("a table of 20 x 10 in a table cell")
            << QStringLiteral("<table border=\"1\"><tr><td>a</td><td>") + ordinaryTable() + ordinaryTable()
                   + QStringLiteral("</td></tr><tr><td>c</td><td>d</td></tr></table>");
        const QString editors = editorsOwnHtml();
        QCOMPARE(editors.count(QStringLiteral("<table")), 2);
        QTest::newRow("the rich-text editor's own HTML") << editors;
        QTest::newRow("80 unclosed paragraphs after a style sheet")
            << QStringLiteral("<style>p { color: red }</style>") + QStringLiteral("<p><b>line").repeated(80);
    }
    void ordinaryDocumentsAreDrawn()
    {
        QFETCH(QString, html);
        for (int pageHeight : {16, 32, 64, 0})
            QVERIFY2(KAVRichTextBudget::fits(html, 128, pageHeight), qPrintable(QString::number(pageHeight)));
        for (const QSize area : {QSize(64, 32), QSize(128, 64)}) {
            auto item = richItem(html, 0);
            LEDImageDrawer drawer(false);
            QImage out;
            QVERIFY(drawer.drawRichText(QRect(QPoint(), area), item.get(), kNoBackground, &out));
            QVERIFY(litBands(out) > 0);
        }
    }

    // The rendering is looked at and drawn a band of rows and a page at a time; the strip is
    // the one the whole rendering, cut into pages, makes: pixel for pixel, for pages within
    // one band and across many, pages taller than the area, and tables.
    void drawnInBandsAsWhole_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QSize>("area");
        const QString tall = QStringLiteral("<p style=\"font-family:'%1'; font-size:48px\">|</p>").arg(family());
        QTest::newRow("three lines") << threeLines() << QSize(64, 16);
        QTest::newRow("pages taller than the area") << tall + threeLines() + tall << QSize(64, 16);
        QTest::newRow("a timetable") << timetable() << QSize(128, 64);
        QTest::newRow("words over many bands") << fiftyKilobytesOfWords() << QSize(2048, 64);
        QTest::newRow("a long word") << hostileinputs::longWord(6000) << QSize(1024, 32);
    }
    void drawnInBandsAsWhole()
    {
        QFETCH(QString, html);
        QFETCH(QSize, area);
        auto item = richItem(html, 0);
        LEDImageDrawer send(true);
        QImage strip;
        QVERIFY(send.drawRichText(QRect(QPoint(), area), item.get(), kNoBackground, &strip));
        const QImage whole = wholeDrawing(html, area, QColor(item->color()));
        QVERIFY(!whole.isNull());
        QCOMPARE(strip.size(), whole.size());
        QVERIFY(strip == whole.convertToFormat(strip.format()));
        QVERIFY(litBands(strip) > 0);
    }

    // A text may claim a height of a million rows (its line height, a cell's padding, a
    // paragraph's margin, a font's size): its drawing is as big as what is shown, in the
    // preview and for sending, not as big as the rows it claims.
    void claimedHeightsTakeNoMemory_data()
    {
        QTest::addColumn<QString>("html");
        // Counts whose heights stay within what the layout can count (some 33 million rows).
        QTest::newRow("tall lines") << richtextforms::form(QStringLiteral("tall-lines"), 20);
        QTest::newRow("tall padding") << richtextforms::form(QStringLiteral("tall-padding"), 5);
        QTest::newRow("tall margins") << richtextforms::form(QStringLiteral("tall-margins"), 20);
        QTest::newRow("tall font") << richtextforms::form(QStringLiteral("tall-font"), 20);
    }
    void claimedHeightsTakeNoMemory()
    {
        QFETCH(QString, html);
        const QSize area(2048, 64);
        benchmemory::resetPeak();
        const long before = benchmemory::statusKb("VmRSS:");
        for (int effect : {0, 17, 19}) {
            auto item = richItem(html, effect);
            for (bool sendMode : {false, true}) {
                if (sendMode && effect == 17)
                    continue; // a scrolling strip is as tall as the text laid out: it is shown
                LEDImageDrawer::forgetKeptRichTexts();
                LEDImageDrawer drawer(sendMode);
                QImage out;
                QVERIFY(drawer.drawRichText(QRect(QPoint(), area), item.get(), kNoBackground, &out));
                QCOMPARE(sendMode && effect == 19 ? out.height() : out.width(), sendMode && effect == 19 ? 64 : 2048);
            }
        }
        const long grown = benchmemory::statusKb("VmHWM:") - before;
        // The rows claimed would take 512 MB at this width.
        QVERIFY2(grown < 96 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grown)));
    }

    // Documents that lay out in a moment are drawn, however they are built: tables nested in
    // one-cell tables, tables of tables, long tables and grids, thousands of paragraphs,
    // words of a thousand letters and a run of twelve thousand.
    void documentsThatLayOutQuicklyAreDrawn_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("six nested one-cell tables") << richtextforms::form(QStringLiteral("nested-one-cell-tables"), 6);
        QTest::newRow("a 10 x 4 table of 4 x 3 tables") << richtextforms::form(QStringLiteral("tables-in-a-table"), 10);
        QTest::newRow("a 400 x 8 table") << richtextforms::form(QStringLiteral("table-of-8-columns"), 400);
        QTest::newRow("16 000 paragraphs") << richtextforms::form(QStringLiteral("paragraphs"), 16000);
        QTest::newRow("100 words of 1 150 letters") << richtextforms::form(QStringLiteral("words-of-1150-letters"), 100);
        QTest::newRow("a 60 x 60 grid") << richtextforms::form(QStringLiteral("square-grid"), 60);
        QTest::newRow("a run of 12 000 letters") << richtextforms::form(QStringLiteral("word"), 12000);
    }
    void documentsThatLayOutQuicklyAreDrawn()
    {
        QFETCH(QString, html);
        QCOMPARE(int(KAVRichTextBudget::check(html, 128, 64)), int(KAVRichTextBudget::Verdict::Fits));
        auto item = richItem(html, 0);
        LEDImageDrawer drawer(false);
        QImage out;
        QVERIFY(drawer.drawRichText(QRect(0, 0, 128, 64), item.get(), kNoBackground, &out));
        QVERIFY(litBands(out) > 0);
    }

    // A table inside a table cell, as the editor makes it, is still drawn.
    void nestedTableWithinBoundsIsDrawn()
    {
        const QString html = QStringLiteral("<table border=\"1\"><tr><td><table border=\"1\"><tr><td>"
                                            "<span style=\"font-family:'%1'; font-size:12px; color:#ff0000\">Hi</span>"
                                            "</td></tr></table></td></tr></table>")
                                 .arg(family());
        auto item = richItem(html, 17);
        LEDImageDrawer drawer(true);
        QImage out;
        QVERIFY(drawer.drawRichText(QRect(0, 0, 64, 16), item.get(), kNoBackground, &out));
        QVERIFY(litBands(out) > 0);
    }

    // Empty text: the background-coloured area, one frame whatever was drawn before; an area
    // without size draws nothing and leaves out alone.
    void emptyTextAndEmptyAreas()
    {
        LEDImageDrawer send(true);
        QImage out;
        auto three = richItem(threeLines(), 0);
        QVERIFY(send.drawRichText(QRect(0, 0, 64, 16), three.get(), kNoBackground, &out));
        QCOMPARE(send.frameCount(), 3);
        auto empty = richItem(QString(), 0);
        QVERIFY(send.drawRichText(QRect(0, 0, 64, 16), empty.get(), QStringLiteral("bkclr-#102030-K)H(V-0"), &out));
        QCOMPARE(send.frameCount(), 1);
        QCOMPARE(out.size(), QSize(64, 16));
        QImage untouched(3, 3, QImage::Format_ARGB32);
        untouched.fill(Qt::blue);
        QImage kept = untouched;
        QVERIFY(!send.drawRichText(QRect(0, 0, 0, 16), three.get(), kNoBackground, &kept));
        QVERIFY(!send.drawRichText(QRect(0, 0, 64, -2), three.get(), kNoBackground, &kept));
        QCOMPARE(kept, untouched);
    }
};

QTEST_MAIN(RichTextTest)
#include "tst_richtext.moc"
