import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"

// Two panels clicked through, the project saved, and the saved file read by an independent peer.
Item {
    id: scene
    width: 1200
    height: 1000

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }

    TestCase {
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
}
