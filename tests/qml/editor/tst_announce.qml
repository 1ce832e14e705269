import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// A refresh of the shown program passes over every area in turn; the editor page builds the
// area panel once, for the area left current, not once for each area passed over.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: loads; signalName: "loaded" }
    SignalSpy { id: slotChanges; signalName: "slotsChanged" }

    SorvaneTestCase {
        id: testCase
        name: "AnnouncedAreas"
        when: windowShown
        visible: true

        property var pageItem: null
        readonly property var mixed: [1, 2, 3, 5, 8]
        readonly property var captions: [0, 0, 0, 0, 0]

        // Two programs on a 512 x 128 full-colour screen, each a caption in slot 0 and then
        // an area of each of the types, the first shown; the page made after them.
        function page(types) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.colorCount = 2
            ledManager.screenWidth = 512
            ledManager.screenHeight = 128
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            var picture = harness.makePicture("announce.png", 32, 32, "#00ff00")
            for (var p = 0; p < 2; ++p) {
                if (p > 0)
                    ledManager.addProgram()
                ledManager.programLacePara = "0-0-0"
                ledManager.programBKPara = "0-0-0"
                ledManager.clearRect()
                ledManager.setRectRect(0, 0, 64, 64)
                for (var i = 0; i < types.length; ++i) {
                    verify(ledManager.addRect(types[i]), "area of type " + types[i])
                    if (types[i] === 1)
                        ledManager.resetImageRect(picture)
                }
            }
            ledManager.setShowProgramIndex(0)
            pageItem = createTemporaryObject(pageComp, scene)
            waitForRendering(pageItem)
            return pageItem
        }
        function programPanel() {
            mouseClick(findChild(pageItem, "programButton"))
            var loader = findChild(pageItem, "programPage")
            tryVerify(function() { return loader.item !== null })
            // the page slides in; a click lands where it stands still
            var list = findChild(pageItem, "pages").contentItem
            tryVerify(function() { return !list.moving && list.contentX === 0 })
            waitForRendering(loader.item)
            return loader.item
        }

        // made: the panels made; the panel of the area left current is kept when it was
        // already shown, whatever the areas passed over are
        function test_panelBuiltOnce_data() {
            return [
                { tag: "next program", control: "nextProgram", types: mixed, made: 0 },
                { tag: "program border", control: "laceSwitch", inside: "programLace", types: mixed, made: 0 },
                // a program background leaves the last area current, of another type
                { tag: "program background", control: "bkSwitch", inside: "programBackground", types: mixed, made: 1 },
                { tag: "next program, captions only", control: "nextProgram", types: captions, made: 0 },
                { tag: "next program, from a picture", control: "nextProgram", types: mixed, made: 1,
                  from: 1 }
            ]
        }
        function test_panelBuiltOnce(d) {
            page(d.types)
            if (d.from !== undefined) {
                // another area current, of another type: the pass ends on a caption
                ledManager.setShowRectIndex(d.from)
                tryCompare(findChild(pageItem, "typePanel"), "source", pageItem.typePanelSource(ledManager.rectType, true))
            }
            var panel = programPanel()
            var typePanel = findChild(pageItem, "typePanel")
            loads.target = typePanel
            loads.clear()
            var holder = d.inside ? findChild(panel, d.inside) : panel
            var control = findChild(holder, d.control)
            verify(control && control.visible, d.control)
            mouseClick(control)
            compare(ledManager.announcingAreas, false)
            compare(loads.count, d.made, "panels made while " + (d.types.length + 1) + " areas were announced")
            // the panel made is the one of the area left current
            verify(typePanel.item !== null)
            compare(String(typePanel.source), pageItem.typePanelSource(ledManager.rectType, true))
            // the canvas still learnt every area of the shown program
            var canvas = findChild(pageItem, "canvas")
            for (var slot = 0; slot <= d.types.length; ++slot)
                verify(canvas.slots[slot].present, "area " + slot + " on the canvas")
        }

        // The canvas takes in the areas a pass announces in one step: its area views are bound
        // again a few times in all, not twice for each area; each ends where it was learnt.
        function test_canvasTakesAreasInOneStep() {
            page(mixed)
            var canvas = findChild(pageItem, "canvas")
            slotChanges.target = canvas
            slotChanges.clear()
            ledManager.setShowProgramIndex(1)
            verify(slotChanges.count <= 4, slotChanges.count + " changes of the canvas for " + (mixed.length + 1) + " areas")
            for (var slot = 0; slot <= mixed.length; ++slot) {
                verify(canvas.slots[slot].present, "area " + slot + " on the canvas")
                ledManager.setShowRectIndex(slot)
                var view = findChild(canvas, "area" + slot)
                compare([view.x, view.y, view.width, view.height].map(function(v) { return v / canvas.scaleVal }),
                        [ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight])
                compare(view.previewId.split("-K)SP(V-").slice(1, 3), [String(1), String(slot)])
            }
        }
    }
}
