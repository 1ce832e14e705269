/*
 * Checks the Chinese texts LEDManager gives for a screen: the summary of size, colour and scan
 * shown beside a screen entry, and the reason checkScreenBeforeSend returns when a screen cannot
 * be sent. init gives each case a new manager with cleared settings and no saved project.
 * soundScreen then builds a two-program layout that passes the send check, and each send-check row
 * breaks that layout in one way. The summary case also follows the screenGroupModify signal that
 * addScreen raises. The overlap case shows that a failing check can change the shown program,
 * depending on the communication mode.
 */
#include <QQmlApplicationEngine>
#include <QSignalSpy>

#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "support/TestSupport.h"

// What the operator reads about a screen, in simplified Chinese: the summary beside each
// entry of the screen list and why a screen cannot be sent.
class TestScreenMessages : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    // Declared after engine, so it is destroyed before the engine it was given; init recreates it
    // and cleanup drops it, so no case sees the screens of the one before.
    std::unique_ptr<LEDManager> m;

    // Every helper and case works on whichever screen the manager has selected, so this is only
    // meaningful after init.
    KAVScreen *screen() const { return m->currentScreen(); }

    // Builds an area of the given type and geometry holding one item of the same type, hands it to
    // the program through addRect and returns it so a case can change it afterwards.
    static KAVRect *area(KAVProgram *p, int type, const QRect &geometry)
    {
        auto *r = new KAVRect(geometry.width(), geometry.height());
        r->setType(type);
        r->geometry = geometry;
        r->infos << new KAVInfo(type, 12, r);
        p->addRect(r);
        return r;
    }

    // Overwrites chosen positions of the item's sensor parameter list and writes the list back,
    // joined with the resource separator. QVERIFY fails the case if the item rejects the text.
    // Keys must be positions the list already has.
    static void setEntries(KAVInfo *item, const QMap<int, QString> &entries)
    {
        QStringList c = item->sensorClassList();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            c[it.key()] = it.value();
        QVERIFY(item->setSensorPara(c.join(KAVResource::instance()->sensorParaSeparator())));
    }

    // Program 0 with two captions side by side on a 128 x 64 screen, program 1 with one.
    void soundScreen()
    {
        // The two 64-wide captions of program 0 meet at x = 64 without overlapping, and program
        // 1's 128 x 64 caption exactly fills the screen, so this layout passes the check, as the
        // sound row expects.
        KAVScreen *s = screen();
        s->clearPrograms();
        s->setWidth(128);
        s->setHeight(64);
        for (int i = 0; i < 2; ++i) {
            auto *p = new KAVProgram;
            s->programs << p;
        }
        area(s->programs[0], 0, QRect(0, 0, 64, 64));
        area(s->programs[0], 0, QRect(64, 0, 64, 64));
        area(s->programs[1], 0, QRect(0, 0, 128, 64));
        // Program 0 is shown first; overlapShowsTheProgram relies on this starting index.
        m->setShowProgramIndex(0);
    }

private slots:
    void init()
    {
        // Clearing the store and setting the agreement flag gives every case the same starting
        // settings.
        QSettings().clear();
        QSettings().setValue("isAgreeStateMent", 1);
        QFile::remove(KAVPaths::appFile("default.prjg")); // every case starts from a new project
        // Language index 12 is the one under which the Chinese texts below are compared; summaries
        // switches to 2 to see the summary vanish.
        m.reset(new LEDManager(qobject_cast<QApplication *>(qApp), &engine, 12));
        m->setLanguageIndex(12);
    }
    void cleanup() { m.reset(); }

    void summaries_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("summary");
        // The expected scan value differs between single colour (2) and full colour (41), while
        // the height in every row stays 32.
        QTest::newRow("professional single colour") << 2 << 0 << 320 << QString::fromUtf8("(单基色 320*32 扫描:2)");
        QTest::newRow("professional full colour") << 2 << 1 << 192 << QString::fromUtf8("(全彩 192*32 扫描:41)");
        QTest::newRow("simple full colour") << 1 << 1 << 96 << QString::fromUtf8("(全彩 96*32 扫描:41)");
    }
    void summaries()
    {
        QFETCH(int, edition);
        QFETCH(int, colorType);
        QFETCH(int, width);
        QFETCH(QString, summary);
        m->setMainViewEdition(edition);
        m->setColorType(colorType);
        m->setScreenWidth(width);
        QCOMPARE(m->screenParaDesc(m->currentScreenIndex()), summary);
        // The spy is made after the first comparison, so it counts only what addScreen emits.
        QSignalSpy modify(m.get(), &LEDManager::screenGroupModify);
        m->addScreen(); // the new entry's screen in use takes the scan and size over
        QCOMPARE(modify.count(), 1);
        // The signal carries the index of the entry it changed, 0 here, followed by the same
        // summary text.
        QCOMPARE(modify.first().value(0).toInt(), 0);
        QCOMPARE(modify.first().value(1).toString(), summary);
        m->setLanguageIndex(2);
        QCOMPARE(m->screenParaDesc(m->currentScreenIndex()), QString()); // only in Chinese
    }

    void whyAScreenCannotBeSent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("sound") << "" << "";
        QTest::newRow("no program") << "no program" << QString::fromUtf8("没有节目，无法发送");
        QTest::newRow("none selected") << "none selected" << QString::fromUtf8("请至少选择一个节目");
        QTest::newRow("program border") << "program border" << QString::fromUtf8("节目边框超出显示区域，请调整后再发送");
        QTest::newRow("area without item") << "area without item" << QString::fromUtf8("请选择一张图片");
        QTest::newRow("narrow date") << "narrow date" << QString::fromUtf8("表盘分区太小无法显示，请调整大小后重新发送");
        QTest::newRow("modbus command") << "modbus command" << QString::fromUtf8("请输入Modbus命令");
        QTest::newRow("stopwatch time") << "stopwatch time" << QString::fromUtf8("请输入秒表初始时间");
        QTest::newRow("area border") << "area border" << QString::fromUtf8("部分边框超出显示区域，请调整后再发送");
        QTest::newRow("outside, second program") << "outside" << QString::fromUtf8("节目1分区位置错误");
        // the program, then the areas that overlap as their tabs name them
        QTest::newRow("overlap, second program") << "overlap" << QString::fromUtf8("RIT|节目1分区重叠：字幕 1 与 字幕 2 重叠");
    }
    void whyAScreenCannotBeSent()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        soundScreen();
        KAVScreen *s = screen();
        KAVProgram *p0 = s->programs[0];
        KAVProgram *p1 = s->programs[1];
        // The two border rows size the screen or the area at twice the border height L, so L must
        // be positive for those sizes to mean anything.
        const QString lace = "lace-lace/01001004.bmp-1-2";
        const int L = m->laceHeight(lace);
        QVERIFY(L > 0);
        if (how == "no program") {
            s->clearPrograms();
        } else if (how == "none selected") {
            p0->Selected = p1->Selected = false;
        } else if (how == "program border") {
            p0->lacePara = lace;
            // A screen only twice the border height is expected to leave the program border
            // sticking out.
            s->setHeight(2 * L);
        } else if (how == "area without item") {
            // Emptying the second caption of its items leaves an area with nothing to show.
            p0->rects[1]->clearInfos();
        } else if (how == "narrow date") {
            // The second caption is replaced by a type-3 area only 16 wide, which the expected
            // message calls too small.
            p0->deleteRect(1);
            area(p0, 3, QRect(64, 0, 16, 64));
        } else if (how == "modbus command") {
            p0->deleteRect(1);
            KAVRect *r = area(p0, 11, QRect(64, 0, 64, 64));
            r->infos.first()->setSensorType(3);
            // An empty position 4 on a sensor of type 3 is the case expected to ask for a Modbus
            // command.
            setEntries(r->infos.first(), {{4, ""}});
        } else if (how == "stopwatch time") {
            p0->deleteRect(1);
            KAVRect *r = area(p0, 11, QRect(64, 0, 64, 64));
            r->infos.first()->setSensorType(2);
            // Position 8 set and position 9 left empty give the stopwatch row its
            // missing-start-time message.
            setEntries(r->infos.first(), {{8, "1"}, {9, ""}});
        } else if (how == "area border") {
            p0->rects[1]->lacePara = lace;
            p0->rects[1]->geometry.setWidth(2 * L);
        } else if (how == "outside") {
            // Width 129 on a 128-wide screen pushes program 1's area one pixel past the right
            // edge; program 0 still passes, so the message names program 1.
            p1->rects[0]->geometry.setWidth(129);
        } else if (how == "overlap") {
            // An 8 x 8 caption lies inside program 1's full-screen caption; the message, prefixed
            // with RIT|, names both areas by their tab names.
            area(p1, 0, QRect(0, 0, 8, 8));
        }
        QCOMPARE(m->checkScreenBeforeSend(s), message);
    }

    // In a direct connection the program with overlapping areas is shown.
    void overlapShowsTheProgram_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("shown");
        QTest::newRow("direct connection") << 0 << 1;
        QTest::newRow("local network") << 1 << 0;
    }
    void overlapShowsTheProgram()
    {
        QFETCH(int, mode);
        QFETCH(int, shown);
        // The mode is set before the layout is built; only mode 0 is expected to switch the shown
        // program to the one with the overlap.
        m->setCommunicationMode(mode);
        soundScreen();
        area(screen()->programs[1], 0, QRect(0, 0, 8, 8));
        QCOMPARE(m->programIndex(), 0);
        QVERIFY(m->checkScreenBeforeSend(screen()).startsWith("RIT|"));
        QCOMPARE(m->programIndex(), shown);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestScreenMessages)
#include "tst_screenmessages.moc"
