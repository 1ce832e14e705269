/*
 * Checks KAVPalette's colour lists against a copy of the built-in full-colour list spelled out in
 * this file. colours takes a colour type (0 single, 1 dual, 2 full), an area type and a
 * comma-separated string of user colours. Single colour gives red only. Dual colour gives three
 * colours, with random added for area types 0 and 7. Full colour gives the built-in list, then the
 * user colours, then a trailing +.
 */
#include "model/KAVPalette.h"
#include "support/TestSupport.h"

// The built-in full-colour list, written out here on its own so that a slip in the
// program's copy (an entry dropped, two swapped) shows.
static const char *const kFullColours =
    "#ff0000,#00ff00,#ffff00,#0000ff,#00ffff,#ff00ff,#ffffff,none,more,#ff2000,#ff6000,#ff9f00,"
    "#ffdf00,#dfff00,#9fff00,#60ff00,#20bf00,#00ff20,#00ff60,#00ff9f,#00ffdf,#00dfff,#009fff,"
    "#0060ff,#0020bf,#2000ff,#6000ff,#9f00ff,#df00ff,#ff00df,#ff009f,#ff0060,#bf0020,#bf5040,"
    "#bf8f40,#afbf40,#70bf40,#40bf50,#40bf8f,#40afbf,#4070bf,#5040bf,#8f40bf,#bf40af,#bf4070,"
    "#c8c8c8,#9f9f9f,#606060";

// The colours the pickers offer, by colour type and area.
class TestPalette : public QObject
{
    Q_OBJECT

    static QStringList full() { return QString(kFullColours).split(','); }

private slots:
    void builtInList()
    {
        // The list has 48 entries; index 7 is none, which text areas replace.
        QCOMPARE(full().size(), 48);
        QCOMPARE(KAVPalette::fullColourEntries(), full());
    }

    void byColourTypeAndArea_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("areaType");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("expected");

        const QStringList dual{"#ff0000", "#00ff00", "#ffff00"};
        QStringList textFull = full();
        // Caption and animation areas (types 0 and 7) get random at index 7 in place of none.
        textFull[7] = "random";
        // Other area types, and no area at all, keep none and get black appended after the
        // built-in list.
        const QStringList otherFull = full() << "#000000";

        QTest::newRow("single, caption") << 0 << 0 << "#123456" << QStringList{"#ff0000"};
        QTest::newRow("single, no area") << 0 << -1 << "" << QStringList{"#ff0000"};
        QTest::newRow("dual, picture") << 1 << 1 << "" << dual;
        QTest::newRow("dual, caption") << 1 << 0 << "" << (QStringList(dual) << "random");
        QTest::newRow("dual, animation") << 1 << 7 << "#123456" << (QStringList(dual) << "random");
        QTest::newRow("dual, no area") << 1 << -1 << "" << dual;
        QTest::newRow("full, caption") << 2 << 0 << "" << (QStringList(textFull) << "+");
        QTest::newRow("full, animation, user")
            << 2 << 7 << "#123456" << (QStringList(textFull) << "#123456" << "+");
        QTest::newRow("full, picture, two users")
            << 2 << 1 << "#123456,#abcdef" << (QStringList(otherFull) << "#123456" << "#abcdef" << "+");
        QTest::newRow("full, sensor") << 2 << 11 << "" << (QStringList(otherFull) << "+");
        QTest::newRow("full, no area") << 2 << -1 << "" << (QStringList(otherFull) << "+");
        // Empty names in the user string are dropped, so the leading, doubled and trailing commas
        // add nothing.
        QTest::newRow("full, empty names skipped")
            << 2 << 0 << ",#123456,," << (QStringList(textFull) << "#123456" << "+");
        // Colour types outside 0 to 2 give an empty list, whatever the area or the user colours.
        QTest::newRow("unknown colour type") << 3 << 0 << "#123456" << QStringList{};
        QTest::newRow("negative colour type") << -1 << 0 << "" << QStringList{};
    }
    void byColourTypeAndArea()
    {
        QFETCH(int, colourType);
        QFETCH(int, areaType);
        QFETCH(QString, user);
        QFETCH(QStringList, expected);
        QCOMPARE(KAVPalette::colours(colourType, areaType, user), expected);
    }

    // The built-in list is shared: one caller's "random" must not reach the next.
    void listIsNotChangedByUse()
    {
        // Asking for a caption list first must leave index 7 as none, both in the stored list and
        // in a later picture-area list.
        KAVPalette::colours(2, 0, "#123456");
        QCOMPARE(KAVPalette::fullColourEntries().at(7), QString("none"));
        QCOMPARE(KAVPalette::colours(2, 1, "").at(7), QString("none"));
    }
};

SORVANE_TEST_MAIN(TestPalette)
#include "tst_palette.moc"
