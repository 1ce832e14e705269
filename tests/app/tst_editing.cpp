/*
 * Tests of the editing state that LEDManager keeps for QML: its screens, programs, areas and
 * items, and the chain of change signals a refresh sends. Each slot gets a manager built by
 * testsupport::freshManager in init, and cleanup destroys it before the next slot starts. Most
 * checks attach a SignalRecorder or QSignalSpy before calling the manager, so only that call's
 * signals are seen. The results are compared in order against the three level lists below, or
 * against lists built in the data functions. The tests then change the model directly, or through
 * the setters QML uses, and read back geometry, counts, parameter strings and commandResult
 * messages.
 */
#include <QDate>
#include <QQmlApplicationEngine>
#include <QSignalSpy>

#include "model/KAVScreenHandles.h"
#include "app/LEDManager.h"
#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "support/SignalRecorder.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// The screen level of the refresh chain, as refreshScreen emits it. It is compared as an exact
// prefix of the recorded names, so adding, dropping or moving an emit breaks the test.
// screenSMSPChanged is listed twice because it is emitted twice.
static const QStringList kScreenSignals = {
    "allCardChanged", "allScanTypeChanged", "allScanDescChanged", "screenCurrentScanDescChanged",
    "allWorkModeChanged", "screenCardChanged", "scanTypeIndexChanged", "screenScanChanged",
    "screenWorkModeChanged", "screenCanBothChanged", "screenOEChanged", "screenDataPolarityChanged",
    "screenScanPerWidthChanged", "screenScanPerHeightChanged", "screenColorWayChanged",
    "screenQHXYChanged", "screenHHXYChanged", "screenSMSPChanged", "screenSettingLockChanged",
    "screenWidthChanged", "screenHeightChanged", "programIndexChanged", "programCountChanged",
    "screenRotateChanged", "colorTypeChanged", "colorCountChanged", "showColorsChanged",
    "screenUseBKXCZChanged", "needReCalcViewHeight", "screenSMSPChanged", "mainViewEditionChanged",
    "currentScreenIndexChanged", "currentScreenNameChanged", "showClientByGroupChanged",
    "extendedFunctionEnabledChanged", "extendedIOEnabledChanged", "cpStatusChanged"};

// The program level, which directly follows the screen level in the chain.
static const QStringList kProgramSignals = {
    "programIndexChanged", "programLaceParaChanged", "programPlayModeChanged",
    "programPlayModeParaChanged", "programBKParaChanged", "rectCountChanged",
    "programResourceTypeStringChanged"};

// The area level, emitted right after rectIndexChanged. Its first entry, refreshRect, is left out
// where the panels are counted once, because refreshRect is counted per slot there.
static const QStringList kAreaSignals = {
    "refreshRect", "rectTypeChanged", "rectLaceParaChanged", "rectBKParaChanged",
    "rectXCZParaChanged", "rectMinWidthChanged", "rectMinHeightChanged", "showJBSChanged",
    "resourceTypeStringChanged"};

// The editing state that QML drives: screens, programs, areas and the refresh chain.
class TestEditing : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    // Owned here so cleanup can destroy it before the next init builds a new one.
    std::unique_ptr<LEDManager> m;

    // Follows whichever screen is current, so after addScreen it returns the new one.
    KAVScreen *screen() const { return m->currentScreen(); }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
    }
    void cleanup() { m.reset(); }

    // The whole chain from one refreshScreen call: the screen level, then the program level, then
    // the areas, then the current area again.
    void refreshScreenEmitsInOrder()
    {
        SignalRecorder rec(m.get());
        m->refreshScreen();
        const QStringList names = rec.names();
        // mid on the recorded names gives the first kScreenSignals.size() names, which must equal
        // the list exactly.
        QCOMPARE(names.mid(0, kScreenSignals.size()), kScreenSignals);
        // then the program level, then each area, then the current area once more
        QCOMPARE(names.mid(kScreenSignals.size(), kProgramSignals.size()), kProgramSignals);
        // indexOf gives the first rectIndexChanged. It must come after the program level, and its
        // argument must be the current area's index.
        const int rectIndex = rec.indexOf("rectIndexChanged");
        QVERIFY(rectIndex > 0);
        QCOMPARE(rec.entries().at(rectIndex).args.value(0).toInt(), m->rectIndex());
        QCOMPARE(names.mid(rectIndex + 1, kAreaSignals.size()), kAreaSignals);
        // The current area holds a caption, and the caption's item list ends with its frame
        // counters, so curFrameChanged closes the chain.
        QCOMPARE(names.last(), QString("curFrameChanged")); // a caption item ends the chain
        // Only "at least one" image refresh is required; the count is not fixed.
        QVERIFY(rec.count("refreshImage") >= 1);
    }

    // Opening a project tells the window of each area once, and the panels of the area left
    // current once: not of every area passed over, which rebuilt them for each.
    void openTellsOfEachAreaOnce()
    {
        // Professional edition on a 256 × 64 screen, with the area left by clearRect set to 64 ×
        // 64 at the origin.
        m->setMainViewEdition(2);
        m->setScreenWidth(256);
        m->setScreenHeight(64);
        m->clearRect();
        m->setRectRect(0, 0, 64, 64);
        // With the area clearRect leaves at slot 0, these four make five areas in slots 0 to 4.
        // The animation (kind 7) is the fourth added, so it lands in slot 3.
        for (int kind : {1, 2, 7, 0}) // picture, clock, animation, caption
            QVERIFY(m->addRect(kind));
        KAVRect *animation = m->currentProgram()->rects[3];
        QCOMPARE(animation->type(), 7);
        // Two more items are put into the animation so it holds three when saved. After opening,
        // the test expects one.
        for (int i = 0; i < 2; ++i)
            animation->infos << new KAVInfo(7, 2, animation);
        m->saveToFile("five areas");

        // Attached after the save, so only the signals of openProjectFile are counted.
        SignalRecorder rec(m.get());
        m->openProjectFile("five areas");
        QCOMPARE(m->rectIndex(), 0);
        // The count of refreshRect per area slot, taken from the signal's first argument.
        QMap<int, int> told; // refreshRect by slot
        QMap<QString, int> images; // refreshImage by preview id
        for (const auto &entry : rec.entries()) {
            if (entry.name == "refreshRect")
                ++told[entry.args.value(0).toInt()];
            else if (entry.name == "refreshImage")
                ++images[entry.args.value(0).toString()];
        }
        // Builds the text "slot:count" in QMap key order, so one comparison shows which slot was
        // told how often.
        QStringList toldText;
        for (auto it = told.cbegin(); it != told.cend(); ++it)
            toldText << QString("%1:%2").arg(it.key()).arg(it.value());
        // Each of the five slots is told exactly once.
        QCOMPARE(toldText.join(' '), QString("0:1 1:1 2:1 3:1 4:1"));
        // Five distinct preview ids, one per area, each refreshed exactly once.
        QCOMPARE(images.size(), 5);
        for (auto it = images.cbegin(); it != images.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        // Every panel signal of the area level except refreshRect, plus the item list and content
        // signals, comes once, for the area left current only.
        for (const QString &panel : kAreaSignals.mid(1) + QStringList{"refreshInfoList", "infoContentChanged"})
            QVERIFY2(rec.count(panel) == 1, qPrintable(QString("%1 × %2").arg(panel).arg(rec.count(panel))));
        // The selection changes once, to slot 0, and not once for every area passed over.
        QCOMPARE(rec.count("rectIndexChanged"), 1);
        // an animation holds one item wherever it stands
        QCOMPARE(m->currentProgram()->rects[3]->infos.size(), 1);
    }

    void previewIdNamesScreenProgramAreaItem()
    {
        // handleOf gives the screen an integer handle, and screenOf must map that handle back to
        // the same screen.
        const int handle = KAVScreenHandles::handleOf(screen());
        QCOMPARE(KAVScreenHandles::screenOf(handle), screen());
        // The id joins the handle, program 0, the current area's index and item 0, with the
        // literal separator shown between them.
        QCOMPARE(m->previewId(), QString("%1-K)SP(V-0-K)SP(V-%2-K)SP(V-0").arg(handle).arg(m->rectIndex()));
        SignalRecorder rec(m.get());
        // The first signal of refreshNow is the image refresh, and it carries that id.
        m->refreshNow();
        QCOMPARE(rec.entries().first().name, QString("refreshImage"));
        QCOMPARE(rec.entries().first().args.value(0).toString(), m->previewId());
    }

    void programWithoutAreasGainsACaption()
    {
        // A program left with no areas is given back one caption area holding one item by
        // refreshProgram, and that area becomes current.
        KAVProgram *p = m->currentProgram();
        p->clearRects();
        m->refreshProgram();
        QCOMPARE(p->rectCount(), 1);
        QCOMPARE(p->firstRect()->type(), 0);
        QCOMPARE(p->firstRect()->infos.size(), 1);
        QCOMPARE(m->currentRect(), p->firstRect());
    }

    // Edition 1 is the simple view and 2 the professional one. In the simple view a caption area
    // keeps one of three items while a picture area keeps all three. In the professional view a
    // caption keeps three, but an animation still keeps one.
    void simpleViewKeepsOneCaptionItem_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kept");
        QTest::newRow("simple caption") << 1 << 0 << 1;
        QTest::newRow("simple picture") << 1 << 1 << 3;
        QTest::newRow("professional caption") << 2 << 0 << 3;
        QTest::newRow("professional animation") << 2 << 7 << 1;
    }
    void simpleViewKeepsOneCaptionItem()
    {
        QFETCH(int, edition);
        QFETCH(int, type);
        QFETCH(int, kept);
        m->setMainViewEdition(edition);
        QCOMPARE(m->mainViewEdition(), edition);
        KAVRect *area = m->currentRect();
        // The area's kind is changed and its items are replaced by three items of that kind.
        area->setType(type);
        area->clearInfos();
        for (int i = 0; i < 3; ++i)
            area->infos << new KAVInfo(type, 2, area);
        // Reselecting the current area is what trims the items; the item left current must be one
        // of those kept.
        m->setShowRectIndex(m->rectIndex());
        QCOMPARE(area->infos.size(), kept);
        QVERIFY(area->infos.contains(m->currentInfo()));
    }

    void videoPreviewEmitsOnlyTheImage()
    {
        // A video area with one item: its preview refresh sends the image and nothing else.
        KAVRect *area = m->currentRect();
        area->setType(4);
        area->clearInfos();
        area->infos << new KAVInfo(4, 2, area);
        m->setShowInfoIndex(0);
        SignalRecorder rec(m.get());
        m->refreshNow();
        QCOMPARE(rec.names(), QStringList{"refreshImage"});
    }

    // The item level of the refresh chain: every item type announces its own properties,
    // in this order.
    void itemSignalsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sensorKind"); // -1: not a sensor
        QTest::addColumn<QStringList>("expected");

        // Shared by the caption and animation rows. The animation's list ends at
        // heightAdjustmentChanged, while the caption adds its outline and head-to-tail signals and
        // then the frame counters.
        const QStringList captionUpToHeight = {
            "infoContentChanged", "infoShowStyleChanged", "infoShowSpeedChanged", "infoStopChanged",
            "infoImageDitherChanged", "infoFontIndexChanged", "infoFontSizeChanged", "infoColorChanged",
            "infoFontBoldChanged", "infoFontItalicChanged", "infoFontUnderLineChanged", "infoAddYChanged",
            "infoXAlignChanged", "infoYAlignChanged", "infoCharSPChanged", "infoRowSPChanged",
            "infoTextReverseChanged", "infoRotateChanged", "infoMirrorChanged", "heightAdjustmentChanged"};
        const QStringList frames = {"canNextFrameChanged", "canPrevFrameChanged", "frameCountChanged",
                                    "curFrameChanged"};
        // Shared by every sensor kind. The two Modbus kinds, 3 and 5, append their own signals
        // after it.
        const QStringList sensor = {
            "infoFontIndexChanged", "infoFontSizeChanged", "infoSensorTypeChanged", "infoSensorParaChanged",
            "infoSensorWarningChanged", "timerMultiLineChanged", "infoColorChanged", "infoXAlignChanged"};

        QTest::newRow("0 caption") << 0 << -1
            << captionUpToHeight + QStringList{"infoOutlineColorChanged", "infoTextHeadCloseToTailChanged"} + frames;
        QTest::newRow("1 picture") << 1 << -1 << QStringList{
            "infoContentChanged", "infoShowStyleChanged", "infoShowSpeedChanged", "infoStopChanged",
            "infoImageDitherChanged", "infoStretchModeChanged", "infoHSL_HChanged", "infoHSL_LChanged",
            "infoHSL_SChanged", "infoGammaChanged", "infoRotateChanged", "infoMirrorChanged",
            "infoGifSpeedChanged", "infoIsPictureChanged", "infoToGrayChanged",
            "infoImageFrameCountChanged", "infoRepeatCountChanged"};
        QTest::newRow("2 dial") << 2 << -1 << QStringList{
            "infoDialColorChanged", "infoHourColorChanged", "infoMinuteColorChanged",
            "infoSecondColorChanged", "infoTimeDifferenceChanged", "infoFontIndexChanged",
            "infoFontSizeChanged", "infoColorChanged", "infoAddYChanged", "infoContentChanged",
            "infoDial369StyleChanged", "infoDial369ColorChanged", "infoDial369SizeChanged",
            "infoDialOtherStyleChanged", "infoDialOtherColorChanged", "infoDialOtherSizeChanged",
            "infoDialDateStyleChanged", "infoDialDateColorChanged", "infoDialDateAddYChanged",
            "infoDialWeekStyleChanged", "infoDialWeekColorChanged", "infoDialWeekAddYChanged",
            "infoDialDateFontIndexChanged", "infoDialDateFontSizeChanged",
            "infoDialWeekFontIndexChanged", "infoDialWeekFontSizeChanged"};
        QTest::newRow("3 date") << 3 << -1 << QStringList{
            "infoFontIndexChanged", "infoFontSizeChanged", "infoShowDateChanged", "infoShowWeekChanged",
            "infoShowTimeChanged", "infoFormatDateChanged", "infoFormatWeekChanged",
            "infoFormatTimeChanged", "infoDateColorChanged", "infoWeekColorChanged",
            "infoTimeColorChanged", "infoDateMultiLineChanged", "infoTimeDifferenceChanged",
            "infoDateIsMoveLeftChanged", "infoDateMoveLeftSpeedChanged", "infoDateStaticTextChanged",
            "infoDateStaticTextColorChanged"};
        QTest::newRow("4 video") << 4 << -1 << QStringList{
            "videoDurationChanged", "infoContentChanged", "captureStartChanged", "captureLengthChanged",
            "infoShowSpeedChanged", "videoFPSChanged", "infoToGrayChanged", "infoImageDitherChanged",
            "infoGammaChanged"};
        QTest::newRow("5 timer") << 5 << -1 << QStringList{
            "infoContentChanged", "infoFontSizeChanged", "infoFontIndexChanged", "timerMultiLineChanged",
            "infoXAlignChanged", "timerShowUnitChanged", "timerUnitCaptionChanged", "timerTypeChanged",
            "timerFirstUnitHoldChanged", "timerTargetDateChanged", "timerTargetTimeChanged",
            "timerAccmulationChanged"};
        QTest::newRow("6 rich text") << 6 << -1
            << QStringList{"infoShowStyleChanged", "infoShowSpeedChanged", "infoStopChanged"} + frames;
        QTest::newRow("7 animation") << 7 << -1 << captionUpToHeight;
        QTest::newRow("8 lunar") << 8 << -1
            << QStringList{"infoFontIndexChanged", "infoFontSizeChanged", "infoColorChanged"};
        QTest::newRow("9 sheet") << 9 << -1
            << QStringList{"infoShowStyleChanged", "infoStopChanged", "infoShowSpeedChanged"};
        QTest::newRow("11 sensor, counter") << 11 << 1 << sensor;
        QTest::newRow("11 sensor, eight in one") << 11 << 4 << sensor;
        QTest::newRow("11 sensor, stopwatch") << 11 << 2 << sensor;
        QTest::newRow("11 sensor, Modbus") << 11 << 3
            << sensor + QStringList{"modbusBaudRateChanged", "infoSensorSelfDefinedChanged"};
        QTest::newRow("11 sensor, Modbus slave") << 11 << 5
            << sensor + QStringList{"modbusBaudRateChanged", "modbusSlaveAddressChanged",
                                    "infoSensorSelfDefinedChanged"};
    }
    void itemSignalsByType()
    {
        QFETCH(int, type);
        QFETCH(int, sensorKind);
        QFETCH(QStringList, expected);
        KAVRect *area = m->currentRect();
        area->setType(type);
        area->clearInfos();
        // Built directly and appended, so the area holds exactly one item of the row's type.
        auto *item = new KAVInfo(type, 2, area);
        // Only sensor rows set a kind; -1 leaves the item's sensor kind as constructed.
        if (sensorKind >= 0)
            item->setSensorType(sensorKind);
        area->infos << item;
        // Reselecting the area makes the new item current, which the next line checks.
        m->setShowRectIndex(m->rectIndex(), false);
        QCOMPARE(m->currentInfo(), item);

        SignalRecorder rec(m.get());
        // false gives the item level without the preview, in exactly the order of the row's list.
        m->emitItemSignals(false);
        QCOMPARE(rec.names(), expected);
        // For sensors, the warning signal carries the item's sensorWarning(). For Modbus kinds,
        // the last signal, infoSensorSelfDefinedChanged, carries selfDefinedType(-1),
        // selfDefinedPara(-1) and -1.
        if (type == 11) {
            const auto &warning = rec.entries().at(expected.indexOf("infoSensorWarningChanged"));
            QCOMPARE(warning.args, QVariantList{item->sensorWarning()});
            if (sensorKind == 3 || sensorKind == 5)
                QCOMPARE(rec.entries().last().args,
                         (QVariantList{item->selfDefinedType(-1), item->selfDefinedPara(-1), -1}));
        }

        // With the preview, the image comes first (and the frame counters of the kinds
        // that have frames).
        rec.clear();
        // With the preview, the item list is unchanged but comes after refreshImage. For types 0,
        // 6 and 9 the four frame counters come in between as well, so a caption sends them twice.
        m->emitItemSignals(true);
        QStringList preview{"refreshImage"};
        if (type == 0 || type == 6 || type == 9)
            preview << "canNextFrameChanged" << "canPrevFrameChanged" << "frameCountChanged" << "curFrameChanged";
        QCOMPARE(rec.names(), preview + expected);
        // The image signal names the preview by the same id that previewId returns.
        QCOMPARE(rec.entries().first().args, QVariantList{m->previewId()});
    }

    // --- screens --------------------------------------------------------------------

    void addingKeepsTheCurrentScreensScanAndSize()
    {
        // Professional edition, full colour, 192 × 96. Going by the pattern checked below, where
        // screen i has edition i/2+1 and is full colour when i is odd, these settings go to screen
        // 3 of the group.
        m->setMainViewEdition(2);
        m->setColorType(1);
        m->setScreenWidth(192);
        m->setScreenHeight(96);
        const int scan = screen()->scanNumber();
        // The new group is added last, with its screen 3 current; that screen copies the scan and
        // size of the one current before. Screens 0 to 2 keep 320 × 32. The new group's index, 1,
        // is also written to QSettings under "ScreenIndex".
        m->addScreen();
        const ScreenGroup *g = m->screenGroups().last();
        QCOMPARE(g->curIndex, 3);
        QCOMPARE(screen(), g->screens[3]);
        QCOMPARE(screen()->scanNumber(), scan);
        QCOMPARE(QSize(screen()->width(), screen()->height()), QSize(192, 96));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QSize(g->screens[i]->width(), g->screens[i]->height()), QSize(320, 32));
            QCOMPARE(g->screens[i]->mainViewEdition, i / 2 + 1);
            QCOMPARE(g->screens[i]->isFullColor(), i % 2 == 1);
        }
        QCOMPARE(m->currentScreenIndex(), 1);
        QCOMPARE(QSettings().value("ScreenIndex").toInt(), 1);
    }

    // The expected names show a clash avoided. With the current group named screenName2, the new
    // group takes screenName1; with screenName2A, it takes screenName2AA.
    void namesAvoidClashes()
    {
        m->setCurrentScreenName("screenName2");
        m->addScreen();
        QCOMPARE(m->screenGroups().last()->screenName, QString("screenName1"));
        m->setCurrentScreenName("screenName2A");
        m->addScreen();
        QCOMPARE(m->screenGroups().last()->screenName, QString("screenName2AA"));
    }

    void deletingTheOnlyScreenLeavesOne()
    {
        // Deleting the only group leaves one group with a current screen. The index change is
        // announced before the name change.
        SignalRecorder rec(m.get());
        m->delScreen(0);
        QCOMPARE(m->screenGroups().size(), 1);
        QVERIFY(screen());
        QVERIFY(rec.indexOf("currentScreenIndexChanged") < rec.indexOf("currentScreenNameChanged"));
        // Indexes past the end or below zero are ignored, and the count stays 1.
        m->delScreen(5);  // out of range: nothing
        m->delScreen(-1);
        QCOMPARE(m->screenGroups().size(), 1);
    }

    void groupsAreNamedByModeAbove0()
    {
        // The setting is read on each call: with CommunicationMode 2 the current name is group0,
        // and with 0 it is screenName0.
        QSettings().setValue("CommunicationMode", 2);
        QCOMPARE(m->currentScreenName(), QString("group0"));
        QSettings().setValue("CommunicationMode", 0);
        QCOMPARE(m->currentScreenName(), QString("screenName0"));
    }

    void singleColourScanTurnsTextsRed()
    {
        // Starts in colour type 0 with a green text item, a gif background and a lace on the
        // current area.
        m->setColorType(0);
        KAVRect *area = m->currentRect();
        area->infos.first()->setColor("#00ff00");
        area->bkPara = "gif-1-0";
        area->lacePara = "lace-lace/01001004.bmp-1-2";
        QString single;
        // Looks for a scan of card 0 whose parameter at index 32, after splitting on commas, is
        // "0" and which is offered by allScanNums. If none exists, the test is skipped.
        for (const auto &scan : m->catalogue()->scans(0))
            if (scan.para.split(',').value(32) == "0" && m->allScanNums().contains(QString::number(scan.code))) {
                single = QString::number(scan.code);
                break;
            }
        if (single.isEmpty())
            QSKIP("the catalogue has no single-colour scan for this card");
        // Choosing that scan sets the colour count to 0. It turns the text red and resets the
        // background to "0-0-0" and the lace to "0-0-0-0".
        m->setScreenScan(single.toInt());
        QCOMPARE(screen()->colorCount(), 0);
        QCOMPARE(area->infos.first()->color(), QString("#ff0000"));
        QCOMPARE(area->bkPara, QString("0-0-0"));
        QCOMPARE(area->lacePara, QString("0-0-0-0"));
    }

    void simpleParametersFromAController()
    {
        m->setColorType(0);
        // A controller's parameter string separated by "|": it makes the screen full colour, scan
        // 41 and 128 × 64, with the colour way, lock and OE values checked below.
        m->setScreenSimplePara("0|41|1|128|64|2,1,0|0|1|1|0|2");
        QVERIFY(screen()->isFullColor());
        QCOMPARE(screen()->scanNumber(), 41);
        QCOMPARE(QSize(screen()->width(), screen()->height()), QSize(128, 64));
        QCOMPARE(screen()->colorWay(), 5);
        QCOMPARE(screen()->settingLock(), 1);
        QCOMPARE(screen()->oe(), 1);
        // A string with three fields instead of eleven is ignored, and the width stays 128.
        m->setScreenSimplePara("0|41|1"); // another field count changes nothing
        QCOMPARE(screen()->width(), 128);
    }

    void settingLockRelease()
    {
        // Locking, then unlocking the screen settings is what settingLockReleased reports as a
        // release.
        m->setScreenSettingLock(true);
        QVERIFY(!m->settingLockReleased());
        m->setScreenSettingLock(false);
        QVERIFY(m->settingLockReleased());
    }

    // --- programs -------------------------------------------------------------------

    void playModes()
    {
        // Counts only the signals sent after the clear below.
        QSignalSpy para(m.get(), &LEDManager::programPlayModeParaChanged);
        // Mode 1 fills in five parts: today, the same day one month later, 00:00:01 to 23:59:59,
        // and all seven weekdays as "1111111".
        m->setProgramPlayMode(1);
        const QStringList parts = m->programPlayModePara().split('|');
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[0], QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(parts[1], QDate::currentDate().addMonths(1).toString("yyyy-MM-dd"));
        QCOMPARE(parts.mid(2), QStringList({"00:00:01", "23:59:59", "1111111"}));
        // Mode 0 has no parameter, and mode 2 starts at "60".
        m->setProgramPlayMode(0);
        QCOMPARE(m->programPlayModePara(), QString());
        m->setProgramPlayMode(2);
        QCOMPARE(m->programPlayModePara(), QString("60"));
        para.clear();
        // Out-of-range values are clamped into 1 to 65535: "0" becomes "1" and "70000" becomes
        // "65535", and each clamp emits the signal.
        m->setProgramPlayModePara("0");
        QCOMPARE(m->programPlayModePara(), QString("1"));
        m->setProgramPlayModePara("70000");
        QCOMPARE(m->programPlayModePara(), QString("65535"));
        QCOMPARE(para.count(), 2);
        // An in-range value is stored as given, but the signal count stays at the two clamped
        // calls.
        m->setProgramPlayModePara("300");
        QCOMPARE(m->programPlayModePara(), QString("300"));
        QCOMPARE(para.count(), 2);
    }

    void dateRangesAreChecked_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<bool>("stored");
        QTest::newRow("fine") << "2026-01-01|2026-02-01|08:00:00|18:00:00|1111100" << true;
        QTest::newRow("same day and time") << "2026-01-01|2026-01-01|08:00:00|08:00:00|1111111" << true;
        QTest::newRow("end before begin") << "2026-02-01|2026-01-01|08:00:00|18:00:00|1111111" << false;
        QTest::newRow("late before early") << "2026-01-01|2026-02-01|18:00:00|08:00:00|1111111" << false;
        QTest::newRow("four parts") << "2026-01-01|2026-02-01|08:00:00|18:00:00" << false;
    }
    // Mode 1 first, so the parameter is read as a date and time range.
    void dateRangesAreChecked()
    {
        QFETCH(QString, para);
        QFETCH(bool, stored);
        m->setProgramPlayMode(1);
        const QString before = m->programPlayModePara();
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        m->setProgramPlayModePara(para);
        QCOMPARE(m->programPlayModePara(), stored ? para : before);
        // A rejected five-part range is reported through commandResult. A stored range sends no
        // result, and neither does the four-part string, which is refused.
        QCOMPARE(result.isEmpty(), stored || para.count('|') != 4);
    }

    void programListEditing()
    {
        // Two added programs make three, and the last one added becomes current.
        m->addProgram();
        m->addProgram();
        QCOMPARE(m->programCount(), 3);
        QCOMPARE(m->programIndex(), 2);
        KAVProgram *first = screen()->programs.at(0);
        // By the test's calls, edit 2 moves a program up, 3 moves it down, 0 copies and 1 pastes.
        // Moving the first up and the last down changes nothing.
        m->programEdit(2, 0); // first up: nothing
        m->programEdit(3, 2); // last down: nothing
        QCOMPARE(screen()->programs.at(0), first);
        m->programEdit(1, 0); // paste without a copy: nothing
        QVERIFY(!m->programCanPaste());
        // Moving program 0 down puts it at index 1.
        m->programEdit(3, 0);
        QCOMPARE(screen()->programs.at(1), first);
        // Copying it enables paste. Pasting onto index 2 gives a separate program with the same
        // parameter string.
        m->programEdit(0, 1);
        QVERIFY(m->programCanPaste());
        m->programEdit(1, 2);
        QCOMPARE(screen()->programs.at(2)->paraString(), first->paraString());
        QVERIFY(screen()->programs.at(2) != first);
        // An unknown edit, an index of 99 and deleting program 99 all leave three programs.
        m->programEdit(7, 0); // unknown edit
        m->programEdit(0, 99); // out of range
        m->delProgram(99);
        QCOMPARE(m->programCount(), 3);
        // Clearing leaves one program with one area. Deleting that last program still leaves one,
        // and asking for the content of program 1 then returns an empty string.
        m->clearProgram();
        QCOMPARE(m->programCount(), 1);
        QCOMPARE(m->currentProgram()->rectCount(), 1);
        m->delProgram(0);
        QCOMPARE(m->programCount(), 1);
        QCOMPARE(m->getProgramContent(1), QString());
        QVERIFY(!m->getProgramContent(0).isEmpty());
    }

    void programBackgroundClearsAreaBackgrounds()
    {
        KAVRect *area = m->currentRect();
        area->bkPara = "gif-2-0";
        // Setting a program background resets the area's own background to "0-0-0".
        m->setProgramBKPara("color-3-0");
        QCOMPARE(area->bkPara, QString("0-0-0"));
        QCOMPARE(m->programBKPara(), QString("color-3-0"));
    }

    // A refresh passes over the areas with announcingAreas on, and announces the area it
    // leaves current with it off again: one pass, also for a new screen size.
    void areasArePassedOverOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("program shown") << "show";
        QTest::newRow("program background") << "background";
        QTest::newRow("screen width") << "width";
        QTest::newRow("screen height") << "height";
    }
    void areasArePassedOverOnce()
    {
        QFETCH(QString, action);
        // A 256 × 64 screen with three areas: the one left by clearRect, a dial and a picture.
        m->setMainViewEdition(2);
        m->setScreenWidth(256);
        m->setScreenHeight(64);
        m->clearRect();
        m->setRectRect(0, 0, 64, 64);
        QVERIFY(m->addRect(2));
        QVERIFY(m->addRect(1));
        // Done before the watches are connected, so the setup's signals are not counted.
        m->setShowProgramIndex(0);
        QSet<int> passedOver;
        QList<bool> flagWhenChosen;
        // The lambdas hold references to locals; using this object as their context removes the
        // connections when it goes out of scope.
        QObject watching; // the watches end with this test
        // Collects the slots announced while the manager is passing over the areas.
        connect(m.get(), &LEDManager::refreshRect, &watching, [&](int slot) {
            if (m->announcingAreas())
                passedOver << slot;
        });
        // Records the flag each time an area is chosen.
        connect(m.get(), &LEDManager::rectIndexChanged, &watching,
                [&](int) { flagWhenChosen << m->announcingAreas(); });
        QSignalSpy flag(m.get(), &LEDManager::announcingAreasChanged);
        if (action == "show")
            m->setShowProgramIndex(0);
        else if (action == "background")
            m->setProgramBKPara("color-3-0");
        else if (action == "width")
            m->setScreenWidth(512);
        else
            m->setScreenHeight(96);
        // Two flag changes mean exactly one on-and-off pass, whichever of the four actions ran.
        QCOMPARE(flag.count(), 2); // on, then off: one pass
        QVERIFY(!m->announcingAreas());
        // The slots passed over, together with the current area, cover all three. The current area
        // only needs to be announced after the pass.
        QCOMPARE(passedOver + QSet<int>{m->rectIndex()}, (QSet<int>{0, 1, 2}));
        QVERIFY(!flagWhenChosen.isEmpty());
        QCOMPARE(flagWhenChosen.last(), false); // the area left current is announced with it off
    }

    void checkBeforeSending()
    {
        KAVScreen *s = screen();
        // A screen that passes its check returns an empty string.
        QCOMPARE(m->checkScreenBeforeSend(s), QString());
        for (KAVProgram *p : s->programs)
            p->Selected = false;
        QCOMPARE(m->checkScreenBeforeSend(s), QString("mustSelectAProgram"));
        s->programs.first()->Selected = true;
        KAVProgram *p = s->programs.first();
        // A 100-wide first area and a second area starting at x 50 overlap, and the message starts
        // with "RIT|".
        p->firstRect()->geometry = QRect(0, 0, 100, s->height());
        auto *second = new KAVRect(40, 16);
        second->infos << new KAVInfo(0, 2, second);
        p->addRect(second);
        second->geometry = QRect(50, 0, 40, 16);
        QVERIFY(m->checkScreenBeforeSend(s).startsWith("RIT|"));
        // Moved past the right edge, the second area no longer overlaps the first, and the message
        // starts with "OutofArea".
        second->geometry = QRect(s->width() - 10, 0, 40, 16);
        QVERIFY(m->checkScreenBeforeSend(s).startsWith("OutofArea"));
        // The area still stands past the edge, yet with no items left the message becomes
        // "pleaseSelectAImage".
        second->clearInfos();
        QCOMPARE(m->checkScreenBeforeSend(s), QString("pleaseSelectAImage"));
        // A screen built directly has no program and fails with its own message.
        KAVScreen empty(m->catalogue(), 1, false, -1, 64, 32);
        QCOMPARE(m->checkScreenBeforeSend(&empty), QString("museHasAProgram"));
    }

    // --- areas -----------------------------------------------------------------------

    void newAreasOnASmallScreen()
    {
        // On a 64 × 32 screen the area left by clearRect covers the whole screen, and the next
        // area takes the right half.
        m->setMainViewEdition(2);
        m->setScreenWidth(64);
        m->setScreenHeight(32);
        m->clearRect();
        QCOMPARE(m->currentRect()->geometry, QRect(0, 0, 64, 32));
        QVERIFY(m->addRect(0));
        QCOMPARE(m->currentRect()->geometry, QRect(32, 0, 32, 32));
        QVERIFY(m->addRect(3));
        QCOMPARE(m->currentRect()->geometry.right(), 63); // ends at the right edge
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        // Fills up to eight areas. The ninth is refused, and the refusal is reported by
        // commandResult with "maxRectCountIs8".
        for (int i = m->rectCount(); i < 8; ++i)
            QVERIFY(m->addRect(1));
        QVERIFY(!m->addRect(0));
        QCOMPARE(result.last().value(1).toString(), QString("maxRectCountIs8"));
        QCOMPARE(m->rectCount(), 8);
    }

    void dragPlacement()
    {
        // Placement is clamped: negative or zero values give 16 × 16 at the origin. A size beyond
        // the screen is cut to what remains from the position, for example 10,4 with 500 × 500.
        m->setRectRect(-5, -5, 0, 0);
        QCOMPARE(m->currentRect()->geometry, QRect(0, 0, 16, 16));
        m->setRectRect(10, 4, 500, 500);
        QCOMPARE(m->currentRect()->geometry, QRect(10, 4, screen()->width() - 10, screen()->height() - 4));
    }

    void templateNineOnATallScreen()
    {
        // Template 9 on a 32 × 64 screen in the simple view gives one caption and one dial, each
        // 16 wide.
        m->setMainViewEdition(1);
        m->setScreenWidth(32);
        m->setScreenHeight(64);
        m->reLayoutRect(9);
        QCOMPARE(m->currentProgram()->LayoutIndex, 9);
        QList<QRect> captions, dials;
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                (r->type() == 0 ? captions : dials) << r->geometry;
        QCOMPARE(captions.size(), 1);
        QCOMPARE(dials.size(), 1);
        QCOMPARE(captions.first().width(), 16);
        QCOMPARE(dials.first().width(), 16);
        // The current area is still one of the program's areas after the relayout.
        QVERIFY(m->currentRect()); // the selection survived the relayout
        QVERIFY(m->currentProgram()->rects[m->rectIndex()] == m->currentRect());
        // Index 14 is not applied, and LayoutIndex stays 9.
        m->reLayoutRect(14); // no such template: nothing
        QCOMPARE(m->currentProgram()->LayoutIndex, 9);
    }

    // A template's new dial is added like one the operator adds: sized to its content,
    // or refused with the operator told when that content cannot fit the screen.
    void templateDialsAreFittedLikeAddedOnes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("dial"); // the content the layout engine reports for a dial
        QTest::addColumn<bool>("fits");
        QTest::newRow("9, fits") << 9 << QSize(20, 18) << true;
        QTest::newRow("11, fits") << 11 << QSize(20, 18) << true;
        QTest::newRow("9, too wide") << 9 << QSize(129, 18) << false;
        QTest::newRow("11, too high") << 11 << QSize(20, 33) << false;
    }
    void templateDialsAreFittedLikeAddedOnes()
    {
        QFETCH(int, index);
        QFETCH(QSize, dial);
        QFETCH(bool, fits);
        m->setMainViewEdition(1);
        m->setScreenWidth(128);
        m->setScreenHeight(32);
        // Screen of 128 × 32 in the simple view, starting from template 0.
        m->reLayoutRect(0);
        // The real measure is kept so every item other than a dial still goes through it.
        const auto drawer = m->areaLayout()->services().measure;
        // Dials are reported with the row's size for both sizes of the Layout. 129 exceeds the
        // width of 128, and 33 exceeds the height of 32.
        m->areaLayout()->setMeasure([=](KAVInfo *item, int w, int h, int lace) {
            if (item->type() == KAVInfo::Dial)
                return KAVAreaLayout::Layout{dial, dial};
            return drawer(item, w, h, lace);
        });
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        m->reLayoutRect(index);
        QList<KAVRect *> dials;
        for (KAVRect *r : m->currentProgram()->rects)
            if (r && r->type() == KAVInfo::Dial)
                dials << r;
        QStringList messages;
        for (const QList<QVariant> &r : result)
            messages << r.value(1).toString();
        // A fitting dial is added with minSize equal to the reported size, and no size message is
        // sent.
        if (fits) {
            QCOMPARE(dials.size(), 1);
            QCOMPARE(dials.first()->minSize, dial);
            QVERIFY(messages.filter("ScreenIsToolSmallToShow").isEmpty());
        } else {
            // A dial that cannot fit is not added, and the only commandResult message gives the
            // size needed against 128 × 32.
            QVERIFY(dials.isEmpty());
            QCOMPARE(messages, QStringList{QString("ScreenIsToolSmallToShow\nSizeNeeded: %1 × %2; SizeAvailable: 128 × 32")
                                               .arg(dial.width())
                                               .arg(dial.height())});
        }
        // Whatever happened, the current index still points at the current area.
        QCOMPARE(m->currentProgram()->rects[m->rectIndex()], m->currentRect());
    }

    void halfTurnAndBack()
    {
        m->setMainViewEdition(2);
        m->setScreenWidth(128);
        m->setScreenHeight(64);
        // Two areas of the 128 × 64 screen, whose geometry is saved before rotating.
        m->setRectRect(0, 0, 40, 20);
        m->addRect(1);
        m->setRectRect(50, 30, 30, 20);
        QList<QRect> before;
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                before << r->geometry;
        // A half turn and back restores every area's geometry exactly.
        m->setScreenRotate(2);
        QCOMPARE(m->screenRotate(), 2);
        m->setScreenRotate(0);
        QList<QRect> after;
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                after << r->geometry;
        QCOMPARE(after, before);
        // Code 9 is ignored, and the rotation stays 0.
        m->setScreenRotate(9); // not a rotation code: nothing
        QCOMPARE(m->screenRotate(), 0);
    }

    void splitWindow()
    {
        m->setMainViewEdition(2);
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        QSignalSpy split(m.get(), &LEDManager::showSplitWindow);
        // Fills up to five areas; the signals of placing them are cleared.
        for (int i = m->rectCount(); i < 5; ++i)
            m->addRect(1);
        split.clear();
        result.clear(); // (the areas put over others were said as they came)
        // With false, five areas produce neither a message nor the window. Without it, the refusal
        // "cannotShowSplitWindow" is reported.
        m->splitRect(false);
        QVERIFY(result.isEmpty() && split.isEmpty());
        m->splitRect();
        QCOMPARE(result.last().value(1).toString(), QString("cannotShowSplitWindow"));
        // With three areas left, the window is shown once. Its first argument is positive and its
        // second begins with the screen's width and height, such as "128-64-".
        m->delRect(4);
        m->delRect(3);
        m->splitRect();
        QCOMPARE(split.count(), 1);
        QVERIFY(split.last().value(0).toInt() > 0);
        QVERIFY(split.last().value(1).toString().startsWith(QString("%1-%2-").arg(screen()->width()).arg(screen()->height())));
    }

    void growingTheScreenMovesAreasRight()
    {
        m->setMainViewEdition(2);
        m->setScreenWidth(128);
        m->setScreenHeight(32);
        // Growing the width from 128 to 144 moves the area right by the 16 columns added: x goes
        // from 8 to 24, and its size is kept.
        m->setRectRect(8, 0, 40, 32);
        const QRect before = m->currentRect()->geometry;
        m->setScreenWidth(144);
        QCOMPARE(m->currentRect()->geometry, before.translated(16, 0));
    }

    void indexesFromQmlAreChecked()
    {
        // Indexes out of range, as QML may send them, change nothing. The program index stays 0,
        // an area stays current, program 12 reads as not selected, and screenParaDesc(4) is empty.
        m->setShowProgramIndex(-1);
        m->setShowProgramIndex(42);
        m->setShowRectIndex(9);
        m->setShowRectIndex(-3);
        m->setShowInfoIndex(5);
        m->setCurrentScreenIndex(7);
        m->exchangeInfo(0, 9);
        m->delRect(12);
        m->setRectSplit(-4);
        m->rectExpand(99);
        m->setProgramSelectedState(12, false);
        QVERIFY(!m->programSelectedState(12));
        QCOMPARE(m->screenParaDesc(4), QString());
        QCOMPARE(m->programIndex(), 0);
        QVERIFY(m->currentRect());
    }
};

SORVANE_NETWORK_TEST_MAIN(TestEditing)
#include "tst_editing.moc"
