/*
 * Checks KAVSingleColour::convert, which turns a list of programs single-colour and reports
 * whether it changed anything. area() builds a 32x16 rect of a given type, with neutral background
 * and border strings, and adds it to the program, so each test controls exactly what is left for
 * convert to change. The expectations show which item colours become #ff0000 and which background
 * and border strings are reset.
 */
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVSingleColour.h"
#include "support/TestSupport.h"

// Programs turned single-colour: red texts and faces, no coloured backgrounds or borders.
class TestSingleColour : public QObject
{
    Q_OBJECT

    static KAVRect *area(KAVProgram *p, int type, int items = 1)
    {
        auto *r = new KAVRect(32, 16);
        r->setType(type);
        // These neutral strings are ones convert keeps, so a fresh area adds no change through its
        // background or border.
        r->bkPara = "0-0-0";
        r->lacePara = "0-0-0-0";
        for (int i = 0; i < items; ++i)
            r->infos << new KAVInfo(type, 2, r);
        p->addRect(r);
        return r;
    }

private slots:
    void textAreas_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("turnsRed");
        // Types 0, 5, 7 and 8 have their item colour set to red; types 1 and 6 are left as they
        // are.
        QTest::newRow("caption") << 0 << true;
        QTest::newRow("timer") << 5 << true;
        QTest::newRow("animation") << 7 << true;
        QTest::newRow("lunar") << 8 << true;
        QTest::newRow("picture") << 1 << false;
        QTest::newRow("rich text") << 6 << false;
    }
    void textAreas()
    {
        QFETCH(int, type);
        QFETCH(bool, turnsRed);
        KAVProgram p;
        KAVRect *r = area(&p, type, 2);
        for (KAVInfo *item : r->infos)
            item->setColor("#00ff00");
        const QString before = r->infos.first()->color();
        // The result is true only for the types whose items were recoloured.
        QCOMPARE(KAVSingleColour::convert({&p}), turnsRed);
        for (KAVInfo *item : r->infos)
            QCOMPARE(item->color(), turnsRed ? QString("#ff0000") : before);
        QVERIFY(!KAVSingleColour::convert({&p})); // nothing left to change
    }

    void backgroundsAndBorders_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("border");
        QTest::addColumn<QString>("backgroundAfter");
        QTest::addColumn<QString>("borderAfter");
        QTest::addColumn<bool>("changed");
        QTest::newRow("coloured both") << "gif-1-0" << "lace-lace/01001004.bmp-1-2" << "0-0-0" << "0-0-0-0" << true;
        // Sets beginning with "0-" are kept unchanged, so convert reports no change.
        QTest::newRow("single-colour sets kept") << "0-3-1" << "0-01001004.bmp-1-2" << "0-3-1" << "0-01001004.bmp-1-2" << false;
        // Empty strings are replaced by the neutral ones and count as a change.
        QTest::newRow("empty texts") << "" << "" << "0-0-0" << "0-0-0-0" << true;
    }
    void backgroundsAndBorders()
    {
        QFETCH(QString, background);
        QFETCH(QString, border);
        QFETCH(QString, backgroundAfter);
        QFETCH(QString, borderAfter);
        QFETCH(bool, changed);
        KAVProgram p;
        KAVRect *r = area(&p, 1, 0);
        r->bkPara = background;
        r->lacePara = border;
        QCOMPARE(KAVSingleColour::convert({&p}), changed);
        QCOMPARE(r->bkPara, backgroundAfter);
        QCOMPARE(r->lacePara, borderAfter);
    }

    void clockFacesAlwaysCount()
    {
        KAVProgram p;
        // Dial (type 2) and date (type 3) items have all their colours set to red.
        KAVInfo *dial = area(&p, 2)->infos.first();
        KAVInfo *date = area(&p, 3)->infos.first();
        dial->setHourColor("#00ff00");
        date->setWeekColor("#0000ff");
        QVERIFY(KAVSingleColour::convert({&p}));
        for (const QString &c : {dial->dialColor(), dial->hourColor(), dial->minuteColor(),
                                 dial->secondColor(), date->dateColor(), date->weekColor(),
                                 date->timeColor()})
            QCOMPARE(c, QString("#ff0000"));
        QVERIFY(KAVSingleColour::convert({&p})); // a dial or date area counts every time
        KAVProgram empty;
        area(&empty, 2, 0); // without its item
        // A dial area counts as changed even with no item in it.
        QVERIFY(KAVSingleColour::convert({&empty}));
    }

    void everyProgram()
    {
        KAVProgram a, b;
        area(&a, 0);
        KAVInfo *later = area(&b, 0)->infos.first();
        later->setColor("#123456");
        // Every program in the list is converted, not only the first.
        QVERIFY(KAVSingleColour::convert({&a, &b}));
        QCOMPARE(later->color(), QString("#ff0000"));
    }
};

SORVANE_TEST_MAIN(TestSingleColour)
#include "tst_singlecolour.moc"
