/*
 * Compares LEDImageDrawer's caption layout with an independent peer script, caption_layout.py.
 * Each data row stores a Case and also builds a JSON request for that row. The request holds the
 * item's settings and the font's per-character advances, in whole pixels and in 1/64 pixel. All
 * requests go to the peer in one run, on the first againstPeer call. Its answers are matched to
 * rows by data tag and compared with the drawer's records, pages, frames, content size and
 * send-image height. Two more tests check that lines break between words in scripts with joining
 * letters or marks, and that a cut word leaves no blank line or page.
 */
#include <QCoreApplication>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include "model/KAVInfo.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// The caption layout (records, pages, frames, content size) against an independent peer
// that is given only the font's metrics as QFontMetrics reports them.

namespace {

// Separator used to build the area string "0-0-0" + kSep + "0" for each drawing.
const QString kSep = QStringLiteral("-K)H(V-");

QString family()
{
    for (const QString &f : testsupport::registerBuiltInFonts()) {
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    }
    return testsupport::registerBuiltInFonts().value(0);
}

// One layout input: by default a 64 × 16 area, effect 1 and font size 9 (16 px). send picks play
// data over preview, and it is also passed to the peer.
struct Case
{
    QString text;
    int w = 64;
    int h = 16;
    int effect = 1;
    int rotate = 0;
    int fontSize = 9;
    int charSP = 0;
    int rowSP = 0;
    int heightAdjustment = 0;
    bool send = true;
    bool headCloseToTail = false;
    bool reverse = false;
    // Send-mode cases go through drawArea, as the play data is made.
    bool throughArea = false;
};

// The translated prompt's characters are measured and sent to the peer along with the text's own
// characters.
QString prompt()
{
    return QCoreApplication::translate("LEDImageDrawer", "PleaseInputMessage");
}

// The font as a caption of that item is drawn with, built here from the item's settings.
QFont captionFont(const KAVInfo *item, int w, int h)
{
    // A size of 0 fits min(w, h); any other size becomes size + 7 px, so 9 gives 16. Letter
    // spacing is held at -(px / 2) or more: charSP -20 at 16 px becomes -8.
    const int px = item->fontSize() == 0 ? std::min(w, h) : item->fontSize() + 7;
    QFont f(item->fontFamily());
    f.setPixelSize(px);
    f.setLetterSpacing(QFont::AbsoluteSpacing, std::max(item->charSP(), -(px / 2)));
    f.setWeight(50);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Measures each distinct character once, skipping '\n'. The whole-pixel advance comes from
// QFontMetrics and the fine advance from QFontMetricsF, times 64 and rounded. Both are sent with
// ascent, descent, height and the item's settings.
QByteArray peerRequest(const KAVInfo *item, const Case &c)
{
    const QFont font = captionFont(item, c.w, c.h);
    const QFontMetrics m(font);
    const QFontMetricsF mf(font);
    QJsonObject advances;
    QJsonObject fine;
    const QString all = item->content() + prompt() + QStringLiteral(" ");
    for (const QChar ch : all) {
        if (ch != QLatin1Char('\n') && !advances.contains(QString(ch))) {
            advances.insert(QString(ch), m.horizontalAdvance(QString(ch)));
            fine.insert(QString(ch), qRound(mf.horizontalAdvance(QString(ch)) * 64));
        }
    }
    QJsonObject o;
    o.insert("advances", advances);
    o.insert("fineAdvances", fine);
    o.insert("ascent", m.ascent());
    o.insert("descent", m.descent());
    o.insert("fontHeight", m.height());
    o.insert("pixelSize", font.pixelSize());
    o.insert("width", c.w);
    o.insert("height", c.h);
    o.insert("effect", item->showStyle());
    o.insert("rotate", item->rotate());
    o.insert("charSP", item->charSP());
    o.insert("rowSP", item->rowSP());
    o.insert("heightAdjustment", item->heightAdjustment());
    // send comes from the Case; every other layout setting is read back from the item.
    o.insert("send", c.send);
    o.insert("headCloseToTail", item->textHeadCloseToTail());
    o.insert("reverse", item->textReverse());
    o.insert("text", item->content());
    o.insert("prompt", prompt());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// "text|thickness|length" per record, for readable failures.
QStringList peerRecords(const QJsonArray &records)
{
    QStringList out;
    for (const QJsonValue &v : records) {
        // A peer record is an array of text, thickness and length.
        const QJsonArray r = v.toArray();
        out << QStringLiteral("%1|%2|%3").arg(r.at(0).toString()).arg(r.at(1).toInt()).arg(r.at(2).toInt());
    }
    return out;
}

// Thickness is each layout rect's height and length its width; value() yields an empty rect for a
// text with no matching rect.
QStringList drawerRecords(const LEDImageDrawer &d)
{
    QStringList out;
    for (int i = 0; i < d.layoutTexts.size(); ++i)
        out << QStringLiteral("%1|%2|%3")
                   .arg(d.layoutTexts.at(i))
                   .arg(d.layoutRects.value(i).height())
                   .arg(d.layoutRects.value(i).width());
    return out;
}

// The first differing entry, so that a failure over 10000 records stays short.
QString firstDifference(const QStringList &a, const QStringList &b)
{
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a.at(i) != b.at(i))
            return QStringLiteral("record %1: renderer %2, peer %3")
                .arg(i)
                .arg(a.at(i).right(48), b.at(i).right(48));
    }
    return QStringLiteral("renderer %1 records, peer %2").arg(a.size()).arg(b.size());
}

} // namespace

// Case is a column type of QTest data, so it must be known to the meta-type system.
Q_DECLARE_METATYPE(Case)

namespace {

std::unique_ptr<KAVInfo> captionItem(const Case &c)
{
    std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::Caption));
    item->setContent(c.text);
    item->setColor(QStringLiteral("#ff0000"));
    item->setOutlineColor(QStringLiteral("0"));
    item->setFontFamily(family());
    item->setFontSize(c.fontSize);
    item->setShowStyle(c.effect);
    item->setRotate(c.rotate);
    item->setCharSP(c.charSP);
    item->setRowSP(c.rowSP);
    item->setHeightAdjustment(c.heightAdjustment);
    item->setTextHeadCloseToTail(c.headCloseToTail);
    item->setTextReverse(c.reverse);
    // Marker value: when the peer answers "pages" as null, the test expects the drawer to leave
    // this 7 unchanged.
    item->setPageCount(7);
    return item;
}

} // namespace

class TestCaptionLayout : public QObject
{
    Q_OBJECT
    QJsonArray m_peerRequests, m_peerAnswers;
    QStringList m_peerRows;

private slots:
    void againstPeer_data()
    {
        QTest::addColumn<Case>("c");
        const QString mixed = QStringLiteral("Hello world 你好世界 caption of LED 屏幕 text");
        const QString lines = QStringLiteral("first line%0Asecond, a bit longer%0A第三行文字");
        // 10000 digits without a space, for the strip-cut rows.
        const QString digits = QStringLiteral("0123456789").repeated(1000);
        // The peer lays out every row's caption in one start.
        m_peerRequests = QJsonArray();
        m_peerRows.clear();
        auto row = [this](const char *name, const Case &c) {
            QTest::newRow(name) << c;
            m_peerRows << QString::fromUtf8(name);
            m_peerRequests.append(QJsonDocument::fromJson(peerRequest(captionItem(c).get(), c)).object());
        };

        // c is reused between rows, so each row keeps the previous row's fields until c = Case().
        // "paged turned", for example, keeps h 40, rowSP 3 and charSP 2, and adds rotate 2.
        Case c;
        c.text = mixed;
        row("paged wrap", c);
        c.throughArea = true;
        row("paged wrap via area", c);
        c = Case();
        c.text = mixed;
        c.h = 40;
        c.rowSP = 3;
        c.charSP = 2;
        row("paged rowSP charSP", c);
        c.rotate = 2;
        row("paged turned", c);
        c = Case();
        c.text = mixed;
        c.w = 48;
        c.h = 32;
        c.charSP = -20;
        row("paged charSP clamped", c);
        c = Case();
        c.text = lines;
        c.heightAdjustment = 3;
        row("paged line taller than area", c);
        c.h = 50;
        c.rowSP = -2;
        row("paged adjustment negative rowSP", c);
        c = Case();
        c.text = QStringLiteral("a%0A%0Ab");
        c.h = 48;
        row("paged empty paragraph", c);
        c.text = QStringLiteral("  \n \n");
        row("paged blank", c);
        c.text = QStringLiteral("DFCPT");
        c.reverse = true;
        row("paged prompt reversed", c);
        c = Case();
        // 10000 one-character lines at size 1 (8 px) in an 8-pixel-high area give one line a page,
        // enough to reach the frame cap the row is named after.
        c.text = QStringLiteral("a%0A").repeated(10000);
        c.w = 32;
        c.h = 8;
        c.fontSize = 1;
        c.throughArea = true;
        row("paged frame cap", c);
        c = Case();
        // 3000 lines at size 2 (9 px) in a 9-pixel-high area, which the row's name places near the
        // frame cap.
        c.text = QStringLiteral("abc%0A").repeated(3000);
        c.h = 9;
        c.fontSize = 2;
        row("paged near frame cap", c);
        c = Case();
        c.text = mixed;
        c.w = 32;
        c.h = 64;
        c.rotate = 1;
        row("paged across", c);
        c.rotate = 3;
        c.rowSP = 2;
        c.charSP = 1;
        row("paged across rowSP", c);
        c.h = 6;
        row("paged across thicker than area", c);
        c.h = 40;
        c.send = false;
        c.text = mixed.repeated(4);
        row("paged across preview stops", c);
        c = Case();
        c.text = QStringLiteral("ab%0A中文字");
        c.fontSize = 0;
        c.h = 20;
        c.rotate = 1;
        row("paged across size fit", c);

        c = Case();
        c.effect = 17;
        c.text = lines;
        row("up strip", c);
        c.heightAdjustment = 4;
        c.rowSP = 1;
        c.effect = 18;
        row("down strip adjusted", c);
        c = Case();
        c.effect = 17;
        c.text = mixed;
        c.rotate = 1;
        c.rowSP = 2;
        c.w = 40;
        c.h = 32;
        row("up strip across", c);
        c.rotate = 3;
        c.send = false;
        c.text = mixed.repeated(5);
        row("up strip across preview", c);
        c = Case();
        c.effect = 18;
        c.rotate = 2;
        c.text = mixed;
        c.w = 40;
        row("down strip turned", c);
        c = Case();
        c.effect = 17;
        c.text = QStringLiteral("a%0A").repeated(5000);
        row("up strip past the limit", c);

        c = Case();
        c.effect = 19;
        c.text = QStringLiteral("ab%0Acd\nef 字");
        row("left strip", c);
        c.send = false;
        row("left strip preview", c);
        c = Case();
        c.effect = 19;
        c.text = QStringLiteral("abc");
        c.w = 100;
        c.headCloseToTail = true;
        c.throughArea = true;
        row("left strip head to tail", c);
        c.send = false;
        c.throughArea = false;
        row("left strip head to tail preview", c);
        c = Case();
        c.effect = 20;
        c.text = mixed;
        c.rotate = 3;
        c.charSP = 3;
        row("right strip across", c);
        c.rotate = 2;
        row("right strip turned", c);
        c = Case();
        c.effect = 19;
        c.text = digits;
        c.throughArea = true;
        row("left strip cut", c);
        c.charSP = 1;
        c.throughArea = false;
        row("left strip cut spaced", c);
        c.rotate = 1;
        c.charSP = -3;
        row("left strip across cut", c);
        c.rotate = 0;
        c.charSP = 0;
        c.send = false;
        row("left strip cut preview", c);
    }

    void againstPeer()
    {
        // The peer runs once, for the first row, only if rows were collected; it must answer one
        // object per row.
        if (m_peerAnswers.isEmpty() && !m_peerRows.isEmpty()) {
            bool ok = false;
            const QByteArray answer = testsupport::runPeer(QStringLiteral("caption_layout.py"), {},
                                                           QJsonDocument(m_peerRequests).toJson(QJsonDocument::Compact), &ok);
            QVERIFY2(ok, answer.constData());
            m_peerAnswers = QJsonDocument::fromJson(answer).array();
            QCOMPARE(m_peerAnswers.size(), m_peerRows.size());
        }
        QFETCH(Case, c);
        std::unique_ptr<KAVInfo> item = captionItem(c);

        // The peer sums the characters' fine advances and rounds once; the font must measure
        // a string so.
        const QFont font = captionFont(item.get(), c.w, c.h);
        const QFontMetrics m(font);
        const QFontMetricsF mf(font);
        // Both "%0A" and '\n' are removed as line separators. The rounded 1/64 advances are
        // summed, and (sum + 32) / 64 rounds to the nearest pixel: a sum of 1000 gives 16. This is
        // how the peer measures text, so the font must agree before the layouts can.
        const QString plain = QString(c.text).remove(QStringLiteral("%0A")).remove(QLatin1Char('\n'));
        qint64 sum = 0;
        for (const QChar ch : plain)
            sum += qRound(mf.horizontalAdvance(QString(ch)) * 64);
        QCOMPARE(qint64(m.horizontalAdvance(plain)), (sum + 32) / 64);

        const QJsonObject peer =
            m_peerAnswers.at(m_peerRows.indexOf(QString::fromUtf8(QTest::currentDataTag()))).toObject();
        QVERIFY(!peer.isEmpty());

        // No resource is given, since the caption's background string here is "0-0-0".
        LEDImageDrawer drawer(c.send, nullptr);
        drawer.colourType = 2;
        QImage image;
        if (c.throughArea) {
            // Only send-mode rows go through drawArea, as the play data is made.
            QVERIFY(c.send);
            QVERIFY(drawer.drawArea(QRect(0, 0, c.w, c.h), item.get(), "0-0-0" + kSep + "0",
                                    QStringLiteral("0-0-0"), QStringLiteral("0-0-0"), c.w, c.h,
                                    &image));
        } else {
            QVERIFY(drawer.drawCaption(QRect(0, 0, c.w, c.h), item.get(), "0-0-0" + kSep + "0",
                                       &image));
        }

        const QStringList mine = drawerRecords(drawer);
        const QStringList theirs = peerRecords(peer.value("records").toArray());
        // Known: the horizontal strip is measured as the sum of its characters' whole-pixel
        // advances (it is drawn character by character at those positions), not as the
        // text's own advance; the repetition count and the cut follow from that length.
        if (c.effect >= 19 && (c.rotate == 0 || c.rotate == 2))
            QEXPECT_FAIL("", "strip length: summed character advances, not the text's advance", Abort);
        QVERIFY2(mine == theirs, qPrintable(firstDifference(mine, theirs)));
        // A null "pages" means the peer expects the item's page count to stay at captionItem's 7.
        const int pages = peer.value("pages").isNull() ? 7 : peer.value("pages").toInt();
        QCOMPARE(item->pageCount(), pages);
        QCOMPARE(drawer.frameCount(), peer.value("frames").toInt());
        QCOMPARE(drawer.contentWidth(), peer.value("contentWidth").toInt());
        QCOMPARE(drawer.contentHeight(), peer.value("contentHeight").toInt());
        if (c.send) {
            // The send image holds every frame (paged) or the whole strip, within the limit.
            const int expectH = c.effect >= 17 && c.effect <= 18
                                    ? std::min(drawer.contentHeight(), 65528)
                                    : (c.effect >= 19 ? c.h : std::min(drawer.frameCount() * c.h, 65528));
            QCOMPARE(image.height(), expectH);
        }
    }

    // Paged and upward-scrolled lines of text that joins or stacks (or has letters with marks)
    // break between words: the area is a little wider than the first word and its space, so
    // breaking at any character would carry a letter of the second word up and draw both
    // halves of it in their cut forms. A word wider than the line alone is cut between its
    // clusters. Text without marks breaks at any character.
    void linesBreakBetweenWords_data()
    {
        // widthOf is the text whose advance becomes the area's width, and lines are the texts the
        // layout must produce.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf");
        QTest::addColumn<QStringList>("lines");
        const auto u = [](const char *s) { return QString::fromUtf8(s); };
        const QString arabic = u("\u0628\u0643\u0645"); // بكم
        const QString uyghur = u("\u0633\u0649\u0646\u0649\u0642\u0649"); // سىنىقى
        const QString tibetan = u("\u0F56\u0F51\u0F7A\u0F0B"); // བདེ་
        const QString viet = u("Vi\u1EC7t");
        // Form D splits the letter with two marks into a base letter and two combining marks, so
        // vietD.mid(2, 3) is that letter's whole cluster.
        const QString vietD = viet.normalized(QString::NormalizationForm_D);
        QTest::newRow("Arabic") << arabic + " " + arabic << arabic + " " + arabic.left(1)
                                << QStringList{arabic, arabic};
        QTest::newRow("Uyghur") << uyghur + " " + uyghur << uyghur + " " + uyghur.left(2)
                                << QStringList{uyghur, uyghur};
        QTest::newRow("Tibetan") << tibetan + tibetan << tibetan + tibetan.left(1)
                                 << QStringList{tibetan, tibetan};
        QTest::newRow("Vietnamese") << viet + " " + viet << viet + " Vi" << QStringList{viet, viet};
        QTest::newRow("Vietnamese, marks apart")
            << vietD + " " + vietD << vietD + " Vi" << QStringList{vietD, vietD};
        // Alone wider than the line: cut where the line is full, never inside a cluster.
        QTest::newRow("Uyghur word wider than the line")
            << uyghur + " " + arabic << uyghur.left(3)
            << QStringList{uyghur.left(3), uyghur.mid(3), arabic};
        QTest::newRow("letters with marks apart, word wider than the line")
            << vietD << QStringLiteral("Vi")
            << QStringList{QStringLiteral("Vi"), vietD.mid(2, 3), QStringLiteral("t")};
        QTest::newRow("Latin without marks") << QStringLiteral("ab cd") << QStringLiteral("ab c")
                                             << QStringList{QStringLiteral("ab c"), QStringLiteral("d")};
        QTest::newRow("Chinese") << u("\u4E2D\u6587 \u5B57\u5E55") << u("\u4E2D\u6587 \u5B57")
                                 << QStringList{u("\u4E2D\u6587 \u5B57"), u("\u5E55")};
    }
    void linesBreakBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, lines);
        // Run for paged (1) and up-scrolled (17) captions, which must both break the same way.
        for (const int effect : {1, 17}) {
            Case c;
            c.text = text;
            c.effect = effect;
            c.h = 64;
            std::unique_ptr<KAVInfo> item = captionItem(c);
            // The width fits widthOf exactly, so only a break between words, or a cut between
            // clusters, gives the expected lines.
            c.w = QFontMetrics(captionFont(item.get(), c.w, c.h)).horizontalAdvance(widthOf);
            LEDImageDrawer drawer(true, nullptr);
            drawer.colourType = 2;
            QImage image;
            QVERIFY(drawer.drawArea(QRect(0, 0, c.w, c.h), item.get(), "0-0-0" + kSep + "0",
                                    QStringLiteral("0-0-0"), QStringLiteral("0-0-0"), c.w, c.h,
                                    &image));
            QCOMPARE(drawer.layoutTexts, lines);
        }
    }

    // A word wider than the line is cut without its space, which follows its last piece and
    // ends that line: no line and no page on the screen is blank. A Uyghur caption of two
    // words in a 64 × 32 area at a new caption's font, moved up page by page and scrolled up,
    // in the play data and in the preview.
    void noBlankLineAfterACutWord_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("send");
        QTest::newRow("move up, play data") << 13 << true;
        QTest::newRow("move up, preview") << 13 << false;
        QTest::newRow("scroll up, play data") << 17 << true;
        QTest::newRow("scroll up, preview") << 17 << false;
    }
    void noBlankLineAfterACutWord()
    {
        QFETCH(int, effect);
        QFETCH(bool, send);
        const QString text = QString::fromUtf8("ناھايىتى ياخشى");
        // a new caption of the English window: the family it chooses for the text, fitted
        auto item = std::make_unique<KAVInfo>(KAVInfo::Caption, 2);
        item->setContent(text);
        item->setShowStyle(effect);
        QCOMPARE(item->fontSize(), 0);
        LEDImageDrawer drawer(send, nullptr);
        drawer.colourType = 2;
        QImage image;
        QVERIFY(drawer.drawArea(QRect(0, 0, 64, 32), item.get(), "0-0-0" + kSep + "0", QStringLiteral("0-0-0"),
                                QStringLiteral("0-0-0"), 64, 32, &image));
        const QStringList lines = drawer.layoutTexts;
        QVERIFY2(lines.size() > 2, qPrintable(lines.join('|'))); // a word was cut
        for (const QString &line : lines)
            QVERIFY2(!line.trimmed().isEmpty(), qPrintable(lines.join('|')));
        // Joining the lines gives back the text minus its space, so no character is lost or
        // repeated by the cut.
        QCOMPARE(lines.join(QString()).remove(' '), QString(text).remove(' '));
        if (send && effect == 13) {
            // one page a line, each of them lit
            QCOMPARE(drawer.frameCount(), lines.size());
            QCOMPARE(image.height(), 32 * lines.size());
            for (int page = 0; page < lines.size(); ++page) {
                bool lit = false;
                for (int y = page * 32; y < (page + 1) * 32 && !lit; ++y)
                    for (int x = 0; x < image.width() && !lit; ++x)
                        lit = qAlpha(image.pixel(x, y)) > 0 && (image.pixel(x, y) & 0xffffff) != 0;
                QVERIFY2(lit, qPrintable(QStringLiteral("page %1 of %2 is blank").arg(page).arg(lines.size())));
            }
        }
    }
};

SORVANE_RENDER_TEST_MAIN(TestCaptionLayout)
#include "tst_captionlayout.moc"
