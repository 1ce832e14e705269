import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The background editor's downloads against the fake download server: the thumbnails of
// the offered backgrounds, the chosen ones fetched with their progress, and the new images
// in the editor's grid.
Item {
    id: root
    width: 1280
    height: 900

    Background { id: editor }

    SorvaneTestCase {
        name: "BackgroundDownload"
        when: windowShown

        property var dialog: null

        // (the list makes its rows as it lays them out, after the model has them)
        function find(parent, name) {
            var c = null
            tryVerify(function () { c = findChild(parent, name); return c !== null }, eventWaitMs, name)
            return c
        }
        function openDownloads() {
            editor.openWith(0, "stars", "0-0-0")
            tryCompare(editor, "opened", true)
            mouseClick(find(editor.contentItem, "backgroundDownload"))
            dialog = findChild(editor, "backgroundDownloadPopup")
            verify(dialog)
            tryCompare(dialog, "opened", true)
        }
        function cleanup() {
            if (dialog)
                dialog.close()
            editor.close()
        }

        function test_unreachable() {
            harness.setSetting("DownloadServer", "")
            openDownloads()
            tryCompare(dialog, "busy", false)
            compare(find(dialog.contentItem, "backgroundDownloadStatus").text,
                    qsTranslate("LEDManager", "downloadServiceNotRun"))
            compare(dialog.rows.count, 0)
        }

        function test_downloadsTheChosenBackgrounds() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            var colours = { c1: "red", c2: "lime", c3: "blue" }
            for (var n in colours) {
                verify(harness.serveDownloadCopy("Background/Thumb/stars/" + n + ".png",
                                                 harness.makePicture(n + "t.png", 40, 20, colours[n])))
                verify(harness.serveDownloadCopy("Background/stars/" + n + ".png",
                                                 harness.makePicture(n + ".png", 160, 80, colours[n])))
            }
            var entries = []
            for (var m in colours) {
                entries.push({ fileName: m + ".png", displayName: "", type: "stars" })
                entries.push({ fileName: m + ".png", displayName: m.toUpperCase(), type: "stars" })
            }
            entries.push({ fileName: "../x.png", displayName: "X", type: "stars" })
            entries.push({ fileName: "o1.png", displayName: "Other", type: "other" })
            harness.serveDownload("Background/Index.json", JSON.stringify(entries))
            var before = harness.fakeDownloadRequests().length
            var gridBefore = ledManager.resourceImages("stars").length

            openDownloads()
            tryCompare(dialog.rows, "count", 3)
            tryCompare(dialog, "busy", false, eventWaitMs)
            compare(harness.fakeDownloadRequests().slice(before),
                    ["Background/Index.json", "Background/Thumb/stars/c1.png",
                     "Background/Thumb/stars/c2.png", "Background/Thumb/stars/c3.png"])
            for (var i = 0; i < 3; ++i) {
                verify(dialog.rows.get(i).thumb.indexOf("file:") === 0, dialog.rows.get(i).thumb)
                verify(!dialog.rows.get(i).done)
            }
            compare(dialog.rows.get(1).name, "C2")
            // the index's other category joined the catalogue
            verify(ledManager.resourceTypesReal().indexOf("stars") >= 0)
            verify(ledManager.resourceTypesReal().indexOf("other") >= 0)

            mouseClick(find(dialog.contentItem, "backgroundPick0"))
            mouseClick(find(dialog.contentItem, "backgroundPick2"))
            verify(dialog.rows.get(0).chosen && !dialog.rows.get(1).chosen && dialog.rows.get(2).chosen)
            var mark = harness.fakeDownloadRequests().length
            mouseClick(find(dialog.contentItem, "backgroundDownloadButton"))
            verify(dialog.busy)
            tryCompare(dialog, "busy", false, eventWaitMs)
            compare(harness.fakeDownloadRequests().slice(mark), ["Background/stars/c1.png", "Background/stars/c3.png"])
            compare(dialog.rows.get(0).progress, 100)
            compare(dialog.rows.get(1).progress, 0)
            compare(dialog.rows.get(2).progress, 100)
            verify(dialog.rows.get(0).done && !dialog.rows.get(1).done && dialog.rows.get(2).done)
            verify(find(dialog.contentItem, "backgroundProgress0").visible)
            verify(!find(dialog.contentItem, "backgroundProgress1").visible)

            // the new images are at the end of the editor's grid, as files
            var images = ledManager.resourceImages("stars")
            compare(images.length, gridBefore + 2)
            verify(images[gridBefore].indexOf("file:") === 0 && images[gridBefore].indexOf("stars-c1.png") > 0, images[gridBefore])
            verify(images[gridBefore + 1].indexOf("stars-c3.png") > 0, images[gridBefore + 1])
            tryVerify(function() { return findChild(editor.contentItem, "gridEntry_" + (gridBefore + 1)) !== null })

            var shot = harness.grab(dialog.contentItem.parent)
            verify(shot)
            shot.save(harness.sandboxFile("backgrounddownload.png"))

            // opened again: the downloaded ones are no longer offered
            dialog.close()
            mouseClick(find(editor.contentItem, "backgroundDownload"))
            tryCompare(dialog, "opened", true)
            tryCompare(dialog.rows, "count", 1)
            tryCompare(dialog, "busy", false, eventWaitMs)
            compare(dialog.rows.get(0).task >= 0, true)
            compare(ledManager.dlFileDisplayName(dialog.rows.get(0).task), dialog.rows.get(0).thumb)
            // its thumbnail on the disk, the tile still says which background it is
            tryVerify(function () {
                var name = findChild(dialog.contentItem, "backgroundName0")
                return name !== null && name.text === "C2"
            }, eventWaitMs, "the first tile says C2")
        }

        // Three backgrounds offered in a category of their own, none on the disk.
        function offer(cat) {
            var colours = { m1: "red", m2: "lime", m3: "blue" }
            var entries = []
            for (var n in colours) {
                verify(harness.serveDownloadCopy("Background/Thumb/" + cat + "/" + n + ".png",
                                                 harness.makePicture(n + "t.png", 40, 20, colours[n])))
                verify(harness.serveDownloadCopy("Background/" + cat + "/" + n + ".png",
                                                 harness.makePicture(n + ".png", 400, 200, colours[n])))
                entries.push({ fileName: n + ".png", displayName: "", type: cat })
                entries.push({ fileName: n + ".png", displayName: n.toUpperCase(), type: cat })
            }
            harness.serveDownload("Background/Index.json", JSON.stringify(entries))
        }
        function openFor(cat) {
            editor.openWith(0, cat, "0-0-0")
            tryCompare(editor, "opened", true)
            mouseClick(find(editor.contentItem, "backgroundDownload"))
            dialog = findChild(editor, "backgroundDownloadPopup")
            verify(dialog)
            tryCompare(dialog, "opened", true)
        }
        function tile(what, row) { return find(dialog.contentItem, what + row) }

        // Download has something to do only once a background is ticked: before, it cannot
        // be pressed (and does not hold the focus); ticked and unticked, it follows.
        function test_downloadWaitsForAChoice() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            offer("moons")
            openFor("moons")
            tryCompare(dialog.rows, "count", 3)
            tryCompare(dialog, "busy", false, eventWaitMs)
            var button = find(dialog.contentItem, "backgroundDownloadButton")
            verify(!button.enabled)
            verify(!button.activeFocus)
            mouseClick(tile("backgroundPick", 1))
            verify(button.enabled)
            mouseClick(tile("backgroundPick", 1))
            verify(!button.enabled)
        }

        // A picture whose connection broke off leaves the pictures after it to come; a server
        // that stalls ends the download. The tiles left without their picture say so (no tick,
        // no half bar), and the status names the picture that failed, why, whether trying again
        // helps, and those never fetched; trying again then brings it. A refused key says that
        // trying again will not.
        function test_brokenDownloadsSayWhichAndWhy_data() {
            return [
                { tag: "connection dropped", cat: "suns", fault: { fault: "drop", path: "Background/suns/m2.png" },
                  failed: [1],
                  text: function () { return qsTranslate("LEDManager", "downloadFileBrokeOff").arg("M2") } },
                { tag: "server stalled", cat: "stars2", fault: { fault: "stall", path: "Background/stars2/m2.png", seconds: 5 },
                  failed: [1, 2],
                  text: function () { return qsTranslate("LEDManager", "downloadFileStalled").arg("M2").arg("0.7") + "\n"
                                             + qsTranslate("LEDManager", "downloadNotFetched").arg("M3") } }
            ]
        }
        function test_brokenDownloadsSayWhichAndWhy(d) {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            harness.setDownloadAnswerMs(700)
            offer(d.cat)
            openFor(d.cat)
            tryCompare(dialog.rows, "count", 3)
            tryCompare(dialog, "busy", false, eventWaitMs)
            mouseClick(tile("backgroundPick", 0))
            mouseClick(tile("backgroundPick", 1))
            mouseClick(tile("backgroundPick", 2))
            harness.fakeDownloadFault(d.fault)
            mouseClick(find(dialog.contentItem, "backgroundDownloadButton"))
            tryCompare(dialog, "busy", false, eventWaitMs)
            var status = find(dialog.contentItem, "backgroundDownloadStatus")
            compare(status.text, d.text())
            verify(dialog.rows.get(0).done && !dialog.rows.get(0).failed)
            for (var r = 1; r < 3; ++r) {
                var row = dialog.rows.get(r)
                if (d.failed.indexOf(r) < 0) {
                    verify(row.done && !row.failed, "tile " + r + " came")
                    continue
                }
                verify(row.failed && !row.chosen && !row.done, "tile " + r)
                compare(row.progress, 0)
                verify(!tile("backgroundProgress", r).visible, "no half bar on tile " + r)
                compare(tile("backgroundName", r).text, qsTranslate("FontDownload", "fontNotDownloaded"))
            }
            compare(tile("backgroundProgress", 0).done, true)
            compare(findChild(tile("backgroundProgress", 0), "progressCaption").text,
                    "\u2713 " + qsTranslate("KAVProgressBar", "Downloaded"))
            var shot = harness.grab(dialog.contentItem.parent)
            verify(shot)
            shot.save(harness.sandboxFile("backgrounddownload_failed.png"))

            // tried again, it comes
            mouseClick(tile("backgroundPick", 1))
            verify(!dialog.rows.get(1).failed)
            mouseClick(find(dialog.contentItem, "backgroundDownloadButton"))
            tryCompare(dialog, "busy", false, eventWaitMs)
            verify(dialog.rows.get(1).done)
            compare(status.text, "")
            harness.setDownloadAnswerMs(0)
        }

        function test_refusedKeySaysTryingAgainWillNotHelp() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            offer("comets")
            harness.fakeDownloadFault({ fault: "refuse_auth" })
            openFor("comets")
            tryCompare(dialog, "busy", false, eventWaitMs)
            compare(find(dialog.contentItem, "backgroundDownloadStatus").text,
                    qsTranslate("LEDManager", "downloadKeyRefused"))
            compare(dialog.rows.count, 0)
        }
    }
}
