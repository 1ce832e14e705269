import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

Item {
    width: 1000
    height: 700

    // a control of the window behind the dialog, which Tab must never reach
    Button { id: behind; objectName: "behind"; text: "behind" }
    KAVMessageDialog { id: dialog; parentWidth: 1000 }
    SignalSpy { id: okSpy; target: dialog; signalName: "ok" }
    SignalSpy { id: yesSpy; target: dialog; signalName: "yes" }
    SignalSpy { id: noSpy; target: dialog; signalName: "no" }

    SorvaneTestCase {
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

        // Enter takes the default answer, Escape the cancel one (OK where OK is alone);
        // Space presses the focused button.
        function test_keys_data() {
            return [
                { tag: "Enter on OK", showNo: false, cancel: false, key: Qt.Key_Return, ok: 1, yes: 0, no: 0 },
                { tag: "keypad Enter on Yes/No", showNo: true, cancel: false, key: Qt.Key_Enter, ok: 0, yes: 1, no: 0 },
                { tag: "Space on Yes/No", showNo: true, cancel: false, key: Qt.Key_Space, ok: 0, yes: 1, no: 0 },
                { tag: "Escape on OK", showNo: false, cancel: false, key: Qt.Key_Escape, ok: 1, yes: 0, no: 0 },
                { tag: "Escape on Yes/No", showNo: true, cancel: false, key: Qt.Key_Escape, ok: 0, yes: 0, no: 1 },
                { tag: "Escape on Yes/No/Close", showNo: true, cancel: true, key: Qt.Key_Escape, ok: 0, yes: 0, no: 0 }
            ]
        }
        function test_keys(data) {
            dialog.msgType = 9
            dialog.showNo = data.showNo
            dialog.showCancel = data.cancel
            openDialog()
            keyClick(data.key)
            compare(dialog.visible, false)
            compare([okSpy.count, yesSpy.count, noSpy.count], [data.ok, data.yes, data.no])
        }

        function test_tabStaysInside() {
            dialog.showNo = true
            dialog.showCancel = true
            dialog.chkVisible = true
            openDialog()
            verify(button("dlgFirst").activeFocus)
            var seen = {}
            for (var i = 0; i < 8; ++i) {
                keyClick(Qt.Key_Tab)
                verify(!behind.activeFocus, "Tab left the dialog")
                var f = dialog.contentItem.Window.activeFocusItem
                verify(f && f.objectName !== "", "focus on a named control of the dialog")
                seen[f.objectName] = true
            }
            compare(Object.keys(seen).sort(), ["dlgClose", "dlgDontPrompt", "dlgFirst", "dlgSecond"])
            keyClick(Qt.Key_Backtab)
            verify(!behind.activeFocus)
            // Enter answers with the button that has the focus
            while (!button("dlgSecond").activeFocus) keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare([yesSpy.count, noSpy.count], [0, 1])
        }

        // A click or key meant for what stood there before never answers a message the
        // operator has not seen: input waits until the message has been drawn and shown for
        // the grace, and again when its text changes while it is open.
        function test_inputWaitsUntilTheMessageIsSeen_data() {
            return [
                { tag: "click", key: 0 },
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Escape", key: Qt.Key_Escape }
            ]
        }
        function test_inputWaitsUntilTheMessageIsSeen(data) {
            dialog.inputGraceMs = 300
            function press() {
                if (data.key) keyClick(data.key)
                else mouseClick(button("dlgFirst"))
            }
            try {
                dialog.msg = "Reading the settings..."
                dialog.open()
                press()
                compare(dialog.visible, true, "taken before it was seen")
                tryCompare(dialog, "inputArmed", true, 3000)
                // a result arrives while it is open: its text is new, not yet seen
                dialog.msg = "No answer from Hall"
                compare(dialog.inputArmed, false)
                press()
                compare(dialog.visible, true, "taken before the new text was seen")
                compare(okSpy.count, 0)
                tryCompare(dialog, "inputArmed", true, 3000)
                press()
                tryCompare(dialog, "visible", false)
                compare(okSpy.count, 1)
            } finally {
                dialog.inputGraceMs = 0
            }
        }

        function test_keysWaitForTheCountdown() {
            dialog.showNo = true
            openDialog()
            dialog.startTimer(180, "", false)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Escape)
            compare(dialog.visible, true)
            compare(yesSpy.count + noSpy.count, 0)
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
            tryCompare(first, "enabled", true, eventWaitMs)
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

        // The title, the message and the buttons lie inside the dialog's frame, a margin from it,
        // whatever the length of the message.
        function test_textsInsideTheFrame_data() {
            var words = []
            for (var i = 0; i < 60; ++i)
                words.push("word")
            return [
                { tag: "short", msg: "short", title: "" },
                { tag: "one line wider than the least width", msg: "The screen is too small to add this section", title: "" },
                { tag: "wrapped, with a title", msg: words.join(" "), title: "Title" },
                { tag: "question", msg: "Delete the project \"road.prjg\"?", title: "", showNo: true }
            ]
        }
        function test_textsInsideTheFrame(data) {
            dialog.msg = data.msg
            dialog.titleCap = data.title
            dialog.showNo = data.showNo === true
            openDialog()
            var frame = dialog.background
            var names = ["dlgMessage", "dlgFirst"].concat(data.title !== "" ? ["dlgTitle"] : [])
                                                  .concat(data.showNo ? ["dlgSecond"] : [])
            for (var i = 0; i < names.length; ++i) {
                var item = findChild(dialog.contentItem, names[i])
                var at = item.mapToItem(frame, 0, 0)
                var right = at.x + Math.max(item.width, item.contentWidth === undefined ? 0 : item.contentWidth)
                verify(at.x >= Theme.dialogMargin - 1 && right <= frame.width - Theme.dialogMargin + 1,
                       names[i] + " from " + at.x + " to " + right + " in a frame " + frame.width + " wide")
                verify(at.y >= 0 && at.y + item.height <= frame.height,
                       names[i] + " at y " + at.y + " height " + item.height + " in a frame " + frame.height + " high")
            }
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
