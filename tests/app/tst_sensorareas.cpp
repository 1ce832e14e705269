/*
 * Exercises how LEDManager handles the current screen's extended I/O pins, module functions,
 * Modbus settings and sensor areas, and how it switches between view editions. addSensor puts a
 * type-11 area holding one sensor item of a chosen kind into a program. Most cases build on it to
 * see how sensor areas change what the manager reports or accepts. init takes a new manager from
 * the shared test support, so each case starts from the default screen.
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
#include "render/LEDImageDrawer.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// Extended inputs, Modbus settings, sensor areas and the view edition of the current screen.
class TestSensorAreas : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;

    KAVScreen *screen() const { return m->currentScreen(); }

    // Creates a 64 x 16 area of type 11 holding one item whose sensor type is kind. It adds the
    // area to the given program, or to the current one when none is given, and returns the item so
    // cases can edit its parameters.
    KAVInfo *addSensor(int kind, KAVProgram *program = nullptr)
    {
        auto *area = new KAVRect(64, 16);
        area->setType(11);
        auto *item = new KAVInfo(11, 2, area);
        item->setSensorType(kind);
        area->infos << item;
        (program ? program : m->currentProgram())->addRect(area);
        return item;
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
    }
    void cleanup() { m.reset(); }

    void pinsAndFunctionsOfTheCard()
    {
        // The part of a pin name after the dot is dropped in the name list: S1.3 becomes S1.
        screen()->extIOPins = "S1.3,S2.2,S3.1,S4.0";
        screen()->extModules = "1,1,1,1,1,1";
        QCOMPARE(m->extendedIOPinName(), QString("S1,S2,S3,S4"));
        // With all six module entries a plain 1, every pin is reported enabled after the
        // semicolon.
        QCOMPARE(m->getIOEnabledPara(), QString("S1,S2,S3,S4;1,1,1,1"));
        QCOMPARE(m->getSupportedFunctionsPara(), QString("1,1,1,1,1,1"));
        screen()->extModules = "1,1.3.2,1.2,1,1,1";
        addSensor(1);
        // Once a kind-1 sensor exists, the first two pins are reported disabled and the third
        // module entry 1.2 is reported as 0, while 1.3.2 stays as it is.
        QCOMPARE(m->getIOEnabledPara(), QString("S1,S2,S3,S4;0,0,1,1"));
        QCOMPARE(m->getSupportedFunctionsPara(), QString("1,1.3.2,0,1,1,1"));
        screen()->extIOPins.clear();
        // With no pins both halves are empty, which leaves only the separating semicolon.
        QCOMPARE(m->getIOEnabledPara(), QString(";"));
    }

    void assignments()
    {
        QSignalSpy io(m.get(), &LEDManager::screenExtentedIOChanged);
        // Assignments come back as key.value pairs joined by commas, with the program function
        // after the semicolon. The expected text lists +0+1 before 0 and holds neither the refused
        // key 1 nor key 2.5.
        m->setScreenExtIO("0", "3-20");
        m->setScreenExtIO("+0+1", "2-1");
        m->setScreenExtIO("1", "a,b"); // would split the stored text: refused
        m->setScreenExtIO("2.5", "x");
        m->setScreenProgramExtFunction("1-0");
        m->getScreenExtIO();
        QCOMPARE(io.last().value(0).toString(), QString("+0+1.2-1,0.3-20;1-0"));
        // Key -1 with an empty value clears every pin assignment but keeps the program function.
        m->setScreenExtIO("-1", "");
        m->getScreenExtIO();
        QCOMPARE(io.last().value(0).toString(), QString(";1-0"));
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        // The second argument of commandResult names the command that was run.
        m->openExtendedIOView();
        QCOMPARE(result.last().value(1).toString(), QString("openExtendedIOView"));
    }

    void modbusSettings()
    {
        QSignalSpy address(m.get(), &LEDManager::modbusSlaveAddressChanged);
        m->setModbusSlaveAddress(1); // the current value: nothing
        QCOMPARE(address.count(), 0);
        m->setModbusSlaveAddress(7);
        QCOMPARE(address.count(), 1);
        QCOMPARE(screen()->modbusSlaveAddress, 7);
        // Baud rate and response time are stored as the text they were given.
        m->setModbusBaudRate("19200");
        m->setModbusSlaveResponseTime("100");
        QCOMPARE(screen()->modbusBaudRate, QString("19200"));
        QCOMPARE(screen()->modbusSlaveResponseTime, QString("100"));
    }

    void sensorAreasOfTheScreen()
    {
        // A new screen has no type-11 area.
        QVERIFY(!m->hasSpecialRect(11));
        addSensor(3);
        // The sensors of the second program count as well, so hasSpecialRect looks across
        // programs. Its optional second argument matches the sensor kind: kind 3 is found, and it
        // sits in the first program.
        m->addProgram();
        addSensor(1);
        addSensor(1);
        QVERIFY(m->hasSpecialRect(11));
        QVERIFY(m->hasSpecialRect(11, 3));
        QVERIFY(!m->hasSpecialRect(11, 5));
        QVERIFY(m->hasSpecialRect(0));
        // Only the two kind-1 sensors are counted; no kind-2 sensor was added.
        QCOMPARE(m->sensorRectCount(1), 2);
        QCOMPARE(m->sensorRectCount(2), 0);
    }

    void counterActionValues()
    {
        KAVInfo *counter = addSensor(1);
        QStringList c = counter->sensorClassList();
        c[8] = "1";
        c[4] = "2.5";
        c[2] = "1.5";
        c[3] = "9";
        c[10] = "0";
        QVERIFY(counter->setSensorPara(c.join(KAVResource::instance()->sensorParaSeparator())));
        // With 1 in position 8, 2.5 in position 4 gives 25 and 1.5 in position 2 gives 15. The
        // value is the text scaled by ten to the number of decimals, and the last argument picks
        // position 4 (0) or position 2 (1).
        QCOMPARE(m->sensorActionPara(1, 0, 0), QString("25"));
        QCOMPARE(m->sensorActionPara(1, 0, 1), QString("15"));
        QCOMPARE(m->sensorActionPara(1, 1, 0), QString()); // no second counter
        addSensor(2);
        QCOMPARE(m->sensorActionPara(2, 0, 0), QString()); // a stopwatch gives nothing
        // A negative counter index gives nothing either.
        QCOMPARE(m->sensorActionPara(1, -1, 0), QString());
    }

    void counterValuesAreExact_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("value");
        // A decimal such as 0.29 is not exact as a double, so 0.29 times 100 comes out just below
        // 29. These rows expect the exact digits: 29, 435, 113 and -115.
        QTest::newRow("0.29") << "2" << "0.29" << "29";
        QTest::newRow("4.35") << "2" << "4.35" << "435";
        QTest::newRow("1.13") << "2" << "1.13" << "113";
        QTest::newRow("-1.15") << "2" << "-1.15" << "-115";
        // Digits past the decimal count are cut off, not rounded: 2.59 with one decimal gives 25.
        QTest::newRow("digits past the decimals") << "1" << "2.59" << "25";
        // Anything that does not fit a 32-bit signed counter, or is not a number, gives an empty
        // text; 2147483647 is the largest value accepted.
        QTest::newRow("1e300 does not fit") << "0" << "1e300" << "";
        QTest::newRow("beyond the counter") << "0" << "2147483648" << "";
        QTest::newRow("the counter's largest") << "0" << "2147483647" << "2147483647";
        QTest::newRow("not a number") << "0" << "abc" << "";
    }
    void counterValuesAreExact()
    {
        QFETCH(QString, decimals);
        QFETCH(QString, step);
        QFETCH(QString, value);
        KAVInfo *counter = addSensor(1);
        QStringList c = counter->sensorClassList();
        c[8] = decimals;
        c[4] = step;
        QVERIFY(counter->setSensorPara(c.join(KAVResource::instance()->sensorParaSeparator())));
        QCOMPARE(m->sensorActionPara(1, 0, 0), value);
    }

    void levelTextsTheAreaCannotHoldAreRefused()
    {
        m->setMainViewEdition(2);
        KAVInfo *item = addSensor(3);
        // as narrow as the sensor's content, as the layout engine measures it
        LEDImageDrawer measure(false);
        measure.calculateLayout(item, 0, 0, 0);
        QVERIFY(measure.contentWidth() > 0);
        // Setting the screen width to the measured content width leaves the area no spare room, so
        // any longer text or added border makes the item stop fitting.
        m->setScreenWidth(measure.contentWidth());
        KAVProgram *program = m->currentProgram();
        for (int s = 0; s < KAVProgram::kMaxRects; ++s)
            if (program->rects[s] && program->rects[s]->infos.value(0) == item)
                m->setShowRectIndex(s);
        QCOMPARE(m->currentInfo(), item);
        // A known text is stored first, so the refused changes below can be compared against it.
        item->setSelfDefinedPara("1,0,0,10,low");
        // a border the area has no room for: whatever the text, the item no longer fits
        m->currentRect()->geometry = QRect(0, 0, screen()->width(), screen()->height());
        m->currentRect()->lacePara = "lace-lace/01001004.bmp-1-2";
        QVERIFY(m->laceHeight(m->currentRect()->lacePara) > 0);
        const QRect before = m->currentRect()->geometry;
        QSignalSpy outOfArea(m.get(), &LEDManager::infoOutofArea);
        QSignalSpy para(m.get(), &LEDManager::infoSensorParaChanged);
        QSignalSpy width(m.get(), &LEDManager::rectWidthChanged);
        // A 300-character text is refused. The item keeps its old text, infoOutofArea and
        // infoSensorParaChanged each fire once, and the area width is left alone.
        m->setSensorSelfDefinedString("1,0,0,10," + QString(300, 'W'));
        QCOMPARE(item->selfDefinedPara(), QString("1,0,0,10,low"));
        QCOMPARE(outOfArea.count(), 1);
        QCOMPARE(para.count(), 1);
        QCOMPARE(width.count(), 0);
        // Changing the type is refused in the same way: the type stays 0, a second out-of-area
        // signal fires and the geometry is unchanged.
        m->setSensorSelfDefinedType(2);
        QCOMPARE(item->selfDefinedType(), 0);
        QCOMPARE(outOfArea.count(), 2);
        QCOMPARE(m->currentRect()->geometry, before);
        // with room again the text is kept and the area announced
        m->currentRect()->lacePara = "0-0-0-0";
        m->setSensorSelfDefinedString("1,0,0,10,high");
        QCOMPARE(item->selfDefinedPara(), QString("1,0,0,10,high"));
        QCOMPARE(outOfArea.count(), 2);
        // Accepted now: no new out-of-area signal, and rectWidthChanged fires once.
        QCOMPARE(width.count(), 1);
    }

    void sensorColours()
    {
        KAVInfo *item = addSensor(0);
        // This only picks the last slot; the loop below then selects the slot that really holds
        // the new item.
        m->setShowRectIndex(m->currentProgram()->rectCount() - 1);
        for (int s = 0; s < 8; ++s)
            if (m->currentProgram()->rects[s] && m->currentProgram()->rects[s]->infos.value(0) == item)
                m->setShowRectIndex(s);
        QCOMPARE(m->currentInfo(), item);
        const QStringList before = item->sensorClassList();
        // An index of 100 + n writes the colour to position n of the sensor list, so 101 sets
        // position 1.
        m->setSensorColor(100 + 1, "#00ff00");
        QCOMPARE(item->sensorClassList().value(1), QString("#00ff00"));
        m->setSensorColor(100 + 500, "#00ff00"); // past the list: nothing
        m->setSensorColor(101, "#00ff00-K)P(V-x"); // a separator: refused
        QCOMPARE(item->sensorClassList().size(), before.size());
    }

    void editionSwitchAndBack()
    {
        m->setMainViewEdition(1);
        m->setScreenWidth(200);
        m->setScreenHeight(48);
        KAVScreen *simple = screen();
        // Both texts are taken before the switch, so the simple screen can be compared with itself
        // afterwards.
        const QString para = simple->paraString(false);
        const QString programs = simple->programs.first()->paraString();
        QSignalSpy edition(m.get(), &LEDManager::mainViewEditionChanged);
        m->setMainViewEdition(2);
        // Edition 2 selects a different screen object in the same group, with the same parameter
        // text. The group's index becomes 2 for single colour or 3 for full colour.
        QVERIFY(screen() != simple);
        QCOMPARE(screen()->mainViewEdition, 2);
        QCOMPARE(screen()->paraString(false), para);
        QCOMPARE(m->screenGroups().first()->curIndex, 2 + (simple->isFullColor() ? 1 : 0));
        m->setMainViewEdition(1);
        // Switching back returns the very same simple screen, with its parameters and first
        // program unchanged.
        QCOMPARE(screen(), simple);
        QCOMPARE(simple->paraString(false), para);
        QCOMPARE(simple->programs.first()->paraString(), programs);
        edition.clear();
        m->setMainViewEdition(1);
        QCOMPARE(edition.count(), 1); // same value: only the signal
    }

    // An entry read from a file can hold a screen that never had a program.
    void editionSwitchToAScreenWithoutPrograms()
    {
        m->setMainViewEdition(1);
        const ScreenGroup *group = m->screenGroups().at(m->currentScreenIndex());
        // The professional screen of the group sits at index 2 or 3 depending on colour, as the
        // previous case shows; emptying its programs mimics an entry read from a file.
        KAVScreen *professional = group->screens[2 + (screen()->isFullColor() ? 1 : 0)];
        professional->clearPrograms();
        m->setMainViewEdition(2);
        QCOMPARE(screen(), professional);
        // After the switch the manager is expected to have given the empty screen one program,
        // with a current area and item, so editing can go on.
        QCOMPARE(m->programCount(), 1);
        QVERIFY(m->currentProgram());
        QCOMPARE(m->currentProgram(), professional->programs.first());
        QVERIFY(m->currentRect());
        QVERIFY(m->currentInfo());
        QVERIFY(m->addRect(0)); // editing works on it
    }
};

SORVANE_NETWORK_TEST_MAIN(TestSensorAreas)
#include "tst_sensorareas.moc"
