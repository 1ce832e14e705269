import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The window that starts the program shows its first page before it makes its menus, its
// drawer and its popups: they are made after its first frame, a slice at a time, and at once
// when something needs one before they stand. The first page is the same either way.
SorvaneTestCase {
    id: test
    name: "PopupsLater"
    when: windowShown

    property var made: []
    // a window goes once it is idle: its popups made and its settings page made ahead
    function cleanup() {
        for (var i = 0; i < made.length; ++i) {
            var win = made[i]
            tryVerify(function () { return win.popupsMade && win.spareSetting !== null }, 10000, "idle")
            win.destroy()
        }
        made = []
        wait(0)
    }
    function window(later) {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        var win = c.createObject(null, { popupsLater: later })
        verify(win)
        made.push(win)
        return win
    }
    function popupNames() {
        return ["drawer", "systemMenu", "savePopup", "openPopup", "clientChooser", "colorPicker",
                "progressPopup", "popCloudLogin", "commandCenter", "fontDownload"]
    }

    function test_madeAfterTheFirstFrame() {
        var win = window(true)
        // made with its first page only
        verify(!win.popupsMade)
        compare(win.drawer, null)
        compare(findChild(win.contentItem.parent, "savePopup"), null)
        verify(findChild(win.contentItem, "areaToolBar"), "the first page")
        waitForRendering(win.contentItem)
        tryVerify(function () { return win.popupsMade }, 5000, "made after the first frame")
        verify(win.windowMade)
        var names = popupNames()
        for (var i = 0; i < names.length; ++i)
            verify(findChild(win.contentItem.parent, names[i]), names[i])
        // the window reaches them by their names
        compare(win.savePopup.objectName, "savePopup")
        compare(win.commands.objectName, "commandCenter")
        win.drawer.open()
        tryCompare(win.drawer, "position", 1)
        win.drawer.close()
    }

    function test_neededAtOnce_data() {
        return [
            // a message of the program's that opens a popup
            { tag: "colour picker asked", ask: function (win) { ledManager.showColorPickerCalled(0, "#ff0000") },
              opened: "colorPicker" },
            // the list of saved projects, asked from the program
            { tag: "saved projects listed", ask: function (win) { ledManager.savedFileGot("one") }, opened: "openPopup" },
            // the operator's own step, through the window
            { tag: "drawer opened", ask: function (win) { win.openDrawer() }, opened: "drawer" }
        ]
    }
    function test_neededAtOnce(data) {
        var win = window(true)
        verify(!win.popupsMade)
        data.ask(win)
        verify(win.popupsMade, "made at once")
        var p = findChild(win.contentItem.parent, data.opened)
        verify(p, data.opened)
        tryCompare(p, "opened", true)
        p.close()
    }

    // made at once or after the first frame, the window shows the same first page
    function test_sameFirstPage() {
        var at = window(false)
        at.x = 0; at.y = 0
        waitForRendering(at.contentItem)
        wait(300)
        var a = grabImage(at.contentItem)
        var later = window(true)
        later.x = 0; later.y = 0
        waitForRendering(later.contentItem)
        var b = grabImage(later.contentItem)
        compare(b.width, a.width)
        compare(b.height, a.height)
        verify(a.equals(b), "the first page differs while the popups are not made")
    }
}
