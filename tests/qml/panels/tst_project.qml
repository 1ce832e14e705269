import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// Panels clicked through, the project saved, and the saved file read by an independent peer:
// on the editor page alone, and inside the main window with areas added through its popup.
Item {
    id: scene
    width: 1200
    height: 1000

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }

    SorvaneTestCase {
        name: "PanelsToProject"
        when: windowShown
        visible: true

        function reveal(item) {
            var f = item.parent
            while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
                f = f.parent
            if (!f)
                return
            var y = item.mapToItem(f.contentItem, 0, 0).y
            if (y < f.contentY || y + item.height > f.contentY + f.height)
                f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
            reveal(f)
        }
        function tap(item) {
            verify(item)
            reveal(item)
            waitForRendering(item)
            mouseClick(item)
        }
        function typeKeys(text) {
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }
        function typeInto(field, text) {
            var input = findChild(field, "textInput")
            tap(input)
            verify(input.activeFocus, field.objectName + " takes the typing focus")
            typeKeys(text)
            keyClick(Qt.Key_Return)
        }
        function current(page, type) {
            ledManager.setShowProgramIndex(ledManager.programIndex)
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            var loader = findChild(page, "typePanel")
            tryVerify(function() { return loader.item !== null && ledManager.rectType === type })
            waitForRendering(loader.item)
            wait(200)
            return loader.item
        }

        function test_captionAndModbusReachTheFile() {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = 1024
            ledManager.screenHeight = 256
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(ledManager.addRect(0))
            ledManager.setRectRect(0, 0, 256, 128)
            var page = createTemporaryObject(pageComp, scene)
            var p = current(page, 0)
            var texts = ["first row", "second row"]
            for (var i = 0; i < texts.length; ++i) {
                tap(findChild(p, "addText"))
                tryCompare(findChild(p, "textPopup"), "opened", true)
                tap(findChild(p, "editArea"))
                typeKeys(texts[i])
                tap(findChild(p, "saveText"))
                tryCompare(findChild(p, "textPopup"), "visible", false)
            }

            verify(ledManager.addRect(11, 3))
            ledManager.setRectRect(256, 0, 768, 256)
            // the page offers to split the program among its areas: declined
            var split = findChild(page, "splitPopup")
            tryCompare(split, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(split, "visible", false)
            p = current(page, 11)
            typeInto(findChild(p, "modbusText"), "Flow")
            tap(findChild(p, "modbusSettings"))
            var dlg = findChild(p, "modbusDialog")
            tryCompare(dlg, "opened", true)
            typeInto(findChild(dlg.contentItem, "unit"), "m3")
            typeInto(findChild(dlg.contentItem, "startRegister"), "40")
            tap(findChild(dlg.contentItem, "modbusSave"))
            tryCompare(dlg, "visible", false)

            var file = harness.sandboxFile("panels.prjg")
            ledManager.saveToFile(file)
            var out = harness.runPeer("project.py", [file])
            verify(out !== "FAILED")
            var screens = JSON.parse(out).screens.filter(function(s) { return s.current })
            verify(screens.length >= 1)
            var rects = screens[0].programs[0].rects
            // the program keeps the caption area it starts with; ours holds the rows
            var caption = rects.filter(function(r) {
                return r.type === 0 && r.items.some(function(t) { return t.indexOf("row") >= 0 })
            })
            var sensor = rects.filter(function(r) { return r.type === 11 })
            compare(caption.length, 1)
            compare(sensor.length, 1)
            var rows = caption[0].items.filter(function(t) { return t.indexOf("row") >= 0 })
            compare(rows.length, 2)
            verify(rows[0].indexOf("first row") >= 0)
            verify(rows[1].indexOf("second row") >= 0)
            compare(sensor[0].items.length, 1)
            var fields = sensor[0].items[0].split("-K)H(V-")
            compare(fields[0], "11")
            compare(fields[4], "3")
            var entries = fields[3].split(ledManager.infoSensorParaSplitChar)
            compare(entries.length, 12)
            compare(entries[0], "Flow")
            compare(entries[5], "40")
            compare(entries[8], "m3")
        }
    }

    SorvaneTestCase {
        name: "MainWindowToProject"
        when: windowShown
        property var win: null

        function cleanupTestCase() {
            if (win)
                win.destroy()
            win = null
            // the test's own window takes the keyboard back for the cases after this one
            var own = scene.Window.window
            own.requestActivate()
            tryVerify(function() { return own.active })
        }
        function reveal(item) {
            var f = item.parent
            while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
                f = f.parent
            if (!f)
                return
            var y = item.mapToItem(f.contentItem, 0, 0).y
            if (y < f.contentY || y + item.height > f.contentY + f.height)
                f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
            reveal(f)
        }
        function tap(item) {
            verify(item)
            reveal(item)
            waitForRendering(item)
            mouseClick(item)
        }
        function typeInto(field, text) {
            var input = findChild(field, "textInput")
            tap(input)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Return)
        }
        // The main window's add-area popup, row by row as the operator sees it; the new area's
        // panel is the one the page shows next.
        // overlapSaid: the new area finds no free place, so leaving the offer says the overlap.
        function addArea(row, type, overlapSaid) {
            var before = ledManager.rectCount
            var popup = findChild(win.contentItem.parent, "rectClassPopup")
            mouseClick(findChild(win.contentItem, "btnAddArea"))
            tryCompare(popup, "opened", true)
            var kind = findChild(popup.contentItem, "rectClass" + row)
            tryVerify(function() { return kind.y > 0 || row === 0 })
            mouseClick(kind)
            tryCompare(ledManager, "rectCount", before + 1)
            tryCompare(popup, "visible", false)
            var split = findChild(win.stack.currentItem, "splitPopup")
            // a second area makes the page offer to split the program: declined
            if (before > 0) {
                tryCompare(split, "opened", true)
                keyClick(Qt.Key_Escape)
                tryCompare(split, "visible", false)
            }
            if (overlapSaid) {
                tryCompare(win.msgDlg, "opened", true)
                var said = findChild(win.msgDlg.contentItem, "dlgMessage").text
                verify(said.indexOf(qsTranslate("LEDManager", "RectIntersetcts").replace("[Num]", ledManager.programIndex)) >= 0, said)
                verify(said.indexOf(ledManager.areaName(ledManager.rectIndex)) >= 0, said)
                keyClick(Qt.Key_Return)
                tryCompare(win.msgDlg, "visible", false)
            }
            var loader = findChild(win.stack.currentItem, "typePanel")
            tryVerify(function() { return loader.item !== null && ledManager.rectType === type },
                      eventWaitMs, "the panel of type " + type)
            waitForRendering(loader.item)
            wait(200)
            return loader.item
        }

        function test_timerAndPicturesReachTheFile() {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = 1024
            ledManager.screenHeight = 256
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            var c = Qt.createComponent("qrc:/MainInterface.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(null)
            verify(win)
            waitForRendering(win.contentItem)

            var p = addArea(6, 5, true) // timer, over the caption
            var names = ledManager.timerUnitCaption.split("-")
            var before = ledManager.timerShowUnit
            tap(findChild(p, "unitShown3"))
            var shown = ledManager.timerShowUnit
            compare(shown.charAt(3), before.charAt(3) === "1" ? "0" : "1")
            typeInto(findChild(p, "unitName1"), "hrs")
            tap(findChild(p, "targetDate"))
            var popup = findChild(p, "datePopup")
            tryCompare(popup, "opened", true)
            var picker = findChild(p, "datePicker")
            picker.showYear = 2040
            picker.showMonth = 6
            picker.showDay = 15
            tap(findChild(picker, "dateOk"))
            tryCompare(popup, "visible", false)
            verify(ledManager.timerTargetDate.indexOf("2040") >= 0)
            var target = ledManager.timerTargetDate

            p = addArea(1, 1, true) // picture, over the others
            var paths = [harness.makePicture("a.png", 16, 8, "red"), harness.makePicture("b.png", 20, 8, "blue")]
            harness.answerFileChooser(paths)
            var requests = harness.fileChooserRequests()
            tap(findChild(p, "addPicture"))
            compare(harness.fileChooserRequests(), requests + 1)
            harness.answerFileChooser([])
            tryVerify(function() { return ledManager.rectInfoCount() === 2 }, eventWaitMs, "two pictures")

            var file = harness.sandboxFile("mainwindow.prjg")
            ledManager.saveToFile(file)
            var out = harness.runPeer("project.py", [file])
            verify(out !== "FAILED")
            var rects = JSON.parse(out).screens.filter(function(s) { return s.current })[0].programs[0].rects
            var timers = rects.filter(function(r) { return r.type === 5 })
            var pictures = rects.filter(function(r) { return r.type === 1 })
            compare(timers.length, 1)
            compare(pictures.length, 1)
            var fields = timers[0].items[0].split("-K)H(V-")
            compare(fields[3], target)
            compare(fields[6], shown)
            names[1] = "hrs"
            compare(fields[7], names.join("-"))
            compare(pictures[0].items.length, 2)
        }
    }
}
