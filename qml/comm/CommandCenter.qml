import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// The controller command popups, and what the settings read back from a controller open.
// The host window shows the messages (showMessage); while automatic sending runs they go
// to its log instead, whoever hosts this.
Item {
    id: root
    // the controller list of the host (rows with chk and cardPwd); the service dialog's
    // secondary-validation kinds compare with the card passwords of the ticked rows
    property var clients: null
    readonly property bool initActive: wizard.opened && wizard.step > 0

    property alias levelPopup: levelPopup
    property alias timerPower: timerPower
    property alias timerBright: timerBright
    property alias textPopup: textPopup
    property alias brightening: brightening
    property alias fineAdjust: fineAdjust
    property alias initCard: initCard
    property alias wizard: wizard
    property alias service: service
    property alias moduleInfo: moduleInfo
    property alias readBack: readBack
    property alias autoSendPopup: autoSendPopup
    property alias exportPopup: exportPopup
    property alias specialUpgrade: specialUpgrade
    property alias networkSetter: networkSetter
    property alias remoteControl: remoteControl

    signal showMessage(string text, string title)
    // the network settings read (types 4 and 8) as Logic.networkFields gives them
    signal networkSettingsRead(int type, var fields)
    signal readProgramAsked()
    signal readSettingsStarted()
    signal upgradeAsked(string question)
    signal wifiPasswordChanged(int result)

    function say(text) {
        if (ledManager.autoSend) ledManager.writeLog(text)
        else showMessage(text, "")
    }

    // What a setting read back from the controller opens (getCmdSetting).
    function settingRead(type, para) {
        para = para === undefined || para === null ? "" : String(para)
        switch (type) {
        case 0: levelPopup.openAt("bright", Logic.levelRow(para)); break
        case 1: timerPower.openWith(para); break
        case 2: timerBright.openWith(para); break
        case 3: brightening.openWith(para === "1"); break
        case 4: case 8: {
            var f = Logic.networkFields(para)
            if (f !== null) {
                networkSettingsRead(type, f)
                networkSetter.openWith("", f)
            }
            break
        }
        case 5: textPopup.openWith("heartbeat", Logic.heartbeatShown(para)); break
        case 6: levelPopup.openAt("closeWiFi", Logic.closeWiFiRow(para)); break
        case 7: levelPopup.openAt("frequency", Logic.levelRow(para)); break
        // only the fallback name: no controller answered, and the connection said so
        case 9: if (para !== qsTranslate("LEDManager", "Find")) say(para); break
        }
    }

    // The popup actions of a command result (Messages.commandResultActions); false for
    // those that are not ours.
    function popupAction(a) {
        if (a.popup === "init") {
            if (a.close) { wizard.goTo(0); wizard.close() }
            else if (a.reset) wizard.goTo(0)
            else if (a.step === 0) wizard.start()
            else if (a.step === 1 && initActive) wizard.goTo(1)
            return true
        }
        if (a.popup === "fineAdjust") { fineAdjust.fill(a.max, a.value); return true }
        if (a.popup === "modelMessage") { moduleInfo.openWith(a.lines.join("|")); return true }
        return false
    }

    // The card passwords of the ticked controllers of the host's list.
    function tickedPasswords() {
        var out = []
        if (!clients) return out
        for (var i = 0; i < clients.count; ++i) {
            var r = clients.get(i)
            if (r.chk && r.cardPwd !== undefined && String(r.cardPwd) !== "") out.push(String(r.cardPwd))
        }
        return out
    }

    // Entry points of the menus.
    function openHeartbeat() { textPopup.openWith("heartbeat", "") }
    function openBrightening() { brightening.openWith(false) }
    function openFineAdjust() { fineAdjust.read() }
    function openTimerPower() { timerPower.openWith("") }
    function openTimerBright() { timerBright.openWith("") }
    function openInitCard() { initCard.open() }
    function openService(kind) { service.openKind(kind, tickedPasswords()) }
    function openReadBack() { readBack.open() }
    function openAutoSend() { autoSendPopup.openFresh() }
    function openExport() { exportPopup.openFresh() }
    function openSpecialUpgrade() { specialUpgrade.open() }
    function openRemoteControl() { remoteControl.openWith(ledManager.sensorRectCount(1), ledManager.sensorRectCount(2)) }

    Connections {
        target: ledManager
        function onGetCmdSetting(type, para) { root.settingRead(type, para) }
        function onCanChangeWiFiName() { textPopup.openWith("wifiName", "") }
        function onCanChangeWiFiPwd(currentPwd) { textPopup.openWith("wifiPwd", "", currentPwd) }
    }

    LevelPopup { id: levelPopup; objectName: "levelPopup"; onProblem: root.say(text) }
    TimerPowerPopup { id: timerPower; objectName: "timerPowerPopup"; onProblem: root.say(text) }
    TimerBrightPopup { id: timerBright; objectName: "timerBrightPopup"; onProblem: root.say(text) }
    TextCommandPopup {
        id: textPopup
        objectName: "textCommandPopup"
        onProblem: root.say(text)
        onPasswordChanged: root.wifiPasswordChanged(result)
    }
    BrighteningPopup { id: brightening; objectName: "brighteningPopup" }
    FineAdjustPopup { id: fineAdjust; objectName: "fineAdjustPopup" }
    InitCardPopup { id: initCard; objectName: "initCardPopup" }
    SuperInitWizard { id: wizard; objectName: "superInitWizard" }
    ServicePopup {
        id: service
        objectName: "servicePopup"
        onProblem: root.say(text)
        onDefaultServerAllowed: networkSetter.useDefault = true
    }
    ModuleInfoPopup { id: moduleInfo; objectName: "moduleInfoPopup" }
    ReadBackPopup {
        id: readBack
        objectName: "readBackPopup"
        onReadProgramAsked: root.readProgramAsked()
        onReadSettingsStarted: root.readSettingsStarted()
    }
    AutoSendPopup { id: autoSendPopup; objectName: "autoSendPopup" }
    ExportPopup { id: exportPopup; objectName: "exportPopup"; onProblem: root.say(text) }
    SpecialUpgradePopup {
        id: specialUpgrade
        objectName: "specialUpgradePopup"
        onUpgradeAsked: root.upgradeAsked(specialUpgrade.confirmText)
    }
    ClientIPSetterPopup {
        id: networkSetter
        objectName: "networkSetterPopup"
        onProblem: root.say(text)
        onDefaultServerAsked: service.openKind(1, [])
    }
    RemoteControlPopup { id: remoteControl; objectName: "remoteControlPopup"; onProblem: root.say(text) }
}
