/*
 * Builds rich texts of named forms to a given count, times how long Qt takes to read and lay them
 * out, and sets that against what KAVRichTextBudget::fits decides. makers() is one static table of
 * generators that names() lists and form() calls. ordinaryText() gives a repeatable baseline text.
 * readAndLayout() times one document set up as the drawer sets it up. holdAgainstLayout() runs the
 * budget check once, times fresh variants of the text against the baseline, and compares the
 * medians. It keeps process-wide state: a variant counter that grows on every call, and one
 * baseline text built on first use.
 */
#include "RichTextForms.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QRandomGenerator>
#include <QTextCursor>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "model/KAVRichTextBudget.h"
#include "render/KAVRichTextDocument.h"

namespace richtextforms {

namespace {

// Built once and split on spaces; generators pick from it by index modulo its size.
const QStringList &words()
{
    static const QStringList w = QStringLiteral("sale open today fresh bread coffee tea price new menu hours "
                                                "welcome 欢迎光临 今日特价")
                                     .split(QLatin1Char(' '));
    return w;
}

// Joins part(0) … part(count - 1); a count of zero or less gives an empty string.
QString repeated(int count, const std::function<QString(int)> &part)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += part(i);
    return out;
}

// One row is built and then repeated; grid(2, 3, "x") is two rows of three "x" cells. The cell may
// itself be a table, as tables-in-a-table uses it.
QString grid(int rows, int columns, const QString &cell)
{
    const QString row = QStringLiteral("<tr>") + (QStringLiteral("<td>") + cell + QStringLiteral("</td>")).repeated(columns)
                        + QStringLiteral("</tr>");
    return QStringLiteral("<table border=\"1\">") + row.repeated(rows) + QStringLiteral("</table>");
}

// Wraps inner depth times, innermost first; a depth of 0 returns inner unchanged.
QString nested(int depth, const QString &inner)
{
    QString html = inner;
    for (int i = 0; i < depth; ++i)
        html = QStringLiteral("<table border=\"1\"><tr><td>") + html + QStringLiteral("</td></tr></table>");
    return html;
}

// A week of lessons, rows of hours: double lessons span two rows, a break spans two days.
QString timetable(int hours)
{
    // One empty corner cell, then a header for each of six days.
    QString t = QStringLiteral("<table border=\"1\" cellspacing=\"0\"><tr><th></th>");
    for (int d = 0; d < 6; ++d)
        t += QStringLiteral("<th>Day %1</th>").arg(d);
    t += QStringLiteral("</tr>");
    for (int h = 0; h < hours; ++h) {
        // The hour label wraps after twelve rows, so h = 12 is labelled 8:00 again.
        t += QStringLiteral("<tr><td>%1:00</td>").arg(8 + h % 12);
        for (int d = 0; d < 6; ++d) {
            // On rows with h % 3 == 0, even days get a cell spanning two rows, so the next row
            // skips those days and adds only three cells. With hours = 3, row 0 holds three
            // lessons and three words, row 1 three words, and row 2 six words.
            if (h % 3 == 0 && d % 2 == 0)
                t += QStringLiteral("<td rowspan=\"2\">Lesson %1</td>").arg(d);
            else if (h % 3 == 1 && d % 2 == 0)
                continue;
            else
                t += QStringLiteral("<td>%1</td>").arg(words().at((h * 7 + d) % words().size()));
        }
        t += QStringLiteral("</tr>");
    }
    return t + QStringLiteral("</table>");
}

using Maker = std::function<QString(int, int)>;

const std::map<QString, Maker> &makers()
{
    // A std::map, so names() comes out sorted by name. Only font-sizes and font-families use the
    // variant argument.
    static const std::map<QString, Maker> all{
        // What users write.
        {QStringLiteral("ordinary"), [](int n, int) { return ordinaryText(n); }},
        {QStringLiteral("paragraphs"), [](int n, int) { return QStringLiteral("<p>x</p>").repeated(n); }},
        {QStringLiteral("coloured-words"),
         [](int n, int) {
             return QStringLiteral("<p>") + repeated(n, [](int i) {
                        // The colour is i times a fixed multiplier modulo 0xffffff, printed as six
                        // zero-padded hex digits, so neighbouring spans differ in colour.
                        return QStringLiteral("<span style=\"color:#%1\">%2</span> ")
                            .arg(i * 2654435761u % 0xffffff, 6, 16, QLatin1Char('0'))
                            .arg(words().at(i % words().size()));
                    })
                    + QStringLiteral("</p>");
         }},
        {QStringLiteral("list"),
         [](int n, int) {
             return QStringLiteral("<ul>") + repeated(n, [](int i) { return QStringLiteral("<li>item %1</li>").arg(i); })
                    + QStringLiteral("</ul>");
         }},
        {QStringLiteral("timetable"), [](int n, int) { return timetable(n); }},
        {QStringLiteral("table-of-8-columns"), [](int n, int) { return grid(n, 8, QStringLiteral("ab")); }},
        {QStringLiteral("square-grid"), [](int n, int) { return grid(n, n, QStringLiteral("x")); }},
        {QStringLiteral("tables-in-a-table"),
         [](int n, int) { return grid(n, 4, grid(4, 3, QStringLiteral("x"))); }},
        {QStringLiteral("nested-one-cell-tables"), [](int n, int) { return nested(n, QStringLiteral("x")); }},
        {QStringLiteral("words-of-1150-letters"),
         [](int n, int) {
             return QStringLiteral("<p>") + repeated(n, [](int i) {
                        // Each word is 1150 copies of one letter, the letter cycling a to z.
                        return QString(1150, QChar(QLatin1Char('a' + i % 26))) + QLatin1Char(' ');
                    })
                    + QStringLiteral("</p>");
         }},
        {QStringLiteral("word"), [](int n, int) { return QStringLiteral("<p>") + QString(n, QLatin1Char('x')) + QStringLiteral("</p>"); }},
        // Parts whose cost grows faster than their count.
        {QStringLiteral("list-items"), [](int n, int) { return QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(n); }},
        {QStringLiteral("images-in-a-paragraph"),
         [](int n, int) { return QStringLiteral("<p>") + QStringLiteral("<img width=1 height=1>").repeated(n); }},
        {QStringLiteral("images-in-paragraphs"),
         [](int n, int) { return QStringLiteral("<p><img width=1 height=1></p>").repeated(n); }},
        {QStringLiteral("size-changes-in-a-run"),
         [](int n, int) {
             return QStringLiteral("<p>") + repeated(n, [](int i) {
                        // The size alternates between 10 and 11 px, so each span starts a new
                        // format.
                        return QStringLiteral("<span style=\"font-size:%1px\">x</span>").arg(10 + i % 2);
                    });
         }},
        {QStringLiteral("bold-changes-in-a-run"),
         [](int n, int) { return QStringLiteral("<p>") + repeated(n, [](int i) { return QString(i % 2 ? QStringLiteral("<b>x</b>") : QStringLiteral("x")); }); }},
        {QStringLiteral("raised-changes-in-a-run"), [](int n, int) { return QStringLiteral("<p>") + QStringLiteral("<sup>x</sup>y").repeated(n); }},
        {QStringLiteral("directions-in-a-run"),
         [](int n, int) { return QStringLiteral("<p>") + QString::fromUtf8("\xd8\xa8" "1").repeated(n); }},
        {QStringLiteral("anchors"),
         [](int n, int) { return QStringLiteral("<p>") + repeated(n, [](int i) { return QStringLiteral("<a name=a%1>x</a> ").arg(i); }); }},
        {QStringLiteral("ids"), [](int n, int) { return repeated(n, [](int i) { return QStringLiteral("<p id=p%1>x</p>").arg(i); }); }},
        {QStringLiteral("font-family-lists"),
         [](int n, int) {
             return QStringLiteral("<p>") + repeated(n, [](int i) {
                        return QStringLiteral("<span style=\"font-family:serif,f%1\">x</span> ").arg(i);
                    });
         }},
        {QStringLiteral("column-widths"),
         [](int n, int) {
             return repeated(n, [](int i) { return QStringLiteral("<table><tr><td width=%1>x</td></tr></table>").arg(i + 1); });
         }},
        {QStringLiteral("style-rules"),
         [](int n, int) {
             return QStringLiteral("<style>") + QStringLiteral("p{color:red}").repeated(n) + QStringLiteral("</style>")
                    + QStringLiteral("<p>x</p>").repeated(n);
         }},
        {QStringLiteral("style-sheets"), [](int n, int) { return QStringLiteral("<style>p{color:red}</style><p>x</p>").repeated(n); }},
        {QStringLiteral("font-sizes"),
         [](int n, int variant) {
             return QStringLiteral("<p>") + repeated(n, [n, variant](int i) {
                        // The sizes run from 5 + variant·n to 5 + variant·n + n − 1, so variants
                        // never share a size at the same count. With n = 3, variant 1 asks for 8,
                        // 9 and 10 px and variant 2 for 11, 12 and 13 px.
                        return QStringLiteral("<span style=\"font-size:%1px\">x</span> ").arg(5 + variant * n + i);
                    });
         }},
        {QStringLiteral("font-families"),
         [](int n, int variant) {
             return QStringLiteral("<p>") + repeated(n, [n, variant](int i) {
                        // The family names are numbered the same way as font-sizes, so each
                        // variant asks for fonts no earlier variant asked for.
                        return QStringLiteral("<span style=\"font-family:f%1\">x</span> ").arg(variant * n + i);
                    });
         }},
        {QStringLiteral("long-cluster"),
         [](int n, int) { return QStringLiteral("<p>a") + QString(n, QChar(0x301)) + QStringLiteral("</p>"); }},
        {QStringLiteral("nested-tables-of-paragraphs"),
         [](int n, int) { return nested(n, QStringLiteral("<p>a</p>").repeated(20)); }},
        {QStringLiteral("nested-padded-tables"),
         [](int n, int) {
             // Like nested(), but each level adds 40 of padding, so the padding grows with the
             // depth.
             QString html = QStringLiteral("x");
             for (int i = 0; i < n; ++i)
                 html = QStringLiteral("<table border=1 cellpadding=40><tr><td>") + html + QStringLiteral("</td></tr></table>");
             return html;
         }},
        // Sizes a text may claim.
        {QStringLiteral("tall-lines"),
         [](int n, int) { return QStringLiteral("<p style=\"line-height:1000000px\">line of text</p>").repeated(n); }},
        {QStringLiteral("tall-padding"),
         [](int n, int) { return QStringLiteral("<table cellpadding=1000000><tr><td>x</td></tr></table>").repeated(n); }},
        {QStringLiteral("tall-margins"),
         [](int n, int) { return QStringLiteral("<p style=\"margin-top:1000000px\">x</p>").repeated(n); }},
        {QStringLiteral("tall-font"),
         [](int n, int) { return QStringLiteral("<p style=\"font-size:8000px\">x</p>").repeated(n); }},
    };
    return all;
}

} // namespace

QStringList names()
{
    QStringList out;
    for (const auto &m : makers())
        out << m.first;
    return out;
}

// An unknown name gives a null QString rather than an error.
QString form(const QString &name, int count, int variant)
{
    const auto found = makers().find(name);
    return found == makers().end() ? QString() : found->second(count, variant);
}

// A fixed seed, so a given length always yields the same text.
QString ordinaryText(int characters)
{
    QRandomGenerator rng(50);
    QString text;
    int letters = 0;
    while (letters < characters) {
        QStringList paragraph;
        // bounded(20, 120) excludes its upper end, so a paragraph has 20 to 119 words.
        for (int i = rng.bounded(20, 120); i > 0; --i)
            paragraph << words().at(rng.bounded(words().size()));
        const QString p = paragraph.join(QLatin1Char(' '));
        // The 7 counts the <p></p> tags. The loop stops once the total reaches characters, so the
        // text may overshoot by up to one paragraph, and a length of zero or less gives an empty
        // text.
        letters += p.size() + 7;
        text += QStringLiteral("<p>") + p + QStringLiteral("</p>");
    }
    return text;
}

// The system's general font at 16 px becomes the application's default.
void useProgramFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(16);
    QGuiApplication::setFont(font);
}

qint64 readAndLayout(const QString &html, const QSize &page, qint64 *reading)
{
    QElapsedTimer clock;
    clock.start();
    KAVRichTextDocument document;
    document.setDocumentMargin(0);
    document.setHtml(html);
    // The reading figure is taken right after setHtml, so it leaves out image removal, formatting
    // and layout.
    if (reading)
        *reading = clock.nsecsElapsed();
    // Images are taken out after reading and before layout. The total time includes this step, but
    // the reading time does not.
    KAVRichTextBudget::removeImages(&document);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    // Merging a NoAntialias style into every character lays the text out unsmoothed.
    QTextCharFormat crisp;
    crisp.setFontStyleStrategy(QFont::NoAntialias);
    all.mergeCharFormat(crisp);
    // A height of zero or less means a page of kTallPage.
    document.setPageSize(QSizeF(page.width(), page.height() > 0 ? page.height() : KAVRichTextBudget::kTallPage));
    // The result is discarded. Asking for the size forces the layout, so the layout falls inside
    // the timed span.
    document.size();
    return clock.nsecsElapsed();
}

Held holdAgainstLayout(const QString &name, int count, const QSize &page, double smallMultiple)
{
    // A static counter, raised before every form() call for the whole process. The first call
    // checks variant 1 and times variants 2 to 4, so no text timed here has been seen before.
    static int variant = 0;
    const QString html = form(name, count, ++variant);
    // Built once per process, kLeastLength characters long.
    static const QString ordinary = ordinaryText(int(KAVRichTextBudget::kLeastLength));
    // The baseline rate is nanoseconds per character of the ordinary text laid out on a 128 × 64
    // page.
    auto ordinaryRate = [] { return double(readAndLayout(ordinary, QSize(128, 64))) / ordinary.size(); };
    const qint64 length = html.size();
    // The allowed time is reckoned on at least kLeastLength characters, so short texts are not
    // held to tiny bounds.
    const qint64 least = std::max(length, KAVRichTextBudget::kLeastLength);
    QElapsedTimer clock;
    clock.start();
    const bool fits = KAVRichTextBudget::fits(html, page.width(),
                                              page.height() > 0 ? page.height() : KAVRichTextBudget::kTallPage);
    const double checking = clock.nsecsElapsed();
    // A new variant is timed, not the string the check saw.
    std::vector<qint64> took{readAndLayout(form(name, count, ++variant), page)};
    std::vector<double> rate{ordinaryRate()};
    // Two more samples of each are taken only when the check lets the text through or the first
    // timing is under three times the baseline for its length. With length 1000 and a rate of 50
    // ns per character, that threshold is 150 000 ns.
    if (fits || took.front() < 3 * rate.front() * length) {
        for (int i = 0; i < 2; ++i) {
            took.push_back(readAndLayout(form(name, count, ++variant), page));
            rate.push_back(ordinaryRate());
        }
    }
    // The median is index 1 of three samples, or the only sample when there is one.
    std::sort(took.begin(), took.end());
    std::sort(rate.begin(), rate.end());
    const double t = double(took.at(took.size() / 2));
    const double r = rate.at(rate.size() / 2);
    Held held;
    held.said = QStringLiteral("%1: check %2 ms, Qt %3 ms, an ordinary text of its length %4 ms, of %5 characters %6 ms")
                    .arg(fits ? QStringLiteral("fits") : QStringLiteral("refused"))
                    .arg(checking / 1e6, 0, 'f', 1)
                    .arg(t / 1e6, 0, 'f', 1)
                    .arg(r * length / 1e6, 0, 'f', 1)
                    .arg(least)
                    .arg(r * least / 1e6, 0, 'f', 1);
    // The check's own time must stay within smallMultiple · r · least. A text let through must
    // also lay out within that bound, and a refused one must take at least r · length. With
    // smallMultiple 3, r 50 ns and least 2000, the bound is 300 000 ns.
    held.holds = checking <= smallMultiple * r * least && (fits ? t <= smallMultiple * r * least : t >= r * length);
    return held;
}

} // namespace richtextforms
