/*
 * Tests that KAVSensorLevels::setText and setType keep a new level text or display type only when
 * the fit callback succeeds. Otherwise they restore the old value, the area geometry and the
 * area's minimum size. layout() wires a KAVAreaLayout with no lace height, area type 11 and the
 * measure below. fitToContent on a 128-wide screen then decides each case.
 */
#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorLevels.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

// Self-defined display types and level texts of a sensor item, kept only while the area
// can hold the item. The content is measured by a stand-in: 8 pixels a character of the
// level text plus 16, twice as wide for display type 2.
class TestSensorLevels : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

    static KAVAreaLayout::Layout measure(KAVInfo *item, int, int, int)
    {
        // The width reads the item's current level text and display type, so the area must be
        // measured after the new value is written.
        const int width = (8 * int(item->selfDefinedPara().size()) + 16) * (item->selfDefinedType() == 2 ? 2 : 1);
        return {QSize(width, 16), QSize(width, 16)};
    }

    static KAVAreaLayout layout()
    {
        KAVAreaLayout::Services services;
        services.laceHeight = [](const QString &) { return 0; };
        services.measure = measure;
        services.currentAreaType = [] { return 11; };
        return KAVAreaLayout(services);
    }

private slots:
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void levelTexts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("kept");
        QTest::newRow("short") << 3 << true;
        // 14 characters give 8 * 14 + 16 = 128, the whole screen width. 15 characters give 136,
        // which does not fit.
        QTest::newRow("as wide as the screen") << 14 << true;
        QTest::newRow("one character too many") << 15 << false;
        QTest::newRow("far too long") << 400 << false;
    }
    void levelTexts()
    {
        QFETCH(int, length);
        QFETCH(bool, kept);
        const KAVAreaLayout areas = layout();
        KAVScreen screen(catalogue, 2, false, -1, 128, 32);
        KAVProgram program;
        auto *area = new KAVRect(40, 16);
        area->setType(11);
        area->geometry = QRect(10, 0, 40, 16);
        auto *item = new KAVInfo(11, 2, area);
        item->setSensorType(3); // Modbus: one level text
        item->setSelfDefinedPara("ab");
        area->infos << item;
        program.addRect(area);
        const QSize minimum = area->minSize;
        const QString text(length, QLatin1Char('x'));
        // setText must store the text before calling the callback, because measure reads it from
        // the item. A false result rolls back text, geometry and minimum size.
        const bool result = KAVSensorLevels::setText(item, text, -1, [&] {
            return areas.fitToContent(&screen, &program, area, item);
        });
        QCOMPARE(result, kept);
        if (kept) {
            QCOMPARE(item->selfDefinedPara(), text);
            // The area is widened to the measured content.
            QCOMPARE(area->geometry.width(), 8 * length + 16);
            QVERIFY(area->geometry.right() < 128); // moved back inside the screen
        } else {
            QCOMPARE(item->selfDefinedPara(), QString("ab"));
            QCOMPARE(area->geometry, QRect(10, 0, 40, 16));
            QCOMPARE(area->minSize, minimum);
        }
    }

    void displayTypes()
    {
        const KAVAreaLayout areas = layout();
        KAVScreen screen(catalogue, 2, false, -1, 128, 32);
        KAVProgram program;
        auto *area = new KAVRect(40, 16);
        area->setType(11);
        auto *item = new KAVInfo(11, 2, area);
        item->setSensorType(3);
        item->setSelfDefinedPara(QString(6, 'x')); // 64 wide, 128 with type 2
        area->infos << item;
        program.addRect(area);
        const auto fits = [&] { return areas.fitToContent(&screen, &program, area, item); };
        // At type 2 the six characters reach exactly the screen width, so the type is kept and the
        // area is widened to it.
        QVERIFY(KAVSensorLevels::setType(item, 2, -1, fits));
        QCOMPARE(item->selfDefinedType(), 2);
        QCOMPARE(area->geometry.width(), 128);
        item->setSelfDefinedType(0);
        item->setSelfDefinedPara(QString(7, 'x')); // 72 wide, 144 with type 2
        // At type 2 the seven characters are wider than the screen, so the change is refused and
        // type 0 stays.
        QVERIFY(!KAVSensorLevels::setType(item, 2, -1, fits));
        QCOMPARE(item->selfDefinedType(), 0);
        // a refused value leaves the rest of the item's parameter as it was
        const QString para = item->sensorPara();
        // Fifty characters need 416 pixels even at type 0, so this text is refused too.
        QVERIFY(!KAVSensorLevels::setText(item, QString(50, 'y'), -1, fits));
        QCOMPARE(item->sensorPara(), para);
    }
};

SORVANE_TEST_MAIN(TestSensorLevels)
#include "tst_sensorlevels.moc"
