import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The caption and animation panel inside the editor page, driven by clicks and typing,
// with the results read from the manager; and the choice lists the panels share.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: pickers; target: ledManager; signalName: "showColorPickerCalled" }

    SorvaneTestCase {
        id: testCase
        name: "CaptionPanel"
        when: windowShown
        visible: true

        property var pageItem: null

        // A 128 x 32 screen whose program holds one area of `areaType`; returns the panel.
        function panel(areaType, o) {
            o = o || {}
            ledManager.mainViewEdition = o.edition || 2
            ledManager.colorType = o.singleColour ? 0 : 1
            ledManager.colorCount = o.singleColour ? 0 : 2
            ledManager.screenWidth = 128
            ledManager.screenHeight = 32
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(ledManager.addRect(areaType))
            ledManager.setRectRect(0, 0, 64, 32)
            if (pageItem)
                pageItem.destroy()
            pageItem = createTemporaryObject(pageComp, scene)
            ledManager.setShowProgramIndex(ledManager.programIndex)
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            var loader = findChild(pageItem, "typePanel")
            tryVerify(function() { return loader.item !== null })
            waitForRendering(loader.item)
            pickers.clear()
            return loader.item
        }
        // scrolls every view around item until item is in sight, then clicks it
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
        function pick(box, index) {
            tap(box)
            tryCompare(box.popup, "opened", true)
            var entry = null
            tryVerify(function() {
                box.popup.contentItem.positionViewAtIndex(index, ListView.Center)
                entry = box.popup.contentItem.itemAtIndex(index)
                return entry !== null
            }, eventWaitMs, "entry " + index)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }
        function click(p, name) {
            var o = findChild(p, name)
            verify(o, name)
            verify(o.visible, name + " shown")
            tap(o)
        }
        function typeInPopup(p, text) {
            var area = findChild(p, "editArea")
            tryCompare(findChild(p, "textPopup"), "opened", true)
            tap(area)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }
        function listed(p) {
            var v = findChild(p, "textList")
            var out = []
            for (var i = 0; i < v.count; ++i)
                out.push(v.model.get(i).content)
            return out
        }
        function addText(p, text) {
            click(p, "addText")
            typeInPopup(p, text)
            click(p, "saveText")
            tryCompare(findChild(p, "textPopup"), "visible", false)
        }

        function test_sharedLists() {
            compare(Lists.effectKeys, ["shinning", "Static", "Random", "Curtain_Up", "Curtain_Down",
                "Curtain_Left", "Curtain_Right", "Close_UpDown", "Open_UpDown", "Close_LeftRight",
                "Open_LeftRight", "Shutter_UpDown", "Shutter_LeftRight", "Up_Per", "Down_Per",
                "Left_Per", "Right_Per", "Up_Continue", "Down_Continue", "Left_Continue",
                "Right_Continue", "Laser_Down", "Laser_Up", "Laser_Left", "Laser_Right"])
            compare(Lists.effects().length, 25)
            var speeds = Lists.captionSpeeds()
            compare(speeds.length, 64)
            compare([speeds[0], speeds[1], speeds[62], speeds[63]], ["1(Max)", "2", "63", "64(Min)"])
            var pauses = Lists.pauses()
            compare(pauses.length, 256)
            compare([pauses[0], pauses[5], pauses[255]], ["0s", "5s", "255s"])
            var sizes = Lists.captionFontSizes()
            compare(sizes[0], "Auto")
            for (var p = 1; p < sizes.length; ++p)
                compare(sizes[p], String(p + 7))
            compare(sizes[sizes.length - 1], "299")
            compare(Lists.clockFontSizes(599)[Lists.clockSizeIndex(24)], "24")
            compare(Lists.richSpeeds().length, 32)
            compare(Lists.pictureSpeeds().length, 31)
            compare(Lists.charSpacings()[0], "-20")
            compare(Lists.rowSpacings()[30], "20")
        }

        function test_addEditDelete() {
            var p = panel(0)
            compare(listed(p), ledManager.rectInfoContents())
            var before = ledManager.rectInfoCount()
            addText(p, "second")
            compare(ledManager.rectInfoCount(), before + 1)
            compare(p.selectedRow, before)
            compare(ledManager.infoContent, "second")
            compare(listed(p)[before], "second")

            // an empty text saves nothing and leaves the popup open
            click(p, "addText")
            typeInPopup(p, "")
            click(p, "saveText")
            compare(ledManager.rectInfoCount(), before + 1)
            verify(findChild(p, "textPopup").opened)
            findChild(p, "textPopup").close()

            // Edit + Save changes the chosen row only
            tap(findChild(p, "textRow0"))
            compare(p.selectedRow, 0)
            click(p, "editText")
            compare(findChild(p, "editArea").text, listed(p)[0])
            typeInPopup(p, "first")
            click(p, "saveText")
            compare(ledManager.rectInfoContents(), ["first", "second"])
            compare(listed(p), ["first", "second"])

            click(p, "deleteText")
            compare(ledManager.rectInfoContents(), ["second"])
            compare(listed(p), ["second"])
            compare(p.selectedRow, 0)
        }

        // The text editor is made when it first opens, then edits the caption's text.
        function test_editorComesWithItsPopup() {
            var p = panel(0)
            verify(!findChild(p, "editArea"), "the editor is made before its popup opens")
            tap(findChild(p, "textRow0"))
            click(p, "editText")
            compare(findChild(p, "editArea").text, listed(p)[0])
            typeInPopup(p, "edited")
            click(p, "saveText")
            tryCompare(findChild(p, "textPopup"), "visible", false)
            compare(listed(p)[0], "edited")
        }

        function test_reorder() {
            var p = panel(0)
            click(p, "editText")
            typeInPopup(p, "a")
            click(p, "saveText")
            addText(p, "b")
            addText(p, "c")
            compare(listed(p), ["a", "b", "c"])
            tryVerify(function() { return findChild(p, "textRow2") !== null })
            tap(findChild(p, "textRow2"))
            click(p, "upText")
            compare(ledManager.rectInfoContents(), ["a", "c", "b"])
            compare(p.selectedRow, 1)
            click(p, "upText")
            click(p, "upText")       // already first: nothing moves
            compare(ledManager.rectInfoContents(), ["c", "a", "b"])
            click(p, "downText")
            compare(ledManager.rectInfoContents(), ["a", "c", "b"])
            // the next listing from the manager shows the new order
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            compare(listed(findChild(pageItem, "typePanel").item), ["a", "c", "b"])
            compare(findChild(pageItem, "typePanel").item.selectedRow, 0)
        }

        function test_effectAndContinuousSwitch() {
            var p = panel(0)
            var sw = findChild(p, "headCloseToTail")
            for (var e = 0; e < 25; e += 1) {
                if ([0, 18, 19, 20, 21].indexOf(e) < 0)
                    continue
                pick(findChild(findChild(p, "effect"), "propertyBox"), e)
                compare(ledManager.infoShowStyle, e)
                compare(sw.visible, e === 19 || e === 20, "effect " + e)
            }
            pick(findChild(findChild(p, "effect"), "propertyBox"), 20)
            var was = ledManager.infoTextHeadCloseToTail
            tap(sw)
            compare(ledManager.infoTextHeadCloseToTail, !was)
        }

        function test_listsWriteTheirValues() {
            var p = panel(0)
            pick(findChild(findChild(p, "fontSize"), "propertyBox"), 0)
            compare(ledManager.infoFontSize, 0)
            pick(findChild(findChild(p, "fontSize"), "propertyBox"), 5)
            compare(ledManager.infoFontSize, 5)     // the position; it shows size 12
            pick(findChild(findChild(p, "speed"), "propertyBox"), 63)
            compare(ledManager.infoShowSpeed, 63)
            pick(findChild(findChild(p, "pause"), "propertyBox"), 5)
            compare(ledManager.infoStop, 5)
            pick(findChild(findChild(p, "charSpacing"), "propertyBox"), 0)
            compare(ledManager.infoCharSP, -20)
            pick(findChild(findChild(p, "rowSpacing"), "propertyBox"), 15)
            compare(ledManager.infoRowSP, 5)
        }

        function test_offsetAlignAndToggles() {
            var p = panel(0)
            var y0 = ledManager.infoAddY
            click(p, "offsetUp")
            compare(ledManager.infoAddY, y0 + 1)
            compare(findChild(p, "offset").text, String(-(y0 + 1)))
            click(p, "offsetDown")
            click(p, "offsetDown")
            compare(findChild(p, "offset").text, String(-(y0 - 1)))
            click(p, "xAlign2")
            compare(ledManager.infoXAlign, 2)
            click(p, "yAlign0")
            compare(ledManager.infoYAlign, 0)
            var b = ledManager.infoFontBold
            click(p, "bold")
            compare(ledManager.infoFontBold, !b)
            var h = ledManager.heightAdjustment
            click(p, "heightUp")
            compare(ledManager.heightAdjustment, h + 1)
            click(p, "textColour")
            compare(pickers.count, 1)
            compare(pickers.signalArguments[0][0], 0)
        }

        function test_outlineColour() {
            var p = panel(0)
            click(p, "outlineColour")
            compare(pickers.count, 1)
            compare(pickers.signalArguments[0][0], 8)
            p = panel(0, { singleColour: true })
            click(p, "outlineColour")
            compare(pickers.count, 0)
            tryCompare(findChild(p, "outlinePopup"), "opened", true)
            click(p, "outlineRandom")
            compare(ledManager.infoOutlineColor, "random")
            click(p, "outlineColour")
            tryCompare(findChild(p, "outlinePopup"), "opened", true)
            click(p, "outlineRed")
            compare(ledManager.infoOutlineColor, "#ff0000")
        }

        function test_whatShowsWhere_data() {
            return [
                { tag: "caption, edition 2", type: 0, edition: 2, list: true, single: false, grid: false, effect: true },
                { tag: "caption, edition 1", type: 0, edition: 1, list: false, single: true, grid: false, effect: true },
                { tag: "animation", type: 7, edition: 2, list: false, single: true, grid: true, effect: false }
            ]
        }
        function test_whatShowsWhere(d) {
            var p = panel(d.type, { edition: d.edition })
            compare(findChild(p, "textList").parent.parent.visible, d.list)
            compare(findChild(p, "singleText").visible, d.single)
            compare(findChild(p, "animationGrid").visible, d.grid)
            compare(findChild(p, "effect").visible, d.effect)
            compare(findChild(p, "reverse").visible, d.edition === 2)
            if (d.single)
                compare(findChild(findChild(p, "singleText"), "textInput").text, ledManager.infoContent)
        }

        // A caption's panel loads none of the animation styles' pictures; an animation area
        // shows all twenty, and they stay when the caption is current again.
        function test_animationStylesComeWithAnAnimationArea() {
            var p = panel(0)
            verify(!findChild(p, "animation0"), "the styles are made for a caption")
            verify(ledManager.addRect(7))
            findChild(pageItem, "splitPopup").close()
            compare(ledManager.rectType, 7)
            waitForRendering(p)
            for (var i = 0; i < 20; ++i)
                verify(findChild(p, "animation" + i), "style " + i)
            ledManager.setShowRectIndex(0)
            compare(ledManager.rectType, 0)
            verify(findChild(p, "animation19"))
        }

        function test_animationStyleAndText() {
            var p = panel(7)
            click(p, "animation13")
            compare(ledManager.infoShowStyle, 13)
            var input = findChild(findChild(p, "singleText"), "textInput")
            tap(input)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            keyClick("h"); keyClick("i")
            compare(ledManager.infoContent, "hi")
        }
    }
}
