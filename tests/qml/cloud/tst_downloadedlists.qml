import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The editor page's lists that downloads change, against the fake download server: the
// caption's font box and the area's background category keep showing the item's value when
// a download lengthens their lists, and a downloaded category without pictures stays chosen
// and offers its own download.
Item {
    id: scene
    width: 1000
    height: 1200

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    Component {
        id: editorComp
        Background { parent: scene }
    }
    SignalSpy { id: fontsChanged; target: ledManager; signalName: "allFontsChanged" }
    SignalSpy { id: editorAsked; target: ledManager; signalName: "openBackgroundEditorMsg" }
    SignalSpy { id: typesChanged; target: ledManager; signalName: "resourceTypesChanged" }

    SorvaneTestCase {
        name: "DownloadedLists"
        when: windowShown
        visible: true

        property var pageItem: null

        // A 128 x 32 full-colour screen whose program holds one caption area; the page on it.
        function page() {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.colorCount = 2
            ledManager.screenWidth = 128
            ledManager.screenHeight = 32
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(ledManager.addRect(0))
            ledManager.setRectRect(0, 0, 64, 32)
            if (pageItem)
                pageItem.destroy()
            pageItem = createTemporaryObject(pageComp, scene)
            ledManager.setShowProgramIndex(ledManager.programIndex)
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            var loader = findChild(pageItem, "typePanel")
            tryVerify(function() { return loader.item !== null })
            waitForRendering(loader.item)
            return pageItem
        }
        // scrolls every view around item until item is in sight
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
        function find(parent, name) {
            var c = findChild(parent, name)
            verify(c, name)
            return c
        }
        function serveBackgrounds(category, files, names) {
            var entries = []
            for (var i = 0; i < files.length; ++i) {
                verify(harness.serveDownloadCopy("Background/Thumb/" + category + "/" + files[i],
                                                 harness.makePicture(category + i + "t.png", 40, 20, "red")))
                verify(harness.serveDownloadCopy("Background/" + category + "/" + files[i],
                                                 harness.makePicture(category + i + ".png", 160, 80, "red")))
                entries.push({ fileName: files[i], displayName: "", type: category })
                entries.push({ fileName: files[i], displayName: names, type: category })
            }
            return entries
        }

        // The caption's font stays in its box when a downloaded font joins the list: one of
        // the program's own fonts, and a system font, whose place the new font moves on.
        function test_fontBoxAfterAFontDownload_data() {
            return [
                { tag: "own font", font: "System", systemFonts: false, file: "DejaVuSerif.ttf", family: "DejaVu Serif" },
                { tag: "system font", font: "DejaVu Sans", systemFonts: true, file: "DejaVuSansMono.ttf",
                  family: "DejaVu Sans Mono" }
            ]
        }
        function test_fontBoxAfterAFontDownload(d) {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            verify(harness.serveDownloadCopy("Font/" + d.file, "/usr/share/fonts/truetype/dejavu/" + d.file))
            harness.serveDownload("Font/Index.json", JSON.stringify([{ fileName: d.file, displayName: d.family, type: "" }]))
            ledManager.showSystemFonts(d.systemFonts)
            var p = page()
            var box = find(find(p, "font"), "fontBox")
            var chosen = ledManager.allFonts.indexOf(d.font)
            verify(chosen > 0, ledManager.allFonts)
            pick(box, chosen)
            compare(ledManager.infoFontIndex, chosen)
            compare(box.displayText, d.font)

            var c = Qt.createComponent("qrc:/FontDownload.qml")
            compare(c.status, Component.Ready, c.errorString())
            var dialog = createTemporaryObject(c, scene)
            dialog.open()
            tryCompare(dialog.rows, "count", 1)
            mouseClick(find(dialog.contentItem, "fontCheck0"))
            fontsChanged.clear()
            mouseClick(find(dialog.contentItem, "downloadButton"))
            tryCompare(fontsChanged, "count", 1, eventWaitMs)
            dialog.close()
            verify(ledManager.allFonts.indexOf(d.family) >= 0, ledManager.allFonts)
            compare(ledManager.infoFontIndex, ledManager.allFonts.indexOf(d.font))
            compare(box.currentIndex, ledManager.allFonts.indexOf(d.font))
            compare(box.displayText, d.font)
            ledManager.showSystemFonts(false)
        }

        // A picture background keeps its category shown when a download adds categories;
        // choosing one of the new, empty categories keeps the background on and offers the
        // download of its pictures.
        function test_backgroundCategoriesAfterADownload() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            var entries = serveBackgrounds("gif", ["g1.png"], "G1")
                    .concat(serveBackgrounds("scenery", ["s1.png", "s2.png"], "Scenery"))
            harness.serveDownload("Background/Index.json", JSON.stringify(entries))
            var p = page()
            var panel = find(p, "areaBackground").item
            verify(panel)
            var categoryBox = find(find(panel, "bkCategory"), "propertyBox")
            tap(find(panel, "bkSwitch"))
            tryCompare(panel, "on", true)
            var gif = ledManager.resourceTypesReal().indexOf("gif")
            verify(gif > 0)
            pick(categoryBox, gif)
            compare(ledManager.rectBKPara.split("-K)H(V-")[0], "gif-0-0")
            compare(categoryBox.currentIndex, gif)

            // the picture editor's "Download backgrounds": the index names a new category
            editorAsked.clear()
            tap(find(panel, "bkChoose"))
            compare(editorAsked.count, 1)
            var editor = createTemporaryObject(editorComp, scene)
            var a = editorAsked.signalArguments[0]
            editor.openWith(a[0], a[1], a[2])
            tryCompare(editor, "opened", true)
            typesChanged.clear()
            mouseClick(find(editor.contentItem, "backgroundDownload"))
            var dialog = findChild(editor, "backgroundDownloadPopup")
            tryCompare(dialog, "opened", true)
            tryCompare(typesChanged, "count", 1, eventWaitMs)
            tryCompare(dialog, "busy", false, eventWaitMs)
            dialog.close()
            editor.close()
            tryCompare(editor, "visible", false)
            var scenery = ledManager.resourceTypesReal().indexOf("scenery")
            verify(scenery > 0)
            compare(ledManager.resourceImages("scenery").length, 0)
            // the category box still shows the area's picture category
            compare(categoryBox.currentIndex, gif)
            compare(categoryBox.displayText, ledManager.resourceTypes[gif])

            // the new category has no pictures yet: it stays chosen, the background stays on
            pick(categoryBox, scenery)
            verify(find(panel, "bkSwitch").checked)
            compare(categoryBox.currentIndex, scenery)
            compare(ledManager.rectBKPara.split("-K)H(V-")[0], "gif-0-0")
            var offer = find(panel, "bkDownload")
            verify(offer.visible)
            tap(offer)
            var downloads = panel.downloads
            verify(downloads)
            tryCompare(downloads, "opened", true)
            compare(downloads.category, "scenery")
            tryCompare(downloads.rows, "count", 2, eventWaitMs)
            tryCompare(downloads, "busy", false, eventWaitMs)
            var shot = harness.grab(scene)
            verify(shot)
            shot.save(harness.sandboxFile("emptycategory.png"))
            mouseClick(find(downloads.contentItem, "backgroundPick0"))
            mouseClick(find(downloads.contentItem, "backgroundDownloadButton"))
            tryCompare(downloads, "busy", false, eventWaitMs)
            downloads.close()
            compare(ledManager.resourceImages("scenery").length, 1)
            // the picture is there to be chosen; the offer has done its work
            verify(!offer.visible)
            verify(find(panel, "bkChoose").visible)
            verify(find(panel, "bkSwitch").checked)
        }
    }
}
