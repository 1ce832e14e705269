// Rich texts that users and a hostile sender met: each drawn, in a process of its own, as the
// preview draws it on the window's thread (its first page) and as the sending draws it, with
// the time of the check that lets it be laid out, of each drawing, and the growth of the
// peak resident memory it caused. Not a test. Run:
//   build/tests/bench_richtext -platform offscreen [documents|calibrate|limits] [name...]
// "documents" (the default) times the documents above; "calibrate" sets the check's estimate
// of each form of text against Qt's own reading and layout, in units of what one character of
// ordinary text costs, for choosing the check's weights; "limits" finds the largest count of
// each form the check lets through.
//
// Built against an older tree with -DSORVANE_BENCH_PAGE_HEIGHT_ONLY, the documents are
// checked as that tree's check takes them (by page height alone) for a before and after.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "model/KAVInfo.h"
#include "model/KAVRichTextBudget.h"
#include "render/LEDImageDrawer.h"
#include "support/BenchMemory.h"
#include "support/HostileInputs.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"
#ifndef SORVANE_BENCH_PAGE_HEIGHT_ONLY
#include "render/KAVRichTextDocument.h"
#include "support/RichTextForms.h"
#endif

namespace {

const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
const QString kNone = QStringLiteral("0-0-0");

struct Document
{
    const char *name;
    std::function<QString()> html;
    QSize area;
};

QString spans(int n)
{
    QString p = QStringLiteral("<p>");
    for (int i = 0; i < n; ++i)
        p += QStringLiteral("<span style=\"font-size:%1px\">x</span>").arg(10 + i % 2);
    return p;
}

QString nested(int depth, const QString &inner)
{
    QString html = inner;
    for (int i = 0; i < depth; ++i)
        html = QStringLiteral("<table border=\"1\"><tr><td>") + html + QStringLiteral("</td></tr></table>");
    return html;
}

QString grid(int rows, int columns, const QString &cell)
{
    const QString row = QStringLiteral("<tr>")
                        + (QStringLiteral("<td>") + cell + QStringLiteral("</td>")).repeated(columns)
                        + QStringLiteral("</tr>");
    return QStringLiteral("<table border=\"1\">") + row.repeated(rows) + QStringLiteral("</table>");
}

// About 50 000 characters of words in paragraphs.
QString ordinary()
{
    static const QStringList words = QStringLiteral("sale open today fresh bread coffee tea price new menu "
                                                    "hours welcome")
                                         .split(QLatin1Char(' '));
    QString text;
    for (int p = 0; text.size() < 50000; ++p) {
        QStringList paragraph;
        for (int i = 0; i < 20 + (p * 37) % 100; ++i)
            paragraph << words.at((p * 7 + i * 3) % words.size());
        text += QStringLiteral("<p>") + paragraph.join(QLatin1Char(' ')) + QStringLiteral("</p>");
    }
    return text;
}

const std::vector<Document> &documents()
{
    const QSize small(128, 64);
    const QString tallLine = QStringLiteral("<p style=\"line-height:1000000px\">a line of twenty-six letters</p>");
    static const std::vector<Document> all{
        {"ordinary-50k", [] { return ordinary(); }, small},
        {"list-14000-items", [] { return QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(14000); }, small},
        {"list-20000-items", [] { return QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(20000); }, small},
        {"images-12000-in-a-paragraph",
         [] { return QStringLiteral("<p>") + QStringLiteral("<img width=1 height=1>").repeated(12000); }, small},
        {"images-10000-in-paragraphs", [] { return QStringLiteral("<p><img width=1 height=1></p>").repeated(10000); }, small},
        {"size-spans-2000", [] { return spans(2000); }, small},
        {"size-spans-6000", [] { return spans(6000); }, small},
        {"size-spans-10000", [] { return spans(10000); }, small},
        {"nested-6-one-cell-tables", [] { return nested(6, QStringLiteral("x")); }, small},
        {"tables-4x3-in-10x4", [] { return grid(10, 4, grid(4, 3, QStringLiteral("x"))); }, small},
        {"table-400x8", [] { return grid(400, 8, QStringLiteral("ab")); }, small},
        {"paragraphs-16000", [] { return QStringLiteral("<p>x</p>").repeated(16000); }, small},
        {"words-100-of-1150",
         [] {
             QString p = QStringLiteral("<p>");
             for (int i = 0; i < 100; ++i)
                 p += QString(1150, QChar(QLatin1Char('a' + i % 26))) + QLatin1Char(' ');
             return p;
         },
         small},
        {"grid-60x60", [] { return grid(60, 60, QStringLiteral("x")); }, small},
        {"run-11000", [] { return QStringLiteral("<p>") + QString(11000, QLatin1Char('x')); }, small},
        {"run-12000", [] { return QStringLiteral("<p>") + QString(12000, QLatin1Char('x')); }, small},
        {"ordinary-50k-8192x1024", [] { return ordinary(); }, QSize(8192, 1024)},
        {"line-height-500-8192x1024", [tallLine] { return tallLine.repeated(500); }, QSize(8192, 1024)},
        {"line-height-500-4096x2048", [tallLine] { return tallLine.repeated(500); }, QSize(4096, 2048)},
        {"cellpadding-8192x1024",
         [] { return QStringLiteral("<table cellpadding=1000000><tr><td>x</td></tr></table>").repeated(100); },
         QSize(8192, 1024)},
        {"margin-top-8192x1024",
         [] { return QStringLiteral("<p style=\"margin-top:1000000px\">x</p>").repeated(500); }, QSize(8192, 1024)},
        {"font-size-8192x1024",
         [] { return QStringLiteral("<p style=\"font-size:100000px\">x</p>").repeated(500); }, QSize(8192, 1024)},
    };
    return all;
}

KAVRichTextBudget::Verdict check(const QString &html, const QSize &area)
{
#ifdef SORVANE_BENCH_PAGE_HEIGHT_ONLY
    return KAVRichTextBudget::check(html, area.height());
#else
    return KAVRichTextBudget::check(html, area.width(), area.height());
#endif
}

// One document in this process: the check, the preview of its first page and the sending,
// each laid out anew; the time of each and the growth of the peak.
int runOne(const Document &d)
{
    const QString html = d.html();
    std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::RichText));
    item->setContent(hostileinputs::storedRichText(html));
    item->setShowStyle(0);
    benchmemory::resetPeak();
    const long base = benchmemory::statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const bool fits = check(html, d.area) == KAVRichTextBudget::Verdict::Fits;
    const qint64 checked = clock.elapsed();
    qint64 times[2] = {0, 0};
    for (bool sending : {false, true}) {
        LEDImageDrawer::forgetKeptRichTexts();
        LEDImageDrawer drawer(sending);
        QImage out;
        clock.restart();
        drawer.drawArea(QRect(QPoint(), d.area), item.get(), kNoBackground, kNone, kNone, d.area.width(),
                        d.area.height(), &out);
        times[sending ? 1 : 0] = clock.elapsed();
    }
    std::printf("%d %lld %lld %lld %ld %d\n", int(fits), checked, times[0], times[1],
                (benchmemory::statusKb("VmHWM:") - base) / 1024, int(html.size()));
    return 0;
}

int documentsTable(const QString &self, const QStringList &chosen)
{
    std::printf("%-30s %8s %8s %9s %10s %10s %9s\n", "document", "KB", "verdict", "check ms", "preview ms",
                "sending ms", "peak MB");
    for (const Document &d : documents()) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(d.name)))
            continue;
        QProcess one;
        one.start(self, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--one"),
                         QLatin1String(d.name)});
        if (!one.waitForFinished(300 * 1000)) {
            one.kill();
            one.waitForFinished();
            std::printf("%-30s did not end within 300 s\n", d.name);
            continue;
        }
        const QList<QByteArray> f = one.readAllStandardOutput().trimmed().split(' ');
        if (one.exitCode() != 0 || f.size() < 6) {
            std::printf("%-30s failed (%s)\n", d.name, one.readAllStandardError().right(300).constData());
            continue;
        }
        std::printf("%-30s %8.1f %8s %9s %10s %10s %9s\n", d.name, f.at(5).toDouble() / 1024,
                    f.at(0) == "1" ? "fits" : "refused", f.at(1).constData(), f.at(2).constData(),
                    f.at(3).constData(), f.at(4).constData());
        std::fflush(stdout);
    }
    return 0;
}

#ifndef SORVANE_BENCH_PAGE_HEIGHT_ONLY
// The median of three.
qint64 median(const std::function<qint64()> &run)
{
    qint64 t[3] = {run(), run(), run()};
    std::sort(t, t + 3);
    return t[1];
}

// Each form at a few counts: the check's estimate of reading and of laying out, and what Qt
// took, both in units of one character of ordinary text.
int calibrate(const QStringList &chosen)
{
    const QSize page(128, 64);
    const int reference = 96 * 1024;
    const QString ordinary = richtextforms::ordinaryText(reference);
    const double perCharacter =
        double(median([&] { return richtextforms::readAndLayout(ordinary, page); })) / ordinary.size();
    std::printf("ordinary text: %.1f ns a character\n", perCharacter);
    std::printf("%-28s %7s %8s %10s %10s %10s %10s %7s\n", "form", "count", "KB", "reading", "layout", "allowed",
                "measured", "ratio");
    for (const QString &name : richtextforms::names()) {
        if (!chosen.isEmpty() && !chosen.contains(name))
            continue;
        for (int count : {1, 2, 4, 8, 16, 32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}) {
            const QString html = richtextforms::form(name, count);
            qint64 reading = 0;
            qint64 laying = 0;
            KAVRichTextBudget::Verdict verdict = KAVRichTextBudget::readable(html, &reading);
            if (verdict == KAVRichTextBudget::Verdict::Fits) {
                KAVRichTextDocument document;
                document.setDocumentMargin(0);
                document.setHtml(html);
                KAVRichTextBudget::removeImages(&document);
                verdict = KAVRichTextBudget::measure(document, page.width(), page.height(), html.size(), &laying);
            }
            const double allowed = double(KAVRichTextBudget::allowedWork(html.size()));
            // Past four times what is allowed, or nested too deep, Qt is not asked: it may
            // take minutes.
            if (reading + laying > 4 * allowed || (verdict != KAVRichTextBudget::Verdict::Fits && reading + laying == 0)
                || verdict == KAVRichTextBudget::Verdict::TablesTooDeep
                || verdict == KAVRichTextBudget::Verdict::NestedTooDeep)
                break;
            qint64 read = 0;
            const qint64 took = median([&] { return richtextforms::readAndLayout(html, page, &read); });
            const double measured = took / perCharacter;
            std::printf("%-28s %7d %8.1f %10lld %10lld %10.0f %10.0f %7.2f  read %.0f (%.2f) layout %.0f (%.2f)\n",
                        qPrintable(name), count, html.size() / 1024.0, reading, laying, allowed, measured,
                        measured > 0 ? (reading + laying) / measured : 0.0, read / perCharacter,
                        read > 0 ? reading / (read / perCharacter) : 0.0, (took - read) / perCharacter,
                        took > read ? laying / ((took - read) / perCharacter) : 0.0);
            std::fflush(stdout);
        }
    }
    return 0;
}

// The largest count of each form the check lets through on pages of 128 x 64.
int limits(const QStringList &chosen)
{
    for (const QString &name : richtextforms::names()) {
        if (!chosen.isEmpty() && !chosen.contains(name))
            continue;
        auto fits = [&name](int count) { return KAVRichTextBudget::fits(richtextforms::form(name, count), 128, 64); };
        int low = 0; // fits (or none)
        int high = 1;
        while (high <= (1 << 20) && fits(high)) {
            low = high;
            high *= 2;
        }
        if (high > (1 << 20)) {
            std::printf("%-28s all up to %d\n", qPrintable(name), low);
            continue;
        }
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (fits(mid) ? low : high) = mid;
        }
        std::printf("%-28s %d\n", qPrintable(name), low);
        std::fflush(stdout);
    }
    return 0;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    testsupport::registerBuiltInFonts();
    richtextforms::useProgramFont();
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--one")) {
        for (const Document &d : documents())
            if (args.at(1) == QLatin1String(d.name))
                return runOne(d);
        return 2;
    }
    const QString mode = args.value(0);
#ifndef SORVANE_BENCH_PAGE_HEIGHT_ONLY
    if (mode == QLatin1String("calibrate"))
        return calibrate(args.mid(1));
    if (mode == QLatin1String("limits"))
        return limits(args.mid(1));
#endif
    if (mode == QLatin1String("documents"))
        args.removeFirst();
    return documentsTable(app.applicationFilePath(), args);
}
