import QtQuick 2.15
import QtTest 1.15
import "../support"

// Previews and split thumbnails as a page shows them: through "image://ledimage/…", never
// cached, each pixel the one the provider serves.
Item {
    id: scene
    width: 700
    height: 300

    Component {
        id: previewComp
        Image { cache: false; smooth: false }
    }

    SignalSpy { id: refreshed; target: ledManager; signalName: "refreshImage" }

    SorvaneTestCase {
        name: "Previews"
        when: windowShown
        visible: true

        function shown(id) {
            var image = createTemporaryObject(previewComp, scene, { source: "image://ledimage/" + id })
            tryCompare(image, "status", Image.Ready)
            return image
        }

        function test_splitThumbnails_data() {
            return [
                { tag: "two areas", desc: "128-64-0-0,1-1-7" },
                { tag: "four areas", desc: "128-64-0-0,1,4,6-3-7" },
                { tag: "a clock strip", desc: "320-96-4-3.40.16.1,0,1-2-7" },
                { tag: "scaled up", desc: "64-32-1-0,1-2-7" },
                { tag: "no screen size", desc: "0-64-0-0,1-1-7" },
                { tag: "too few fields", desc: "256-64-0-0,1" }
            ]
        }
        function test_splitThumbnails(d) {
            var id = "split-" + d.desc
            var image = shown(id)
            var served = harness.providerImage(id)
            compare([image.implicitWidth, image.implicitHeight], [served.width, served.height])
            compare(harness.differenceFromProvider(harness.grab(image), id), "")
        }

        // An area whose last item was deleted shows its placeholder: the area's size,
        // transparent, outlined; the canvas adds a random part to the id.
        function test_placeholderOfAnEmptyArea() {
            ledManager.screenWidth = 128
            ledManager.screenHeight = 64
            verify(ledManager.addRect(0))
            while (ledManager.rectInfoCount() > 0)
                ledManager.deleteCaption(0)
            verify(refreshed.count > 0)
            var id = refreshed.signalArguments[refreshed.count - 1][0] + "-K)SP(V-" + Math.floor(Math.random() * 1e6)
            var image = shown(id)
            compare([image.implicitWidth, image.implicitHeight], [ledManager.rectWidth, ledManager.rectHeight])
            var served = harness.providerImage(id)
            compare(served.pixel(0, 0), Qt.rgba(1, 1, 1, 1))
            compare(harness.differenceFromProvider(harness.grab(image), id), "")
        }
    }
}
