import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The first page builds what it shows: the guide's texts and buttons, the border's style and
// speed rows and the list of outline colours are made when they first show, and then work as
// before.
SorvaneTestCase {
    name: "MainWindowFirstPage"
    when: windowShown

    property var win: null
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function child(name) {
        var c = findChild(win.contentItem, name)
        return c ? c : findChild(win.contentItem.parent, name)
    }

    function test_guide_made_when_shown() {
        verify(!win.guideShown)
        compare(child("guideTitle"), null)
        compare(child("guideNext"), null)
        ledManager.mainViewEdition = 1
        win.guideIndex = 0
        win.guideShown = true
        var guide = child("guide")
        verify(guide.visible)
        compare(child("guideTitle").text, qsTranslate("MainInterface", "WiFiGuide"))
        compare(child("guideText").text, qsTranslate("MainInterface", "guideStep1"))
        mouseClick(child("guideNext"))
        compare(child("guideText").text, qsTranslate("MainInterface", "guideStep2"))
        mouseClick(child("guideSkip"))
        verify(!guide.visible)
        compare(ledManager.showGuideView, false)
        ledManager.mainViewEdition = 2
    }

    function test_border_rows_made_when_on() {
        var lace = child("areaLace")
        verify(lace)
        verify(!lace.on)
        compare(findChild(lace, "laceStyle"), null)
        compare(findChild(lace, "laceSpeed"), null)
        ledManager.rectLacePara = "lace-lace/04004008.bmp-2-9"
        verify(lace.on)
        var style = findChild(lace, "laceStyle")
        var speed = findChild(lace, "laceSpeed")
        verify(style && style.visible)
        verify(speed && speed.visible)
        compare(findChild(style, "propertyBox").currentIndex, 2)
        compare(findChild(speed, "propertyBox").currentIndex, 9)
        // an operator's pick is written in the stored border form
        var writes = []
        var take = function (para) { writes.push(para) }
        lace.laceParaChanged.connect(take)
        style.selected(3, "")
        lace.laceParaChanged.disconnect(take)
        compare(writes, ["lace-lace/04004008.bmp-3-9"])
        // off: the rows hide and stay made
        ledManager.rectLacePara = "0-0-0"
        verify(!lace.on)
        verify(!style.visible)
        compare(findChild(lace, "laceStyle"), style)
    }

    function test_outline_colours_made_when_opened() {
        // the panel of the caption the first page shows
        var panel = child("typePanel").item
        verify(panel)
        var popup = findChild(panel, "outlinePopup")
        verify(popup)
        compare(findChild(popup.contentItem, "outlineRed"), null)
        popup.open()
        tryCompare(popup, "opened", true)
        var red = findChild(popup.contentItem, "outlineRed")
        verify(red)
        waitForRendering(popup.contentItem)
        mouseClick(red)
        compare(ledManager.infoOutlineColor, "#ff0000")
        tryCompare(popup, "opened", false)
    }
}
