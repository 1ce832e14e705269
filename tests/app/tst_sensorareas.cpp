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

// Extended inputs, Modbus settings, sensor areas and the view edition of the current screen.
class TestSensorAreas : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;

    KAVScreen *screen() const { return m->currentScreen(); }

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
        QSettings().clear();
        QSettings().setValue("isAgreeStateMent", 1);
        QFile::remove(KAVPaths::appFile("default.prjg")); // every case starts from a new project
        m.reset(new LEDManager(qobject_cast<QApplication *>(qApp), &engine, 2));
    }
    void cleanup() { m.reset(); }

    void pinsAndFunctionsOfTheCard()
    {
        screen()->extIOPins = "S1.3,S2.2,S3.1,S4.0";
        screen()->extModules = "1,1,1,1,1,1";
        QCOMPARE(m->extendedIOPinName(), QString("S1,S2,S3,S4"));
        QCOMPARE(m->getIOEnabledPara(), QString("S1,S2,S3,S4;1,1,1,1"));
        QCOMPARE(m->getSupportedFunctionsPara(), QString("1,1,1,1,1,1"));
        screen()->extModules = "1,1.3.2,1.2,1,1,1";
        addSensor(1);
        QCOMPARE(m->getIOEnabledPara(), QString("S1,S2,S3,S4;0,0,1,1"));
        QCOMPARE(m->getSupportedFunctionsPara(), QString("1,1.3.2,0,1,1,1"));
        screen()->extIOPins.clear();
        QCOMPARE(m->getIOEnabledPara(), QString(";"));
    }

    void assignments()
    {
        QSignalSpy io(m.get(), &LEDManager::screenExtentedIOChanged);
        m->setScreenExtIO("0", "3-20");
        m->setScreenExtIO("+0+1", "2-1");
        m->setScreenExtIO("1", "a,b"); // would split the stored text: refused
        m->setScreenExtIO("2.5", "x");
        m->setScreenProgramExtFunction("1-0");
        m->getScreenExtIO();
        QCOMPARE(io.last().value(0).toString(), QString("+0+1.2-1,0.3-20;1-0"));
        m->setScreenExtIO("-1", "");
        m->getScreenExtIO();
        QCOMPARE(io.last().value(0).toString(), QString(";1-0"));
        QSignalSpy result(m.get(), &LEDManager::commandResult);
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
        m->setModbusBaudRate("19200");
        m->setModbusSlaveResponseTime("100");
        QCOMPARE(screen()->modbusBaudRate, QString("19200"));
        QCOMPARE(screen()->modbusSlaveResponseTime, QString("100"));
    }

    void sensorAreasOfTheScreen()
    {
        QVERIFY(!m->hasSpecialRect(11));
        addSensor(3);
        m->addProgram();
        addSensor(1);
        addSensor(1);
        QVERIFY(m->hasSpecialRect(11));
        QVERIFY(m->hasSpecialRect(11, 3));
        QVERIFY(!m->hasSpecialRect(11, 5));
        QVERIFY(m->hasSpecialRect(0));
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
        QCOMPARE(m->sensorActionPara(1, 0, 0), QString("25"));
        QCOMPARE(m->sensorActionPara(1, 0, 1), QString("15"));
        QCOMPARE(m->sensorActionPara(1, 1, 0), QString()); // no second counter
        addSensor(2);
        QCOMPARE(m->sensorActionPara(2, 0, 0), QString()); // a stopwatch gives nothing
        QCOMPARE(m->sensorActionPara(1, -1, 0), QString());
    }

    void sensorColours()
    {
        KAVInfo *item = addSensor(0);
        m->setShowRectIndex(m->currentProgram()->rectCount() - 1);
        for (int s = 0; s < 8; ++s)
            if (m->currentProgram()->rects[s] && m->currentProgram()->rects[s]->infos.value(0) == item)
                m->setShowRectIndex(s);
        QCOMPARE(m->currentInfo(), item);
        const QStringList before = item->sensorClassList();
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
        const QString para = simple->paraString(false);
        const QString programs = simple->programs.first()->paraString();
        QSignalSpy edition(m.get(), &LEDManager::mainViewEditionChanged);
        m->setMainViewEdition(2);
        QVERIFY(screen() != simple);
        QCOMPARE(screen()->mainViewEdition, 2);
        QCOMPARE(screen()->paraString(false), para);
        QCOMPARE(m->screenGroups().first()->curIndex, 2 + (simple->isFullColor() ? 1 : 0));
        m->setMainViewEdition(1);
        QCOMPARE(screen(), simple);
        QCOMPARE(simple->paraString(false), para);
        QCOMPARE(simple->programs.first()->paraString(), programs);
        edition.clear();
        m->setMainViewEdition(1);
        QCOMPARE(edition.count(), 1); // same value: only the signal
    }
};

SORVANE_NETWORK_TEST_MAIN(TestSensorAreas)
#include "tst_sensorareas.moc"
