import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/comm"
import "qrc:/comm/CommandLogic.js" as Logic
import "qrc:/Messages.js" as Messages

// The controller command popups driven by clicks and typing against the real LEDManager;
// what reached a controller is read from a fake card on the controller's hotspot.
Item {
    id: root
    width: 1024
    height: 768

    ListModel { id: clients }
    CommandCenter { id: center; anchors.fill: parent; clients: clients }

    SignalSpy { id: shown; target: center; signalName: "showMessage" }
    SignalSpy { id: network; target: center; signalName: "networkSettingsRead" }
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }

    SorvaneTestCase {
        name: "CommandPopups"
        when: windowShown

        property bool cardUp: false

        function tr(context, key) { return qsTranslate(context, key) }
        function init() {
            ledManager.communicationMode = 0
            ledManager.autoSend = false
            shown.clear()
            results.clear()
            network.clear()
        }
        function cleanup() {
            var popups = [center.levelPopup, center.timerPower, center.timerBright, center.textPopup,
                          center.brightening, center.fineAdjust, center.initCard, center.wizard,
                          center.service, center.moduleInfo, center.readBack]
            for (var i = 0; i < popups.length; ++i) popups[i].close()
            wait(0)
        }
        function cleanupTestCase() { ledManager.autoSend = false; harness.stopFakeCard() }

        // A controller on its hotspot, as the program reaches it in direct mode.
        function cardOnHotspot(extra) {
            if (cardUp && extra === undefined) { harness.clearFakeCard(); return }
            harness.stopFakeCard()
            verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                         + ' "password": "40719263"' + (extra || "") + '}]}', "c0", ["192.168.47.2/24"]))
            cardUp = extra === undefined
        }
        function noCard() { harness.stopFakeCard(); cardUp = false }
        function framesIn(command) {
            return harness.fakeCardReceived("direct").filter(function (e) {
                return e.dir === "in" && e.command === command })
        }

        function child(popup, name) {
            var c = findChild(popup.contentItem, name)
            verify(c, name)
            return c
        }
        function openedPopup(popup) { tryCompare(popup, "opened", true); waitForRendering(popup.contentItem) }
        function ok(popup) { mouseClick(child(popup, popup.objectName + "Ok")) }
        // Opens the combo box's list and clicks row i, as the operator does.
        function choose(combo, i) {
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            list.positionViewAtIndex(i, ListView.Center)
            var row = null
            tryVerify(function () { row = list.itemAtIndex(i); return row !== null })
            waitForRendering(list)
            mouseClick(row)
            tryCompare(combo.popup, "visible", false)
            compare(combo.currentIndex, i)
        }
        // Replaces a field's text by typing, one key at a time.
        function typeInto(field, text) {
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i) keyClick(text.charAt(i))
            compare(field.text, text)
        }
        function lastShown() { return shown.count > 0 ? shown.signalArguments[shown.count - 1][0] : "" }

        // --- the list choices -----------------------------------------------------------

        function test_levels_data() {
            return [
                { tag: "brightness row 3 gives 252", kind: "bright", row: 3, hex: "AA55AA5500000AFC04", cmd: "0A" },
                { tag: "brightness 16(MAX) gives 255", kind: "bright", row: 0, hex: "AA55AA5500000AFF04", cmd: "0A" },
                { tag: "frequency minimum gives 240", kind: "frequency", row: 15, hex: "AA55AA55000086F004", cmd: "86" },
                { tag: "Wi-Fi always off gives 0", kind: "closeWiFi", row: 0, hex: "AA55AA5500000F0004", cmd: "0F" },
                { tag: "Wi-Fi never off gives 255", kind: "closeWiFi", row: 1, hex: "AA55AA5500000FFF04", cmd: "0F" },
                { tag: "Wi-Fi off after 10 gives 10", kind: "closeWiFi", row: 11, hex: "AA55AA5500000F0A04", cmd: "0F" }
            ]
        }
        function test_levels(d) {
            cardOnHotspot()
            center.levelPopup.openAt(d.kind, 5)
            openedPopup(center.levelPopup)
            choose(child(center.levelPopup, "levelPopupCombo"), d.row)
            ok(center.levelPopup)
            tryCompare(results, "count", 1)
            compare(results.signalArguments[0][1], tr("LEDManager", "SendSuccess"))
            var f = framesIn(d.cmd)
            compare(f.length, 1)
            compare(f[0].hex, d.hex)
        }

        // A level typed into the list, open or not, is chosen at once and shown; digits
        // typed close together make one number.
        function test_typedLevels_data() {
            return [
                { tag: "brightness 9, list open", kind: "bright", keys: "9", open: true, row: 7, shown: "9" },
                { tag: "brightness 16", kind: "bright", keys: "16", open: true, row: 0, shown: tr("LevelPopup", "16(MAX)") },
                { tag: "brightness 1, list closed", kind: "bright", keys: "1", open: false, row: 15, shown: "1" },
                { tag: "frequency 3", kind: "frequency", keys: "3", open: true, row: 2, shown: "3" },
                { tag: "Wi-Fi off after 10", kind: "closeWiFi", keys: "10", open: false, row: 11, shown: "10" },
                { tag: "brightness 99 takes the last 9", kind: "bright", keys: "99", open: true, row: 7, shown: "9" }
            ]
        }
        function test_typedLevels(d) {
            center.levelPopup.openAt(d.kind, 5)
            openedPopup(center.levelPopup)
            var combo = child(center.levelPopup, "levelPopupCombo")
            combo.forceActiveFocus()
            if (d.open) {
                mouseClick(combo)
                tryCompare(combo.popup, "opened", true)
            }
            for (var i = 0; i < d.keys.length; ++i) keyClick(d.keys.charAt(i))
            tryCompare(combo.popup, "visible", false)
            compare(center.levelPopup.row, d.row)
            compare(combo.currentIndex, d.row)
            compare(combo.displayText, d.shown)
        }

        function test_levelLabels() {
            center.levelPopup.kind = "bright"
            var l = center.levelPopup.labels()
            compare(l.length, 16)
            compare(l[0], tr("LevelPopup", "16(MAX)"))
            compare(l[15], "1")
            center.levelPopup.kind = "closeWiFi"
            l = center.levelPopup.labels()
            compare(l.length, 256)
            compare([l[0], l[1], l[2], l[255]], [tr("LevelPopup", "AlwaysClose"), tr("LevelPopup", "Never close"), "1", "254"])
        }

        // --- timed power and brightness ---------------------------------------------------

        function test_timerPower() {
            cardOnHotspot()
            center.openTimerPower()
            openedPopup(center.timerPower)
            // the defaults of both rows, neither ticked
            compare(child(center.timerPower, "timerPowerStart0").text, "06:00")
            compare(child(center.timerPower, "timerPowerEnd0").text, "12:00")
            compare(child(center.timerPower, "timerPowerStart1").text, "14:00")
            compare(child(center.timerPower, "timerPowerEnd1").text, "18:00")
            mouseClick(child(center.timerPower, "timerPowerOn0"))
            typeInto(child(center.timerPower, "timerPowerStart0"), "08:30")
            typeInto(child(center.timerPower, "timerPowerEnd0"), "17:00")
            compare(Logic.timerPowerText(center.timerPower.rows).text, "1,08:30,17:00|0,14:00,18:00")
            ok(center.timerPower)
            tryCompare(results, "count", 1)
            compare(results.signalArguments[0][1], tr("LEDManager", "SendSuccess"))
            // the clock first, then the schedule: on at 08:30, off at 17:00
            compare(framesIn("07").length, 1)
            var f = framesIn("0D")
            compare(f.length, 1)
            compare(f[0].hex, "AA55AA5500000D081E1100FFFFFFFF0804")
        }

        function test_timerPowerRefuses_data() {
            return [
                { tag: "hour 25", field: "timerPowerStart0", text: "25:00", tick: true, key: "timeFormatError" },
                { tag: "no colon", field: "timerPowerEnd1", text: "0830", tick: false, key: "timeFormatError" },
                { tag: "on equals off", field: "timerPowerEnd0", text: "06:00", tick: true, key: "onOffTimeSame" }
            ]
        }
        function test_timerPowerRefuses(d) {
            noCard()
            center.openTimerPower()
            openedPopup(center.timerPower)
            if (d.tick) mouseClick(child(center.timerPower, "timerPowerOn0"))
            typeInto(child(center.timerPower, d.field), d.text)
            ok(center.timerPower)
            compare(lastShown(), tr("TimerPowerPopup", d.key))
            verify(center.timerPower.opened)
            wait(50)
            compare(results.count, 0) // nothing was tried
        }

        function test_timerBright() {
            cardOnHotspot()
            center.openTimerBright()
            openedPopup(center.timerBright)
            mouseClick(child(center.timerBright, "timerBrightOn0"))
            typeInto(child(center.timerBright, "timerBrightTime0"), "07:00")
            choose(child(center.timerBright, "timerBrightLevel0"), 3)
            mouseClick(child(center.timerBright, "timerBrightOn1"))
            compare(Logic.timerBrightText(center.timerBright.rows).text, "1100|07:00,12:00,18:00,21:00|3,2,0,7")
            ok(center.timerBright)
            tryCompare(results, "count", 1)
            var f = framesIn("0C")
            compare(f.length, 1)
            compare(f[0].hex, "AA55AA5500000C0700FC0C00FDFFFFFFFFFFFF04")
        }

        // --- typed values -----------------------------------------------------------------

        function test_typedRefusals_data() {
            return [
                { tag: "empty heartbeat", kind: "heartbeat", text: "", key: "inputHeartbeat" },
                { tag: "heartbeat 256", kind: "heartbeat", text: "256", key: "heartbeatRange" },
                { tag: "heartbeat with a letter", kind: "heartbeat", text: "1a", key: "heartbeatRange" },
                { tag: "empty Wi-Fi name", kind: "wifiName", text: "", key: "inputNewWifiName" },
                { tag: "blank Wi-Fi name", kind: "wifiName", text: "  ", key: "inputNewWifiName" },
                { tag: "empty Wi-Fi password", kind: "wifiPwd", text: "", key: "inputNewPassword" },
                { tag: "Wi-Fi password with a sign", kind: "wifiPwd", text: "ab!1", key: "passwordCharacters" },
                { tag: "name away from the hotspot", kind: "wifiName", text: "Hall", key: "NoConnected" }
            ]
        }
        function test_typedRefusals(d) {
            noCard()
            center.textPopup.openWith(d.kind, "")
            openedPopup(center.textPopup)
            if (d.text !== "") typeInto(child(center.textPopup, "textCommandPopupField"), d.text)
            ok(center.textPopup)
            compare(lastShown(), tr("TextCommandPopup", d.key))
            verify(center.textPopup.opened)
            wait(50)
            compare(results.count, 0)
        }

        function test_typedValuesReachTheCard_data() {
            return [
                { tag: "Wi-Fi name", kind: "wifiName", text: "Hall", command: "wifi name", got: "Hall" },
                { tag: "short Wi-Fi password padded", kind: "wifiPwd", text: "ab12", command: "wifi password", got: "ab12~~~~" }
            ]
        }
        function test_typedValuesReachTheCard(d) {
            cardOnHotspot()
            center.textPopup.openWith(d.kind, "", "40719263")
            openedPopup(center.textPopup)
            typeInto(child(center.textPopup, "textCommandPopupField"), d.text)
            ok(center.textPopup)
            tryVerify(function () { return framesIn(d.command).length === 1 }, eventWaitMs)
            compare(framesIn(d.command)[0].text, d.got)
            verify(!center.textPopup.opened)
        }

        // While automatic sending runs, a refusal goes to its log and opens nothing.
        function test_autoSendLogsRefusals() {
            noCard()
            ledManager.autoSend = true
            center.textPopup.openWith("heartbeat", "")
            openedPopup(center.textPopup)
            typeInto(child(center.textPopup, "textCommandPopupField"), "999")
            ok(center.textPopup)
            compare(shown.count, 0)
            var log = harness.readTextFile(ledManager.localSavedPath() + "/AutoSend.log")
            verify(log.indexOf(tr("TextCommandPopup", "heartbeatRange")) > 0, log)
            ledManager.autoSend = false
        }

        // --- settings read back -------------------------------------------------------------

        function test_settingRead_data() {
            return [
                { tag: "0 brightness", type: 0, para: "12", popup: "levelPopup", kind: "bright", row: 12 },
                { tag: "0 brightness past the list", type: 0, para: "40", popup: "levelPopup", kind: "bright", row: 15 },
                { tag: "6 Wi-Fi never off", type: 6, para: "255", popup: "levelPopup", kind: "closeWiFi", row: 1 },
                { tag: "6 Wi-Fi always off", type: 6, para: "0", popup: "levelPopup", kind: "closeWiFi", row: 0 },
                { tag: "6 Wi-Fi after 10", type: 6, para: "10", popup: "levelPopup", kind: "closeWiFi", row: 11 },
                { tag: "6 Wi-Fi above 255", type: 6, para: "300", popup: "levelPopup", kind: "closeWiFi", row: 1 },
                { tag: "7 frequency", type: 7, para: "4", popup: "levelPopup", kind: "frequency", row: 4 },
                { tag: "3 brightening on", type: 3, para: "1", popup: "brighteningPopup", on: true },
                { tag: "3 brightening off", type: 3, para: "0", popup: "brighteningPopup", on: false },
                { tag: "5 heartbeat unset", type: 5, para: "255", popup: "textCommandPopup", text: "0" },
                { tag: "5 heartbeat", type: 5, para: "30", popup: "textCommandPopup", text: "30" },
                { tag: "1 timer power", type: 1, para: "1,08:30,17:00|0,14:00,18:00", popup: "timerPowerPopup",
                  rows: [[true, "08:30", "17:00"], [false, "14:00", "18:00"]] },
                { tag: "2 timer brightness", type: 2, para: "1010|07:00,12:00,18:00,21:00|3,2,0,7", popup: "timerBrightPopup",
                  steps: [[true, "07:00", 3], [false, "12:00", 2], [true, "18:00", 0], [false, "21:00", 7]] }
            ]
        }
        function test_settingRead(d) {
            ledManager.getCmdSetting(d.type, d.para)
            var p = findChild(center, d.popup)
            verify(p, d.popup)
            openedPopup(p)
            if (d.kind !== undefined) {
                compare(p.kind, d.kind)
                compare(child(p, "levelPopupCombo").currentIndex, d.row)
            }
            if (d.on !== undefined) compare(child(p, "brighteningPopupSwitch").checked, d.on)
            if (d.text !== undefined) {
                compare(p.kind, "heartbeat")
                compare(child(p, "textCommandPopupField").text, d.text)
            }
            for (var i = 0; d.rows && i < d.rows.length; ++i) {
                compare(child(p, "timerPowerOn" + i).checked, d.rows[i][0])
                compare(child(p, "timerPowerStart" + i).text, d.rows[i][1])
                compare(child(p, "timerPowerEnd" + i).text, d.rows[i][2])
                compare(String(child(p, "timerPowerOn" + i).contentItem.color), d.rows[i][0] ? "#0000ff" : "#808080")
            }
            for (var j = 0; d.steps && j < d.steps.length; ++j) {
                compare(child(p, "timerBrightOn" + j).checked, d.steps[j][0])
                compare(child(p, "timerBrightTime" + j).text, d.steps[j][1])
                compare(child(p, "timerBrightLevel" + j).currentIndex, d.steps[j][2])
            }
        }

        function test_settingReadNetworkAndVersion() {
            ledManager.getCmdSetting(4, "1|255.255.255.0|192.168.1.1|192.168.1.50|8.8.8.8|10.0.0.9|9000")
            compare(network.count, 1)
            var f = network.signalArguments[0][1]
            compare([f.type, f.ip, f.mask, f.gateway, f.dns, f.server, f.port],
                    ["1", "192.168.1.50", "255.255.255.0", "192.168.1.1", "8.8.8.8", "10.0.0.9", "9000"])
            ledManager.getCmdSetting(8, "0|||||||Router|pw|IMEI1|1|10.1.1.2|0")
            compare(network.count, 2)
            f = network.signalArguments[1][1]
            compare([f.route, f.routePwd, f.imei, f.routeState, f.address, f.serverState],
                    ["Router", "pw", "IMEI1", "1", "10.1.1.2", "0"])
            ledManager.getCmdSetting(4, "1|2|3") // too short: nothing filled
            compare(network.count, 2)
            ledManager.getCmdSetting(9, "Card A\nv1.25")
            compare(lastShown(), "Card A\nv1.25")
        }

        // The brightness read from a controller on its hotspot opens the popup on its level.
        function test_brightnessReadFromTheCard() {
            var block = []
            for (var i = 0; i < 0x50; ++i) block.push("00")
            block[0x34] = "F3" // 255 - 12
            cardOnHotspot(', "screenPara": "' + block.join("") + '"')
            ledManager.readCmdSetting(0)
            openedPopup(center.levelPopup)
            compare(center.levelPopup.kind, "bright")
            compare(center.levelPopup.row, 12)
            noCard()
        }

        function test_moduleInformation() {
            var a = Messages.commandResultActions(0xFD, "product_ver:X v1.25|model_type:3", {})
            for (var i = 0; i < a.length; ++i) if (a[i].kind === "popup") verify(center.popupAction(a[i]))
            openedPopup(center.moduleInfo)
            compare(center.moduleInfo.lines.count, 2)
            compare(center.moduleInfo.lines.get(1).line, "model_type:3")
        }

        // --- fine adjustment ----------------------------------------------------------------

        function test_fineAdjust() {
            cardOnHotspot()
            center.openFineAdjust()
            // the card answers 01 02 00 10: the largest step 258, now at 16
            tryCompare(results, "count", 1)
            compare(results.signalArguments[0][0], 0x87)
            var a = Messages.commandResultActions(0x87, results.signalArguments[0][1], {})
            for (var i = 0; i < a.length; ++i) if (a[i].kind === "popup") center.popupAction(a[i])
            openedPopup(center.fineAdjust)
            compare(center.fineAdjust.maximum, 258)
            compare(center.fineAdjust.value, 16)
            mouseClick(child(center.fineAdjust, "fineAdjustPopupUp"))
            compare(center.fineAdjust.value, 17)
            tryVerify(function () { return framesIn("87").length === 2 })
            var slider = child(center.fineAdjust, "fineAdjustPopupSlider")
            mousePress(slider, slider.width / 2, slider.height / 2)
            mouseRelease(slider, slider.width / 2, slider.height / 2)
            tryVerify(function () { return framesIn("87").filter(function (e) { return e.name === "fine adjust set" }).length === 1 })
            var set = framesIn("87").filter(function (e) { return e.name === "fine adjust set" })[0]
            compare(set.value, Math.round(center.fineAdjust.value))
        }

        // --- initialisation -----------------------------------------------------------------

        function wizardText() { return findChild(center.wizard.contentItem, "superInitText").text }
        function applyResult(cmd, data) {
            var a = Messages.commandResultActions(cmd, data, { initPopupActive: center.initActive })
            for (var i = 0; i < a.length; ++i) if (a[i].kind === "popup") center.popupAction(a[i])
        }

        function test_superInitWizard() {
            noCard()
            center.wizard.tickInterval = 10
            applyResult(0xF5, "")
            openedPopup(center.wizard)
            compare(center.wizard.step, 0)
            compare(wizardText(), tr("SuperInitWizard", "SuperInitStep1OnWin"))
            mouseClick(findChild(center.wizard.contentItem, "superInitNext"))
            compare(center.wizard.step, 1)
            compare(wizardText(), tr("SuperInitWizard", "SuperInitStep2"))
            verify(center.wizard.countdown > 50)
            // the minute runs out: back to the first step
            tryCompare(center.wizard, "step", 0, eventWaitMs)
            mouseClick(findChild(center.wizard.contentItem, "superInitNext"))
            compare(center.wizard.step, 1)
            center.wizard.tickInterval = 1000
            // connected, but the PC is not on the hotspot: back to step 1 with a fresh minute
            results.clear()
            mouseClick(findChild(center.wizard.contentItem, "superInitNext"))
            tryCompare(results, "count", 1)
            compare(results.signalArguments[0][1], "NoConnectedMsg")
            applyResult(0, "NoConnectedMsg")
            compare(center.wizard.step, 1)
            compare(center.wizard.countdown, 60)
            // on the hotspot the card accepts the initialisation and the wizard closes
            cardOnHotspot()
            results.clear()
            mouseClick(findChild(center.wizard.contentItem, "superInitNext"))
            tryCompare(results, "count", 1)
            compare(results.signalArguments[0][1], "initSuccessOn8")
            compare(framesIn("98").length, 1)
            applyResult(0, "initSuccessOn8")
            tryCompare(center.wizard, "opened", false)
            compare(center.wizard.step, 0)
        }

        function test_superInitCancel() {
            applyResult(0xF5, "")
            openedPopup(center.wizard)
            mouseClick(findChild(center.wizard.contentItem, "superInitNext"))
            mouseClick(findChild(center.wizard.contentItem, "superInitCancel"))
            tryCompare(center.wizard, "opened", false)
            compare(center.wizard.step, 0)
            // a late "NoConnectedMsg" does not bring it back
            applyResult(0, "NoConnectedMsg")
            verify(!center.wizard.opened)
        }

        function test_initCardPopup() {
            cardOnHotspot()
            center.openInitCard()
            openedPopup(center.initCard)
            verify(child(center.initCard, "initCardPopupSuper").visible)
            ok(center.initCard)
            tryCompare(results, "count", 1)
            compare(framesIn("98").length, 1)
            ledManager.communicationMode = 1
            center.openInitCard()
            openedPopup(center.initCard)
            verify(!child(center.initCard, "initCardPopupSuper").visible) // direct and Bluetooth only
        }

        // --- the service dialog -------------------------------------------------------------

        function test_serviceDialog_data() {
            return [
                { tag: "access code wrong", kind: 0, text: "123", refused: "serviceCodeWrong" },
                { tag: "hotspot password of 8", kind: 5, text: "12345678",
                  refused: "The password length must be greater than 8 digits" },
                { tag: "validation off, wrong card password", kind: 8, text: "zzz", refused: "Password error" },
                { tag: "validation on with the card password", kind: 12, text: "abc", validation: true },
                { tag: "validation off with the card password", kind: 8, text: "abc", validation: false },
                { tag: "hotspot password of 9", kind: 5, text: "123456789", hotspot: "123456789" }
            ]
        }
        function test_serviceDialog(d) {
            clients.clear()
            clients.append({ num: "A1", chk: true, cardPwd: "abc" })
            clients.append({ num: "A2", chk: false, cardPwd: "zzz" })
            if (d.hotspot) cardOnHotspot(); else noCard()
            ledManager.networkNeedSecondaryValidation = d.validation === undefined ? false : !d.validation
            center.openService(d.kind)
            openedPopup(center.service)
            var okButton = child(center.service, "servicePopupOk")
            verify(!okButton.enabled) // nothing typed yet
            typeInto(child(center.service, "servicePopupField"), d.text)
            verify(okButton.enabled)
            ok(center.service)
            if (d.refused) {
                compare(lastShown(), tr("ServicePopup", d.refused))
                verify(center.service.opened)
                return
            }
            verify(!center.service.opened)
            if (d.validation !== undefined) compare(ledManager.networkNeedSecondaryValidation, d.validation)
            if (d.hotspot) {
                tryVerify(function () { return framesIn("hotspot password").length === 1 }, eventWaitMs)
                compare(framesIn("hotspot password")[0].text, d.hotspot)
            }
        }

        // The access code opens the reading of the Wi-Fi switch-off delay (a direct read).
        function test_serviceAccessCodeReads() {
            var block = []
            for (var i = 0; i < 0x50; ++i) block.push("00")
            block[0x42] = "0A"
            cardOnHotspot(', "screenPara": "' + block.join("") + '"')
            center.openService(0)
            openedPopup(center.service)
            typeInto(child(center.service, "servicePopupField"), "462")
            ok(center.service)
            openedPopup(center.levelPopup)
            compare(center.levelPopup.kind, "closeWiFi")
            compare(center.levelPopup.row, 11)
            noCard()
        }

        // --- what is checked where it is typed ------------------------------------------

        function test_logicChecks_data() {
            return [
                { tag: "Wi-Fi name of 33 bytes", got: Logic.wifiNameProblem("abcdefghijklmnopqrstuvwxyz1234567"), want: "wifiNameTooLong" },
                { tag: "Wi-Fi name of 11 CJK characters", got: Logic.wifiNameProblem("显示屏显示屏显示屏显示"), want: "wifiNameTooLong" },
                { tag: "Wi-Fi name of 32 bytes", got: Logic.wifiNameProblem("abcdefghijklmnopqrstuvwxyz123456"), want: "" },
                { tag: "Wi-Fi password of 9", got: Logic.wifiPwdProblem("123456789"), want: "Password length cannot exceed 8" },
                { tag: "hotspot password of 64", got: Logic.hotspotPwdProblem(new Array(65).join("a")), want: "hotspotPasswordTooLong" },
                { tag: "level row 16", got: String(Logic.levelValue(16)), want: "-1" },
                { tag: "brightness step level 16", got: Logic.timerBrightText([{ on: true, time: "07:00", level: 16 }]).problem, want: "ParaError" },
                // remote control: counters 129, stopwatches 130, 1-based area numbers, one action byte
                { tag: "counters 1 and 3 reset", got: Logic.remoteControlText([0, 2], 0, [], 1), want: "(2)129_(2)1_0;(2)129_(2)3_0" },
                { tag: "counter and stopwatch", got: Logic.remoteControlText([1], 2, [0], 1), want: "(2)129_(2)2_2;(2)130_(2)1_1" },
                { tag: "remote action 3", got: Logic.programmerItem(1, 0, 3), want: "" },
                { tag: "remote action 1.5", got: Logic.programmerItem(2, 0, 1.5), want: "" },
                { tag: "remote area -1", got: Logic.remoteControlText([-1], 1, [], 1), want: "" },
                { tag: "remote kind 3 (Modbus)", got: Logic.programmerItem(3, 0, 1), want: "" }
            ]
        }
        function test_logicChecks(d) { compare(d.got, d.want) }
    }
}
