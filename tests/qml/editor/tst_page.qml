import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The editor page driven as the operator drives it: typing geometry, deleting, turning,
// selecting on the canvas and on the area buttons, the split popup and the text texture.
Item {
    id: scene
    width: 1000
    height: 760

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: messages; target: ledManager; signalName: "showMsgCalled" }

    SorvaneTestCase {
        id: testCase
        name: "EditorPage"
        when: windowShown
        visible: true

        readonly property var layouts: [[], [[0, 0, 64, 32]], [[0, 0, 40, 32], [40, 0, 40, 32]],
                                        [[0, 0, 40, 32], [40, 0, 40, 16], [40, 16, 40, 16]]]
        // A 128 x 32 screen in edition 2 whose program holds `count` caption areas at known
        // places (the right part of the screen stays free); o.fullColour, o.dateElsewhere
        // (a date area in a second program: the screen cannot turn a quarter).
        function page(count, o) {
            o = o || {}
            ledManager.mainViewEdition = 2
            ledManager.colorType = o.fullColour ? 1 : 0
            ledManager.screenWidth = 128
            ledManager.screenHeight = 32
            ledManager.screenRotate = 0
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            if (o.dateElsewhere) {
                ledManager.addProgram()
                ledManager.setShowProgramIndex(1)
                verify(ledManager.addRect(3))
                ledManager.setShowProgramIndex(0)
            }
            ledManager.programLacePara = "0-0-0"
            ledManager.clearRect()
            while (ledManager.rectCount < count)
                verify(ledManager.addRect(0))
            for (var i = 0; i < count; ++i) {
                ledManager.setShowRectIndex(i)
                var r = layouts[count][i]
                ledManager.setRectRect(r[0], r[1], r[2], r[3])
            }
            var p = createTemporaryObject(pageComp, scene)
            pageItem = p
            ledManager.setShowProgramIndex(ledManager.programIndex)
            waitForRendering(p)     // rows and flows place what just appeared
            messages.clear()
            return p
        }
        function type(field, text) {
            var input = findChild(field, "textInput")
            mouseClick(input)
            verify(input.activeFocus)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Return)
        }
        function fieldText(p, name) { return findChild(findChild(p, "field_" + name), "textInput").text }
        function pick(box, index) {
            mouseClick(box)
            tryCompare(box.popup, "opened", true)
            var entry = box.popup.contentItem.itemAtIndex(index)
            verify(entry)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }
        function firstSlot() {
            for (var i = 0; i < ledManager.maxRectCount; ++i) {
                if (findChild(pageItem, "areaButton" + i).visible)
                    return i
            }
            return -1
        }
        property var pageItem: null
        function cleanup() { scene.width = 1000 }

        function test_typedGeometry_data() {
            return [
                { tag: "X past the right edge", field: "x", text: "100", want: [64, 0, 64, 32] },
                { tag: "X inside", field: "x", text: "20", want: [20, 0, 64, 32] },
                { tag: "W over the screen", field: "w", text: "300", want: [0, 0, 128, 32] },
                { tag: "H over the screen", field: "h", text: "40", want: [0, 0, 64, 32] },
                { tag: "X not a number", field: "x", text: "1a", want: [0, 0, 64, 32] },
                { tag: "Y negative", field: "y", text: "-4", want: [0, 0, 64, 32] },
                { tag: "W empty", field: "w", text: "", want: [0, 0, 64, 32] }
            ]
        }
        function test_typedGeometry(d) {
            var p = page(1)
            ledManager.setRectRect(0, 0, 64, 32)
            type(findChild(p, "field_" + d.field), d.text)
            compare([ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight], d.want)
            // the fields show the area's values, also after a refused text
            compare([fieldText(p, "x"), fieldText(p, "y"), fieldText(p, "w"), fieldText(p, "h")],
                    d.want.map(String))
        }

        function test_onlyAreaIsKept() {
            var p = page(1)
            pageItem = p
            var slot = firstSlot()
            verify(slot >= 0)
            mouseClick(findChild(p, "deleteArea" + slot))
            compare(messages.count, 1)
            compare(messages.signalArguments[0][0], qsTranslate("ProEdition", "onlyOneRectCannotBeDeleted"))
            compare(ledManager.rectCount, 1)
            verify(findChild(p, "areaButton" + slot).visible)
        }

        function test_deleteMakesFirstRemainingCurrent() {
            var p = page(3)
            pageItem = p
            mouseClick(findChild(p, "deleteArea0"))
            compare(messages.count, 0)
            compare(ledManager.rectCount, 2)
            verify(!findChild(p, "areaButton0").visible)
            verify(!findChild(findChild(p, "canvas"), "area0").visible)
            compare(p.curIdx, 1)
        }

        function test_rotation() {
            var p = page(1, { dateElsewhere: true })
            verify(!ledManager.canRotate(1))
            var box = findChild(findChild(p, "toolRotate"), "propertyBox")
            pick(box, 1)
            compare(ledManager.screenRotate, 0)
            compare(box.currentIndex, 0)
            compare(messages.count, 1)
            compare(messages.signalArguments[0][0], qsTranslate("ProEdition", "heightTooSmallToRotate"))
            pick(box, 2)
            compare(ledManager.screenRotate, 2)
            compare(messages.count, 1)
        }

        function test_selecting() {
            var p = page(3)
            pageItem = p
            var canvas = findChild(p, "canvas")
            var pages = findChild(p, "pages")
            // an area on the canvas
            ledManager.setShowRectIndex(0)
            var area = findChild(canvas, "area2")
            mouseClick(area, area.width / 2, area.height / 2)
            compare(p.curIdx, 2)
            compare(pages.currentIndex, 1)
            compare(fieldText(p, "x"), String(ledManager.rectPosLeft))
            compare(fieldText(p, "w"), String(ledManager.rectWidth))
            compare(ledManager.rectPosLeft, area.x / canvas.scaleVal)
            // the program background
            var screen = findChild(canvas, "canvasScreen")
            mouseClick(screen, screen.width - 4, screen.height - 4)
            compare(pages.currentIndex, 0)
            compare(p.curIdx, -1)
            verify(findChild(p, "programProperty"))
            // an area button
            mouseClick(findChild(p, "areaButton1"), 20, 18)
            compare(p.curIdx, 1)
            compare(pages.currentIndex, 1)
            compare(fieldText(p, "x"), String(ledManager.rectPosLeft))
            compare(fieldText(p, "y"), String(ledManager.rectPosTop))
            verify(findChild(canvas, "area1").current)
            // the program button
            mouseClick(findChild(p, "programButton"))
            compare(pages.currentIndex, 0)
        }

        // The tabs wider than their row move along it under the wheel, a notch at a time and no
        // further than the last tab; a click on a tab still chooses it.
        function test_wheelMovesTheTabs() {
            scene.width = 300
            var p = page(3)
            var row = findChild(p, "areaButtons")
            waitForRendering(p)
            var room = row.contentWidth - row.width
            verify(room > 0, "tabs wider than their row: " + row.contentWidth + " in " + row.width)
            compare(row.contentX, 0)
            mouseWheel(row, 50, row.height / 2, 0, -120)
            verify(row.contentX > 0, "one notch down moves the tabs")
            mouseWheel(row, 50, row.height / 2, 0, 120)
            compare(row.contentX, 0)
            for (var i = 0; i < 10; ++i)
                mouseWheel(row, 50, row.height / 2, 0, -120)
            compare(row.contentX, room)
            // the last tab is in sight and takes a click
            var last = findChild(p, "areaButton2")
            var at = last.mapToItem(row, 0, 0).x
            verify(at >= 0 && at + last.width <= row.width + 1, "the last tab in sight at " + at)
            mouseClick(last, 20, 18)
            compare(p.curIdx, 2)
        }

        // The simple edition has no area tabs: its areas on the canvas are stops of their own,
        // each framed as the keys reach it; Space chooses one (its panel shows), the arrows move
        // it and, with Shift, its lower right corner, ten LED pixels a step with Ctrl; an arrow
        // on an area not chosen chooses it first. The partition edition leaves them to its tabs.
        function test_simpleEditionAreasByKeys() {
            var p = page(1)
            pageItem = p
            ledManager.screenWidth = 256
            ledManager.screenHeight = 64
            ledManager.mainViewEdition = 1
            ledManager.reLayoutRect(3)                       // two captions side by side
            var canvas = findChild(p, "canvas")
            var slots = []
            for (var i = 0; i < ledManager.maxRectCount; ++i)
                if (ledManager.hasRect(i))
                    slots.push(i)
            compare(slots.length, 2)
            var left = findChild(canvas, "area" + slots[0]), right = findChild(canvas, "area" + slots[1])
            tryVerify(function () { return left.visible && right.visible && right.x > left.x })
            waitForRendering(p)
            var before = left.nextItemInFocusChain(false)
            verify(before && before !== left, "a stop before the first area")
            before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(scene.Window.activeFocusItem, left, "Tab reaches the first area")
            keyClick(Qt.Key_Tab)
            compare(scene.Window.activeFocusItem, right, "and the second")
            verify(focusContrast(right) >= 3, "its frame shows")

            keyClick(Qt.Key_Space)
            compare(canvas.currentSlot, slots[1])
            compare(p.curIdx, slots[1])
            function geometry() { return [ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight] }
            compare(geometry(), [128, 0, 128, 64])
            keyClick(Qt.Key_Left, Qt.ShiftModifier)
            compare(geometry(), [128, 0, 127, 64], "Shift+Left")
            keyClick(Qt.Key_Right)
            compare(geometry(), [129, 0, 127, 64], "Right")
            keyClick(Qt.Key_Up, Qt.ShiftModifier | Qt.ControlModifier)
            compare(geometry(), [129, 0, 127, 54], "Shift+Ctrl+Up")
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            compare(geometry(), [129, 10, 127, 54], "Ctrl+Down")
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            compare(geometry(), [129, 10, 127, 54], "the screen's edge holds")
            compare(scene.Window.activeFocusItem, right, "the area keeps the keys")

            keyClick(Qt.Key_Backtab)
            compare(scene.Window.activeFocusItem, left)
            keyClick(Qt.Key_Up, Qt.ShiftModifier)
            compare(canvas.currentSlot, slots[0], "the arrow chose the area")
            compare(geometry(), [0, 0, 128, 63])

            ledManager.mainViewEdition = 2
            verify(!left.activeFocusOnTab && !right.activeFocusOnTab, "the partition edition has its tabs")
        }

        function test_otherProgramHidesButtons() {
            var p = page(3)
            pageItem = p
            verify(findChild(p, "areaButton2").visible)
            ledManager.addProgram()
            ledManager.setShowProgramIndex(ledManager.programCount - 1)
            compare(ledManager.rectCount, 1)
            verify(!findChild(p, "areaButton2").visible)
            var shown = 0
            for (var i = 0; i < ledManager.maxRectCount; ++i)
                shown += findChild(p, "areaButton" + i).visible ? 1 : 0
            compare(shown, 1)
        }

        function test_splitPopup() {
            var p = page(3)
            var popup = findChild(p, "splitPopup")
            opened.clear()
            split.clear()
            mouseClick(findChild(p, "tool_split"))
            compare(opened.count, 1)
            var count = opened.signalArguments[0][0]
            var d = opened.signalArguments[0][1]
            verify(count > 0)
            tryCompare(popup, "opened", true)
            compare(findChild(popup.contentItem, "splitGrid").height + 2 * popup.padding,
                    Math.min(316, Math.ceil(count / 2) * 64 + (Math.ceil(count / 2) - 1) * 10 + 20))
            // the rows the popup's height holds are shown whole; more rows are scrolled to, and
            // the bar that says so stands in sight
            var grid = findChild(popup.contentItem, "splitGrid")
            waitForRendering(grid)
            var rows = Math.ceil(count / 2)
            for (var r = 0; r < count; ++r) {
                var cell = grid.itemAtIndex(r)
                if (!cell || Math.floor(r / 2) >= 4) continue
                var top = cell.mapToItem(grid, 0, 0).y
                verify(top >= 0 && top + cell.height <= grid.height, "thumbnail " + r + " whole: " + top)
            }
            var bar = findChild(popup.contentItem, "splitScroll")
            verify(bar, "the grid's scroll bar")
            compare(bar.policy, rows > 4 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded)
            if (rows > 4) verify(bar.visible)
            // the thumbnails: "split-" + description + "-" + i + "-" + a number below 10000
            for (var i = 0; i < count; ++i) {
                var thumb = findChild(popup.contentItem, "splitThumb" + i)
                if (!thumb)
                    continue
                var src = String(thumb.source)
                var head = "image://ledimage/split-" + d + "-" + i + "-"
                compare(src.substring(0, head.length), head)
                var nonce = src.substring(head.length)
                verify(/^[0-9]+$/.test(nonce) && parseInt(nonce, 10) < 10000, src)
            }
            // choosing the last variant gives the areas the peer's rectangles
            var choice = count - 1
            var thumbChosen = null
            tryVerify(function() {
                thumbChosen = findChild(popup.contentItem, "splitThumb" + choice)
                if (!thumbChosen) {
                    popup.contentItem.children[0].positionViewAtIndex(choice, GridView.End)
                }
                return thumbChosen !== null
            })
            mouseClick(thumbChosen)
            compare(split.count, 1)
            tryCompare(popup, "visible", false)
            var out = harness.runPeer("rectsplit.py", ["parse"], "split-" + d + "-" + choice + "-0\n")
            var peer = JSON.parse(out)
            verify(peer.ok)
            var want = peer.lists[0]
            compare(want.length, 3)
            var got = []
            for (var slot = 0; slot < ledManager.maxRectCount && got.length < 3; ++slot) {
                if (!findChild(p, "areaButton" + slot).visible)
                    continue
                ledManager.setShowRectIndex(slot)
                got.push([ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight])
            }
            compare(got, want)
        }

        // The popup says what it is for, and Cancel or Escape leave the areas as they are.
        function test_splitPopupCancels_data() {
            return [ { tag: "Cancel", escape: false }, { tag: "Escape", escape: true } ]
        }
        function test_splitPopupCancels(d) {
            var p = page(2)
            var popup = findChild(p, "splitPopup")
            var before = [ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight]
            split.clear()
            mouseClick(findChild(p, "tool_split"))
            tryCompare(popup, "opened", true)
            var title = findChild(popup.contentItem, "splitTitle")
            verify(title && title.visible && title.text !== "", "the popup has a title")
            if (d.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(popup.contentItem, "splitCancel"))
            tryCompare(popup, "visible", false)
            compare(split.count, 0)
            compare([ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight], before)
        }

        // A dial added beside a caption stands at the right; the first thumbnail keeps it there.
        function test_splitKeepsTheAreasOrderFirst() {
            var p = page(1)
            ledManager.screenWidth = 192
            ledManager.screenHeight = 64
            ledManager.setShowRectIndex(0)
            ledManager.setRectRect(0, 0, 192, 64)
            var popup = findChild(p, "splitPopup")
            opened.clear()
            verify(ledManager.addRect(2))       // opens the popup by itself
            tryCompare(popup, "opened", true)
            var dial = 1                        // the slot after the caption's
            compare(ledManager.rectType, 2)
            verify(ledManager.rectPosLeft > 0, "the new dial stands right of the caption")
            var grid = findChild(popup.contentItem, "splitGrid")
            waitForRendering(grid)
            var first = grid.itemAtIndex(0)
            verify(first)
            mouseClick(first)
            tryCompare(popup, "visible", false)
            ledManager.setShowRectIndex(dial)
            var dialLeft = ledManager.rectPosLeft
            ledManager.setShowRectIndex(0)
            verify(ledManager.rectPosLeft < dialLeft, "the caption stays left of the dial")
            compare(ledManager.rectPosLeft, 0)
            compare(ledManager.rectWidth + (ledManager.screenWidth - dialLeft), 192)
        }

        function test_splitOfNothingOpensNothing() {
            var p = page(3)
            ledManager.showSplitWindow(0, "128-32-0-0,0,0")
            wait(50)
            verify(!findChild(p, "splitPopup").visible)
        }

        function test_texture() {
            var p = page(1, { fullColour: true })
            ledManager.screenUseBKXCZ = false
            ledManager.rectBKPara = "color-1-0"
            compare(ledManager.rectBKPara, "color-1-0")
            var row = findChild(p, "textureRow")
            verify(row.visible)
            // the area panel scrolls: the type panel above may push the row out of sight
            var flick = row.parent
            while (flick && flick.flicking === undefined)
                flick = flick.parent
            flick.contentY = Math.max(0, Math.min(row.mapToItem(flick.contentItem, 0, 0).y,
                                                  flick.contentHeight - flick.height))
            waitForRendering(row)
            var sw = findChild(p, "xczSwitch")
            mouseClick(sw)
            compare(ledManager.rectXCZPara, "1")
            compare(ledManager.rectBKPara, "0-0-0")
            mouseClick(sw)
            compare(ledManager.rectXCZPara, "0")
            verify(!sw.checked)
            ledManager.rectXCZPara = "3"
            verify(sw.checked)
            compare(p.xczSel, 2)
            // another entry while on
            mouseClick(findChild(p, "xczEntry4"))
            compare(ledManager.rectXCZPara, "5")
        }

        // Removing an imported texture leaves its slot: the later textures keep the
        // positions that areas refer to.
        function test_removedTextureKeepsPositions() {
            var p = page(1, { fullColour: true })
            ledManager.screenUseBKXCZ = false
            var row = findChild(p, "textureRow")
            var flick = row.parent
            while (flick && flick.flicking === undefined)
                flick = flick.parent
            flick.contentY = Math.max(0, Math.min(row.mapToItem(flick.contentItem, 0, 0).y,
                                                  flick.contentHeight - flick.height))
            var list = findChild(p, "xczList")
            var first = list.count - 1          // the add entry is last
            for (var k = 0; k < 2; ++k) {
                harness.answerFileChooser([harness.makePicture("texture" + k + ".png", 16, 16, Qt.rgba(k, 0.5, 0, 1))])
                list.positionViewAtEnd()
                waitForRendering(list)
                mouseClick(findChild(p, "xczAdd"))
                tryCompare(list, "count", first + k + 2)
            }
            harness.answerFileChooser([])
            mouseClick(findChild(p, "xczSwitch"))
            ledManager.removeImportedImage("XC-" + first)
            // the removed texture has no tile left; its slot stays
            compare(list.count, first + 2)
            list.positionViewAtEnd()
            waitForRendering(list)
            verify(findChild(p, "xczEntry" + first) === null, "the removed texture shows nothing")
            var later = findChild(p, "xczEntry" + (first + 1))
            verify(later && later.visible, "the later texture keeps its place")
            mouseClick(later)
            compare(ledManager.rectXCZPara, String(first + 2))
        }

        // The simple edition edits captions, pictures and videos; the clock panels belong
        // to the partition edition.
        function test_panelByEdition_data() {
            return [
                { tag: "simple, dial", edition: 1, template: 9, type: 2, panel: "" },
                { tag: "simple, date", edition: 1, template: 10, type: 3, panel: "" },
                { tag: "simple, caption", edition: 1, template: 10, type: 0, panel: "qrc:/CaptionProperty.qml" },
                { tag: "simple, picture", edition: 1, template: 13, type: 1, panel: "qrc:/ImageProperty.qml" },
                { tag: "partition, dial", edition: 2, type: 2, panel: "qrc:/DialProperty.qml" },
                { tag: "partition, date", edition: 2, type: 3, panel: "qrc:/DateProperty.qml" }
            ]
        }
        function test_panelByEdition(d) {
            var p = page(1)
            ledManager.screenWidth = 256
            ledManager.screenHeight = 64
            if (d.edition === 1) {
                ledManager.mainViewEdition = 1
                ledManager.reLayoutRect(d.template)
            } else if (d.type !== 0) {
                verify(ledManager.addRect(d.type))
                findChild(p, "splitPopup").close()
            }
            for (var slot = 0; slot < ledManager.maxRectCount; ++slot) {
                if (!ledManager.hasRect(slot))
                    continue
                ledManager.setShowRectIndex(slot)
                if (ledManager.rectType === d.type)
                    break
            }
            compare(ledManager.rectType, d.type)
            var loader = findChild(p, "typePanel")
            tryVerify(function() { return String(loader.source) === d.panel }, eventWaitMs, String(loader.source))
            compare(loader.item !== null, d.panel !== "")
        }

        // The area's background and texture rows: full colour only, never for pictures.
        function test_panelsByColourAndType_data() {
            return [
                { tag: "single colour, caption", full: false, type: 0, bk: false, texture: false },
                { tag: "full colour, caption", full: true, type: 0, bk: true, texture: true },
                { tag: "full colour, picture", full: true, type: 1, bk: false, texture: false }
            ]
        }
        function test_panelsByColourAndType(d) {
            var p = page(1, { fullColour: d.full })
            if (d.type !== 0) {
                verify(ledManager.addRect(d.type))
                findChild(p, "splitPopup").close()
            }
            compare(ledManager.rectType, d.type)
            compare(findChild(p, "areaBackground").visible, d.bk)
            compare(findChild(p, "textureRow").visible, d.texture)
            verify(findChild(p, "areaLace").visible)
            compare(findChild(p, "frameStepper").visible, d.type === 0)
        }

        // The page opens on the area panel: what it does not show is made when it first shows.
        function test_hiddenPanelsComeWhenShown() {
            var p = page(1)
            var absent = ["programProperty", "timeZone", "xczSwitch", "simpleRotate", "splitGrid"]
            for (var i = 0; i < absent.length; ++i)
                verify(!findChild(p, absent[i]), absent[i] + " is made before it shows")
            mouseClick(findChild(p, "programButton"))
            verify(findChild(p, "programProperty"))
            mouseClick(findChild(p, "areaButton0"), 20, 18)
            compare(findChild(p, "pages").currentIndex, 1)
            verify(findChild(p, "programProperty"), "the program panel stays once made")
            ledManager.colorType = 1
            verify(findChild(p, "xczSwitch"))
            verify(ledManager.addRect(3))
            findChild(p, "splitPopup").close()
            verify(findChild(p, "timeZone").visible)
        }

        // After a change of language the panels are built again and read the program.
        function test_updateUI() {
            var p = page(2)
            mouseClick(findChild(p, "programButton"))
            ledManager.programLacePara = "lace-lace/01001004.bmp-1-2"
            p.updateUI()
            verify(findChild(p, "programProperty"))
            verify(findChild(findChild(p, "programLace"), "laceSwitch").checked)
        }
    }
    SignalSpy { id: opened; target: ledManager; signalName: "showSplitWindow" }
    SignalSpy { id: split; target: ledManager; signalName: "rectSplitChanged" }
}
