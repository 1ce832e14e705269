/*
 * Checks the static helpers used when a screen is added to the screen list, and
 * ScreenGroup::ensureProgram, against KAVScreen objects built over one KAVSettings made in
 * initTestCase. A slot number encodes edition and colour together as slot = (edition − 1) × 2 +
 * full colour, so slots 0 to 3 are simple single, simple full, professional single and
 * professional full. slotInUse maps a screen to its slot, and shapeOf builds the starting shape
 * for a slot. uniqueName appends letters until a name is free. ensureProgram fills an empty
 * program with one caption area over the whole screen and leaves filled programs as they are.
 */
#include "model/KAVInfo.h"
#include "model/KAVNewScreen.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "model/ScreenGroup.h"
#include "support/TestSupport.h"

// A new entry of the screen list: the screen in use, what each screen starts as, the
// entry's name and what a screen holds before it is edited.
class TestNewScreen : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

private slots:
    // Parented to the test object, so the catalogue outlives every test function and is freed
    // along with the test object.
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void slotInUse_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<bool>("fullColor");
        QTest::addColumn<int>("slot");
        QTest::newRow("simple single") << 1 << false << 0;
        QTest::newRow("simple full") << 1 << true << 1;
        QTest::newRow("professional single") << 2 << false << 2;
        QTest::newRow("professional full") << 2 << true << 3;
        // Edition 0 maps to the professional slots, so full colour gives slot 3.
        QTest::newRow("edition 0 counts as professional") << 0 << true << 3;
    }
    void slotInUse()
    {
        QFETCH(int, edition);
        QFETCH(bool, fullColor);
        QFETCH(int, slot);
        // The arguments are catalogue, edition, full colour, scan number (−1 here), width and
        // height; the edition is then overwritten from the row.
        KAVScreen current(catalogue, 1, fullColor, -1, 64, 32);
        current.mainViewEdition = edition;
        QCOMPARE(KAVNewScreen::slotInUse(&current), slot);
    }

    void slotInUseOfTheFirstEntry()
    {
        // With no current screen, the first entry starts at slot 2, professional single colour.
        QCOMPARE(KAVNewScreen::slotInUse(nullptr), 2);
    }

    void shapes()
    {
        // A professional full-colour screen, so it occupies slot 3.
        KAVScreen current(catalogue, 2, true, -1, 192, 96);
        const int scan = current.scanNumber();
        for (int slot = 0; slot < 4; ++slot) {
            // Only slot 3, the one this screen occupies, takes the current screen's scan number
            // and its 192 × 96 size. The other slots get scan −1 and 320 × 32.
            const KAVNewScreen::Shape s = KAVNewScreen::shapeOf(slot, 3, &current);
            QCOMPARE(s.edition, slot / 2 + 1);
            QCOMPARE(s.fullColor, slot % 2 == 1);
            if (slot == 3) {
                QCOMPARE(s.scanNumber, scan);
                QCOMPARE(QSize(s.width, s.height), QSize(192, 96));
            } else {
                QCOMPARE(s.scanNumber, -1);
                QCOMPARE(QSize(s.width, s.height), QSize(320, 32));
            }
        }
        // With no screen, the default shape is used even though the slot equals the second
        // argument.
        const KAVNewScreen::Shape first = KAVNewScreen::shapeOf(2, 2, nullptr);
        QCOMPARE(first.scanNumber, -1);
        QCOMPARE(QSize(first.width, first.height), QSize(320, 32));
    }

    void names_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        QTest::newRow("free") << QStringList{"Display0", "Display1"} << "Display2";
        QTest::newRow("taken") << QStringList{"Display2"} << "Display2A";
        QTest::newRow("taken twice") << QStringList{"Display2", "Display2A"} << "Display2AA";
        // The order of the taken list does not matter: Display2A listed before Display2 still
        // yields Display2AA.
        QTest::newRow("later entry first") << QStringList{"Display2A", "x", "Display2"} << "Display2AA";
        // Only the exact base name counts as taken.
        QTest::newRow("only the longer one taken") << QStringList{"Display2A"} << "Display2";
        QTest::newRow("no entries") << QStringList{} << "Display2";
    }
    void names()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        QCOMPARE(KAVNewScreen::uniqueName("Display2", taken), name);
    }

    void fillAnEmptyScreen_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("layout");
        QTest::newRow("simple single") << 0 << 0;
        QTest::newRow("simple full") << 1 << 0;
        QTest::newRow("professional single") << 2 << -1;
        QTest::newRow("professional full") << 3 << -1;
    }
    void fillAnEmptyScreen()
    {
        QFETCH(int, slot);
        QFETCH(int, layout);
        // slot / 2 + 1 gives the edition and slot % 2 the full-colour flag, inverting the slot
        // formula.
        KAVScreen screen(catalogue, slot / 2 + 1, slot % 2, -1, 96, 48);
        // The screen starts with no programs, so ensureProgram creates one. It holds one type-0
        // area over the whole 96 × 48 screen, with one type-0 item. LayoutIndex is 0 for the
        // simple edition and −1 for professional.
        ScreenGroup::ensureProgram(&screen, 12);
        QCOMPARE(screen.programs.size(), 1);
        KAVProgram *p = screen.programs.first();
        QCOMPARE(p->LayoutIndex, layout);
        QCOMPARE(p->rectCount(), 1);
        QCOMPARE(p->firstRect()->geometry, QRect(0, 0, 96, 48));
        QCOMPARE(p->firstRect()->type(), 0);
        QCOMPARE(p->firstRect()->infos.size(), 1);
        QCOMPARE(p->firstRect()->infos.first()->type(), 0);
        // paraString serves as a snapshot of the program, showing that the second call changes
        // nothing.
        const QString text = p->paraString();
        ScreenGroup::ensureProgram(&screen, 12); // a filled screen stays as it is
        QCOMPARE(screen.programs.size(), 1);
        QCOMPARE(p->paraString(), text);
        QCOMPARE(p->firstRect()->infos.size(), 1);
    }

    void fillKeepsWhatIsThere()
    {
        KAVScreen screen(catalogue, 1, false, -1, 96, 48);
        // Parented to the screen; the picture area is handed to the program through addRect.
        auto *chosen = new KAVProgram(&screen);
        chosen->LayoutIndex = 5;
        auto *picture = new KAVRect(20, 10);
        picture->setType(1);
        chosen->addRect(picture);
        screen.programs << chosen;
        // The program already has an area, so it keeps its layout and its single type-1 area, and
        // nothing is added to that area.
        ScreenGroup::ensureProgram(&screen, 2);
        QCOMPARE(screen.programs.size(), 1);
        QCOMPARE(chosen->LayoutIndex, 5);
        QCOMPARE(chosen->rectCount(), 1);
        QVERIFY(picture->infos.isEmpty()); // a picture area gets no caption item

        auto *empty = new KAVProgram(&screen);
        screen.programs.prepend(empty);
        // An empty program placed first gets the default caption area, while the chosen program
        // stays as it was.
        ScreenGroup::ensureProgram(&screen, 2);
        QCOMPARE(empty->rectCount(), 1);
        QCOMPARE(empty->firstRect()->geometry, QRect(0, 0, 96, 48));
        QCOMPARE(empty->firstRect()->infos.first()->type(), 0);
    }
};

SORVANE_TEST_MAIN(TestNewScreen)
#include "tst_newscreen.moc"
