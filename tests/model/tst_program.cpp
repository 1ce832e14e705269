/*
 * Exercises the program model: a KAVProgram has eight area slots holding KAVRect objects, each
 * area keeps KAVInfo items, and a KAVScreen keeps a list of programs. Each object writes and reads
 * a text whose fields are joined by the marker H. These texts are checked for defaults, short or
 * overlong field lists, and geometry numbers far out of range. Further tests cover slot allocation
 * and parenting, copying one program onto another, the one-line content summary, and deep cloning
 * and clearing of a screen. QPointer shows whether objects were destroyed or survived.
 */
#include <QPointer>

#include <memory>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

// Field separator in every paraString text; expected texts are built by joining fields with it.
static const QString H = "-K)H(V-";

class TestProgram : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

    // Builds an unparented area of the given type; it gains a parent only when a program accepts
    // it, so a refused area stays the caller's.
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
        // Default program text: mode 0, parameter 60, then two all-zero fields.
        QCOMPARE(p.paraString(), "0" + H + "60" + H + "0-0-0-0" + H + "0-0-0");
        QVERIFY(p.Selected);
        QCOMPARE(p.LayoutIndex, 0);
        KAVRect r(64, 32);
        // A fresh area writes five fields: type, geometry taken from the constructor size, two
        // default texts and a last field of 0.
        QCOMPARE(r.paraString(), "0" + H + "0,0,64,32" + H + "0-01001004.bmp-1-2" + H + "0-0-0" + H + "0");
        QCOMPARE(r.minSize, QSize(8, 14));
    }

    void eightSlots()
    {
        KAVProgram p;
        // addRect returns the slot it used, and slots fill from 0 upward.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(p.addRect(area(1)), i);
        KAVRect *ninth = area(0);
        // With all eight slots full, the ninth area is refused with -1 and not reparented.
        QCOMPARE(p.addRect(ninth), -1);
        QVERIFY(ninth->parent() == nullptr); // still the caller's
        p.deleteRect(3);
        // An index past the last slot is ignored.
        p.deleteRect(9); // nothing
        QCOMPARE(p.rectCount(), 7);
        // Slot 3 is now the lowest free slot, so the refused area lands there and the program
        // becomes its parent.
        QCOMPARE(p.addRect(ninth), 3);
        QCOMPARE(p.rect(3), ninth);
        QCOMPARE(ninth->parent(), &p);
        p.deleteRect(0);
        p.deleteRect(1);
        QCOMPARE(p.rectCount(), 6);
        // With slots 0 and 1 empty, firstRect is the lowest occupied slot, 2.
        QCOMPARE(p.firstRect(), p.rect(2));
        QVERIFY(!p.hasDateRect());
        // An area of type 3 makes hasDateRect true.
        p.rect(2)->setType(3);
        QVERIFY(p.hasDateRect());
    }

    void areaTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // Four fields set the first four and leave the fifth as it was.
        QTest::newRow("four fields keep the texture") << "5" + H + "1,2,30,40" + H + "a" + H + "b"
                                                      << "5" + H + "1,2,30,40" + H + "a" + H + "b" + H + "7";
        QTest::newRow("five fields") << "1" + H + "0,0,8,8" + H + "a" + H + "b" + H + "9"
                                     << "1" + H + "0,0,8,8" + H + "a" + H + "b" + H + "9";
        // Six fields are read like four: the fifth value is not taken and the preset stays.
        QTest::newRow("six fields keep it too") << "2" + H + "3,4,5,6" + H + "a" + H + "b" + H + "9" + H + "x"
                                                << "2" + H + "3,4,5,6" + H + "a" + H + "b" + H + "7";
        // Fewer than four fields change nothing at all.
        QTest::newRow("three fields ignored") << "4" + H + "1,1,1,1" + H + "a"
                                              << "0" + H + "0,0,64,32" + H + "0-01001004.bmp-1-2" + H + "0-0-0" + H + "7";
        // Missing geometry numbers keep the current width and height.
        QTest::newRow("short geometry") << "0" + H + "5,6" + H + "a" + H + "b"
                                        << "0" + H + "5,6,64,32" + H + "a" + H + "b" + H + "7";
    }
    void areaTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        KAVRect r(64, 32);
        // A non-default fifth field is preset so each row shows whether parsing replaced or kept
        // it.
        r.xczPara = "7";
        r.setParaString(text);
        QCOMPARE(r.paraString(), written);
    }

    // Geometries from documents: numbers are taken as they stand up to far beyond any
    // screen and clamped past that, so the rectangle's edges never overflow.
    void hostileGeometries_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QRect>("expected");
        // The bound, 2^24 = 16777216, holds for each of the four numbers in both directions.
        const int big = 1 << 24;
        QTest::newRow("largest int left") << "2147483647,0,64,32" << QRect(big, 0, 64, 32);
        QTest::newRow("largest int width") << "10,20,2147483647,32" << QRect(10, 20, big, 32);
        QTest::newRow("smallest int top") << "0,-2147483648,64,32" << QRect(0, -big, 64, 32);
        QTest::newRow("smallest int height") << "0,0,64,-2147483648" << QRect(0, 0, 64, -big);
        QTest::newRow("both edges at the top") << "2147483647,2147483647,2147483647,2147483647"
                                               << QRect(big, big, big, big);
        // Numbers too long even for 64 bits are clamped to the bound and keep their sign.
        QTest::newRow("past 64 bits") << "99999999999999999999999,-99999999999999999999999,1,1"
                                      << QRect(big, -big, 1, 1);
        QTest::newRow("at the limit") << "16777216,-16777216,65535,65535"
                                      << QRect(big, -big, 65535, 65535);
        QTest::newRow("ordinary") << "3,4,65535,1" << QRect(3, 4, 65535, 1);
        // Fields that do not parse read as 0, width and height included.
        QTest::newRow("no number reads 0") << "x,,y,z" << QRect(0, 0, 0, 0);
    }
    void hostileGeometries()
    {
        QFETCH(QString, geometry);
        QFETCH(QRect, expected);
        KAVRect r(64, 32);
        r.setParaString("0" + H + geometry + H + "a" + H + "b");
        // Left, top, width and height are compared directly, and the geometry field written back
        // (field 1) must carry the same clamped numbers.
        QCOMPARE(r.geometry.left(), expected.left());
        QCOMPARE(r.geometry.top(), expected.top());
        QCOMPARE(r.geometry.width(), expected.width());
        QCOMPARE(r.geometry.height(), expected.height());
        QCOMPARE(r.paraString().split(H).at(1),
                 QString("%1,%2,%3,%4").arg(expected.left()).arg(expected.top())
                     .arg(expected.width()).arg(expected.height()));
    }

    void programTexts()
    {
        KAVProgram p;
        // A four-field program text sets the mode, the parameter and the two remaining fields.
        p.setParaString("2" + H + "30" + H + "lace-1-2-3" + H + "gif-1-0");
        QCOMPARE(p.playMode, 2);
        QCOMPARE(p.playModePara, QString("30"));
        // Three fields update only the first three; the fourth keeps its previous value.
        p.setParaString("1" + H + "x" + H + "0-0-0-0");
        QCOMPARE(p.bkPara, QString("gif-1-0")); // a three-field text keeps the background
        // An empty text resets the play mode to 0.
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
        // Slot 5 is filled by hand instead of through addRect, which would take slot 1; the area
        // is then given the program as parent, as addRect does.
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
        // dst starts with an area of its own but ends with only the source's two, so copyFrom
        // replaces areas instead of merging them.
        dst.addRect(area(1));
        dst.copyFrom(src);
        // copyFrom keeps dst's name and selection, since a new program is selected, but takes the
        // layout index and the program text.
        QCOMPARE(dst.name, QString("mine"));
        QVERIFY(dst.Selected);
        QCOMPARE(dst.LayoutIndex, 5);
        QCOMPARE(dst.paraString(), src.paraString());
        QCOMPARE(dst.rectCount(), 2);
        // Areas and items come over as new objects with equal texts, minSize included.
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
        // With no areas the summary is a caption placeholder.
        QCOMPARE(empty.contentText(), QString("rcCaption:PleaseInputMsg"));

        KAVProgram p;
        KAVRect *caption = area(0);
        auto *item = new KAVInfo(0, 2, caption);
        item->setContent("A\nB");
        caption->infos << item;
        p.addRect(caption);
        p.addRect(area(1));
        // Each area adds its label and a space; a caption also adds its item's text, with line
        // breaks turned into spaces.
        QCOMPARE(p.contentText(), QString("rcCaption:A B rcImage "));

        KAVProgram sensors;
        KAVRect *s = area(11);
        auto *counter = new KAVInfo(11, 2, s);
        counter->setSensorType(1);
        s->infos << counter;
        sensors.addRect(s);
        sensors.addRect(area(11));
        sensors.addRect(area(10));
        // A sensor area with an item is named by that item's sensor kind, one without an item gets
        // the generic label, and type 10 adds nothing.
        QCOMPARE(sensors.contentText(), QString("Counter rcSensor "));
    }

    // One area of each type (sensors by the kind of their first item) and what it adds to
    // the summary; labels stay untranslated here.
    void contentSummaryByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sensorKind"); // -1: no item
        QTest::addColumn<QString>("text");
        QTest::newRow("caption without item") << 0 << -1 << "rcCaption: ";
        QTest::newRow("picture") << 1 << -1 << "rcImage ";
        QTest::newRow("dial") << 2 << -1 << "rcDial ";
        QTest::newRow("date") << 3 << -1 << "rcDate ";
        QTest::newRow("video") << 4 << -1 << "rcVideo ";
        QTest::newRow("timer") << 5 << -1 << "rcTimer ";
        QTest::newRow("rich text") << 6 << -1 << "rcRichText ";
        QTest::newRow("animation") << 7 << -1 << "rcAnimation ";
        QTest::newRow("lunar") << 8 << -1 << "rcLunar ";
        QTest::newRow("sheet") << 9 << -1 << "rcSheet ";
        // Types 10 and 12 add nothing, so a program holding only one of them falls back to the
        // placeholder.
        QTest::newRow("type 10") << 10 << -1 << "rcCaption:PleaseInputMsg";
        QTest::newRow("type 12") << 12 << -1 << "rcCaption:PleaseInputMsg";
        QTest::newRow("sensor without item") << 11 << -1 << "rcSensor ";
        QTest::newRow("thermo-hygrometer") << 11 << 0 << "Thermo-hygrometer ";
        QTest::newRow("counter") << 11 << 1 << "Counter ";
        QTest::newRow("stopwatch") << 11 << 2 << "Stopwatch ";
        QTest::newRow("modbus") << 11 << 3 << "Modbus ";
        QTest::newRow("eight in one") << 11 << 4 << "8in1 ";
        QTest::newRow("modbus slave") << 11 << 5 << "ModbusSlave ";
    }
    void contentSummaryByType()
    {
        QFETCH(int, type);
        QFETCH(int, sensorKind);
        QFETCH(QString, text);
        KAVProgram p;
        KAVRect *r = area(type);
        // The sensor kind is set on a type-11 item and read back before the area is added.
        if (sensorKind >= 0) {
            auto *item = new KAVInfo(11, 2, r);
            item->setSensorType(sensorKind);
            QCOMPARE(item->sensorType(), sensorKind);
            r->infos << item;
        }
        p.addRect(r);
        QCOMPARE(p.contentText(), text);
    }

    // Slot order, not insertion order; a caption's line breaks of every kind become spaces.
    void contentSummaryOrder()
    {
        KAVProgram p;
        // Slots are filled directly, slot 6 before slot 2, with parents set by hand, to show the
        // summary walks the slots in index order.
        p.rects[6] = area(1);
        p.rects[6]->setParent(&p);
        KAVRect *caption = area(0);
        auto *item = new KAVInfo(0, 2, caption);
        // \r\n counts as one break and a lone \r as another; each gives one space.
        item->setContent("one\r\ntwo\rthree");
        caption->infos << item;
        p.rects[2] = caption;
        caption->setParent(&p);
        QCOMPARE(p.contentText(), QString("rcCaption:one two three rcImage "));
    }

    void cloneSharesNothing()
    {
        // Screen with three programs of four areas each, every area holding one item, plus
        // non-default rotation, scan type, extended IO text and baud rate, so the clone has values
        // it could lose.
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
        // clone returns an unparented screen; the QPointer tells whether it is destroyed along
        // with the original.
        QPointer<KAVScreen> copy = screen->clone();
        QVERIFY(copy->parent() == nullptr);
        QCOMPARE(copy->paraString(true), screen->paraString(true));
        QCOMPARE(copy->extendedIOPara(), screen->extendedIOPara());
        QCOMPARE(copy->ScanType, QString("normal"));
        QCOMPARE(copy->modbusBaudRate, QString("19200"));
        QCOMPARE(copy->useBKXCZ(), screen->useBKXCZ());
        QVERIFY(copy->useBKXCZ());
        QCOMPARE(copy->programs.size(), 3);
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            KAVProgram *a = screen->programs.at(i), *b = copy->programs.at(i);
            QVERIFY(a != b);
            QCOMPARE(b->name, a->name);
            QCOMPARE(b->Selected, a->Selected);
            QCOMPARE(b->paraString(), a->paraString());
            // Programs have eight slots, and empty ones are skipped.
            for (int s = 0; s < 8; ++s) {
                if (!a->rects[s])
                    continue;
                QVERIFY(a->rects[s] != b->rects[s]);
                QCOMPARE(b->rects[s]->paraString(), a->rects[s]->paraString());
                for (int k = 0; k < a->rects[s]->infos.size(); ++k) {
                    QVERIFY(a->rects[s]->infos[k] != b->rects[s]->infos[k]);
                    QCOMPARE(b->rects[s]->infos[k]->paraString(true), a->rects[s]->infos[k]->paraString(true));
                    // Item texts of the copy are recorded so they can be checked after the
                    // original is gone; the last one belongs to program 2, slot 3.
                    texts << b->rects[s]->infos[k]->paraString(true);
                }
            }
        }
        // Deleting the original must leave the copy and its items alive, which would fail if any
        // were shared with or parented to the original.
        delete screen;
        QVERIFY(!copy.isNull());
        QCOMPARE(copy->programs.at(2)->rects[3]->infos.first()->paraString(true), texts.last());
        // The clone has no parent, so it is deleted here.
        delete copy;
    }

    // The textured-background flag travels with the copy in both states (a new screen
    // has it set, so only the cleared state shows a copy that forgets it).
    void cloneKeepsTexturedBackgroundFlag()
    {
        KAVScreen screen(catalogue, 2, true, -1, 64, 32);
        screen.setUseBKXCZ(false);
        // unique_ptr frees the unparented clone.
        std::unique_ptr<KAVScreen> copy(screen.clone());
        QCOMPARE(copy->useBKXCZ(), false);
        // The flag appears as field 14 of the comma-separated screen text, 0 when cleared and 3
        // when set, and as byte 14 of the binary form.
        QCOMPARE(copy->paraString(true).split(',').at(14), QString("0"));
        QCOMPARE(quint8(copy->paraBytes().at(14)), quint8(0));
        screen.setUseBKXCZ(true);
        std::unique_ptr<KAVScreen> again(screen.clone());
        QCOMPARE(again->useBKXCZ(), true);
        QCOMPARE(again->paraString(true).split(',').at(14), QString("3"));
    }

    void clearProgramsDeletesEverything()
    {
        KAVScreen screen(catalogue, 1, false, -1, 64, 32);
        auto *p = new KAVProgram;
        KAVRect *r = area(0);
        // The QPointers on the item and the area turn null when clearPrograms destroys them.
        QPointer<KAVInfo> item = new KAVInfo(0, 2, r);
        r->infos << item.data();
        p->addRect(r);
        QPointer<KAVRect> guard = r;
        screen.programs << p;
        // A new program is selected by default, so the count is 1.
        QCOMPARE(screen.selectedProgramCount(), 1);
        screen.clearPrograms();
        QVERIFY(screen.programs.isEmpty());
        QVERIFY(guard.isNull());
        QVERIFY(item.isNull());
    }
};

SORVANE_TEST_MAIN(TestProgram)
#include "tst_program.moc"
