#include <QPointer>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

static const QString H = "-K)H(V-";

class TestProgram : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

    static KAVRect *area(int type, int w = 64, int h = 32)
    {
        auto *r = new KAVRect(w, h);
        r->setType(type);
        return r;
    }

private slots:
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void defaults()
    {
        KAVProgram p;
        QCOMPARE(p.paraString(), "0" + H + "60" + H + "0-0-0-0" + H + "0-0-0");
        QVERIFY(p.Selected);
        QCOMPARE(p.LayoutIndex, 0);
        KAVRect r(64, 32);
        QCOMPARE(r.paraString(), "0" + H + "0,0,64,32" + H + "0-01001004.bmp-1-2" + H + "0-0-0" + H + "0");
        QCOMPARE(r.minSize, QSize(8, 14));
    }

    void eightSlots()
    {
        KAVProgram p;
        for (int i = 0; i < 8; ++i)
            QCOMPARE(p.addRect(area(1)), i);
        KAVRect *ninth = area(0);
        QCOMPARE(p.addRect(ninth), -1);
        QVERIFY(ninth->parent() == nullptr); // still the caller's
        p.deleteRect(3);
        p.deleteRect(9); // nothing
        QCOMPARE(p.rectCount(), 7);
        QCOMPARE(p.addRect(ninth), 3);
        QCOMPARE(p.rect(3), ninth);
        QCOMPARE(ninth->parent(), &p);
        p.deleteRect(0);
        p.deleteRect(1);
        QCOMPARE(p.rectCount(), 6);
        QCOMPARE(p.firstRect(), p.rect(2));
        QVERIFY(!p.hasDateRect());
        p.rect(2)->setType(3);
        QVERIFY(p.hasDateRect());
    }

    void areaTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("four fields keep the texture") << "5" + H + "1,2,30,40" + H + "a" + H + "b"
                                                      << "5" + H + "1,2,30,40" + H + "a" + H + "b" + H + "7";
        QTest::newRow("five fields") << "1" + H + "0,0,8,8" + H + "a" + H + "b" + H + "9"
                                     << "1" + H + "0,0,8,8" + H + "a" + H + "b" + H + "9";
        QTest::newRow("six fields keep it too") << "2" + H + "3,4,5,6" + H + "a" + H + "b" + H + "9" + H + "x"
                                                << "2" + H + "3,4,5,6" + H + "a" + H + "b" + H + "7";
        QTest::newRow("three fields ignored") << "4" + H + "1,1,1,1" + H + "a"
                                              << "0" + H + "0,0,64,32" + H + "0-01001004.bmp-1-2" + H + "0-0-0" + H + "7";
        QTest::newRow("short geometry") << "0" + H + "5,6" + H + "a" + H + "b"
                                        << "0" + H + "5,6,64,32" + H + "a" + H + "b" + H + "7";
    }
    void areaTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        KAVRect r(64, 32);
        r.xczPara = "7";
        r.setParaString(text);
        QCOMPARE(r.paraString(), written);
    }

    void programTexts()
    {
        KAVProgram p;
        p.setParaString("2" + H + "30" + H + "lace-1-2-3" + H + "gif-1-0");
        QCOMPARE(p.playMode, 2);
        QCOMPARE(p.playModePara, QString("30"));
        p.setParaString("1" + H + "x" + H + "0-0-0-0");
        QCOMPARE(p.bkPara, QString("gif-1-0")); // a three-field text keeps the background
        p.setParaString("");
        QCOMPARE(p.playMode, 0);
    }

    void copiesKeepTheirOwnNameAndSelection()
    {
        KAVProgram src;
        src.name = "source";
        src.Selected = false;
        src.LayoutIndex = 5;
        src.setParaString("1" + H + "a|b|c|d|1111100" + H + "lace-x" + H + "bk");
        KAVRect *r = area(0, 100, 20);
        src.addRect(r);
        src.rects[5] = nullptr;
        KAVRect *r5 = area(3);
        r5->geometry = QRect(3, 4, 50, 16);
        r5->minSize = QSize(40, 16);
        src.rects[5] = r5;
        r5->setParent(&src);
        auto *item = new KAVInfo(0, 2, r);
        item->setContent("hello");
        r->infos << item;

        KAVProgram dst;
        dst.name = "mine";
        dst.addRect(area(1));
        dst.copyFrom(src);
        QCOMPARE(dst.name, QString("mine"));
        QVERIFY(dst.Selected);
        QCOMPARE(dst.LayoutIndex, 5);
        QCOMPARE(dst.paraString(), src.paraString());
        QCOMPARE(dst.rectCount(), 2);
        QVERIFY(dst.rect(0) != src.rect(0));
        QCOMPARE(dst.rect(0)->paraString(), src.rect(0)->paraString());
        QCOMPARE(dst.rect(5)->paraString(), src.rect(5)->paraString());
        QCOMPARE(dst.rect(5)->minSize, QSize(40, 16));
        QCOMPARE(dst.rect(0)->infos.size(), 1);
        QVERIFY(dst.rect(0)->infos.first() != item);
        QCOMPARE(dst.rect(0)->infos.first()->paraString(false), item->paraString(false));
    }

    void contentSummary()
    {
        KAVProgram empty;
        QCOMPARE(empty.contentText(), QString("rcCaption:PleaseInputMsg"));

        KAVProgram p;
        KAVRect *caption = area(0);
        auto *item = new KAVInfo(0, 2, caption);
        item->setContent("A\nB");
        caption->infos << item;
        p.addRect(caption);
        p.addRect(area(1));
        QCOMPARE(p.contentText(), QString("rcCaption:A B rcImage "));

        KAVProgram sensors;
        KAVRect *s = area(11);
        auto *counter = new KAVInfo(11, 2, s);
        counter->setSensorType(1);
        s->infos << counter;
        sensors.addRect(s);
        sensors.addRect(area(11));
        sensors.addRect(area(10));
        QCOMPARE(sensors.contentText(), QString("Counter rcSensor "));
    }

    void cloneSharesNothing()
    {
        auto *screen = new KAVScreen(catalogue, 2, true, -1, 192, 64);
        screen->setRotate(1);
        screen->ScanType = "normal";
        screen->setExtendedIOPara("1.on;fn");
        screen->modbusBaudRate = "19200";
        for (int i = 0; i < 3; ++i) {
            auto *p = new KAVProgram(screen);
            p->name = QString("P%1").arg(i);
            p->Selected = i != 1;
            for (int t : {0, 2, 9, 11}) {
                KAVRect *r = area(t, 32 + i, 16 + t);
                r->infos << new KAVInfo(t, 12, r);
                p->addRect(r);
            }
            screen->programs << p;
        }
        QPointer<KAVScreen> copy = screen->clone();
        QVERIFY(copy->parent() == nullptr);
        QCOMPARE(copy->paraString(true), screen->paraString(true));
        QCOMPARE(copy->extendedIOPara(), screen->extendedIOPara());
        QCOMPARE(copy->ScanType, QString("normal"));
        QCOMPARE(copy->modbusBaudRate, QString("19200"));
        QCOMPARE(copy->useBKXCZ(), screen->useBKXCZ());
        QCOMPARE(copy->programs.size(), 3);
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            KAVProgram *a = screen->programs.at(i), *b = copy->programs.at(i);
            QVERIFY(a != b);
            QCOMPARE(b->name, a->name);
            QCOMPARE(b->Selected, a->Selected);
            QCOMPARE(b->paraString(), a->paraString());
            for (int s = 0; s < 8; ++s) {
                if (!a->rects[s])
                    continue;
                QVERIFY(a->rects[s] != b->rects[s]);
                QCOMPARE(b->rects[s]->paraString(), a->rects[s]->paraString());
                for (int k = 0; k < a->rects[s]->infos.size(); ++k) {
                    QVERIFY(a->rects[s]->infos[k] != b->rects[s]->infos[k]);
                    QCOMPARE(b->rects[s]->infos[k]->paraString(true), a->rects[s]->infos[k]->paraString(true));
                    texts << b->rects[s]->infos[k]->paraString(true);
                }
            }
        }
        delete screen;
        QVERIFY(!copy.isNull());
        QCOMPARE(copy->programs.at(2)->rects[3]->infos.first()->paraString(true), texts.last());
        delete copy;
    }

    void clearProgramsDeletesEverything()
    {
        KAVScreen screen(catalogue, 1, false, -1, 64, 32);
        auto *p = new KAVProgram;
        KAVRect *r = area(0);
        QPointer<KAVInfo> item = new KAVInfo(0, 2, r);
        r->infos << item.data();
        p->addRect(r);
        QPointer<KAVRect> guard = r;
        screen.programs << p;
        QCOMPARE(screen.selectedProgramCount(), 1);
        screen.clearPrograms();
        QVERIFY(screen.programs.isEmpty());
        QVERIFY(guard.isNull());
        QVERIFY(item.isNull());
    }
};

SORVANE_TEST_MAIN(TestProgram)
#include "tst_program.moc"
