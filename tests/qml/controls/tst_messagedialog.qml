import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

Item {
    width: 1000
    height: 700

    KAVMessageDialog { id: dialog; parentWidth: 1000 }
    SignalSpy { id: okSpy; target: dialog; signalName: "ok" }
    SignalSpy { id: yesSpy; target: dialog; signalName: "yes" }
    SignalSpy { id: noSpy; target: dialog; signalName: "no" }

    TestCase {
        name: "KAVMessageDialog"
        when: windowShown

        function button(name) { return findChild(dialog.contentItem, name) }
        function openDialog() {
            dialog.open()
            tryCompare(dialog, "opened", true)
        }
        function init() {
            dialog.reset()
            dialog.tickInterval = 1000
            okSpy.clear(); yesSpy.clear(); noSpy.clear()
        }
        function cleanup() {
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_defaults() {
            var fresh = createTemporaryObject(Qt.createComponent("qrc:/KAVMessageDialog.qml"), this)
            compare([fresh.msg, fresh.titleCap, fresh.para, fresh.strYesCap, fresh.strNoCap], ["", "", "", "OK", "No"])
            compare([fresh.msgType, fresh.parentWidth], [0, 0])
            compare([fresh.showNo, fresh.showCancel, fresh.bCanClose, fresh.chkVisible, fresh.chkDonotPromptAgainState],
                    [false, false, false, false, false])
            compare(fresh.modal, true)
            compare(fresh.tickInterval, 1000)
        }

        function test_answers_data() {
            return [
                { tag: "OK", showNo: false, press: "dlgFirst", ok: 1, yes: 0, no: 0 },
                { tag: "Yes", showNo: true, press: "dlgFirst", ok: 0, yes: 1, no: 0 },
                { tag: "No", showNo: true, press: "dlgSecond", ok: 0, yes: 0, no: 1 }
            ]
        }
        function test_answers(data) {
            dialog.msg = "Send?"
            dialog.msgType = 17
            dialog.showNo = data.showNo
            compare(dialog.strYesCap, data.showNo ? "Yes" : "OK")
            openDialog()
            mouseClick(button(data.press))
            compare(dialog.visible, false)
            compare([okSpy.count, yesSpy.count, noSpy.count], [data.ok, data.yes, data.no])
            var spy = data.ok ? okSpy : data.yes ? yesSpy : noSpy
            compare(spy.signalArguments[0][0], 17)
        }

        function test_closeOnlyCloses() {
            dialog.showCancel = true
            openDialog()
            mouseClick(button("dlgClose"))
            compare(dialog.visible, false)
            compare(okSpy.count + yesSpy.count + noSpy.count, 0)
        }

        function test_notClosedByEscape() {
            openDialog()
            keyClick(Qt.Key_Escape)
            compare(dialog.visible, true)
        }

        function test_countdown_data() {
            return [
                { tag: "can close", canClose: true, cap: "", end: "OK" },
                { tag: "cannot close", canClose: false, cap: "Send", end: "Send" }
            ]
        }
        function test_countdown(data) {
            dialog.tickInterval = 5
            dialog.showNo = true
            dialog.showCancel = true
            openDialog()
            dialog.startTimer(180, data.cap, data.canClose)
            var first = button("dlgFirst")
            compare(first.enabled, false)
            compare(first.text, "180")
            compare(button("dlgSecond").enabled, data.canClose)
            compare(button("dlgClose").enabled, data.canClose)
            tryVerify(function () { return dialog.countdown > 0 && dialog.countdown < 180 })
            compare(first.enabled, false)
            mouseClick(first)
            compare(yesSpy.count, 0)
            compare(dialog.visible, true)
            tryCompare(first, "enabled", true, 5000)
            compare(first.text, data.end)
            compare(button("dlgSecond").enabled, true)
            compare(button("dlgClose").enabled, true)
        }

        function test_secondUsableDuringCountdown() {
            dialog.showNo = true
            openDialog()
            dialog.startTimer(180, "", true)
            mouseClick(button("dlgSecond"))
            compare(noSpy.count, 1)
        }

        function test_resetStopsTheCountdown() {
            dialog.tickInterval = 5
            dialog.titleCap = "T"
            dialog.para = "p"
            dialog.showCancel = true
            dialog.msgType = 3
            dialog.strNoCap = "Later"
            dialog.chkVisible = true
            dialog.chkDonotPromptAgainState = true
            dialog.startTimer(180, "X", true)
            dialog.reset()
            compare(dialog.countdown, 0)
            compare([dialog.titleCap, dialog.para, dialog.strYesCap, dialog.strNoCap], ["", "", "OK", "No"])
            compare([dialog.showNo, dialog.showCancel, dialog.chkVisible, dialog.chkDonotPromptAgainState],
                    [false, false, false, false])
            compare(dialog.msgType, 0)
            wait(50)
            compare(dialog.strYesCap, "OK")
            compare(button("dlgFirst").enabled, true)
        }

        function test_dontPromptAgain() {
            dialog.chkVisible = true
            openDialog()
            var box = findChild(dialog.contentItem, "dlgDontPrompt")
            verify(box.visible)
            mouseClick(box)
            compare(dialog.chkDonotPromptAgainState, true)
        }

        function test_messageWidth() {
            dialog.msg = "short"
            compare(findChild(dialog.contentItem, "dlgMessage").width, 300)
            var words = []
            for (var i = 0; i < 200; ++i)
                words.push("word")
            dialog.msg = words.join(" ")
            compare(findChild(dialog.contentItem, "dlgMessage").width, 1000 * 2 / 3)
        }
    }
}
