/*
 * Tests the static queries of KAVSensorAreas. They cover the sensor kinds a screen's areas hold
 * and their order, whether an area of a type and kind exists, and the nth sensor item of a kind.
 * They also cover the value a counter action sends and the change of one colour inside an entry
 * list. addSensor builds a type-11 area with one sensor item and adds it to a program, and
 * counter() builds counter entries with chosen decimals, step, range and direction.
 */
#include <limits>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorAreas.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

// This lets std::optional<qint64> be a QTest data column, with an empty optional marking a refused
// value.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const std::optional<qint64> refused;

// A counter's class list as the sensor page stores it, with some entries replaced.
QStringList counter(int decimals, const QString &step, const QString &low = "0",
                    const QString &high = "999", const QString &direction = "0")
{
    // These are the kind-1 defaults. Entry 8 holds the decimals, 4 the step, 2 and 3 the range
    // ends, and 10 the direction.
    QStringList c{"Counter", "#ff0000", "0", "999", "1", "1", "2", "3", "0", "", "0", "0", "4"};
    c[8] = QString::number(decimals);
    c[4] = step;
    c[2] = low;
    c[3] = high;
    c[10] = direction;
    return c;
}

} // namespace

// Questions about the sensor areas of a screen, counter action values and sensor colours.
class TestSensorAreas : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

    static KAVInfo *addSensor(KAVProgram *program, int kind)
    {
        // The item is parented to the area and listed in its infos before the area goes to the
        // program.
        auto *area = new KAVRect(64, 16);
        area->setType(11);
        auto *item = new KAVInfo(11, 2, area);
        item->setSensorType(kind);
        area->infos << item;
        program->addRect(area);
        return item;
    }

private slots:
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void areasOfTheScreen()
    {
        KAVScreen screen(catalogue, 2, false, -1, 320, 32);
        QCOMPARE(KAVSensorAreas::kinds(&screen), QList<int>());
        QVERIFY(!KAVSensorAreas::hasArea(&screen, 11));
        auto *p0 = new KAVProgram(&screen);
        auto *p1 = new KAVProgram(&screen);
        screen.programs << p0 << p1;
        auto *caption = new KAVRect(64, 16);
        caption->infos << new KAVInfo(0, 2, caption);
        p0->addRect(caption);
        KAVInfo *modbus = addSensor(p0, 3);
        auto *empty = new KAVRect(64, 16); // a sensor area without an item counts nowhere
        empty->setType(11);
        p0->addRect(empty);
        KAVInfo *first = addSensor(p1, 1);
        KAVInfo *second = addSensor(p1, 1);
        // kinds lists one kind per sensor item, in program order and then area order. It skips the
        // caption and the type-11 area that has no item.
        QCOMPARE(KAVSensorAreas::kinds(&screen), QList<int>({3, 1, 1}));
        QVERIFY(KAVSensorAreas::hasArea(&screen, 11));
        QVERIFY(KAVSensorAreas::hasArea(&screen, 11, 3));
        QVERIFY(!KAVSensorAreas::hasArea(&screen, 11, 5));
        QVERIFY(KAVSensorAreas::hasArea(&screen, 0));
        QVERIFY(KAVSensorAreas::hasArea(&screen, 0, 5)); // the kind matters for sensors only
        QVERIFY(!KAVSensorAreas::hasArea(&screen, 3));
        // nthItem counts the items of a kind across all programs from 0. An index past the last or
        // negative, an absent kind, or a null screen gives nullptr.
        QCOMPARE(KAVSensorAreas::nthItem(&screen, 1, 0), first);
        QCOMPARE(KAVSensorAreas::nthItem(&screen, 1, 1), second);
        QCOMPARE(KAVSensorAreas::nthItem(&screen, 1, 2), nullptr);
        QCOMPARE(KAVSensorAreas::nthItem(&screen, 1, -1), nullptr);
        QCOMPARE(KAVSensorAreas::nthItem(&screen, 3, 0), modbus);
        QCOMPARE(KAVSensorAreas::nthItem(&screen, 2, 0), nullptr);
        QCOMPARE(KAVSensorAreas::nthItem(nullptr, 1, 0), nullptr);
        QVERIFY(!KAVSensorAreas::hasArea(nullptr, 11));
    }

    void counterActionValue_data()
    {
        QTest::addColumn<QStringList>("classList");
        QTest::addColumn<int>("paraType");
        QTest::addColumn<std::optional<qint64>>("expected");
        // paraType 0 asks for the step and 1 for the starting value, each scaled by ten to the
        // power of the decimals. Extra digits are cut: 1.19 with one decimal gives 11, yet 0.29
        // with two gives exactly 29. Counting up starts at the smaller range end and counting down
        // at the larger, in either entry order; -2.5 and -7.25 with two decimals give -725 up and
        // -250 down. Both ends must be numbers that fit in qint32.
        QTest::newRow("step 2.5, one decimal") << counter(1, "2.5") << 0 << std::optional<qint64>(25);
        QTest::newRow("step 0.29") << counter(2, "0.29") << 0 << std::optional<qint64>(29);
        QTest::newRow("step 4.35") << counter(2, "4.35") << 0 << std::optional<qint64>(435);
        QTest::newRow("step 1.13") << counter(2, "1.13") << 0 << std::optional<qint64>(113);
        QTest::newRow("step past the decimals") << counter(1, "1.19") << 0 << std::optional<qint64>(11);
        QTest::newRow("step 1e300") << counter(0, "1e300") << 0 << refused;
        QTest::newRow("step not a number") << counter(0, "abc") << 0 << refused;
        QTest::newRow("start counting up") << counter(1, "1", "1.5", "9", "0") << 1 << std::optional<qint64>(15);
        QTest::newRow("start counting down") << counter(1, "1", "1.5", "9", "1") << 1 << std::optional<qint64>(90);
        QTest::newRow("range entered backwards") << counter(1, "1", "9", "1.5", "0") << 1 << std::optional<qint64>(15);
        QTest::newRow("negative range up") << counter(2, "1", "-2.5", "-7.25", "0") << 1 << std::optional<qint64>(-725);
        QTest::newRow("negative range down") << counter(2, "1", "-2.5", "-7.25", "1") << 1 << std::optional<qint64>(-250);
        QTest::newRow("start 0.29") << counter(2, "1", "0.29", "4.35", "0") << 1 << std::optional<qint64>(29);
        QTest::newRow("other end refused") << counter(0, "1", "0", "1e300", "0") << 1 << refused;
        // the controller's counter is a signed 32-bit number
        QTest::newRow("32-bit max") << counter(0, "2147483647") << 0 << std::optional<qint64>(2147483647);
        QTest::newRow("32-bit max + 1") << counter(0, "2147483648") << 0 << refused;
        QTest::newRow("32-bit min") << counter(0, "1", "-2147483648", "0", "0") << 1
                                    << std::optional<qint64>(std::numeric_limits<qint32>::min());
        QTest::newRow("32-bit min - 1") << counter(0, "1", "-2147483649", "0", "0") << 1 << refused;
        // 21474836.47 with two decimals scales exactly to 2147483647, and one hundredth more is
        // refused.
        QTest::newRow("32-bit max scaled") << counter(2, "21474836.47") << 0 << std::optional<qint64>(2147483647);
        QTest::newRow("32-bit max scaled + 1") << counter(2, "21474836.48") << 0 << refused;
        QTest::newRow("64-bit text") << counter(0, "9223372036854775807") << 0 << refused;
        // the number of decimals is taken as 0..9
        QTest::newRow("twelve decimals are nine") << counter(12, "1") << 0 << std::optional<qint64>(1000000000);
        // Nine decimals scale 3 to 3000000000, past the qint32 maximum. Twelve decimals are taken
        // as nine, so step 1 gives 1000000000.
        QTest::newRow("nine decimals overflow") << counter(9, "3") << 0 << refused;
        // -3 decimals are taken as none, so 2.9 is cut to 2.
        QTest::newRow("negative decimals are none") << counter(-3, "2.9") << 0 << std::optional<qint64>(2);
    }
    void counterActionValue()
    {
        QFETCH(QStringList, classList);
        QFETCH(int, paraType);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(KAVSensorAreas::counterActionValue(classList, paraType), expected);
    }

    void colours_data()
    {
        const QString C = "-K)C(V-";
        // Entry 2 is a class of five items with its colour at item 3. Entry 3 has only three
        // items, so it has no item 3.
        const QStringList entries{"Counter", "#ff0000", "1" + C + "0" + C + "PM2.5" + C + "red" + C + "x",
                                  "2" + C + "1" + C + "short"};
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("tp");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("after");
        // tp 100 + i replaces entry i whole, and tp 200 + i replaces item 3 of entry i + 1, split
        // by C. Any other case returns false and leaves the list unchanged.
        QTest::newRow("plain entry") << entries << 101 << true
                                     << QStringList{"Counter", "#00ff00", entries[2], entries[3]};
        QTest::newRow("first entry") << entries << 100 << true
                                     << QStringList{"#00ff00", "#ff0000", entries[2], entries[3]};
        QTest::newRow("class colour") << entries << 201 << true
                                      << QStringList{"Counter", "#ff0000",
                                                     "1" + C + "0" + C + "PM2.5" + C + "#00ff00" + C + "x",
                                                     entries[3]};
        QTest::newRow("class without colour") << entries << 202 << false << entries;
        QTest::newRow("past the list") << entries << 104 << false << entries;
        QTest::newRow("before the list") << entries << 99 << false << entries;
        QTest::newRow("class past the list") << entries << 203 << false << entries;
    }
    void colours()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, tp);
        QFETCH(bool, taken);
        QFETCH(QStringList, after);
        // setColour edits the list in place and is given the class separator as its last argument.
        QCOMPARE(KAVSensorAreas::setColour(entries, tp, "#00ff00", "-K)C(V-"), taken);
        QCOMPARE(entries, after);
    }
};

SORVANE_TEST_MAIN(TestSensorAreas)
#include "tst_sensorareas.moc"
