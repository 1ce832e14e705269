#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/KAVInfo.h"
#include "model/KAVRichTextBudget.h"
#include "render/LEDImageDrawer.h"
#include "support/HostileInputs.h"
#include "support/RenderFixtures.h"
#include "support/RichTextForms.h"

// The rich-text check held against what it stands for, Qt's own reading and layout, both
// measured in the same run (see richtextforms::holdAgainstLayout): documents users write, and
// tables and tables in tables just under and just over what the check lets through, on low and
// tall pages; and the program's own drawing against an ordinary text's.

class RichTextCostTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { richtextforms::useProgramFont(); }

    void checkAgainstLayout_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("page"); // a height of 0: pages as tall as a text may be
        auto row = [](const char *form, int count, const QSize &page = QSize(128, 64)) {
            QVERIFY2(!richtextforms::form(QLatin1String(form), 1).isEmpty(), form);
            QTest::addRow("%s %d, %dx%d", form, count, page.width(), page.height())
                << QString::fromLatin1(form) << count << page;
        };
        // What users write.
        row("ordinary", 50000);
        row("ordinary", 400000);
        row("ordinary", 50000, QSize(128, 0));
        row("paragraphs", 16000);
        row("coloured-words", 4000);
        row("list", 2000);
        row("timetable", 40);
        row("words-of-1150-letters", 100);
        row("word", 12000);
        row("images-in-paragraphs", 10000);
        // Tables, and tables in tables, under and over the limits.
        row("table-of-8-columns", 400);
        row("table-of-8-columns", 900);
        row("square-grid", 60);
        row("square-grid", 85);
        row("tables-in-a-table", 10);
        row("tables-in-a-table", 19);
        row("nested-one-cell-tables", 6);
        row("nested-one-cell-tables", 8);
        row("nested-one-cell-tables", 8, QSize(128, 0));
        row("nested-tables-of-paragraphs", 3, QSize(128, 16));
        row("nested-tables-of-paragraphs", 4, QSize(128, 16));
        row("nested-padded-tables", 4);
        row("nested-padded-tables", 5);
    }

    // The program's own steps around Qt's (images taken out, pages found on the rendering, the
    // page shown drawn) cost no more than a small multiple of what they cost for an ordinary
    // text of the text's length: a preview of each, timed in turn.
    void previewAgainstOrdinary_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("count");
        QTest::newRow("images in paragraphs") << QStringLiteral("images-in-paragraphs") << 10000;
        QTest::newRow("paragraphs") << QStringLiteral("paragraphs") << 16000;
        QTest::newRow("words of 1150 letters") << QStringLiteral("words-of-1150-letters") << 100;
    }
    void previewAgainstOrdinary()
    {
        QFETCH(QString, form);
        QFETCH(int, count);
        const QString html = richtextforms::form(form, count);
        const QString ordinary =
            richtextforms::ordinaryText(int(std::max<qint64>(html.size(), KAVRichTextBudget::kLeastLength)));
        auto preview = [](const QString &text) {
            std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::RichText));
            item->setContent(hostileinputs::storedRichText(text));
            item->setShowStyle(0);
            LEDImageDrawer::forgetKeptRichTexts();
            LEDImageDrawer drawer(false);
            QImage out;
            QElapsedTimer clock;
            clock.start();
            drawer.drawRichText(QRect(0, 0, 128, 64), item.get(), QStringLiteral("0-0-0-K)H(V-0"), &out);
            return clock.nsecsElapsed();
        };
        std::vector<qint64> took;
        std::vector<qint64> ordinaryTook;
        for (int i = 0; i < 3; ++i) {
            took.push_back(preview(html));
            ordinaryTook.push_back(preview(ordinary));
        }
        std::sort(took.begin(), took.end());
        std::sort(ordinaryTook.begin(), ordinaryTook.end());
        const QString said = QStringLiteral("preview %1 ms, of an ordinary text of its length %2 ms")
                                 .arg(took.at(1) / 1e6, 0, 'f', 1)
                                 .arg(ordinaryTook.at(1) / 1e6, 0, 'f', 1);
        qInfo("%s", qPrintable(said));
        QVERIFY2(took.at(1) <= richtextforms::kSmallMultiple * ordinaryTook.at(1), qPrintable(said));
    }

    void checkAgainstLayout()
    {
        QFETCH(QString, form);
        QFETCH(int, count);
        QFETCH(QSize, page);
        const richtextforms::Held held = richtextforms::holdAgainstLayout(form, count, page, richtextforms::kSmallMultiple);
        qInfo("%s", qPrintable(held.said));
        QVERIFY2(held.holds, qPrintable(held.said));
    }
};

QTEST_MAIN(RichTextCostTest)
#include "tst_richtextcost.moc"
