import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The one progress bar of the downloads, read from its picture on the popups' face: the
// fill stands out from its track at 3 : 1 or more, the share is written under it, and a
// finished item is drawn full in the finished colour and says that it is done.
Rectangle {
    id: root
    width: 300
    height: 120
    color: Theme.controlBackground

    KAVProgressBar { id: bar; x: 20; y: 20; width: 200; value: 50 }

    SorvaneTestCase {
        name: "ProgressBar"
        when: windowShown

        function luminance(c) {
            function f(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
        }
        function ratio(a, b) {
            var la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }
        // the colour drawn at x (a share of the bar's width) on the middle line of its track
        function colourAt(image, share) {
            var track = findChild(bar, "progressTrack")
            var p = track.mapToItem(root, track.width * share, track.height / 2)
            return image.pixel(Math.round(p.x), Math.floor(p.y))
        }
        function caption() { return findChild(bar, "progressCaption").text }

        function test_fillStandsOutAndFinishedSaysDone() {
            bar.done = false
            bar.value = 50
            waitForRendering(bar)
            var half = harness.grab(root)
            verify(half)
            var fill = colourAt(half, 0.25), track = colourAt(half, 0.75)
            verify(ratio(fill, track) >= 3, "fill " + fill + " on track " + track + ": " + ratio(fill, track))
            compare(caption(), qsTranslate("KAVProgressBar", "percentDone").arg(50))

            // finished: full, in the finished colour, and said
            bar.value = 100
            bar.done = true
            waitForRendering(bar)
            var full = harness.grab(root)
            var end = colourAt(full, 0.75)
            verify(Qt.colorEqual(end, Theme.progressDone), "finished at its end: " + end)
            verify(ratio(end, Theme.progressTrack) >= 3)
            compare(caption(), "\u2713 " + qsTranslate("KAVProgressBar", "Downloaded"))
            // its words stand out from the face it is written on
            verify(ratio(Theme.progressDone, Theme.controlBackground) >= 4.5)
            // a bar at 100 that is not done (the last bytes still to be checked) says its share
            bar.done = false
            waitForRendering(bar)
            compare(caption(), qsTranslate("KAVProgressBar", "percentDone").arg(100))
            verify(!Qt.colorEqual(colourAt(harness.grab(root), 0.75), Theme.progressDone))
        }
    }
}
