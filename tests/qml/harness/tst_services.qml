import QtQuick 2.15
import QtTest 1.15
import "../support"

// What the harness records and fakes for every QML test.
Item {
    id: root
    width: 200
    height: 100

SorvaneTestCase {
    SignalSpy { id: agreementSpy; target: ledManager; signalName: "showAgreement" }
    name: "HarnessServices"
    when: windowShown

    // No screen is open here, so an id that needs none: without its nonce the program's
    // provider answers with a black picture, and solid mode still reads area 2 from it.
    property string previewId: "7-K)SP(V-0-K)SP(V-2-K)SP(V-0"

    Component {
        id: preview
        Image { width: 40; height: 20; cache: false; sourceSize: Qt.size(40, 20) }
    }

    function test_leavingQuitsThroughTheRecorder() {
        compare(harness.quitCount(), 0)
        ledManager.exitApplication()
        compare(harness.quitCount(), 1)
    }

    function test_linksAreRecordedNotOpened() {
        harness.clearOpenedLinks()
        Qt.openUrlExternally("https://sorvane.example/help")
        Qt.openUrlExternally("http://sorvane.example/download")
        compare(harness.openedLinks(), ["https://sorvane.example/help", "http://sorvane.example/download"])
    }

    function test_theServiceAgreementIsAccepted() {
        agreementSpy.clear()
        ledManager.setShowProgramIndex(0)
        compare(agreementSpy.count, 0)
    }

    function test_previews_data() {
        return [
            { tag: "as the program draws them", solid: false },
            { tag: "solid by area index", solid: true }
        ]
    }
    function test_previews(data) {
        harness.clearRequestedImages()
        harness.setSolidAreaPreviews(data.solid)
        var image = createTemporaryObject(preview, root, { source: "image://ledimage/" + previewId })
        tryCompare(image, "status", Image.Ready)
        verify(harness.requestedImages().indexOf(previewId) >= 0)
        var grabbed = harness.grab(image)
        compare(grabbed.width, 40)
        if (data.solid)
            compare(grabbed.pixel(10, 10), harness.areaColor(2))
        else
            verify(grabbed.pixel(10, 10) !== harness.areaColor(2))
        harness.setSolidAreaPreviews(false)
    }
}
}
