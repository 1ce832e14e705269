#include <QtTest>

#include "model/KAVRichTextBudget.h"
#include "support/RichTextForms.h"

// Each form of rich text whose reading or layout grows faster than its count, just under and
// just over what the rich-text check lets through, held against Qt's own reading and layout
// measured in the same run (see richtextforms::holdAgainstLayout): what it lets through
// takes no more than a small multiple of an ordinary text of its length, what it refuses
// longer than an ordinary text of its length.

class RichTextLimitsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { richtextforms::useProgramFont(); }

    // The forms whose cost grows faster than their count in Qt's HTML reader.
    void formsTheReaderPays_data()
    {
        addRows({
            {"list-items", 2000, 3200, QSize(128, 64)},
            {"images-in-a-paragraph", 1600, 2500, QSize(128, 64)},
            {"anchors", 1600, 2500, QSize(128, 64)},
            {"ids", 1600, 2500, QSize(128, 64)},
            {"font-family-lists", 1600, 2500, QSize(128, 64)},
            {"column-widths", 1500, 2350, QSize(128, 64)},
            {"style-rules", 640, 1000, QSize(128, 64)},
            {"style-sheets", 320, 500, QSize(128, 64)},
        },
                // and far over it, where Qt takes seconds
                {
                    {"list-items", 0, 8000, QSize(128, 64)},
                    {"images-in-a-paragraph", 0, 4000, QSize(128, 64)},
                });
    }
    void formsTheReaderPays()
    {
        holdsAgainstLayout();
    }

    // Changes of format inside a run of text, whose lines Qt's layout looks through again and
    // again.
    void formsTheLayoutPaysInARun_data()
    {
        addRows({
            {"size-changes-in-a-run", 7000, 11000, QSize(128, 64)},
            {"bold-changes-in-a-run", 3900, 6000, QSize(128, 64)},
            {"raised-changes-in-a-run", 2000, 3100, QSize(128, 64)},
            {"directions-in-a-run", 1750, 2750, QSize(128, 64)},
        },
                {
                    {"size-changes-in-a-run", 0, 16000, QSize(128, 64)},
                });
    }
    void formsTheLayoutPaysInARun()
    {
        holdsAgainstLayout();
    }

    // Fonts, each looked up and loaded by Qt's layout, and lines without a place to break them.
    void fontsAndUnbrokenLinesTheLayoutPays_data()
    {
        addRows({
            {"font-sizes", 360, 560, QSize(128, 64)},
            {"font-families", 360, 560, QSize(128, 64)},
            {"long-cluster", 24000, 37500, QSize(128, 64)},
            {"word", 20000, 31500, QSize(128, 64)},
            {"word", 7800, 12300, QSize(16, 64)},
        },
                {});
    }
    void fontsAndUnbrokenLinesTheLayoutPays()
    {
        holdsAgainstLayout();
    }

private:
    struct Form
    {
        const char *name;
        int under;
        int over;
        QSize page;
    };

    // Each form at counts about a fifth under and a quarter over the check's limit, and the
    // far ones at their count over it alone.
    static void addRows(std::initializer_list<Form> forms, std::initializer_list<Form> farOver)
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("page");
        for (const Form &f : farOver)
            QTest::addRow("%s %d, %dx%d", f.name, f.over, f.page.width(), f.page.height())
                << QString::fromLatin1(f.name) << f.over << f.page;
        for (const Form &f : forms) {
            for (int count : {f.under, f.over}) {
                QVERIFY2(!richtextforms::form(QLatin1String(f.name), 1).isEmpty(), f.name);
                QTest::addRow("%s %d, %dx%d", f.name, count, f.page.width(), f.page.height())
                    << QString::fromLatin1(f.name) << count << f.page;
            }
        }
    }

    static void holdsAgainstLayout()
    {
        QFETCH(QString, form);
        QFETCH(int, count);
        QFETCH(QSize, page);
        const richtextforms::Held held = richtextforms::holdAgainstLayout(form, count, page, richtextforms::kSmallMultiple);
        qInfo("%s", qPrintable(held.said));
        QVERIFY2(held.holds, qPrintable(held.said));
    }
};

QTEST_MAIN(RichTextLimitsTest)
#include "tst_richtextlimits.moc"
