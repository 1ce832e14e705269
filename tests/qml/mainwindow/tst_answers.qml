import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// Every answer reaches the operator at the main window: messages and questions that come
// while the dialog is open wait their turn (a question keeps its Yes and No until it is
// answered), and a result that comes after its popup was closed waits for the dialog the
// operator opened since.
SorvaneTestCase {
    id: test
    name: "Answers"
    when: windowShown

    property var win: null

    function tr(key) { return qsTranslate("MainInterface", key) }
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        ledManager.communicationMode = 0
        tryVerify(function () { return win.windowMade })
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function init() {
        ledManager.autoSend = false
        // (the dialog and what waits for it)
        for (var n = 0; n < 10 && (win.msgDlg.visible || win.dialogsWaiting > 0); ++n) {
            win.msgDlg.close()
            wait(0)
        }
        tryCompare(win.msgDlg, "visible", false)
    }
    function child(name, from) {
        var c = findChild(from || win.contentItem.parent, name)
        verify(c, name)
        return c
    }
    // The dialog as the operator sees it: its text and the captions of its buttons.
    function shown() {
        tryCompare(win.msgDlg, "opened", true)
        var buttons = []
        var names = ["dlgFirst", "dlgSecond", "dlgClose"]
        for (var i = 0; i < names.length; ++i) {
            var b = findChild(win.msgDlg.contentItem, names[i])
            if (b && b.visible)
                buttons.push(b.text)
        }
        return child("dlgMessage", win.msgDlg.contentItem).text + " [" + buttons.join("|") + "]"
    }
    function press(name) {
        tryVerify(function () { return win.msgDlg.inputArmed }, 5000, "the dialog takes input")
        mouseClick(child(name, win.msgDlg.contentItem))
        tryCompare(win.msgDlg, "visible", false)
    }

    // What comes while the dialog is open waits its turn, and each is shown once, in the
    // order it came; the answer to each is the one its own buttons give.
    function test_each_waits_its_turn_data() {
        var exit = tr("ConfirmExit") + "?"
        return [
            { tag: "a failure while Exit is asked",
              arrive: [["question", "ConfirmExit", 16], ["message", "No answer from the controller at 192.168.47.1"]],
              press: ["dlgSecond", "dlgFirst"],
              seen: [exit + " [Yes|No]", "No answer from the controller at 192.168.47.1 [OK]"] },
            { tag: "three failures of queued reads",
              arrive: [["message", "one failed"], ["message", "two failed"], ["message", "three failed"]],
              press: ["dlgFirst", "dlgFirst", "dlgFirst"],
              seen: ["one failed [OK]", "two failed [OK]", "three failed [OK]"] },
            { tag: "Exit asked while a failure is shown",
              arrive: [["message", "one failed"], ["question", "ConfirmExit", 16], ["message", "two failed"]],
              press: ["dlgFirst", "dlgSecond", "dlgFirst"],
              seen: ["one failed [OK]", exit + " [Yes|No]", "two failed [OK]"] },
            { tag: "a restart countdown behind a question",
              arrive: [["question", "ConfirmExit", 16], ["restart", "restart the display"]],
              press: ["dlgSecond", "dlgSecond"],
              seen: [exit + " [Yes|No]", "restart the display [180|" + tr("The display has been restarted") + "]"] }
        ]
    }
    function test_each_waits_its_turn(data) {
        for (var i = 0; i < data.arrive.length; ++i) {
            var a = data.arrive[i]
            if (a[0] === "question") win.showQuestion(tr(a[1]), a[2])
            else if (a[0] === "restart") ledManager.commandResult(0xF4, a[1])
            else ledManager.showMsg(a[1], 0, "")
            wait(0)
        }
        var seen = []
        for (var k = 0; k < data.press.length; ++k) {
            seen.push(shown())
            press(data.press[k])
        }
        compare(seen, data.seen)
        wait(100)
        verify(!win.msgDlg.visible, "nothing more: each was shown once")
        compare(harness.quitCount(), 0, "No was the answer to Exit")
    }

    // A click or a key while a job holds the window is answered: the popup that holds it
    // says why nothing else can act now; nothing behind it opened.
    function test_pressed_while_held_data() {
        return [
            { tag: "the transfer's progress, a click on the gear", popup: "progressPopup", held: "progressHeld",
              key: false, text: qsTranslate("SendProgressPopup", "transferHoldsWindow") },
            { tag: "the transfer's progress, Escape", popup: "progressPopup", held: "progressHeld",
              key: true, text: qsTranslate("SendProgressPopup", "transferHoldsWindow") },
            { tag: "the test scan, a click on Read back", popup: "menuTestScanPopup", held: "testScanHeld",
              key: false, text: qsTranslate("TestScanPopup", "testScanHoldsWindow") }
        ]
    }
    function test_pressed_while_held(data) {
        var holder = child(data.popup)
        if (data.popup === "progressPopup") holder.start()
        else holder.open()
        tryCompare(holder, "opened", true)
        var held = child(data.held, holder.contentItem)
        compare(held.text, "")
        waitForRendering(holder.contentItem)
        var place = holder.contentItem.mapToItem(win.contentItem, 0, 0)
        if (data.key) {
            keyClick(Qt.Key_Escape)
        } else {
            var target = child(data.popup === "progressPopup" ? "btnSettings" : "btnReadBack")
            mouseClick(target)
        }
        wait(50)
        compare(held.text, data.text)
        verify(held.visible)
        compare(holder.contentItem.mapToItem(win.contentItem, 0, 0), place, "nothing moves under the pointer")
        verify(holder.opened, "the job's popup stays")
        verify(!win.systemMenu.opened && !win.commands.readBack.opened, "nothing behind it opened")
        holder.close()
        tryCompare(holder, "visible", false)
    }

    // The registration's success is told once: in the login's own line while the login it
    // was opened from stands, else by the window.
    function test_registration_told_once() {
        var login = win.popups().popCloudLogin
        win.openCloudPopup("login")
        tryCompare(login, "opened", true)
        ledManager.cloudOperate(18, "")
        wait(300)
        verify(!win.msgDlg.visible, "the login says it")
        login.close()
        tryCompare(login, "visible", false)
        ledManager.cloudOperate(18, "")
        compare(shown(), tr("RegisterSuccess") + " [OK]")
        press("dlgFirst")
    }

    // A command's result that comes after its popup was closed is not drawn over a dialog the
    // operator opened since: it comes when that dialog is closed.
    function test_late_result_waits_for_the_later_dialog() {
        var watch = win.popups().sendWatch
        watch.startCommand([{ num: "A1", name: "Hall" }], false)
        ledManager.sendByNetStateChanged("A1", qsTranslate("LEDManager", "Sending..."), -1)
        tryCompare(watch, "opened", true)
        mouseClick(child("sendWatchClose", watch.contentItem))
        tryCompare(watch, "visible", false)
        var later = win.popups().languagePopup
        later.openWithCurrent()
        tryCompare(later, "opened", true)
        ledManager.sendByNetStateChanged("A1", qsTranslate("LEDManager", "SendSuccess"), -1)
        wait(600)
        verify(!win.msgDlg.visible, "the result waits behind the language list")
        later.close()
        compare(shown(), "Hall (A1): " + qsTranslate("LEDManager", "SendSuccess") + " [OK]")
        press("dlgFirst")
    }
}
