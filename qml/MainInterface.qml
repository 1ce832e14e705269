import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "qrc:/"
import tool.kav.palette 1.0
import "Shell.js" as Shell
import "Messages.js" as Messages
import "MainWindow.js" as Win
import "Legal.js" as Legal
import "comm/Controllers.js" as Ctl
import "cloud/Cloud.js" as Cloud
import tool.kav.windowoverlay 1.0

// The main window: tool bar, drawer of screens and programs, page stack, the one message
// dialog and the popups of the editing shell. It talks to the program only through
// "ledManager".
ApplicationWindow {
    id: mainWindow
    objectName: "AppTopWindow"
    width: windowWidth()
    height: windowHeight()
    title: exeName()
    color: Theme.window
    // The standard controls (buttons, lists, radio buttons, check boxes, fields) take the
    // one theme's colours, so that every page and popup has the same dark look. Disabled
    // controls have colours of their own (a palette written role by role here would give them
    // the enabled ones); the focus frame and the text selection take the focus colour.
    palette: Palette.make({
        window: Theme.window, windowText: Theme.text, base: Theme.field, alternateBase: Theme.panel,
        text: Theme.text, button: Theme.field, buttonText: Theme.text, brightText: Theme.text,
        light: Theme.listHighlight, midlight: Theme.fieldHover, mid: Theme.controlFrame,
        dark: Theme.controlPressed, shadow: Theme.window,
        highlight: Theme.focusRing, highlightedText: Theme.selectedText,
        link: Theme.link, toolTipBase: Theme.panel, toolTipText: Theme.text,
        placeholderText: Theme.textDim
    }, {
        windowText: Theme.textDisabled, text: Theme.textDisabled, buttonText: Theme.textDisabled,
        brightText: Theme.textDisabled, placeholderText: Theme.textDisabled
    })

    property int backCount: 0
    property bool bClickReadBack: false
    property bool bLastState: false
    property int guideIndex: 0
    property int clientItemHeight: 0
    property bool bShowServerIPSetting: false
    // The guide follows showGuideView; tests and the settings can also show it directly.
    property bool guideShown: ledManager.showGuideView
    property int colorPickerType: 0
    // Arabic and Uyghur: the whole window is mirrored, its popups open on the mirrored side
    readonly property bool rtl: Qt.application.layoutDirection === Qt.RightToLeft
    function sideX(w, margin) { return rtl ? margin : mainWindow.width - w - margin }
    // Popups (the lists of combo boxes, the editors that open over a panel) stand in the
    // window's overlay, outside the mirrored frame: they read from the same side as the pages.
    function mirrorOverlay() {
        var mirroring = mainWindow.overlay.LayoutMirroring
        mirroring.childrenInherit = true
        mirroring.enabled = rtl
    }
    onRtlChanged: mirrorOverlay()

    ListModel { id: lmResource }
    ListModel { id: lmResourceImagesPartTypes }
    ListModel { id: lmResourceImagesPart }
    ListModel { id: lmProgramList; objectName: "lmProgramList" }
    // A project opened from the list builds the drawer's rows a frame after its areas, in one
    // step, so that the window answers in between; other changes rebuild them at once.
    Timer { id: programListLater; interval: 16; onTriggered: initProgramList() }
    property bool programListLaterOnOpen: false
    ListModel { id: lmSensorFunction }
    ListModel { id: lmSystemMenu; objectName: "lmSystemMenu" }
    ListModel { id: lmSystemAdvancedMenu; objectName: "lmSystemAdvancedMenu" }
    ListModel { id: lmRectClass; objectName: "lmRectClass" }
    ListModel { id: lmSavedFiles; objectName: "lmSavedFiles" }
    ListModel { id: lmBluetooth }
    ListModel { id: lmScreenList; objectName: "lmScreenList" }
    ListModel { id: lmClient }

    // Work of the operator's that runs away from the window's thread (a large picture read or
    // drawn): the window goes on drawing and shows that the work goes on.
    BusyIndicator {
        objectName: "workBusy"
        palette.dark: Theme.accent // the turning dots, seen on the dark window
        running: ledManager.busy
        visible: running
        z: 1000
        width: 48
        height: 48
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing
    }

    property alias lmSystemMenu: lmSystemMenu
    property alias lmSystemAdvancedMenu: lmSystemAdvancedMenu
    property alias lmRectClass: lmRectClass
    property alias lmProgramList: lmProgramList
    property alias lmSavedFiles: lmSavedFiles
    property alias lmScreenList: lmScreenList
    property alias stack: stack
    property alias msgDlg: msgDlg

    // --- the menus, the drawer and the popups -----------------------------------------------
    // They show nothing until the operator opens one, so the window that starts the program
    // makes them after its first frame, a slice at a time (popupsAfterFirstFrame, set by the
    // start-up); whatever needs one before they stand (the first key or click, a message of
    // the program's) makes the rest of them at once (popups()). A window made otherwise
    // makes them with itself. They stand in the window's content, as its own items do.
    property bool popupsLater: typeof popupsAfterFirstFrame !== "undefined" && popupsAfterFirstFrame === true
    property QtObject windowPopups: null
    readonly property bool popupsMade: windowPopups !== null
    property var popupsComponent: null
    property var popupsIncubator: null
    function makePopups(now) {
        if (popupsMade)
            return
        // (a document still read aside is read again at once)
        if (!popupsComponent || (now && popupsComponent.status === Component.Loading)) {
            popupsComponent = Qt.createComponent("qrc:/WindowPopups.qml",
                                                 now ? Component.PreferSynchronous : Component.Asynchronous)
            if (popupsComponent.status === Component.Loading) {
                popupsComponent.statusChanged.connect(function () { makePopups(false) })
                return
            }
        }
        if (popupsComponent.status === Component.Loading)
            return
        if (popupsComponent.status !== Component.Ready) {
            console.warn(popupsComponent.errorString())
            return
        }
        var incubator = popupsIncubator
        if (!incubator) {
            incubator = popupsComponent.incubateObject(mainWindow.contentItem, {},
                                                       now ? Qt.Synchronous : Qt.Asynchronous)
            popupsIncubator = incubator
            if (incubator.status !== Component.Ready)
                incubator.onStatusChanged = function (status) {
                    if (status === Component.Ready)
                        popupsStand(incubator.object)
                }
        }
        if (now)
            incubator.forceCompletion()
        if (incubator.status === Component.Ready)
            popupsStand(incubator.object)
    }
    function popupsStand(made) {
        if (popupsMade)
            return
        popupsIncubator = null
        windowPopups = made
    }
    // the start-up asks for them here before the first key or click reaches the window
    function makePopupsNow() { makePopups(true) }
    // The popups, made at once if they do not stand yet: whatever acts on a popup (a key, a
    // click, a message of the program's) reaches it through here. The properties below are
    // null until the popups stand, for bindings that wait for them.
    function popups() {
        makePopups(true)
        return windowPopups
    }
    function makePopupsAfterFirstFrame() {
        mainWindow.frameSwapped.disconnect(makePopupsAfterFirstFrame)
        makePopups(false)
    }
    readonly property QtObject systemMenu: windowPopups ? windowPopups.systemMenu : null
    readonly property QtObject advancedMenu: windowPopups ? windowPopups.advancedMenu : null
    readonly property QtObject rectClassPopup: windowPopups ? windowPopups.rectClassPopup : null
    readonly property QtObject templatePopup: windowPopups ? windowPopups.templatePopup : null
    readonly property QtObject drawer: windowPopups ? windowPopups.drawer : null
    readonly property QtObject commands: windowPopups ? windowPopups.commands : null
    readonly property QtObject languagePopup: windowPopups ? windowPopups.languagePopup : null
    readonly property QtObject savePopup: windowPopups ? windowPopups.savePopup : null
    readonly property QtObject openPopup: windowPopups ? windowPopups.openPopup : null
    readonly property QtObject renamePopup: windowPopups ? windowPopups.renamePopup : null
    readonly property QtObject progressPopup: windowPopups ? windowPopups.progressPopup : null
    readonly property QtObject sendWatch: windowPopups ? windowPopups.sendWatch : null
    readonly property QtObject testScanPopup: windowPopups ? windowPopups.testScanPopup : null
    readonly property QtObject clientChooser: windowPopups ? windowPopups.clientChooser : null
    readonly property QtObject directPasswordPopup: windowPopups ? windowPopups.directPasswordPopup : null
    readonly property QtObject pwdUsagePopup: windowPopups ? windowPopups.pwdUsagePopup : null
    readonly property QtObject pwdHistoryPopup: windowPopups ? windowPopups.pwdHistoryPopup : null
    readonly property QtObject dealerPopup: windowPopups ? windowPopups.dealerPopup : null
    readonly property QtObject colorPicker: windowPopups ? windowPopups.colorPicker : null
    readonly property QtObject cropPopup: windowPopups ? windowPopups.cropPopup : null
    readonly property QtObject bkEditor: windowPopups ? windowPopups.bkEditor : null
    readonly property QtObject picturePicker: windowPopups ? windowPopups.picturePicker : null
    readonly property QtObject modelSelector: windowPopups ? windowPopups.modelSelector : null
    readonly property QtObject fontDownload: windowPopups ? windowPopups.fontDownload : null
    readonly property QtObject popCloudLogin: windowPopups ? windowPopups.popCloudLogin : null
    readonly property QtObject popCloudServerIP: windowPopups ? windowPopups.popCloudServerIP : null
    readonly property QtObject popCloudNewController: windowPopups ? windowPopups.popCloudNewController : null
    readonly property QtObject popCloudPwd: windowPopups ? windowPopups.popCloudPwd : null
    readonly property QtObject popAccount: windowPopups ? windowPopups.popAccount : null
    readonly property QtObject popScreenGroup: windowPopups ? windowPopups.popScreenGroup : null

    function windowWidth() { return 1024 }
    function windowHeight() { return 768 }
    function exeName() { return Shell.exeName(Qt.application.arguments[0], qsTr("Sorvane")) }
    function getRandomNum(max, min) { return Win.randomBetween(max, min, Math.random()) }

    // --- messages and questions ----------------------------------------------------------
    // The one dialog shows one message or question at a time. What comes while it is open
    // waits its turn, in the order it came: nothing replaces a message the operator has not
    // read, and a question stays until it is answered.
    property var waitingDialogs: []
    property bool dialogShown: false
    function presentDialog(d) {
        if (dialogShown || msgDlg.visible) {
            var waiting = waitingDialogs
            waiting.push(d)
            waitingDialogs = waiting
            return
        }
        dialogShown = true
        msgDlg.reset()
        msgDlg.msg = d.text
        msgDlg.titleCap = d.title || ""
        if (d.question) {
            msgDlg.showNo = true
            msgDlg.msgType = d.type
            msgDlg.para = d.para
            if (d.yes) msgDlg.strYesCap = d.yes
            if (d.no) msgDlg.strNoCap = d.no
            if (d.cancel) msgDlg.showCancel = true
            msgDlg.defaultButton = d.focus === "no" ? 1 : d.focus === "cancel" ? 2 : 0
        } else if (d.countdown) {
            msgDlg.msgType = 0xF4
            msgDlg.showNo = true
            msgDlg.strNoCap = d.no
            msgDlg.startTimer(d.countdown, "", true)
        }
        msgDlg.open()
    }
    // The next in turn, once the answer to the last one has been acted on.
    function presentNextDialog() {
        if (dialogShown || msgDlg.visible || waitingDialogs.length === 0)
            return
        var waiting = waitingDialogs
        var next = waiting.shift()
        waitingDialogs = waiting
        presentDialog(next)
    }
    function dialogClosed() {
        dialogShown = false
        Qt.callLater(presentNextDialog)
    }
    // How many messages and questions wait behind the one shown.
    readonly property int dialogsWaiting: waitingDialogs.length
    // The dialog and everything waiting for it gone, unanswered.
    function dropDialogs() {
        waitingDialogs = []
        msgDlg.close()
    }
    function showMsg(msg, title) {
        var m = Messages.message(msg, title, ledManager.autoSend)
        if (m.kind === "log") {
            ledManager.writeLog(m.text)
            return
        }
        presentDialog({ text: m.text, title: m.title })
    }
    function openQuestion(q) {
        // nobody answers while automatic sending runs: the question goes to its log
        if (ledManager.autoSend && !q.cancel) {
            ledManager.writeLog(q.text)
            return
        }
        presentDialog({ question: true, text: q.text, title: q.title || "", type: q.type, para: q.para,
                        yes: q.yes, no: q.no, cancel: q.cancel === true, focus: q.focus })
    }
    // A result that comes after its popup was closed: shown once the window shows no dialog
    // it would cover (after the message in turn, when one is shown).
    property var lateResults: []
    function showWhenFree(msg, title) {
        if (ledManager.autoSend) {
            ledManager.writeLog(msg)
            return
        }
        var late = lateResults
        late.push({ text: msg, title: title || "" })
        lateResults = late
        lateTimer.start()
        Qt.callLater(showLateResults)
    }
    // A dialog stands in the window: a popup that takes the whole window from the pointer
    // (the message dialog alone does not count: what is shown after it waits its turn).
    function dialogOpen() {
        var o = mainWindow.overlay
        var covering = 0
        for (var i = 0; i < o.children.length; ++i) {
            var c = o.children[i]
            if (c.visible && c.width >= o.width && c.height >= o.height)
                ++covering
        }
        return covering > (msgDlg.visible ? 1 : 0)
    }
    function showLateResults() {
        if (lateResults.length === 0 || dialogOpen())
            return
        var late = lateResults
        lateResults = []
        lateTimer.stop()
        for (var i = 0; i < late.length; ++i)
            presentDialog(late[i])
    }
    Timer { id: lateTimer; interval: 250; repeat: true; onTriggered: mainWindow.showLateResults() }
    function showQuestion(msg, type) { openQuestion(Messages.question(msg, type, "")) }
    function showQuestionWithPara(msg, type, para) { openQuestion(Messages.question(msg, type, para)) }

    // --- controllers: the chooser, sending, the direct-mode password ----------------------
    function showControllerChooser(operation) { popups().clientChooser.openFor(operation) }
    // What the chooser's operations do with the selection it set; operations whose popups
    // belong to the command side are opened from commandOperation.
    function runChooserOperation(op) {
        // the chosen controllers are followed until each has answered
        var followed = Win.followedOperation(op)
        popups().sendWatch.skippedForCommands = popups().clientChooser.skipped
        if (followed !== "")
            popups().sendWatch.startCommand(popups().clientChooser.chosen, followed === "read", operationCaption(op))
        switch (op) {
        case 1: ledManager.cmd_powerOn(); break
        case 2: ledManager.cmd_powerDown(); break
        case 3: ledManager.cmd_correctiontime(); break
        case 4: ledManager.readCmdSetting(0); break
        case 14: ledManager.readCmdSetting(7); break
        case 15: ledManager.readCmdSetting(8); break
        case 16: ledManager.cmd_TracingPoint(0); break
        case 17: ledManager.cmd_TracingPoint(1); break
        default: commandOperation(op); break
        }
    }
    // What a chooser's command operation does, in the words of its menu row.
    function operationCaption(op) {
        switch (op) {
        case 1: case 2: case 3: case 4: return systemCaption(op)
        case 5: return advancedCaption(9)
        case 6: return advancedCaption(10)
        case 9: return advancedCaption(1)
        case 14: return advancedCaption(4)
        case 16: case 17: return advancedCaption(6)
        }
        return ""
    }
    // The command popups read the controller's value first, which opens them.
    function commandOperation(op) {
        switch (op) {
        case 5: ledManager.readCmdSetting(1); break
        case 6: ledManager.readCmdSetting(2); break
        case 9: ledManager.readCmdSetting(3); break
        case 10: popups().commands.openFineAdjust(); break
        case 8: ledManager.showTestView(); break
        case 12: popups().commands.openInitCard(); break
        }
    }
    function sendClicked() {
        var start = Ctl.sendStart(ledManager.communicationMode, ledManager.cloudStatus, lmClient.count, ledManager.lanMode)
        if (start.kind === "direct") {
            if (ledManager.communicationMode === 0) popups().progressPopup.start()
            ledManager.sendData()
        } else if (start.kind === "empty") {
            showMsg(start.key === "NoClientFound" ? qsTr("NoClientFound")
                    : start.key === "NoControllerAdded" ? qsTr("NoControllerAdded") : qsTr("NoClientConnect"))
        } else if (start.kind === "chooser") {
            showControllerChooser(0)
        } else if (start.kind === "login") {
            // cloud mode without login: the list for the send follows the login
            popups().clientChooser.afterLogin = 0
            openCloudPopup("login")
        }
    }
    // The password dialog in cloud mode takes the account's password: a login with the
    // remembered user code, or the login popup when there is none.
    function cloudPasswordGiven(pwd) {
        var user = ledManager.cloudUser()
        if (user === "") { openCloudPopup("login"); return }
        if (ledManager.cloudSavePwd()) ledManager.setCloudPwd(pwd)
        ledManager.cloud_Login(user, pwd)
    }
    function cloudPopupFromList(name, listed) {
        if (name === "newController") popups().popCloudNewController.listed = listed
        openCloudPopup(name)
    }
    function findClicked() {
        // the cloud's controllers are the account's: without the link, Find asks for the login
        if (ledManager.communicationMode === 3 && ledManager.cloudStatus < 2) {
            popups().clientChooser.afterLogin = -1
            openCloudPopup("login")
            return
        }
        if (ledManager.communicationMode !== 0) {
            showControllerChooser(-1)
            return
        }
        // the version comes back aside (directVersionRead); the window says what it found
        findAsked = true
        ledManager.cmd_readVersion()
    }
    property bool findAsked: false
    function versionReadForFind(result) {
        if (!findAsked)
            return
        findAsked = false
        var keys = Ctl.findResult(result)
        if (keys.length === 1) showMsg(qsTr("openWiFiOnWin"))
        else if (keys.length === 2) showMsg(qsTr("connectedTo") + "(" + ledManager.btnFindCaption + ")," + qsTr("readVersionOK"))
    }
    // The Wi-Fi password popup reports its change here: a send that waited for it goes on.
    function wifiPasswordChanged(result) {
        if (result !== 0 || !ledManager.needToSendDataAfterOperator)
            return
        ledManager.needToSendDataAfterOperator = false
        popups().progressPopup.start()
        ledManager.sendData(2)
    }
    function directLink() { return ledManager.communicationMode === 0 || ledManager.communicationMode === 4 }
    // A command for the controller of the direct link is not asked about, nor its popup
    // opened, while the computer is not on a controller's network: the operator is told
    // so at once, as a failed connection tells him. True when that was told.
    function reportedNoController() {
        if (ledManager.communicationMode !== 0 || ledManager.isOnControllerHotspot())
            return false
        applyActions(Messages.commandResultActions(0, "NoConnectedMsg", commandState()))
        return true
    }

    function sendCommand(cmd, val) {
        if (!directLink()) {
            showControllerChooser(Win.chooserOperation(cmd))
            return
        }
        switch (cmd) {
        case 0: ledManager.cmd_powerOn(); break
        case 1: ledManager.cmd_powerDown(); break
        case 2: ledManager.cmd_correctiontime(); break
        case 3: ledManager.readCmdSetting(0); break
        case 4: ledManager.readCmdSetting(7); break
        case 5: ledManager.cmd_timerPower(val); break
        case 6: ledManager.cmd_timerBright(val); break
        case 8: ledManager.readCmdSetting(8); break
        case 15: ledManager.cmd_TracingPoint(0); break
        case 16: ledManager.cmd_TracingPoint(1); break
        }
    }

    // --- lists ------------------------------------------------------------------------
    // Rows are rewritten in place, so the rows on the screen stay the ones the operator uses;
    // rows that come or go do so in one step, so the list is laid out once.
    function initProgramList() {
        var n = ledManager.programCount
        if (lmProgramList.count > n)
            lmProgramList.remove(n, lmProgramList.count - n)
        var added = []
        for (var i = 0; i < n; ++i) {
            var row = { content: ledManager.getProgramContent(i), chk: ledManager.programSelectedState(i) }
            if (i < lmProgramList.count) lmProgramList.set(i, row)
            else added.push(row)
        }
        if (added.length > 0)
            lmProgramList.append(added)
    }
    function screenRowName(i) { return ledManager.allScreenName[i] + ledManager.screenParaDesc(i) }
    function initScreenList() {
        lmScreenList.clear()
        var names = ledManager.allScreenName
        for (var i = 0; i < names.length; ++i)
            lmScreenList.append({ screenName: screenRowName(i), ol: false, chk: false })
    }
    function menuRow(cap, type, show, enb, icon) {
        return { cap: cap, type: type, show: show === undefined ? true : show,
                 enb: enb === undefined ? true : enb, icon: icon || "" }
    }
    function rowOfType(model, type) {
        for (var i = 0; i < model.count; ++i)
            if (model.get(i).type === type && model.get(i).cap !== "")
                return i
        return -1
    }
    function setRow(model, type, role, value) {
        var i = rowOfType(model, type)
        if (i >= 0) model.setProperty(i, role, value)
    }
    // The captions of the menus' rows by type (of the area kinds by row), read again
    // whenever the language changes.
    function systemCaption(type) {
        switch (type) {
        case 0: return qsTr("Setting")
        case 1: return qsTr("PowerOn")
        case 2: return qsTr("PowerDown")
        case 3: return qsTr("correctTime")
        case 4: return qsTr("setBright")
        case 5: return qsTr("changeWifiName")
        case 6: return qsTr("changeWifiPwd")
        case 7: return qsTr("showPasswordHistory")
        case 8: return qsTr("readVersion")
        case 9: return qsTr("AdvancedSetting")
        case 10: return qsTr("Language")
        case 11: return ledManager.mainViewEdition === 1 ? qsTr("changeToProEdition") : qsTr("changeToSimpleEdition")
        case 12: return qsTr("About")
        case 13: return qsTr("Account")
        case 14: return qsTr("Exit")
        case 15: return qsTr("选型工具")
        }
        return ""
    }
    function advancedCaption(type) {
        switch (type) {
        case 0: return qsTr("Test")
        case 1: return qsTr("Brightening")
        case 2: return qsTr("Weitiao")
        case 3: return qsTr("CloseHotDot")
        case 4: return qsTr("PointFrequency")
        case 5: return qsTr("setRouter")
        case 6: return qsTr("TracingPoint")
        case 7: return qsTr("InitController")
        case 8: return qsTr("Upgrade")
        case 9: return qsTr("timerPower")
        case 10: return qsTr("timerBright")
        case 11: return qsTr("UnlockSettings")
        case 12: return qsTr("AddFont")
        case 13: return qsTr("RemoteControl")
        case 14: return qsTr("特定固件升级")
        case 15: return qsTr("Set WiFi hotspot password")
        case 16: return qsTr("Initialize password")
        case 17: return qsTr("ExtendedI/O")
        case 18: return qsTr("AutoSend")
        case 19: return qsTr("ExportToDrive")
        case 20: return qsTr("CloudServerAddress")
        }
        return ""
    }
    function kindCaptions() {
        return [qsTr("rcCaption"), qsTr("rcImage"), "",
                qsTr("rcDial"), qsTr("rcDate"), qsTr("rcLunar"), qsTr("rcTimer"),
                qsTr("rcHumiture"), qsTr("rcCounter"), qsTr("rcStopwatch"),
                qsTr("Modbus"), qsTr("8In1"), qsTr("ModbusSlave"), "",
                qsTr("rcVideo"), qsTr("rcAnimation"), "",
                qsTr("rcRichText"), qsTr("rcSheet")]
    }
    function sysRow(type, show, enb) { return menuRow(systemCaption(type), type, show, enb) }
    function advRow(type, show, enb) { return menuRow(advancedCaption(type), type, show, enb) }
    function initMenus() {
        lmSystemMenu.clear()
        var sys = [
            sysRow(0), sysRow(1), sysRow(2), sysRow(3), sysRow(4), sysRow(5), sysRow(6),
            sysRow(7), sysRow(8), sysRow(9), sysRow(10), sysRow(11), sysRow(15), sysRow(12),
            // offered where the program has accounts
            sysRow(13, ledManager.needLogin() > 0),
            sysRow(14)
        ]
        for (var i = 0; i < sys.length; ++i) lmSystemMenu.append(sys[i])

        lmSystemAdvancedMenu.clear()
        // Rows whose only action is a popup of the controller side stay hidden until it exists.
        var adv = [
            advRow(0), advRow(1), advRow(2), advRow(3), advRow(4), advRow(5, false, false), advRow(6),
            menuRow("", -1),
            advRow(7), advRow(16), advRow(8),
            menuRow("", -1),
            advRow(9), advRow(10),
            menuRow("", -1),
            advRow(11), advRow(12),
            menuRow("", -1, true, false),
            advRow(13), advRow(14),
            advRow(15, false),
            // after the rows counted above, so that their positions stay
            menuRow("", -1),
            advRow(17, false), advRow(18), advRow(19), advRow(20)
        ]
        for (var j = 0; j < adv.length; ++j) lmSystemAdvancedMenu.append(adv[j])

        lmRectClass.clear()
        var caps = kindCaptions()
        var types = [0, 1, -1, 2, 3, 8, 5, 11, 11, 11, 11, 11, 11, -1, 4, 7, -1, 6, 9]
        for (var k = 0; k < caps.length; ++k)
            lmRectClass.append({ cap: caps[k], type: types[k], show: k !== 17 })
        applySupportedFunctions()
        setMenuUI()
    }
    // A language change re-captions the rows in place: what is shown, enabled or added
    // since the menus were built stays as it is.
    function retranslateMenus() {
        var i
        for (i = 0; i < lmSystemMenu.count; ++i)
            if (lmSystemMenu.get(i).cap !== "")
                lmSystemMenu.setProperty(i, "cap", systemCaption(lmSystemMenu.get(i).type))
        for (i = 0; i < lmSystemAdvancedMenu.count; ++i)
            if (lmSystemAdvancedMenu.get(i).cap !== "")
                lmSystemAdvancedMenu.setProperty(i, "cap", advancedCaption(lmSystemAdvancedMenu.get(i).type))
        var caps = kindCaptions()
        for (i = 0; i < lmRectClass.count && i < caps.length; ++i)
            lmRectClass.setProperty(i, "cap", caps[i])
    }
    // Enables the rows that need a direct link to a controller; rows are counted in the
    // menus' order, separators included.
    function setMenuUI() {
        var direct = directLink()
        var sysRows = [7, 8, 11, 12]
        for (var i = 0; i < sysRows.length; ++i) lmSystemMenu.setProperty(sysRows[i], "enb", direct)
        var advRows = [3, 5, 9]
        for (var j = 0; j < advRows.length; ++j) lmSystemAdvancedMenu.setProperty(advRows[j], "enb", direct)
        lmSystemAdvancedMenu.setProperty(19, "enb", ledManager.communicationMode === 0)
        lmSystemAdvancedMenu.setProperty(15, "enb", ledManager.screenSettingLock)
        lmSystemAdvancedMenu.setProperty(20, "show", false)
    }
    // Area kinds the controller serves: flags 0-2 the sensor kinds, 3 Modbus and the
    // eight-in-one sensor (both read a Modbus bus), 4 the Modbus slave.
    function applySupportedFunctions() {
        var f = String(ledManager.getSupportedFunctionsPara()).split(",")
        // the last flag: the card has extended inputs
        setRow(lmSystemAdvancedMenu, 17, "show", f.length >= 5 && f[f.length - 1] === "1")
        if (f.length < 5 || lmRectClass.count < 13)
            return
        var rows = [[7], [8], [9], [10, 11], [12]]
        for (var i = 0; i < rows.length; ++i)
            for (var j = 0; j < rows[i].length; ++j)
                lmRectClass.setProperty(rows[i][j], "show", f[i] === "1")
    }

    // --- actions --------------------------------------------------------------------------
    // --- the settings page, made ahead ----------------------------------------------------
    // The first opening of the settings page would stop the window for a moment: its many
    // controls are made, and the letters and kinds of drawing they need are prepared for the
    // first time. So one page is made ahead, a little at a time while the window is idle after
    // its first frame (made again at a change of language while it waits), drawn for a few
    // frames clipped to nothing, so that its letters and drawing are ready, and then kept
    // transparent, out of the drawing, until the menu shows it. Each page serves one visit, so that every visit
    // begins as on a new page; the later visits make theirs at the click, as that is cheap
    // once the first has been drawn, and making pages in the background after each visit
    // would take the window's time while the operator works.
    property Item spareSetting: null
    property var settingIncubator: null
    property var settingComponent: null
    property bool settingDrawnAhead: false
    // the settings pages made ahead so far
    property int settingPagesMade: 0
    function settingPageInStack() {
        for (var i = 0; i < stack.depth; ++i) {
            var item = stack.get(i, StackView.DontLoad)
            if (item && item.objectName === "settingPage")
                return true
        }
        return false
    }
    function makeSpareSetting() {
        if (spareSetting || settingIncubator || settingPageInStack())
            return
        if (!settingComponent)
            settingComponent = Qt.createComponent("qrc:/Setting.qml", Component.Asynchronous)
        if (settingComponent.status === Component.Loading) {
            spareSettingTimer.restart()
            return
        }
        if (settingComponent.status !== Component.Ready)
            return
        var made = settingComponent.incubateObject(settingShelf, { inUse: false, opacity: 0, width: stack.width,
                                                                 height: stack.height }, Qt.Asynchronous)
        if (!made)
            return
        settingIncubator = made
        if (made.status !== Component.Loading) {
            spareSettingMade(made)
        } else {
            // the window may be gone when the page is ready: its handler then goes with it
            var win = mainWindow
            made.onStatusChanged = function () {
                if (win && typeof win.spareSettingMade === "function")
                    win.spareSettingMade(made)
            }
        }
    }
    function spareSettingMade(made) {
        if (settingIncubator !== made || made.status === Component.Loading)
            return
        settingIncubator = null
        var page = made.object
        if (made.status !== Component.Ready || !page)
            return
        page.width = Qt.binding(function () { return stack.width })
        page.height = Qt.binding(function () { return stack.height })
        spareSetting = page
        settingPagesMade += 1
        if (settingDrawnAhead)
            return
        settingDrawnAhead = true
        // drawn (out of sight) in two frames, then left out of the drawing again: transparent,
        // as showing a hidden page would visit each of its items
        page.opacity = 1
        var frames = 0
        var drawn = function () {
            frames += 1
            if (frames < 2 && spareSetting === page)
                return
            mainWindow.frameSwapped.disconnect(drawn)
            if (spareSetting === page)
                page.opacity = 0
        }
        mainWindow.frameSwapped.connect(drawn)
    }
    // The page made ahead, to be shown now (an unfinished one is finished at once); null when
    // there is none.
    function takeSpareSetting() {
        if (settingIncubator)
            settingIncubator.forceCompletion()
        var page = spareSetting
        spareSetting = null
        if (!page)
            return null
        page.opacity = 1
        page.inUse = true
        var going = windowGoing
        page.StackView.removed.connect(function () { if (!going.now) page.destroy() })
        return page
    }
    // a page made ahead in another language is made again, and its letters drawn ahead
    function dropSpareSetting() {
        if (settingIncubator)
            settingIncubator.forceCompletion()
        if (spareSetting)
            spareSetting.destroy()
        spareSetting = null
        settingDrawnAhead = false
        spareSettingTimer.restart()
    }
    Timer { id: spareSettingTimer; interval: 200; onTriggered: mainWindow.makeSpareSetting() }
    // As the window goes: a page still being made has no window to be taken by, and the pages
    // the stack lets go of on its way out are gone with the window (their leaving handlers
    // read this, held in their closures: the window's names no longer hold by then).
    readonly property var windowGoing: ({ now: false })
    Component.onDestruction: {
        windowGoing.now = true
        if (settingIncubator)
            settingIncubator.onStatusChanged = function () {}
    }
    Connections {
        target: ledManager
        function onLanguageIndexChanged() { if (mainWindow.spareSetting || mainWindow.settingIncubator) mainWindow.dropSpareSetting() }
    }
    function startMakingAhead() {
        mainWindow.frameSwapped.disconnect(startMakingAhead)
        spareSettingTimer.restart()
    }

    function pushSetting() {
        var spare = takeSpareSetting()
        var p = stack.push(spare ? spare : "qrc:/Setting.qml")
        if (p) p.isConnected = ledManager.isConnectedToController ? ledManager.isConnectedToController() : true
        // the program knows the settings page is open while it is, and only then
        if (p) {
            ledManager.intoSettingView(true)
            var going = windowGoing
            var manager = ledManager
            p.StackView.removed.connect(function () { if (!going.now) manager.intoSettingView(false) })
        }
        return p
    }
    function systemMenuClicked(type) {
        switch (type) {
        case 0:
            if (ledManager.screenSettingLock) showMsg(qsTr("ScreenSettingLocked"))
            else pushSetting()
            break
        case 1: case 2: case 3: case 4: sendCommand(type - 1, ""); break
        case 5: ledManager.showChangeWiFiNameView(); break
        case 6: ledManager.showChangeWiFiPwdView(); break
        case 7: popups().pwdUsagePopup.open(); break
        case 8: if (!reportedNoController()) ledManager.readCmdSetting(9); break
        case 9: advancedTimer.start(); break
        case 10: popups().languagePopup.openWithCurrent(); break
        case 11: ledManager.mainViewEdition = ledManager.mainViewEdition === 1 ? 2 : 1; break
        case 12: stack.push("qrc:/About.qml"); break
        case 13: popups().popAccount.open(); break
        case 14: showQuestion(qsTr("ConfirmExit"), 16); break
        case 15: popups().modelSelector.open(); break
        }
    }
    function advancedMenuClicked(type) {
        switch (type) {
        case 0: if (directLink()) ledManager.showTestView(); else showControllerChooser(8); break
        case 6: sendCommand(15, ""); break
        // the command popups: read the controller's value first, which opens the popup
        case 1: if (directLink()) ledManager.readCmdSetting(3); else showControllerChooser(9); break
        case 2:
            if (!directLink()) showControllerChooser(10)
            else if (!reportedNoController()) popups().commands.openFineAdjust()
            break
        case 3: popups().commands.openService(0); break
        case 4: sendCommand(4, ""); break
        case 9: if (directLink()) ledManager.readCmdSetting(1); else showControllerChooser(5); break
        case 10: if (directLink()) ledManager.readCmdSetting(2); else showControllerChooser(6); break
        case 15: popups().commands.openService(5); break
        // the initialisation popup asks itself: no question before it
        case 7: if (!reportedNoController()) questionYes(2, ""); break
        case 16: if (!reportedNoController()) showQuestion(qsTr("Initialize password"), 36); break
        case 8: if (!reportedNoController()) showQuestion(qsTr("Upgrade"), 3); break
        case 11:
            ledManager.screenSettingLock = false
            setMenuUI()
            showMsg(qsTr("UnlockSuccess"))
            break
        case 12: popups().fontDownload.open(); break
        case 14: popups().commands.openSpecialUpgrade(); break
        case 13: popups().commands.openRemoteControl(); break
        case 17: ledManager.openExtendedIOView(); break
        case 18: popups().commands.openAutoSend(); break
        case 19: popups().commands.openExport(); break
        case 20: popups().popCloudServerIP.open(); break
        }
    }
    function addAreaClicked(row) {
        var type = lmRectClass.get(row).type
        var room = ledManager.screenHeight - 2 * ledManager.laceHeight(ledManager.programLacePara)
        if (Win.needsHeight(row) && room < 16) {
            showMsg(qsTr("screenTooShort"))
            return
        }
        var st = Win.subTypeOf(row)
        if (type === 11 && Win.masterSlaveClash(st, function (s) { return ledManager.hasSpecialRect(11, s) })) {
            showMsg(qsTr("Master and slave cannot be used at the same time"))
            return
        }
        ledManager.addRect(type, st)
        popups().rectClassPopup.close()
    }
    function templateClicked(index) {
        var lace = 2 * ledManager.laceHeight(ledManager.programLacePara)
        if ((index === 10 || index === 12)
                && (ledManager.screenWidth - lace < 98 || ledManager.screenHeight - lace < 14)) {
            showMsg(qsTr("showAreaTooSmallToShowDate"))
            return
        }
        if (ledManager.rectCount > 0) {
            showQuestionWithPara(qsTr("ReLayoutQuestion"), 1, String(index))
            return
        }
        ledManager.reLayoutRect(index)
        popups().templatePopup.close()
    }
    function openAreaKinds() { popups().rectClassPopup.open() }
    function openTemplates() { popups().templatePopup.open() }
    function openDrawer() {
        programListLater.stop()
        initProgramList()
        popups().drawer.open()
    }
    // Outside direct mode the controller a read addresses is the first one ticked in the list
    // of the mode in effect (none: none, which the read says).
    function chooseTickedController() {
        if (!(ledManager.communicationMode > 0))
            return
        var num = ""
        for (var i = 0; i < lmClient.count && num === ""; ++i)
            if (lmClient.get(i).chk) num = lmClient.get(i).num
        ledManager.setClientNum(num)
    }
    function settingsClicked() {
        if (ledManager.communicationMode > 0) {
            for (var i = 0; i < lmClient.count; ++i)
                if (lmClient.get(i).chk) { ledManager.setClientNum(lmClient.get(i).num); break }
        }
        popups().systemMenu.open()
    }

    // Switches to communication mode n (LAN mode lan) as the settings page chose it. A
    // running server with controllers asks first (question 10): false then. leaving: the
    // page is being left, and Yes leaves it.
    function switchCommMode(n, lan, leaving) {
        if (n === ledManager.communicationMode && lan === ledManager.lanMode)
            return true
        if (ledManager.communicationMode === 2 && ledManager.canSendData) {
            showQuestionWithPara(qsTr("ChangeCommunicationMode"), 10, Win.commPara(n, lan) + (leaving ? "|leave" : ""))
            return false
        }
        lmClient.clear()
        ledManager.findNetworkController(false)
        ledManager.communicationMode = n
        ledManager.setLanMode(lan)
        ledManager.cmd_stopTestScan()
        setMenuUI()
        return true
    }
    // Back from a page. Leaving the settings page applies the mode it shows, however deep
    // it was opened (from the main page or from another page such as About).
    function showBackView() {
        if (stack.depth >= 2) {
            var page = stack.currentItem
            if (page.viewType === 1) {
                var n = page.curCommMode
                var lan = n === 1 ? page.lanMode : 0
                if (n === ledManager.communicationMode && lan === ledManager.lanMode)
                    ledManager.findNetworkController(false)
                else if (!switchCommMode(n, lan, true))
                    return
            }
            var type = page.viewType
            stack.pop()
            if (stack.depth === 1) {
                if (type === 3) showControllerChooser(0)
                ledManager.intoSettingView(false)
            }
            return
        }
        backCount += 1
        if (backCount >= 2) {
            backCount = 0
            mainWindow.close()
        }
    }

    // The Yes and No actions of the message dialog by question type.
    function questionYes(type, para) {
        switch (type) {
        case 1: ledManager.reLayoutRect(Number(para)); popups().templatePopup.close(); break
        case 2: if (directLink()) popups().commands.openInitCard(); else showControllerChooser(12); break
        case 3: ledManager.openFileDialog(4); break
        case 5: ledManager.splitRect(false); break
        case 6: case 16: case 41: ledManager.exitApplication(); break
        case 7: if (ledManager.communicationMode === 0) ledManager.openSystemWifi(); break
        case 8: ledManager.upgradeSpecial(); break
        case 10: {
            var p = String(para).split("|")
            ledManager.stopTcpServer()
            lmClient.clear()
            ledManager.communicationMode = Number(p[0])
            ledManager.setLanMode(Number(p[1] || 0))
            setMenuUI()
            if (p[2] === "leave" && stack.depth >= 2 && stack.currentItem.viewType === 1) {
                stack.pop()
                if (stack.depth === 1) ledManager.intoSettingView(false)
            }
            break
        }
        case 11: if (String(para).split("|").length === 11) ledManager.setScreenSimplePara(para); break
        case 12: case 30: case 0xF4: case 0xF5: case 0xF6: case 0xF7: case 0xF8:
            ledManager.openAndroidSettingPage(); break
        case 13: ledManager.colorType = Number(para); break
        case 14: chooseTickedController(); ledManager.cmd_readProgram(); break
        case 15: ledManager.showChangeWiFiPwdView(); break
        case 17: {
            if (ledManager.communicationMode === 3) ledManager.cloud_DelDevice(para)
            else ledManager.delNetworkController(para)
            var row = popups().clientChooser.rowOf(para)
            if (row >= 0) lmClient.remove(row)
            popups().clientChooser.refreshCaption()
            break
        }
        case 18: ledManager.delScreen(Number(para)); break
        case 19: ledManager.colorType = 0; break
        case 21: {
            var q = String(para).split("|")
            if (q.length === 2) {
                ledManager.currentScreenIndex = Number(q[0])
                ledManager.setClientNum(q[1])
                ledManager.cmd_readProgram(q[1])
            }
            break
        }
        case 22: ledManager.findNetworkController(true); break
        case 23: if (ledManager.communicationMode === 0) ledManager.openSystemWifi(); break
        case 25: ledManager.removeImportedImage(para); break
        case 33: ledManager.clearClientIPSetting(para); break
        case 34: ledManager.showChangeWiFiPwdView(); break
        case 35: ledManager.cmd_changeWifiPwd("40719263", true); break
        case 36: ledManager.initialization(1); break
        case 37: ledManager.changeWiFiPwdByOpId(); break
        case 40: popups().openPopup.deleteSavedProject(String(para)); break
        }
    }
    function questionNo(type, para) {
        if (type === 1) popups().templatePopup.close()
        else if (type === 15) popups().dealerPopup.openFresh()
        else if (type === 34) showQuestion(qsTr("UseLocalPasswordQuestion"), 37)
        else if (type === 41) ledManager.leaveWithoutSaving()
        // the running server stays: the settings page shows the mode in effect again
        else if (type === 10 && stack.currentItem && stack.currentItem.viewType === 1) stack.currentItem.showModeInEffect()
    }

    // The results of work the operator left (a read back, a read) that come while a watch of
    // controllers' answers is shown: they wait until it closes, so that they cover none of it.
    // A watch of a read waits for such a result itself (the read's answer or its refusal), so
    // what comes while it is shown is not held.
    property var heldForWatch: []
    function watchShown() {
        if (windowPopups === null || !windowPopups.sendWatch.visible)
            return false
        var shown = windowPopups.sendWatch.jobOf(windowPopups.sendWatch.shownJob)
        return !(shown && shown.awaitsAnswer)
    }
    function showHeldForWatch() {
        if (watchShown() || heldForWatch.length === 0)
            return
        var held = heldForWatch
        heldForWatch = []
        applyActions(held)
    }
    // What commandResult and the other messages ask for, as Messages.js lists it. result: the
    // list answers work of the program's (commandResult).
    function applyActions(list, result) {
        for (var i = 0; i < list.length; ++i) {
            var a = list[i]
            if (result === true && (a.kind === "message" || a.kind === "question") && watchShown()) {
                var held = heldForWatch
                held.push(a)
                heldForWatch = held
                continue
            }
            if (a.kind === "closeProgress") { popups().progressPopup.close(); busy.visible = false }
            else if (a.kind === "message") {
                if (a.countdown && !ledManager.autoSend)
                    presentDialog({ text: a.text, title: a.title || "", countdown: a.countdown, no: a.no })
                else
                    showMsg(a.text, a.title)
            }
            else if (a.kind === "log") ledManager.writeLog(a.text)
            else if (a.kind === "question") openQuestion(a)
            else if (a.kind === "push") stack.push("qrc:/" + a.page)
            else if (a.kind === "popup" && a.popup === "personalInfo") legalPopup.show(Legal.personalInfoTitle, Legal.personalInfo, true)
            else if (a.kind === "popup" && a.popup === "sdkInfo") legalPopup.show(Legal.sdkTitle, Legal.sdk, true)
            else if (a.kind === "popup" && a.popup === "programList") openDrawer()
            else if (a.kind === "popup" && a.popup === "password" && !ledManager.autoSend) popups().directPasswordPopup.openFresh()
            else if (a.kind === "popup") popups().commands.popupAction(a)
        }
    }
    function commandState() {
        return { autoSend: ledManager.autoSend, readBackFromToolbar: bClickReadBack,
                 communicationMode: ledManager.communicationMode, simpleScanPara: ledManager.screenReadbackPara,
                 mustSelectAProgram: qsTranslate("LEDManager", "mustSelectAProgram"),
                 initPopupActive: popups().commands.initActive, bluetoothFound: lmBluetooth.count > 0,
                 btnFindCaption: ledManager.btnFindCaption }
    }

    // The colour picker's choice, written to the field it was opened for.
    function writeColour(type, clr) {
        if (type > 100) { ledManager.setSensorColor(type, clr); return }
        var targets = ["infoColor", "infoDialColor", "infoHourColor", "infoMinuteColor", "infoSecondColor",
                       "infoDateColor", "infoWeekColor", "infoTimeColor", "infoOutlineColor", "infoDial369Color",
                       "infoDialOtherColor", "infoDialDateColor", "infoDialWeekColor", "infoDateStaticTextColor"]
        ledManager[type >= 0 && type < targets.length ? targets[type] : "infoColor"] = clr
    }

    Timer { id: advancedTimer; interval: 100; onTriggered: popups().advancedMenu.open() }

    Connections {
        target: ledManager
        function onShowMsgCalled(content, type, para) {
            if (type === 0) { showMsg(content); return }
            if (type === 30) { popups().progressPopup.close(); busy.visible = false }
            if (type === 0xF4) { legalPopup.show(Legal.personalInfoTitle, Legal.personalInfo, true); return }
            if (type === 0xF3) { legalPopup.show(Legal.sdkTitle, Legal.sdk, true); return }
            if (para !== "") showQuestionWithPara(content, type, para)
            else showQuestion(content, type)
        }
        function onCommandResult(type, msg) {
            if (popups().fontDownload.takesFailure(type, msg) || popups().commands.specialUpgrade.takesMessage(type, msg))
                return
            if (messageTaker && messageTaker.takesMessage(type, msg))
                return
            // the login opens when the link to the cloud is lost, or dropped because the
            // server left a request unanswered: it says why, where the operator looks,
            // instead of a message hidden behind it
            if (ledManager.communicationMode === 3 && !ledManager.autoSend
                    && (((type & 0xFF) === 0 && msg === qsTranslate("LEDManager", "CloudConnectionLost"))
                        || Cloud.holdsText(msg, [qsTranslate("LEDManager", "CloudNoValidAnswer"),
                                                 qsTranslate("LEDManager", "CloudNoAnswerWithin")]))) {
                popups().popCloudLogin.tell(msg)
                return
            }
            applyActions(Messages.commandResultActions(type, msg, commandState()), true)
            if ((type & 0xFF) === 0x82) bClickReadBack = false
        }
        function onMainViewEditionChanged() { setRow(lmSystemMenu, 11, "cap", systemCaption(11)) }
        function onLanguageIndexChanged() { retranslateMenus() }
        function onExtendedFunctionEnabledChanged() { applySupportedFunctions() }
        function onAllScreenNameChanged() { initScreenList() }
        function onCurrentScreenNameChanged() {
            var i = ledManager.currentScreenIndex
            if (i >= 0 && i < lmScreenList.count) lmScreenList.setProperty(i, "screenName", screenRowName(i))
        }
        function onScreenGroupModify(type, para) {
            if (type === 0) lmScreenList.append({ screenName: ledManager.currentScreenName + para, ol: false, chk: false })
            else if (Number(para) >= 0 && Number(para) < lmScreenList.count) lmScreenList.remove(Number(para))
        }
        function onProgramCountChanged() {
            if (programListLaterOnOpen)
                programListLater.start()
            else if (!programListLater.running)
                initProgramList()
        }
        function onInfoOutofArea() { showMsg(qsTr("infoOutofArea")) }
        function onProjectSaved(name) { if (!ledManager.autoSend) notice.say(qsTr("projectSavedAs").arg(name)) }
        function onBackPressed() { showBackView() }
        function onSavedFileGot(para) {
            lmSavedFiles.clear()
            var parts = String(para).split(ledManager.systemSeparator())
            for (var i = 0; i < parts.length; ++i)
                if (parts[i] !== "") lmSavedFiles.append({ val: parts[i] })
            popups().openPopup.open()
        }
        function onPermissionRequired(permission) {
            showQuestion(qsTr("requiredPermission") + "\n" + String(permission).split(ledManager.systemSeparator()).join("\n")
                         + "\n" + qsTr("setPermissionInSettings"), 12)
        }
        function onProgressChanged(val, cur, all, bClose) {
            // a send to listed controllers shows its progress in its own popup
            var watch = popups().sendWatch
            if (watch.watching) {
                watch.progress = bClose ? "" : val
                if (bClose) busy.visible = false
                return
            }
            if (bClose) { popups().progressPopup.finish(); busy.visible = false; return }
            popups().progressPopup.report(val, cur, all)
        }
        function onProgressDialogClose() { popups().progressPopup.close(); busy.visible = false }
        function onShowColorPickerCalled(type, clr) {
            colorPickerType = type
            var picker = popups().colorPicker
            picker.clrType = type
            picker.curColor = clr
            picker.showBlackOnRandom = type === 8
            picker.open()
        }
        function onImageSelected(path, l, t, w, h) {
            popups().cropPopup.open()
            var cropper = popups().cropPopup.cropper
            cropper.imgPath = ""
            cropper.cLeft = l; cropper.cTop = t; cropper.cWidth = w; cropper.cHeight = h
            cropper.imgPath = path
        }
        function onOpenBackgroundEditorMsg(type, resType, bkPara) { popups().bkEditor.openWith(type, resType, bkPara) }
        function onOpenResourceImagesSelectorMsg(para) { popups().picturePicker.openWith(para) }
        function onShowAgreement(type) {
            if (type === 0) welcomePopup.open()
            else legalPopup.show(Legal.agreementTitle, Legal.agreement, false)
        }
        function onShowPrivacyView() { legalPopup.show(Legal.privacyTitle, Legal.privacy, false) }
        function onCommunicationModeChanged() { setMenuUI() }
        function onDirectVersionRead(result) { versionReadForFind(result) }
        function onScreenSettingLockChanged() { setMenuUI() }
    }

    // The project is saved whenever the program goes to the background.
    Connections {
        target: Qt.application
        function onStateChanged() {
            var active = Qt.application.state === Qt.ApplicationActive
            if (!active && bLastState)
                ledManager.saveProject()
            bLastState = active
        }
    }

    // a screen smaller than the window takes it smaller and whole, title bar included
    function placeOnScreen() {
        var p = Win.windowPlacement(windowWidth(), windowHeight(), Screen.virtualX, Screen.virtualY,
                                    Screen.desktopAvailableWidth, Screen.desktopAvailableHeight)
        if (!p.move)
            return
        width = p.width
        height = p.height
        x = p.x
        y = p.y
    }

    Component.onCompleted: {
        if (!popupsLater)
            makePopups(true)
        mirrorOverlay()
        initMenus()
        initScreenList()
        placeOnScreen()
        show()
        ledManager.refreshScreenName()
        ledManager.setShowProgramIndex(0)
        ledManager.emitExtendedState()
        ledManager.emitClientList()
        ledManager.showStartMessages()
        startShown = true
        if (!popupsMade)
            mainWindow.frameSwapped.connect(makePopupsAfterFirstFrame)
        // the settings page is made ahead once the window shows its first frame
        mainWindow.frameSwapped.connect(startMakingAhead)
    }
    // the first page is made and shown
    property bool startShown: false
    // the window's start is over: its popups stand, and can be opened whole
    readonly property bool windowMade: startShown && popupsMade
    // the link to the cloud went down before that
    property bool loginCheckPending: false
    onWindowMadeChanged: {
        if (windowMade && loginCheckPending) {
            loginCheckPending = false
            Qt.callLater(openLoginIfLinkDown)
        }
    }

    // --- the keyboard between pages ------------------------------------------------------
    // A page opened takes the keyboard (its first control), so that Escape leaves it however
    // it was opened; leaving it gives the keyboard back to the control that opened it.
    property Item lastContentFocus: null
    property var pageOpeners: []
    property Item focusAfterPage: null
    function inContent(item) {
        for (var p = item; p; p = p.parent)
            if (p === frame)
                return true
        return false
    }
    function pageChanged() {
        var openers = pageOpeners
        var back = null
        while (openers.length > stack.depth - 1)
            back = openers.pop()
        while (openers.length < stack.depth - 1)
            openers.push(lastContentFocus)
        pageOpeners = openers
        // a page pushed takes the keys once it stands: the view's current page is the new one
        // only from then on
        focusAfterPage = back
        focusNewPage = back === null
        if (!stack.busy)
            Qt.callLater(pageShown)
    }
    property bool focusNewPage: false
    function usableItem(item) {
        for (var p = item; p; p = p.parent)
            if (!p.visible || !p.enabled)
                return false
        return item !== null && inContent(item)
    }
    function pageShown() {
        if (stack.busy)
            return
        // (the first page at the window's start takes the keys with the window, takeKeyboard)
        var target = focusNewPage ? (stack.depth > 1 ? stack.currentItem : null) : focusAfterPage
        focusAfterPage = null
        focusNewPage = false
        if (!target)
            return
        if (target === stack.currentItem && stack.depth > 1) {
            var first = target.nextItemInFocusChain(true)
            var inside = false
            for (var p = first; p; p = p.parent)
                if (p === target) inside = true
            target = inside ? first : target
        }
        if (usableItem(target))
            target.forceActiveFocus(Qt.TabFocusReason)
        else if (stack.currentItem)
            stack.currentItem.forceActiveFocus(Qt.OtherFocusReason)
    }

    // The window is shown while the splash still holds the keyboard; activated afterwards, its
    // content may not have taken the focus, and every key (Tab included) would go nowhere.
    // The focus goes where the window keeps it: the open popup, else the page.
    // A popup closed with the focus on one of its controls can leave it on the window itself:
    // it goes back to the control that had it last in the window.
    function bareFocus(item) { return item === null || item === contentItem.parent || item === contentItem }
    // the keys nowhere a control shows them: on the window, or on the frame of the pages
    // before any control there has had them (the first start after the terms, every later start)
    function unplacedFocus(item) { return bareFocus(item) || (item === frame && !usableItem(lastContentFocus)) }
    // The control that showed the keys when the window last had them (or that a popup gave
    // them to while the window had none): the window's return gives it the keys for a reason
    // that shows nothing, so it is shown again.
    property Item keysShownAt: null
    function noteKeysShown() {
        if (active)
            keysShownAt = activeFocusItem !== null && activeFocusItem.visualFocus === true ? activeFocusItem : null
    }
    function takeKeyboard() {
        if (!active)
            return
        if (activeFocusItem === null)
            contentItem.parent.forceActiveFocus(Qt.ActiveWindowFocusReason)
        var had = activeFocusItem
        if (had !== null && had === keysShownAt && had.visualFocus === false)
            had.focusReason = Qt.TabFocusReason
        if (!unplacedFocus(activeFocusItem))
            return
        // an open popup that takes the keys (the terms at the first start) has them, not the
        // page under it
        for (var i = overlay.children.length - 1; i >= 0; --i) {
            var held = overlay.children[i]
            if (held.visible && held.focus && held.activeFocusOnTab === false && held.width > 0) {
                held.forceActiveFocus(Qt.ActiveWindowFocusReason)
                return
            }
        }
        if (usableItem(lastContentFocus)) {
            lastContentFocus.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        // nothing had the keys yet (the first start after the terms, every later start): the
        // page's first control takes them, and shows it
        var first = contentItem.nextItemInFocusChain(true)
        if (usableItem(first))
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    onActiveChanged: takeKeyboard()
    onActiveFocusItemChanged: {
        if (active)
            Qt.callLater(noteKeysShown)
        if (unplacedFocus(activeFocusItem)) {
            Qt.callLater(takeKeyboard)
            return
        }
        if (inContent(activeFocusItem))
            lastContentFocus = activeFocusItem
        revealFocus(activeFocusItem)
        revealAgain = activeFocusItem
        if (!revealWaits) {
            revealWaits = true
            mainWindow.frameSwapped.connect(revealAfterFrame)
        }
    }
    // The control the keys reach is shown once more after the next frame: a layout that moves
    // it in the frame the keys reached it in (a row of controls that wraps anew) places it only
    // then.
    property Item revealAgain: null
    property bool revealWaits: false
    function revealAfterFrame() {
        mainWindow.frameSwapped.disconnect(revealAfterFrame)
        revealWaits = false
        var item = revealAgain
        revealAgain = null
        if (item && item === activeFocusItem)
            revealFocus(item)
    }
    // The control the keys reach is scrolled into sight in every list or page around it.
    function revealFocus(item) {
        var inner = item
        for (var f = item.parent; f; f = f.parent) {
            if (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined)
                continue
            var top = inner.mapToItem(f.contentItem, 0, 0).y
            var y = f.contentY
            if (top < y)
                y = top
            else if (top + inner.height > y + f.height)
                y = Math.min(top, top + inner.height - f.height)
            y = Math.max(f.originY, Math.min(y, f.originY + f.contentHeight - f.height))
            if (y !== f.contentY && f.contentHeight > f.height)
                f.contentY = y
            inner = f
        }
    }

    // Leaving is asked first; only Yes leaves, through the program, so that the project is saved.
    onClosing: {
        close.accepted = false
        backCount = 0
        showQuestion(qsTr("ConfirmQuit"), 6)
    }

    FocusScope {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        focus: true
        // Escape leaves a page as its back control does; on the first page it does nothing
        Keys.onEscapePressed: {
            if (stack.depth > 1)
                showBackView()
        }
        // Right-to-left languages (Arabic, Uyghur) mirror every page.
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true

        // a text button of the tool bar, its label centred by where the glyphs are drawn
        component BarButton: Button {
            id: barButton
            // Enter presses it as Space does, like the icons beside it
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            // as tall as the bar whatever the height of its script's lines
            implicitHeight: implicitBackgroundHeight + topInset + bottomInset
            contentItem: InkCentredText {
                text: barButton.text
                font: barButton.font
                color: barButton.enabled ? barButton.palette.buttonText : Theme.textDisabled
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }

        Rectangle {
            id: toolBar
            objectName: "toolBar"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 40
            color: Theme.toolBar

            Row {
                id: toolBarStart
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 12
                Text {
                    id: versionText
                    objectName: "versionText"
                    visible: stack.depth <= 1
                    anchors.verticalCenter: parent.verticalCenter
                    text: ledManager.Version
                    color: Theme.toolBarText
                    font.pixelSize: Theme.fontSize
                }
                ToolBarButton {
                    id: btnPrograms
                    objectName: "btnPrograms"
                    icon: "qrc:/icon/tb_list.png"
                    onClicked: openDrawer()
                }
                // an exchange with a controller waits for its answer: whom, and for how long still
                Row {
                    objectName: "controllerWaiting"
                    visible: ledManager.controllerWaiting
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    // still: the seconds counting down show that it goes on, and the window
                    // draws no frame between them
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20; height: 20
                        source: "qrc:/icon/tb_busy.png"
                    }
                    Text {
                        objectName: "controllerWaitText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: ledManager.controllerWaitText
                        color: Theme.toolBarText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
                // the link to the cloud server is being made, or a request waits for its
                // answer: whom it waits for, and how long at most
                Row {
                    id: cloudWaitRow
                    objectName: "cloudWaiting"
                    visible: ledManager.cloudWaiting
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Image {
                        id: cloudBusy
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20; height: 20
                        source: "qrc:/icon/tb_busy.png"
                        RotationAnimation on rotation { running: cloudBusy.visible; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
                    }
                    Text {
                        objectName: "cloudWaitingText"
                        anchors.verticalCenter: parent.verticalCenter
                        // the room the tool bar's buttons leave, in two lines at most (from the
                        // widths alone: a mirrored row places its items from the sizes they take)
                        width: Math.max(0, Math.min(implicitWidth, toolBar.width - toolBarEnd.width
                                                    - toolBarStart.anchors.leftMargin - toolBarEnd.anchors.rightMargin
                                                    - (versionText.visible ? versionText.width + toolBarStart.spacing : 0)
                                                    - btnPrograms.width - toolBarStart.spacing
                                                    - cloudBusy.width - parent.spacing - 24))
                        text: ledManager.cloudWaitText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.toolBarText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
            }
            Row {
                id: toolBarEnd
                objectName: "toolBarEnd"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 12
                ToolBarButton {
                    objectName: "btnAddArea"
                    visible: ledManager.mainViewEdition === 2 && stack.depth <= 1
                    icon: "qrc:/icon/tb_addarea.png"
                    onClicked: openAreaKinds()
                }
                ToolBarButton {
                    objectName: "btnTemplates"
                    visible: ledManager.mainViewEdition === 1 && stack.depth <= 1
                    icon: "qrc:/icon/tb_template.png"
                    onClicked: openTemplates()
                }
                ToolBarButton {
                    objectName: "btnBack"
                    visible: stack.depth > 1
                    icon: "qrc:/icon/tb_back.png"
                    mirrorIcon: true
                    onClicked: showBackView()
                }
                BarButton {
                    objectName: "btnFind"
                    visible: stack.depth <= 1
                    anchors.verticalCenter: parent.verticalCenter
                    text: ledManager.btnFindCaption !== "" ? ledManager.btnFindCaption : qsTr("Find")
                    onClicked: findClicked()
                }
                BarButton {
                    // reads the program or the settings back from a controller
                    objectName: "btnReadBack"
                    visible: stack.depth <= 1
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("ReadBack")
                    onClicked: { popups().commands.openReadBack() }
                }
                BarButton {
                    objectName: "btnSend"
                    visible: stack.depth <= 1
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: ledManager.canSendData
                    text: ledManager.communicationMode === 4 ? qsTr("SendByBluetooth") : qsTr("Send")
                    onClicked: sendClicked()
                }
                ToolBarButton {
                    objectName: "btnSettings"
                    icon: "qrc:/icon/tb_settings.png"
                    onClicked: settingsClicked()
                }
            }
        }

        StackView {
            id: stack
            objectName: "stack"
            anchors { left: parent.left; right: parent.right; top: toolBar.bottom; bottom: parent.bottom }
            initialItem: "qrc:/ProEdition.qml"
            onDepthChanged: mainWindow.pageChanged()
            // (after the view has given the page its own focus)
            onBusyChanged: if (!stack.busy) Qt.callLater(mainWindow.pageShown)
        }
        // the settings page made ahead waits here: clipped to nothing, out of the pointer's
        // and the keyboard's way
        Item {
            id: settingShelf
            objectName: "settingShelf"
            width: 0
            height: 0
            clip: true
            enabled: false
        }

        // First-run guide over the editor page: its texts and buttons are made when it first
        // shows.
        Rectangle {
            id: guide
            objectName: "guide"
            visible: guideShown && stack.depth <= 1
            anchors.fill: stack
            color: "#b0000000"
            Loader {
                objectName: "guideContent"
                anchors.centerIn: parent
                width: parent.width * 0.6
                active: guide.visible || item !== null
                sourceComponent: Column {
                    spacing: 20
                    Text {
                        objectName: "guideTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("WiFiGuide")
                        color: Theme.text
                        font.pixelSize: Theme.titleFontSize
                    }
                    Text {
                        objectName: "guideText"
                        width: parent.width
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: [qsTr("guideStep1"), qsTr("guideStep2"), qsTr("guideStep3"), qsTr("guideStep4")][Math.min(guideIndex, 3)]
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 20
                        Button {
                            objectName: "guideSkip"
                            text: qsTr("Skip")
                            onClicked: { guideShown = false; ledManager.showGuideView = false }
                        }
                        Button {
                            objectName: "guideNext"
                            text: guideIndex >= 3 ? qsTr("Finish") : qsTr("Next")
                            onClicked: {
                                if (guideIndex >= 3) {
                                    guideIndex = 0
                                    guideShown = false
                                    if (ledManager.mainViewEdition === 1) ledManager.showGuideView = false
                                } else {
                                    guideIndex += 1
                                }
                            }
                        }
                    }
                }
            }
        }

        Image {
            id: busy
            objectName: "busy"
            visible: false
            anchors.centerIn: parent
            width: 48; height: 48
            source: "qrc:/icon/tb_busy.png"
            RotationAnimation on rotation { running: busy.visible; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
        }
    }

    // A short word that something went as asked (a project saved), gone by itself: it asks
    // nothing and takes no keys.
    Popup {
        id: notice
        objectName: "notice"
        parent: WindowOverlay.overlay
        x: (parent.width - width) / 2
        y: parent.height - height - 48
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        padding: Theme.spacing
        property alias text: noticeText.text
        function say(t) { text = t; open(); noticeTimer.restart() }
        background: Rectangle { color: Theme.panel; border.color: Theme.controlFrame; radius: Theme.radius }
        contentItem: Text {
            id: noticeText
            objectName: "noticeText"
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }
        Timer { id: noticeTimer; interval: 2500; onTriggered: notice.close() }
    }

    // --- the message dialog ---------------------------------------------------------------
    KAVMessageDialog {
        id: msgDlg
        objectName: "msgDlg"
        parent: WindowOverlay.overlay
        parentWidth: mainWindow.width
        onYes: questionYes(type, para)
        onNo: questionNo(type, para)
        onClosed: mainWindow.dialogClosed()
    }

    // an open popup that tells the download's messages in its own line (takesMessage)
    property var messageTaker: null

    // The one form of the legal texts.
    LazyPopup {
        id: legalPopup
        objectName: "legalPopup"
        property string caption: ""
        property string text: ""
        function show(title, text, closeOutside) {
            caption = title
            legalPopup.text = text
            // Escape closes every one of them, as Close does; the notices opened from a row
            // close on a click outside too
            closePolicy = closeOutside ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.CloseOnEscape
            open()
        }
        modal: true
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        width: mainWindow.width * 0.7
        height: mainWindow.height * 0.7
        background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }
        contentItem: Loader {
            active: legalPopup.made
            sourceComponent: Item {
                // the arrows, Page Up and Page Down, Home and End scroll the text from any button
                Keys.onPressed: {
                    var y = Win.scrolledTo(event.key, legalView.contentY, legalView.height, legalView.contentHeight, 40)
                    if (y >= 0) { legalView.contentY = y; event.accepted = true }
                }
                Text {
                    id: legalTitle
                    objectName: "legalTitle"
                    anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
                    text: legalPopup.caption
                    color: Theme.controlText
                    font.pixelSize: 24
                }
                Flickable {
                    id: legalView
                    objectName: "legalView"
                    anchors { left: parent.left; right: parent.right; top: legalTitle.bottom; bottom: legalClose.top; margins: 8 }
                    contentHeight: legalText.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Text {
                        id: legalText
                        objectName: "legalText"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: legalPopup.text
                        color: Theme.controlText
                        font.pixelSize: Theme.fontSize
                    }
                }
                Button {
                    id: legalClose
                    objectName: "legalClose"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    text: qsTr("Close")
                    onClicked: legalPopup.close()
                }
            }
        }
    }

    // Welcome and agreement on the first run.
    LazyPopup {
        id: welcomePopup
        objectName: "welcomePopup"
        modal: true
        closePolicy: Popup.NoAutoClose
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        width: mainWindow.width * 0.7
        height: mainWindow.height * 0.7
        background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }
        contentItem: Loader {
            active: welcomePopup.made
            sourceComponent: Item {
                // the arrows, Page Up and Page Down, Home and End scroll the terms from the buttons
                Keys.onPressed: {
                    var y = Win.scrolledTo(event.key, welcomeView.contentY, welcomeView.height, welcomeView.contentHeight, 40)
                    if (y >= 0) { welcomeView.contentY = y; event.accepted = true }
                }
                Text {
                    id: welcomeTitle
                    anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
                    text: qsTr("Welcome")
                    color: Theme.controlText
                    font.pixelSize: 24
                }
                Flickable {
                    id: welcomeView
                    objectName: "welcomeView"
                    anchors { left: parent.left; right: parent.right; top: welcomeTitle.bottom; bottom: welcomeButtons.top; margins: 8 }
                    contentHeight: welcomeText.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Text {
                        id: welcomeText
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Legal.agreement + "\n\n" + Legal.privacy
                        color: Theme.controlText
                        font.pixelSize: Theme.fontSize
                    }
                }
                Row {
                    id: welcomeButtons
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    spacing: 8
                    Button {
                        objectName: "welcomeOutOfUse"
                        width: (parent.width - 8) / 2
                        text: qsTr("OutOfUse")
                        onClicked: {
                            welcomePopup.close()
                            ledManager.declineTerms()
                        }
                    }
                    Button {
                        id: welcomeAgree
                        objectName: "welcomeAgree"
                        // the keys start on Agree: Enter or Space agrees, Tab goes to the other
                        Component.onCompleted: welcomePopup.firstFocus = welcomeAgree
                        width: (parent.width - 8) / 2
                        text: qsTr("Agree")
                        onClicked: { ledManager.agreeStatement(); welcomePopup.close() }
                    }
                }
            }
        }
    }

    function openLoginIfLinkDown() {
        if (ledManager.communicationMode === 3 && ledManager.cloudStatus === 0 && !popups().popCloudLogin.visible)
            popups().popCloudLogin.open()
    }
    function openCloudPopup(name) {
        var made = popups()
        var p = { login: made.popCloudLogin, server: made.popCloudServerIP, newController: made.popCloudNewController,
                  password: made.popCloudPwd }[name]
        if (p) p.open()
    }
    Connections {
        target: ledManager
        // (at the start, once the window is made: a popup opened while it is being made has
        // no content yet)
        function onCloudStatusChanged() {
            if (windowMade) openLoginIfLinkDown()
            else loginCheckPending = true
        }
        function onCloudOperate(type, para) {
            // a change of password or a read back the server left unanswered drops the link:
            // the login that opens says which request went unanswered, and nothing stays under it
            if ((type === 8 || type === 14) && ledManager.communicationMode === 3
                    && Cloud.holdsText(para, [qsTranslate("LEDManager", "CloudNoAnswerWithin")])) {
                popups().popCloudPwd.close()
                popups().popCloudLogin.tell(para)
                return
            }
            if (type === 0) {
                popups().popCloudLogin.close()
                ledManager.cloud_GetDevices()
            }
            if (type === 9) chooseControllersToUpgrade(para)
            cloudOperateMessage(type, para)
        }
    }

    // A firmware file chosen outside direct mode: the operator picks the controllers to upgrade
    // in the list (operation 7); in cloud mode without login the list follows the login.
    function chooseControllersToUpgrade(file) {
        popups().clientChooser.upgradeFile = file
        if (ledManager.communicationMode === 3 && ledManager.cloudStatus < 2) {
            popups().clientChooser.afterLogin = 7
            openCloudPopup("login")
            return
        }
        showControllerChooser(7)
    }

    // The controller list asks for the screen group of device num.
    function openCloudScreenGroup(num) { popups().popScreenGroup.openFor(num) }
    // The answers of the cloud server that the operator reads; while automatic sending runs
    // they go to its log (showMsg). A password answer is read in the password popup while
    // it is open; a change that succeeded closes it.
    function cloudOperateMessage(type, para) {
        switch (type) {
        case 2: showMsg(qsTr("AddControllerSuccess")); break
        case 8:
            if (popups().popCloudPwd.opened && para !== qsTranslate("LEDManager", "ChangePwdSuccess"))
                break
            popups().popCloudPwd.close()
            showMsg(para)
            break
        case 14: showMsg(para); break
        // the login the registration was opened from says it in its own line
        case 18: if (!popups().popCloudLogin.visible) showMsg(qsTr("RegisterSuccess")); break
        }
    }
}
