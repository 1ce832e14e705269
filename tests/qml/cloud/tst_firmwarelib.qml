import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/comm"

// The special-upgrade popup's firmware library update against the fake download server:
// its progress, how it ends, and that the upgrade cannot be started while it runs.
Item {
    id: root
    width: 1024
    height: 768

    SpecialUpgradePopup { id: popup; objectName: "specialUpgradePopup" }

    SorvaneTestCase {
        name: "FirmwareLibrary"
        when: windowShown

        function tr(key) { return qsTranslate("SpecialUpgradePopup", key) }
        function lm(key) { return qsTranslate("LEDManager", key) }
        function child(name) {
            var c = findChild(popup.contentItem, name)
            verify(c, name)
            return c
        }
        function update() {
            if (!popup.opened) {
                popup.open()
                tryCompare(popup, "opened", true)
            }
            mouseClick(child("specialUpgradePopupExtra"))
        }
        function library(name) { return harness.readTextFile(harness.sandboxFile("data/Download/Firmware/" + name)) }
        function index(entries) {
            harness.serveDownload("Firmware/Index.json", JSON.stringify(entries.map(function(e) {
                return { fileName: e[0], displayName: e[0], type: "", ver: e[1] }
            })))
        }
        function cleanup() { popup.close() }

        // The buttons' places in the window.
        function buttonPlaces() {
            return ["specialUpgradePopupOk", "specialUpgradePopupExtra", "specialUpgradePopupCancel"].map(function (name) {
                var at = child(name).mapToItem(null, 0, 0)
                return Math.round(at.x) + "," + Math.round(at.y)
            })
        }
        // The library's update comes and goes below the buttons: a second click lands where
        // the first did, whatever the update said in between.
        function test_buttonsStayPut() {
            harness.setSetting("DownloadServer", "")
            popup.open()
            tryCompare(popup, "opened", true)
            verify(harness.drawn(popup.contentItem))
            var at = buttonPlaces()
            update()
            tryCompare(popup, "downloading", false)
            verify(child("firmwareLibStatus").visible)
            verify(harness.drawn(popup.contentItem))
            compare(buttonPlaces(), at, "after the update ended")
            popup.close()
            tryCompare(popup, "visible", false)
            popup.open()
            tryCompare(popup, "opened", true)
            verify(harness.drawn(popup.contentItem))
            compare(buttonPlaces(), at, "opened again")
        }

        function test_unreachable() {
            harness.setSetting("DownloadServer", "")
            update()
            tryCompare(popup, "downloading", false)
            compare(child("firmwareLibStatus").text, lm("downloadServiceNotRun"))
            verify(popup.opened)
            verify(child("specialUpgradePopupOk").enabled)
        }

        function test_update() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            harness.serveDownload("Firmware/1D.bin", "firmware 1D")
            harness.serveDownload("Firmware/2A.bin", "firmware 2A")
            harness.serveDownload("Firmware/3C.bin", "firmware 3C")
            index([["1D.bin", "v1.0"], ["2A.bin", "v2.0"], ["3C.bin", "v3.0"]])
            var seen = []
            var before = harness.fakeDownloadRequests().length
            // the second file comes slowly, so the state in between can be read
            harness.fakeDownloadFault({ fault: "split", path: "Firmware/2A.bin" })
            update()
            verify(popup.downloading)
            compare(child("firmwareLibStatus").text, tr("firmwareLibUpdating"))
            verify(!child("specialUpgradePopupOk").enabled)
            verify(!child("specialUpgradePopupExtra").enabled)
            verify(child("firmwareLibProgress").visible)
            tryVerify(function() {
                if (seen.indexOf(popup.progress) < 0) seen.push(popup.progress)
                return !popup.downloading
            }, eventWaitMs)
            compare(popup.progress, 100)
            verify(seen.indexOf(33) >= 0, JSON.stringify(seen)) // one file of three, while the second comes
            compare(child("firmwareLibStatus").text, tr("firmwareLibUpdated"))
            // the full bar says the library came whole
            verify(child("firmwareLibProgress").done)
            compare(findChild(child("firmwareLibProgress"), "progressCaption").text,
                    "\u2713 " + qsTranslate("KAVProgressBar", "Downloaded"))
            verify(child("specialUpgradePopupOk").enabled)
            compare(harness.fakeDownloadRequests().slice(before),
                    ["Firmware/Index.json", "Firmware/1D.bin", "Firmware/2A.bin", "Firmware/3C.bin"])
            compare(library("2A.bin"), "firmware 2A")

            // a drop in the middle of a file ends the update with its message
            harness.serveDownload("Firmware/4E.bin", "firmware 4E, a little longer than the others")
            index([["4E.bin", "v4.0"]])
            harness.fakeDownloadFault({ fault: "drop", path: "Firmware/4E.bin" })
            update()
            tryCompare(popup, "downloading", false, eventWaitMs)
            compare(child("firmwareLibStatus").text, lm("downloadFileBrokeOff").arg("4E.bin"))
            verify(!child("firmwareLibProgress").done)
            compare(library("4E.bin"), "")
            verify(child("specialUpgradePopupExtra").enabled)
        }

        // Closing the popup while the library is updated stops the update.
        function test_close_stops() {
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            harness.serveDownload("Firmware/5F.bin", "firmware 5F")
            index([["5F.bin", "v5.0"]])
            harness.fakeDownloadFault({ fault: "stall", path: "Firmware/5F.bin", seconds: 3 })
            var before = harness.fakeDownloadRequests().length
            update()
            tryVerify(function() { return harness.fakeDownloadRequests().length === before + 2 }, eventWaitMs)
            mouseClick(child("specialUpgradePopupCancel"))
            verify(!popup.opened)
            verify(!popup.downloading)
            wait(3500)
            compare(library("5F.bin"), "")
            popup.open()
            tryCompare(popup, "opened", true)
            compare(child("firmwareLibStatus").visible, false)
            verify(!child("firmwareLibProgress").visible)
        }
    }
}
