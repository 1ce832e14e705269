/*
 * Checks KAVEditionSwitch, which moves the current screen of a ScreenGroup entry to the slot that
 * belongs to another view edition. slotFor picks the slot from an edition number and the current
 * screen's full-colour flag. switchTo copies the current screen's parameters to the screen in that
 * slot and makes that slot current. It returns the target screen and whether parameters were
 * loaded into it. Each test builds a fresh group through group(), so changes in one test do not
 * reach the next; all of them share the catalogue made in initTestCase.
 */
#include "model/KAVEditionSwitch.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "model/ScreenGroup.h"
#include "support/TestSupport.h"

// Switching the view edition between the screens of one entry of the screen list.
class TestEditionSwitch : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

    // An entry whose four screens are 320 x 32 with one caption program each, slot 0 in use.
    std::unique_ptr<ScreenGroup> group()
    {
        auto g = std::make_unique<ScreenGroup>();
        for (int slot = 0; slot < ScreenGroup::kSlotCount; ++slot) {
            // slot / 2 + 1 is 1 for slots 0 and 1 and 2 for slots 2 and 3, and slot % 2 marks the
            // odd slots. These are the same edition and flag pairs that slotOfEdition_data maps to
            // those slots.
            auto *s = new KAVScreen(catalogue, slot / 2 + 1, slot % 2, -1, 320, 32);
            auto *p = new KAVProgram(s);
            auto *r = new KAVRect(320, 32);
            r->infos << new KAVInfo(0, 2, r);
            p->addRect(r);
            s->programs << p;
            g->screens[slot] = s;
        }
        // Slot 0 starts as current; the tests read curIndex to see where switchTo moved it.
        g->curIndex = 0;
        return g;
    }

    // A work mode of a full-colour screen that allows both background sets, or -1.
    static int bothBackgroundsMode(KAVScreen *s)
    {
        // Leaves the screen in the first mode where canBoth holds. On -1 the screen stays in the
        // last mode tried.
        for (int mode = 0; mode < s->workModes().size(); ++mode) {
            s->setWorkMode(mode);
            if (s->canBoth())
                return mode;
        }
        return -1;
    }

private slots:
    // Parented to the test object, this one catalogue serves every screen built in every test.
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void slotOfEdition_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<bool>("fullColor");
        QTest::addColumn<int>("slot");
        // Edition 2 maps to slots 2 and 3, and the full-colour flag adds one. Editions 0 and 3 in
        // the last rows land in slots 0 and 1, like edition 1.
        QTest::newRow("simple single") << 1 << false << 0;
        QTest::newRow("simple full") << 1 << true << 1;
        QTest::newRow("professional single") << 2 << false << 2;
        QTest::newRow("professional full") << 2 << true << 3;
        QTest::newRow("edition 0 is not professional") << 0 << true << 1;
        QTest::newRow("edition 3 is not professional") << 3 << false << 0;
    }
    void slotOfEdition()
    {
        QFETCH(int, edition);
        QFETCH(bool, fullColor);
        QFETCH(int, slot);
        // The screen is always built with edition 1, so the edition-2 rows show that the slot
        // follows the edition argument, not the screen's own edition.
        KAVScreen current(catalogue, 1, fullColor, -1, 64, 32);
        QCOMPARE(KAVEditionSwitch::slotFor(edition, &current), slot);
    }

    void parametersAreCarriedOver()
    {
        auto g = group();
        KAVScreen *simple = g->screens[0];
        // Differs from the group's 320 x 32, so the size seen on the target can only have come
        // from the simple screen.
        simple->setWidth(200);
        simple->setHeight(48);
        KAVScreen *professional = g->screens[2];
        // Saved before the switch to show that the programs' parameters stay unchanged.
        const QString programs = professional->programs.first()->paraString();
        const auto result = KAVEditionSwitch::switchTo(*g, *simple, 2, 2);
        QCOMPARE(result.screen, professional);
        QVERIFY(result.paraLoaded);
        QCOMPARE(g->curIndex, 2);
        QCOMPARE(professional->paraString(false), simple->paraString(false));
        QCOMPARE(QSize(professional->width(), professional->height()), QSize(200, 48));
        QCOMPARE(professional->mainViewEdition, 2); // the edition is not a parameter
        QCOMPARE(professional->programs.first()->paraString(), programs); // areas are the caller's
        // Switching back finds the simple screen already holding the same parameters, so nothing
        // is loaded.
        const auto back = KAVEditionSwitch::switchTo(*g, *professional, 1, 2);
        QCOMPARE(back.screen, simple);
        QVERIFY(!back.paraLoaded); // the same parameters: nothing to lay out again
        QCOMPARE(g->curIndex, 0);
    }

    void texturedBackgroundChoice()
    {
        auto g = group();
        KAVScreen *from = g->screens[1];
        KAVScreen *to = g->screens[3];
        // from is left in a mode that allows both background sets; without such a mode the test is
        // skipped.
        const int both = bothBackgroundsMode(from);
        if (both < 0)
            QSKIP("the catalogue has no full-colour work mode with both backgrounds");
        from->setUseBKXCZ(false);
        to->setUseBKXCZ(true);
        QCOMPARE(KAVEditionSwitch::switchTo(*g, *from, 2, 2).screen, to);
        QVERIFY(to->canBoth());
        QVERIFY(!to->useBKXCZ()); // carried over
        from->setUseBKXCZ(true);
        // The first switch left curIndex at 3; it is set back so that from is the current entry
        // again.
        g->curIndex = 1;
        QCOMPARE(KAVEditionSwitch::switchTo(*g, *from, 2, 2).screen, to);
        QVERIFY(to->useBKXCZ());
        // Leaves to in the first mode without both background sets, if there is one.
        for (int mode = 0; mode < to->workModes().size(); ++mode) {
            to->setWorkMode(mode);
            if (!to->canBoth())
                break;
        }
        if (to->canBoth())
            QSKIP("every full-colour work mode allows both backgrounds");
        from->setUseBKXCZ(true);
        // from takes to's parameters, work mode included, while its own flag is still on. The
        // switch back then has to clear the flag.
        from->setParaString(to->paraString(false)); // the work mode without both
        g->curIndex = 3;
        KAVEditionSwitch::switchTo(*g, *to, 1, 2);
        QVERIFY(!from->useBKXCZ()); // a work mode without both takes the plain set
    }

    void aScreenWithoutProgramsGetsOne()
    {
        auto g = group();
        KAVScreen *target = g->screens[2];
        // With no programs left on the target, switchTo must create one.
        target->clearPrograms();
        const auto result = KAVEditionSwitch::switchTo(*g, *g->screens[0], 2, 12);
        QCOMPARE(result.screen, target);
        QCOMPARE(target->programs.size(), 1);
        KAVProgram *p = target->programs.first();
        QCOMPARE(p->LayoutIndex, -1); // the professional view lays out by the split window
        QCOMPARE(p->rectCount(), 1);
        // The rect covers the whole target, at the size carried over from the simple screen.
        QCOMPARE(p->firstRect()->geometry, QRect(0, 0, target->width(), target->height()));
        QCOMPARE(p->firstRect()->infos.size(), 1);
    }

    void anEmptySlotChangesNothing()
    {
        auto g = group();
        // Slot 2 is left without a screen, so switchTo returns a null screen and curIndex stays at
        // 0.
        delete g->screens[2];
        g->screens[2] = nullptr;
        const auto result = KAVEditionSwitch::switchTo(*g, *g->screens[0], 2, 2);
        QVERIFY(!result.screen);
        QCOMPARE(g->curIndex, 0);
    }
};

SORVANE_TEST_MAIN(TestEditionSwitch)
#include "tst_editionswitch.moc"
