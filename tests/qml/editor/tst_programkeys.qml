import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The program panel from the keyboard alone: the start and end of "Timer playing" are stops
// that open their pickers, which take the keys and give them back; the border list opens from
// the keys, has them, and takes a border by the arrows and Enter; the background's templates,
// colours and swatches are a stop each, moved in by the arrows.
Item {
    id: scene
    width: 600
    height: 760

    Component {
        id: panelComp
        ProgramProperty { anchors.fill: parent; screenHeight: 760 }
    }

    SorvaneTestCase {
        name: "ProgramKeys"
        when: windowShown
        visible: true

        function panel(fullColour) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = fullColour ? 1 : 0
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.setShowProgramIndex(0)
            ledManager.programPlayMode = 0
            var p = createTemporaryObject(panelComp, scene)
            waitForRendering(p)
            return p
        }
        function focused() { return scene.Window.activeFocusItem }
        function within(item, holder) {
            for (var p = item; p; p = p.parent)
                if (p === holder)
                    return true
            return false
        }
        function name(item) { return item ? (item.objectName || String(item)) : "nothing" }
        // Tab from the stop before item lands on it
        function tabTo(item) {
            var before = item.nextItemInFocusChain(false)
            verify(before && before !== item, "a stop before " + name(item))
            before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused(), item, "Tab reaches " + name(item) + ", not " + name(focused()))
        }

        function test_timer_playing_by_keys_data() {
            return [
                { tag: "start date", text: "beginDateText", popup: "datePopup", key: Qt.Key_Right, field: 0, value: "2024-01-03" },
                { tag: "end date", text: "endDateText", popup: "datePopup", key: Qt.Key_Left, field: 1, value: "2024-12-29" },
                { tag: "start time", text: "beginTimeText", popup: "timePopup", key: Qt.Key_Down, field: 2, value: "09:00:00" },
                { tag: "end time", text: "endTimeText", popup: "timePopup", key: Qt.Key_Up, field: 3, value: "19:30:15" }
            ]
        }
        function test_timer_playing_by_keys(d) {
            var p = panel(false)
            ledManager.programPlayMode = 1
            ledManager.programPlayModePara = "2024-01-02|2024-12-30|08:00:00|20:30:15|1111111"
            ledManager.programPlayModeParaChanged()
            waitForRendering(p)
            var text = findChild(p, d.text)
            tabTo(text)
            verify(findChild(text, "linkFocusRing").visible, "the focus shows")
            keyClick(Qt.Key_Space)
            var popup = findChild(p, d.popup)
            tryCompare(popup, "opened", true)
            var picker = findChild(p, d.popup === "datePopup" ? "datePicker" : "timePicker")
            verify(popup.width >= picker.width && popup.height >= picker.height,
                   "the popup holds its picker: " + popup.width + " x " + popup.height)
            tryVerify(function() { return within(focused(), popup.contentItem) }, eventWaitMs,
                      "the picker has the keys, not " + name(focused()))
            for (var n = 0; n < 6; ++n) {
                keyClick(Qt.Key_Tab)
                verify(within(focused(), popup.contentItem), "Tab " + n + " stays in the picker: " + name(focused()))
            }
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            tryCompare(scene.Window, "activeFocusItem", text)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "opened", true)
            tryVerify(function() { return within(focused(), popup.contentItem) }, eventWaitMs, "again")
            keyClick(d.key)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "visible", false)
            compare(ledManager.programPlayModePara.split("|")[d.field], d.value)
            tryCompare(scene.Window, "activeFocusItem", text)
        }

        function test_border_list_by_keys() {
            var p = panel(false)
            var lace = findChild(p, "programLace")
            mouseClick(findChild(lace, "laceSwitch"))
            tryCompare(lace, "on", true)
            var chooser = findChild(lace, "laceChooser")
            tabTo(chooser)
            keyClick(Qt.Key_Space)
            var list = findChild(lace, "laceList")
            tryCompare(list, "opened", true)
            var entries = findChild(list.contentItem, "laceEntries") || findChild(lace, "laceEntries")
            tryVerify(function () { return within(focused(), entries) }, eventWaitMs,
                      "the list has the keys, not " + name(focused()))
            var before = lace.border
            verify(entries.count > 2)
            keyClick(Qt.Key_Down)
            var wanted = entries.model[entries.currentIndex].key
            verify(wanted !== before && wanted !== "", "the arrows move to another border")
            for (var n = 0; n < 4; ++n) {
                keyClick(Qt.Key_Tab)
                verify(within(focused(), list.contentItem), "Tab stays in the list: " + name(focused()))
            }
            keyClick(Qt.Key_Return)
            tryCompare(list, "visible", false)
            compare(lace.border, wanted)
            tryVerify(function () { return focused() === chooser }, eventWaitMs,
                      "the keys go back to the list's opener, not " + name(focused()))
        }

        // The colour category's swatches and their add tile are one stop: End frames the add
        // tile, Space opens the dialog, which gives the keys back to the swatches.
        function test_add_colour_is_a_stop() {
            var p = panel(true)
            var bk = findChild(p, "programBackground")
            bk.on = true
            bk.chooseCategory("color")
            waitForRendering(p)
            var swatches = findChild(bk, "bkSwatches")
            tryVerify(function() { return swatches.visible && findChild(bk, "bkAddColour") !== null })
            tabTo(swatches)
            keyClick(Qt.Key_End)
            compare(swatches.currentItem.objectName, "bkAddColour")
            keyClick(Qt.Key_Space)
            var dialog = findChild(bk, "bkAddColourDialog")
            tryCompare(dialog, "opened", true)
            tryVerify(function() { return within(focused(), dialog.contentItem) }, eventWaitMs, "the dialog has the keys")
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            tryCompare(scene.Window, "activeFocusItem", swatches)
        }

        // The simple background: its templates and its colours are a stop each, so the panel's
        // background takes six stops; the arrows move the frame and Space or Enter takes the
        // framed template or colour as a click does.
        function test_simple_background_by_keys() {
            var p = panel(true)
            var bk = findChild(p, "programBackground")
            mouseClick(findChild(bk, "bkSwitch"))
            tryCompare(bk, "category", "simple")
            compare(ledManager.programBKPara, "simple-0-red-1-1")
            waitForRendering(p)
            var stops = [], item = findChild(bk, "bkSwitch")
            for (var n = 0; n < 60 && within(item, bk); ++n, item = item.nextItemInFocusChain(true))
                stops.push(name(item))
            compare(stops.length, 6, stops.join(", "))
            var templates = findChild(bk, "bkTemplates"), colours = findChild(bk, "bkColours")
            tabTo(templates)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Space)
            compare(ledManager.programBKPara, "simple-0,2-red-1-1")
            // the frame stays where the keys left it
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Space)
            compare(ledManager.programBKPara, "simple-0,2,3-red-1-1")
            keyClick(Qt.Key_Home)
            keyClick(Qt.Key_Return)
            compare(ledManager.programBKPara, "simple-2,3-red-1-1")
            keyClick(Qt.Key_Tab)
            compare(focused(), colours)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Space)
            compare(ledManager.programBKPara, "simple-2,3-red,lime-1-1")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Space)
            compare(ledManager.programBKPara, "simple-2,3-lime-1-1")
            keyClick(Qt.Key_Tab)
            verify(within(focused(), findChild(bk, "bkUnits")), "then the repeats: " + name(focused()))
        }
    }
}
