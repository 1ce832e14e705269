import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The font download dialog against the fake download server: the list the server offers,
// the chosen rows fetched with their progress, and the new fonts in the font boxes.
Item {
    id: root
    width: 1280
    height: 900

    SignalSpy { id: fontsChanged; target: ledManager; signalName: "allFontsChanged" }

    SorvaneTestCase {
        name: "FontDownload"
        when: windowShown

        property var dialog: null

        // (the list makes its rows as it lays them out, after the model has them)
        function find(name) {
            var c = null
            tryVerify(function () { c = findChild(dialog.contentItem, name); return c !== null }, eventWaitMs, name)
            return c
        }
        function open() {
            var c = Qt.createComponent("qrc:/FontDownload.qml")
            compare(c.status, Component.Ready, c.errorString())
            dialog = createTemporaryObject(c, root)
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        // The buttons' places in the window.
        function buttonPlaces() {
            return ["downloadButton", "closeButton"].map(function (name) {
                var at = find(name).mapToItem(null, 0, 0)
                return Math.round(at.x) + "," + Math.round(at.y)
            })
        }

        function test_downloadsTheChosenFonts() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            var names = []
            for (var i = 0; i < 14; ++i)
                names.push("Mono " + i)
            verify(harness.serveDownloadCopy("Font/mono.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"))
            verify(harness.serveDownloadCopy("Font/serif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"))
            verify(harness.serveDownloadCopy("Font/sans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"))
            harness.serveDownload("Font/Index.json", JSON.stringify([
                { fileName: "mono.ttf", displayName: names.join(","), type: "" },
                { fileName: "../evil.ttf", displayName: "Evil", type: "" },
                { fileName: "serif.ttf", displayName: "Serif", type: "" },
                { fileName: "sans.ttf", displayName: "Sans", type: "" }
            ]))
            open()
            tryCompare(dialog.rows, "count", 3)
            compare(dialog.rows.get(0).name, "Mono 2")
            compare(dialog.rows.get(1).name, "Serif")
            verify(!dialog.busy)
            // nothing ticked, nothing to download
            verify(!find("downloadButton").enabled)

            mouseClick(find("fontCheck0"))
            mouseClick(find("fontCheck1"))
            var before = harness.fakeDownloadRequests().length
            mouseClick(find("downloadButton"))
            tryCompare(fontsChanged, "count", 2, eventWaitMs)
            tryCompare(dialog, "busy", false)
            compare(harness.fakeDownloadRequests().slice(before), ["Font/mono.ttf", "Font/serif.ttf"])
            compare(dialog.rows.get(0).progress, 100)
            compare(dialog.rows.get(1).progress, 100)
            compare(dialog.rows.get(2).progress, 0)
            verify(dialog.rows.get(0).done && !find("fontCheck0").enabled)
            // a finished font says so under its full bar
            verify(find("fontProgress0").done)
            compare(findChild(find("fontProgress0"), "progressCaption").text,
                    "\u2713 " + qsTranslate("KAVProgressBar", "Downloaded"))
            verify(!find("downloadButton").enabled)
            var all = ledManager.allFonts
            verify(all.indexOf("Mono 2") >= 0, all)
            verify(all.indexOf("DejaVu Serif") >= 0, all)
            verify(all.indexOf("Sans") < 0)
            // the screenshot for the close note: per-row progress
            var shot = harness.grab(dialog.contentItem.parent)
            verify(shot)
            shot.save(harness.sandboxFile("fontdownload.png"))
            dialog.close()
        }

        // A font that came but is none, and one whose connection broke off: each row says it
        // failed (no tick, no bar left half full), the next font still comes after the
        // first, and the dialog says what went wrong under the list.
        function test_failedFontsSayFailed() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            verify(harness.serveDownload("Font/junk.ttf", "this is no font at all"))
            verify(harness.serveDownloadCopy("Font/good.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
            verify(harness.serveDownloadCopy("Font/cut.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"))
            harness.serveDownload("Font/Index.json", JSON.stringify([
                { fileName: "junk.ttf", displayName: "Junk", type: "" },
                { fileName: "good.ttf", displayName: "Good", type: "" },
                { fileName: "cut.ttf", displayName: "Cut", type: "" }
            ]))
            open()
            tryCompare(dialog.rows, "count", 3)
            // where the buttons are before any note: a note written moves none of them
            var buttonsAt = buttonPlaces()
            mouseClick(find("fontCheck0"))
            mouseClick(find("fontCheck1"))
            mouseClick(find("downloadButton"))
            tryCompare(dialog, "busy", false)
            verify(find("fontNote").visible)
            compare(buttonPlaces(), buttonsAt)
            verify(dialog.rows.get(0).failed)
            verify(!dialog.rows.get(0).chosen && !find("fontCheck0").checked)
            verify(!find("fontProgress0").visible)
            verify(find("fontFailed0").visible)
            compare(find("fontFailed0").text, qsTranslate("FontDownload", "fontNotDownloaded"))
            verify(dialog.rows.get(1).done && !dialog.rows.get(1).failed)
            compare(find("fontNote").text, qsTranslate("LEDManager", "downloadedFontUnusable").arg("Junk"))
            verify(find("fontNote").visible)

            harness.fakeDownloadFault({ fault: "drop", path: "Font/cut.ttf", times: 1 })
            mouseClick(find("fontCheck2"))
            mouseClick(find("downloadButton"))
            tryCompare(dialog, "busy", false)
            verify(dialog.rows.get(2).failed)
            verify(!find("fontCheck2").checked)
            verify(find("fontCheck2").enabled)
            verify(!find("fontProgress2").visible)
            verify(find("fontFailed2").visible)
            compare(find("fontNote").text, qsTranslate("LEDManager", "downloadFileBrokeOff").arg("Cut"))
            verify(find("fontNote").visible)
            compare(buttonPlaces(), buttonsAt)
            var shot = harness.grab(dialog.contentItem.parent)
            verify(shot)
            shot.save(harness.sandboxFile("fontdownload_failed.png"))
            dialog.close()
        }

        // One download whose first font is none and whose second breaks off: the note keeps
        // both, the first not hidden by the second.
        function test_eachFailureOfADownloadIsTold() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            verify(harness.serveDownload("Font/junk2.ttf", "no font either"))
            verify(harness.serveDownloadCopy("Font/cut2.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"))
            harness.serveDownload("Font/Index.json", JSON.stringify([
                { fileName: "junk2.ttf", displayName: "Junk2", type: "" },
                { fileName: "cut2.ttf", displayName: "Cut2", type: "" },
                { fileName: "third.ttf", displayName: "Third", type: "" }
            ]))
            open()
            tryCompare(dialog.rows, "count", 3)
            harness.fakeDownloadFault({ fault: "drop", path: "Font/cut2.ttf", times: 1 })
            mouseClick(find("fontCheck0"))
            mouseClick(find("fontCheck1"))
            mouseClick(find("downloadButton"))
            tryCompare(dialog, "busy", false)
            verify(dialog.rows.get(0).failed && dialog.rows.get(1).failed)
            compare(find("fontNote").text.split("\n"),
                    [qsTranslate("LEDManager", "downloadedFontUnusable").arg("Junk2"),
                     qsTranslate("LEDManager", "downloadFileBrokeOff").arg("Cut2")])
            // the notes take room of their own: every row stays in sight
            var list = find("fontList")
            tryVerify(function () { return list.height >= find("fontRow2").y + find("fontRow2").height },
                      eventWaitMs, "the rows in sight: the list is " + list.height + " high")
            verify(find("fontFailed1").visible)
            dialog.close()
        }
    }
}
