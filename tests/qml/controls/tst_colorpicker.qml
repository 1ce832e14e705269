import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

Item {
    id: scene
    width: 900
    height: 700

    KAVColorPicker { id: picker }
    SignalSpy { id: spy; target: picker; signalName: "selectedColorChanged" }

    SorvaneTestCase {
        name: "KAVColorPicker"
        when: windowShown
        visible: true   // a TestCase is invisible by default; clicks reach only visible items

        // the palette comes from the program's state; without it only the picker's own rules run
        function haveManager() { return typeof ledManager !== "undefined" }

        // Positioners lay out on the next frame: click a swatch only once it has its place.
        function waitPlaced(content, name) {
            tryVerify(function() {
                var item = findChild(content, name)
                return item && (item.x > 0 || item.y > 0)
            }, eventWaitMs, name + " placed")
        }
        // ...and the popup centres itself again when its content grows
        function waitSteady(item) {
            var last = null
            tryVerify(function() {
                var p = item.mapToItem(null, 0, 0)
                var same = last !== null && last.x === p.x && last.y === p.y
                last = p
                return same
            }, eventWaitMs, "steady")
        }
        function clickPlaced(content, name) {
            waitPlaced(content, name)
            waitSteady(findChild(content, name))
            mouseClick(findChild(content, name))
        }

        function test_defaults() {
            var fresh = createTemporaryObject(Qt.createComponent("qrc:/KAVColorPicker.qml"), scene)
            compare([fresh.clrType, fresh.curColor, fresh.showBlackOnRandom], [0, "red", false])
            compare(fresh.modal, true)
        }

        function test_changeSelectedIsSilent() {
            spy.clear()
            picker.changeSelected("JBZ7")
            compare(picker.curColor, "JBZ7")
            compare(findChild(picker.contentItem, "textureList").currentIndex, 7)
            picker.changeSelected("#ff0000")
            picker.curColor = "#00ff00"
            compare(spy.count, 0)
        }

        // a full-colour screen, a caption area and one stored user colour
        function test_palette() {
            if (!haveManager())
                skip("needs the program's ledManager")
            ledManager.colorType = 1                            // the full-colour screen of the entry
            verify(ledManager.addRect(0))
            ledManager.addUserColor("#123456")
            compare(ledManager.showColors.length, 50)
            verify(ledManager.showJBS)
            picker.open()
            tryCompare(picker, "opened", true)
            var content = picker.contentItem
            verify(findChild(content, "swatch8"))
            compare(findChild(content, "swatch9"), null)
            clickPlaced(content, "swatch8")          // "more"
            waitPlaced(content, "swatch49")
            verify(findChild(content, "swatch49"))
            compare(findChild(content, "swatch50"), null)
            compare(spy.count, 0)
            // "…" and "+" are read on their white faces
            var marks = [findChild(content, "swatch8"), findChild(content, "swatch49")]
            for (var m = 0; m < marks.length; ++m) {
                var mark = null
                for (var k = 0; k < marks[m].children.length; ++k)
                    if (marks[m].children[k].text !== undefined && marks[m].children[k].visible)
                        mark = marks[m].children[k]
                verify(mark, marks[m].entry + " shows its mark")
                var contrast = ratio(mark.color, marks[m].color)
                verify(contrast >= 4.5, marks[m].entry + ": " + contrast.toFixed(2) + " : 1")
            }

            spy.clear()
            mouseClick(findChild(content, "swatch0"))
            compare(picker.curColor, "#ff0000")
            compare(spy.count, 1)
            clickPlaced(content, "swatch7")          // "none" in other areas, "random" here
            compare(picker.curColor, "random")

            // an earlier case left the texture list scrolled to another texture
            var textures = findChild(content, "textureList")
            textures.currentIndex = 0
            textures.positionViewAtBeginning()
            clickPlaced(content, "texture1")
            compare(picker.curColor, "JBZ1")
            compare(spy.count, 3)

            clickPlaced(content, "swatch49")         // "+"
            var dialog = findChild(picker, "addColorDialog")
            tryCompare(dialog, "opened", true)
            var values = [["addColorRSpin", "10"], ["addColorGSpin", "20"], ["addColorBSpin", "30"]]
            for (var i = 0; i < values.length; ++i) {
                var spin = findChild(dialog.contentItem, values[i][0])
                spin.contentItem.forceActiveFocus()
                spin.contentItem.selectAll()
                for (var c = 0; c < values[i][1].length; ++c)
                    keyClick(values[i][1].charAt(c))
                keyClick(Qt.Key_Return)
            }
            mouseClick(findChild(dialog.contentItem, "addColorAdd"))
            tryCompare(dialog, "visible", false)
            var colors = ledManager.showColors
            compare(colors.length, 51)
            compare(colors[colors.length - 2], "#0a141e")
            compare(colors[colors.length - 1], "+")
            picker.close()
        }
    }
}
