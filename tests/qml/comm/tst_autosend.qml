import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/comm"

// The automatic-sending, export and special-upgrade popups against the real LEDManager.
Item {
    id: root
    width: 1024
    height: 768

    CommandCenter { id: center; anchors.fill: parent }

    SignalSpy { id: shown; target: center; signalName: "showMessage" }
    SignalSpy { id: upgrades; target: center; signalName: "upgradeAsked" }
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }

    SorvaneTestCase {
        name: "AutoSendExportUpgrade"
        when: windowShown

        function tr(context, key) { return qsTranslate(context, key) }
        function init() {
            ledManager.autoSend = false
            var keys = ["as_tc_User", "as_tc_Pwd", "as_tc_Day", "as_tc_Time"]
            for (var i = 0; i < keys.length; ++i) harness.setSetting(keys[i], "")
            shown.clear()
            upgrades.clear()
        }
        function cleanup() {
            center.autoSendPopup.close()
            center.exportPopup.close()
            center.specialUpgrade.close()
            ledManager.autoSend = false
            wait(0)
        }
        function child(popup, name) {
            var c = findChild(popup.contentItem, name)
            verify(c, name)
            return c
        }
        function openedPopup(popup) { tryCompare(popup, "opened", true); waitForRendering(popup.contentItem) }
        function typeInto(field, text) {
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i) keyClick(text.charAt(i))
            compare(field.text, text)
        }
        // The form filled and OK; on: the switch as the operator leaves it (undefined: as
        // the form opened).
        function fill(user, pwd, days, time, on) {
            center.openAutoSend()
            openedPopup(center.autoSendPopup)
            var sw = child(center.autoSendPopup, "autoSendSwitch")
            if (on !== undefined && sw.checked !== on) mouseClick(sw)
            if (user !== "") typeInto(child(center.autoSendPopup, "autoSendUser"), user)
            if (pwd !== "") typeInto(child(center.autoSendPopup, "autoSendPwd"), pwd)
            for (var i = 0; i < days.length; ++i) mouseClick(child(center.autoSendPopup, "autoSendDay" + days[i]))
            if (time !== "") typeInto(child(center.autoSendPopup, "autoSendTime"), time)
            okAt = okPlace()
            mouseClick(child(center.autoSendPopup, "autoSendPopupOk"))
        }
        // where OK stands in the window, as fill() clicked it
        property point okAt
        function okPlace() {
            var ok = child(center.autoSendPopup, "autoSendPopupOk")
            return ok.mapToItem(root, 0, 0)
        }

        function test_autoSendPasses() {
            harness.setSetting("as_tc_User", "")
            fill("user", "pwd", [5, 1, 3], "08:30", true)
            verify(!center.autoSendPopup.opened)
            compare(shown.count, 0)
            // stored part by part, and the timed sending is on
            compare([harness.setting("as_tc_User"), harness.setting("as_tc_Pwd"), harness.setting("as_tc_Day"),
                     harness.setting("as_tc_Time")], ["user", "pwd", "1|3|5", "08:30"])
            verify(ledManager.autoSend)
            compare(String(harness.setting("AutoSend")), "1")
        }

        function test_autoSendRefuses_data() {
            return [
                { tag: "no user code", user: "", pwd: "pwd", days: [1], time: "08:30", key: "inputUserCode" },
                { tag: "no password", user: "user", pwd: "", days: [1], time: "08:30", key: "inputPassword" },
                { tag: "comma in the password", user: "user", pwd: "p,w", days: [1], time: "08:30", key: "noComma" },
                { tag: "no weekday", user: "user", pwd: "pwd", days: [], time: "08:30", key: "chooseWeekday" },
                { tag: "no time", user: "user", pwd: "pwd", days: [7], time: "", key: "inputTime" },
                { tag: "time without minutes", user: "user", pwd: "pwd", days: [7], time: "8", key: "timeFormatError" }
            ]
        }
        // What is wrong is said in the form, which stays open, its buttons where they were;
        // nothing is stored.
        function test_autoSendRefuses(d) {
            fill(d.user, d.pwd, d.days, d.time)
            var problem = child(center.autoSendPopup, "autoSendProblem")
            verify(problem.visible)
            waitForRendering(center.autoSendPopup.contentItem)
            compare(okPlace(), okAt, "OK stays under the pointer")
            compare(problem.text, tr("AutoSendPopup", d.key))
            compare(shown.count, 0)
            verify(center.autoSendPopup.opened)
            compare(harness.setting("as_tc_User"), "")
            verify(!ledManager.autoSend)
        }

        // While automatic sending runs, the window's messages go to its log; the form's own
        // refusals still show in the form the operator is filling, and not in the log.
        function test_refusalsShowInTheFormWhileAutoSendRuns() {
            ledManager.autoSend = true
            var logFile = ledManager.localSavedPath() + "/AutoSend.log"
            var before = harness.readTextFile(logFile)
            fill("user", "pwd", [2], "8.30")
            compare(child(center.autoSendPopup, "autoSendProblem").text, tr("AutoSendPopup", "timeFormatError"))
            verify(center.autoSendPopup.opened)
            compare(shown.count, 0)
            compare(harness.readTextFile(logFile), before)
            // put right, the form is taken and the problem goes
            typeInto(child(center.autoSendPopup, "autoSendTime"), "08:30")
            mouseClick(child(center.autoSendPopup, "autoSendPopupOk"))
            verify(!center.autoSendPopup.opened)
            compare(harness.setting("as_tc_Time"), "08:30")
            center.openAutoSend()
            openedPopup(center.autoSendPopup)
            verify(!child(center.autoSendPopup, "autoSendProblem").visible)
        }

        // Opened again, the form shows what is stored; typing into the password field
        // replaces the stored password instead of adding to what the dots hide.
        function test_reopenShowsWhatIsStored() {
            fill("user7", "secret", [2, 6], "21:05")
            verify(!center.autoSendPopup.opened)
            center.openAutoSend()
            openedPopup(center.autoSendPopup)
            var p = center.autoSendPopup
            compare(child(p, "autoSendUser").text, "user7")
            compare(child(p, "autoSendPwd").text, "secret")
            compare(child(p, "autoSendTime").text, "21:05")
            for (var d = 1; d <= 7; ++d)
                compare(child(p, "autoSendDay" + d).checked, d === 2 || d === 6, "day " + d)
            var pwd = child(p, "autoSendPwd")
            mouseClick(pwd)
            keyClick("n"); keyClick("e"); keyClick("w")
            compare(pwd.text, "new")
            mouseClick(child(p, "autoSendPopupOk"))
            verify(!p.opened)
            compare([harness.setting("as_tc_User"), harness.setting("as_tc_Pwd"), harness.setting("as_tc_Day"),
                     harness.setting("as_tc_Time")], ["user7", "new", "2|6", "21:05"])
        }

        // OK keeps automatic sending as the switch shows it: switched off, the form is stored
        // and sending stays off, and the popup opens again off. Twice, and back on.
        function test_okKeepsWhatTheSwitchShows() {
            ledManager.autoSend = true
            for (var round = 0; round < 2; ++round) {
                fill("user", "pwd", [2 + round], "09:15", false)
                verify(!center.autoSendPopup.opened)
                verify(!ledManager.autoSend, "round " + round)
                compare(String(harness.setting("AutoSend")), "0")
                compare(harness.setting("as_tc_Time"), "09:15")
                center.openAutoSend()
                openedPopup(center.autoSendPopup)
                verify(!child(center.autoSendPopup, "autoSendSwitch").checked)
                center.autoSendPopup.close()
                tryCompare(center.autoSendPopup, "visible", false)
            }
            fill("user", "pwd", [5], "09:15", true)
            verify(!center.autoSendPopup.opened)
            verify(ledManager.autoSend)
            compare(String(harness.setting("AutoSend")), "1")
        }

        function test_autoSendSwitch() {
            center.openAutoSend()
            openedPopup(center.autoSendPopup)
            var sw = child(center.autoSendPopup, "autoSendSwitch")
            verify(!sw.checked)
            mouseClick(sw)
            verify(ledManager.autoSend)
            mouseClick(sw)
            verify(!ledManager.autoSend)
            compare(String(harness.setting("AutoSend")), "0")
            ledManager.autoSend = true
            verify(sw.checked) // follows the program's state
        }

        // Removable and mounted media only: with none mounted the popup says so and offers
        // nothing (the root file system is no drive); a stick mounted is listed.
        function test_exportListsTheDrives() {
            var spy = Qt.createQmlObject('import QtTest 1.15; SignalSpy { signalName: "driversChanged" }', root)
            spy.target = ledManager
            center.openExport()
            openedPopup(center.exportPopup)
            compare(spy.count, 1) // the list was asked for afresh
            compare(ledManager.drivers.length, 0)
            verify(!child(center.exportPopup, "exportDrives").visible)
            var none = child(center.exportPopup, "exportNoDrive")
            verify(none.visible)
            compare(none.text, tr("ExportPopup", "noRemovableDrive"))
            verify(!child(center.exportPopup, "exportPopupOk").enabled)
            center.exportPopup.close()
            tryCompare(center.exportPopup, "visible", false)

            var stick = harness.addFakeDrive("STICK")
            verify(stick !== "")
            center.openExport()
            openedPopup(center.exportPopup)
            compare(spy.count, 2)
            var combo = child(center.exportPopup, "exportDrives")
            verify(combo.visible)
            compare(combo.count, 1)
            compare(combo.currentText, "STICK(" + stick + ")")
            verify(!child(center.exportPopup, "exportNoDrive").visible)
            verify(child(center.exportPopup, "exportPopupOk").enabled)
            spy.destroy()
        }

        function test_specialUpgrade() {
            center.openSpecialUpgrade()
            openedPopup(center.specialUpgrade)
            mouseClick(child(center.specialUpgrade, "specialUpgradePopupOk"))
            compare(upgrades.count, 1)
            compare(upgrades.signalArguments[0][0], tr("SpecialUpgradePopup", "ConfirmUpgrade"))
            center.openSpecialUpgrade()
            openedPopup(center.specialUpgrade)
            // the firmware library's download starts; with no download server set it says so
            results.clear()
            mouseClick(child(center.specialUpgrade, "specialUpgradePopupExtra"))
            tryCompare(results, "count", 1)
            compare(results.signalArguments[0][1], qsTranslate("LEDManager", "downloadServiceNotRun"))
            // the popup stays and shows how the update ended
            verify(center.specialUpgrade.opened)
            compare(child(center.specialUpgrade, "firmwareLibStatus").text, qsTranslate("LEDManager", "downloadServiceNotRun"))
        }
    }
}
