import QtQuick 2.15
import QtTest 1.15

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

    TestCase {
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
    }
}
