import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The border and background panels: what they write for each choice, what they make of
// parameters read from documents, and the project file that the choices end up in.
Item {
    id: scene
    width: 700
    height: 760

    Component {
        id: laceComp
        LaceProperty {
            width: 500; parentHeight: 700; showFlag: 0; text: "Border:"
            onLaceParaChanged: ledManager.rectLacePara = para
        }
    }
    Component {
        id: bkComp
        BackgroundProperty {
            width: 500
            onBackgroundParaChanged: {
                if (bkType === 1)
                    ledManager.programBKPara = para
                else
                    ledManager.rectBKPara = para
            }
        }
    }
    Component {
        id: editorComp
        Background { parent: scene }
    }
    SignalSpy { id: laceWrites; signalName: "laceParaChanged" }
    SignalSpy { id: bkWrites; signalName: "backgroundParaChanged" }
    SignalSpy { id: editorAsked; target: ledManager; signalName: "openBackgroundEditorMsg" }
    SignalSpy { id: laceItems; target: ledManager; signalName: "resourceItemChanged" }

    SorvaneTestCase {
        id: testCase
        name: "Panels"
        when: windowShown
        visible: true

        function init() {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = 128
            ledManager.screenHeight = 64
            ledManager.clearRect()
            ledManager.setRectRect(0, 0, 64, 64)
            laceWrites.clear()
            bkWrites.clear()
            editorAsked.clear()
            laceItems.clear()
        }
        function pick(box, index) {
            waitForRendering(box)       // what a switch just showed is placed first
            mouseClick(box)
            tryCompare(box.popup, "opened", true)
            box.popup.contentItem.positionViewAtIndex(index, ListView.Center)
            var entry = box.popup.contentItem.itemAtIndex(index)
            verify(entry)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }
        function lace() {
            var l = createTemporaryObject(laceComp, scene)
            laceWrites.target = l
            laceWrites.clear()
            waitForRendering(l)
            return l
        }
        function background(type) {
            var b = createTemporaryObject(bkComp, scene, { bkType: type })
            bkWrites.target = b
            bkWrites.clear()
            waitForRendering(b)
            return b
        }
        function lastLace() { return laceWrites.signalArguments[laceWrites.count - 1][0] }
        function lastBK() { return bkWrites.signalArguments[bkWrites.count - 1][0] }
        function chooseBorder(l, key) {
            waitForRendering(l)
            mouseClick(findChild(l, "laceChooser"))
            var list = findChild(l, "laceList")
            tryCompare(list, "opened", true)
            var view = list.contentItem.children[0]
            var entry = null
            tryVerify(function() {
                entry = findChild(list.contentItem, key)
                if (!entry)
                    view.contentY += 100
                return entry !== null
            }, eventWaitMs)
            view.positionViewAtIndex(view.indexAt(entry.x + 1, entry.y + 1), ListView.Center)
            waitForRendering(list.contentItem)
            mouseClick(entry)
            tryCompare(list, "visible", false)
        }

        // --- border

        function test_laceOnChooseOff() {
            var l = lace()
            verify(!findChild(l, "laceSwitch").checked)
            mouseClick(findChild(l, "laceSwitch"))
            compare(lastLace(), "lace-lace/01001004.bmp-0-2")
            chooseBorder(l, "laceEntry_lace/02002001.bmp")
            compare(lastLace(), "lace-lace/02002001.bmp-0-2")
            pick(findChild(findChild(l, "laceStyle"), "propertyBox"), 3)
            pick(findChild(findChild(l, "laceSpeed"), "propertyBox"), 5)
            compare(lastLace(), "lace-lace/02002001.bmp-3-5")
            compare(ledManager.transformLacePara(ledManager.rectLacePara), "lace-lace/02002001.bmp-3-5")
            mouseClick(findChild(l, "laceSwitch"))
            compare(lastLace(), "0-0-0")
            verify(!findChild(l, "laceSwitch").checked)
        }

        // Read from documents: shown as stored, or off when it does not fit; never written back.
        function test_laceRead_data() {
            return [
                { tag: "older form", para: "1-01001004.bmp-1-2", on: true, border: "lace/01001004.bmp", style: 1, speed: 2 },
                { tag: "current form", para: "lace-lace/04004008.bmp-2-9", on: true, border: "lace/04004008.bmp", style: 2, speed: 9 },
                { tag: "off", para: "0-01001004.bmp-1-2", on: false },
                { tag: "unknown picture", para: "lace-lace/99099099.bmp-1-2", on: false },
                { tag: "added border the catalogue lacks", para: "lace-5-1-2", on: false },
                { tag: "style the play data lacks", para: "lace-lace/01001004.bmp-7-2", on: false },
                { tag: "too few fields", para: "lace-lace/01001004.bmp", on: false }
            ]
        }
        function test_laceRead(d) {
            var l = lace()
            ledManager.rectLacePara = d.para
            compare(l.on, d.on)
            compare(findChild(l, "laceSwitch").checked, d.on)
            if (d.on) {
                compare([l.border, l.style, l.speed], [d.border, d.style, d.speed])
                compare(findChild(findChild(l, "laceStyle"), "propertyBox").currentIndex, d.style)
            }
            compare(laceWrites.count, 0)
        }

        function test_laceAddTileImportsABorder() {
            var l = lace()
            mouseClick(findChild(l, "laceSwitch"))
            var strip = harness.makePicture("strip.bmp", 32, 3, "yellow")
            verify(strip !== "")
            harness.answerFileChooser([strip])
            var asked = harness.fileChooserRequests()
            chooseBorder(l, "laceAdd")
            compare(harness.fileChooserRequests(), asked + 1)
            compare(laceItems.count, 1)
            compare(laceItems.signalArguments[0][0], "lace")
            compare(laceItems.signalArguments[0][3], 1)
            compare(l.added.length, 1)
            // the new border is listed and can be chosen by its catalogue index
            chooseBorder(l, "laceEntry_0")
            compare(lastLace(), "lace-0-0-2")
            harness.answerFileChooser([])
        }

        // --- background

        function test_simple() {
            var b = background(0)
            mouseClick(findChild(b, "bkSwitch"))
            compare(lastBK(), "simple-0-red-1-1")
            waitForRendering(b)
            mouseClick(findChild(b, "bkTemplate_3"))
            mouseClick(findChild(b, "bkColour_lime"))
            pick(findChild(findChild(b, "bkUnits"), "propertyBox"), 1)
            compare(lastBK(), "simple-0,3-red,lime-2-1")
            compare(ledManager.rectBKPara.split("-K)H(V-")[0], "simple-0,3-red,lime-2-1")
            // the last colour and the last template stay chosen
            mouseClick(findChild(b, "bkColour_red"))
            mouseClick(findChild(b, "bkColour_lime"))
            compare(lastBK(), "simple-0,3-lime-2-1")
        }

        function test_colour() {
            var b = background(1)
            mouseClick(findChild(b, "bkSwitch"))
            pick(findChild(findChild(b, "bkCategory"), "propertyBox"), 1)
            compare(lastBK(), "color-0-0")
            waitForRendering(b)
            mouseClick(findChild(b, "bkSwatch_1"))
            mouseClick(findChild(b, "bkSwatch_0"))
            mouseClick(findChild(b, "bkSwatch_4"))
            compare(lastBK(), "color-1,4-0")
            compare(ledManager.programBKPara, "color-1,4-0")
            // a colour of the operator's joins the category
            var before = b.images.length
            mouseClick(findChild(b, "bkAddColour"))
            var dialog = findChild(b, "bkAddColourDialog")
            tryCompare(dialog, "opened", true)
            dialog.green = 128
            mouseClick(findChild(dialog.contentItem, "bkAddColourOk"))
            tryCompare(dialog, "visible", false)
            compare(b.images.length, before + 1)
            compare(b.images[before], "#ff8000")
        }

        // The colour dialog has the keys as it opens: the arrows set the red, Enter adds the colour.
        function test_colourByKeys() {
            var b = background(1)
            var on = findChild(b, "bkSwitch")
            if (!on.checked)
                mouseClick(on)
            pick(findChild(findChild(b, "bkCategory"), "propertyBox"), 1)
            var before = b.images.length
            waitForRendering(b)
            mouseClick(findChild(b, "bkAddColour"))
            var dialog = findChild(b, "bkAddColourDialog")
            tryCompare(dialog, "opened", true)
            var red = findChild(dialog.contentItem, "bkAddColour_red")
            tryCompare(red, "activeFocus", true)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            compare(b.images.length, before + 1)
            compare(b.images[before], "#fe0000")
        }

        function test_picturesThroughTheEditor_data() {
            return [{ tag: "area", type: 0 }, { tag: "program", type: 1 }]
        }
        function test_picturesThroughTheEditor(d) {
            var b = background(d.type)
            mouseClick(findChild(b, "bkSwitch"))
            pick(findChild(findChild(b, "bkCategory"), "propertyBox"), 2)
            compare(lastBK(), "gif-0-0")
            pick(findChild(findChild(b, "bkScaleMode"), "propertyBox"), 2)
            compare(lastBK(), "gif-0-2")
            waitForRendering(b)
            mouseClick(findChild(b, "bkChoose"))
            compare(editorAsked.count, 1)
            var a = editorAsked.signalArguments[0]
            compare([a[0], a[1]], [d.type, "gif"])
            var editor = createTemporaryObject(editorComp, scene)
            editor.openWith(a[0], a[1], a[2])
            tryCompare(editor, "opened", true)
            compare(editor.chosen, [0])
            waitForRendering(editor.contentItem)
            mouseClick(findChild(editor.contentItem, "gridEntry_3"))
            mouseClick(findChild(editor.contentItem, "gridEntry_4"))
            mouseClick(findChild(editor.contentItem, "gridEntry_0"))
            mouseClick(findChild(editor.contentItem, "backgroundOk"))
            tryCompare(editor, "visible", false)
            compare(lastBK(), "gif-3,4-2")
            var stored = d.type === 1 ? ledManager.programBKPara : ledManager.rectBKPara
            compare(stored.split("-K)H(V-")[0], "gif-3,4-2")
        }

        function test_backgroundRead_data() {
            return [
                { tag: "unknown category", para: "picture-1-0" },
                { tag: "index the catalogue lacks", para: "gif-900-0" },
                { tag: "too few fields", para: "gif-3" },
                { tag: "scale mode out of range", para: "gif-3-7" },
                { tag: "simple with an unknown colour", para: "simple-0-pink-1-1" }
            ]
        }
        function test_backgroundRead(d) {
            var b = background(1)
            ledManager.programBKPara = "gif-2-1"
            compare(b.on, true)
            compare([b.category, b.indexes, b.mode], ["gif", [2], 1])
            ledManager.programBKPara = d.para
            ledManager.programBKParaChanged()
            compare(b.on, false)
            verify(!findChild(b, "bkSwitch").checked)
            compare(bkWrites.count, 0)
        }

        // The choices land in the project file on the right area and program. A program's
        // background and its areas' backgrounds exclude each other: two programs.
        function test_savedProject() {
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.setShowProgramIndex(0)
            ledManager.clearRect()
            ledManager.setRectRect(0, 0, 64, 64)
            var b = background(0)
            mouseClick(findChild(b, "bkSwitch"))
            waitForRendering(b)
            mouseClick(findChild(b, "bkTemplate_3"))
            mouseClick(findChild(b, "bkColour_lime"))
            pick(findChild(findChild(b, "bkUnits"), "propertyBox"), 1)
            verify(ledManager.addRect(0))
            ledManager.setRectRect(64, 0, 64, 64)
            ledManager.rectBKPara = "gif-3,4-2"
            ledManager.addProgram()
            ledManager.setShowProgramIndex(1)
            var p = background(1)
            mouseClick(findChild(p, "bkSwitch"))
            pick(findChild(findChild(p, "bkCategory"), "propertyBox"), 1)
            waitForRendering(p)
            mouseClick(findChild(p, "bkSwatch_1"))
            mouseClick(findChild(p, "bkSwatch_4"))
            mouseClick(findChild(p, "bkSwatch_0"))
            var file = harness.sandboxFile("panels.prjg")
            ledManager.saveToFile(file)
            var out = harness.runPeer("project.py", [file])
            verify(out !== "FAILED")
            var screens = JSON.parse(out).screens.filter(function(s) {
                return s.current && s.programs.length === 2 && s.programs[0].rects.length === 2 })
            compare(screens.length, 1)
            var progs = screens[0].programs
            compare(progs[0].bk, "0-0-0")
            compare(progs[0].rects[0].rect, [0, 0, 64, 64])
            compare(progs[0].rects[0].bk, "simple-0,3-red,lime-2-1")
            compare(progs[0].rects[1].rect, [64, 0, 64, 64])
            compare(progs[0].rects[1].bk, "gif-3,4-2")
            compare(progs[1].bk, "color-1,4-0")
        }
    }
}
