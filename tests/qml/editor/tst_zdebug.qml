import QtQuick 2.15
import QtTest 1.15
import "qrc:/"
Item {
    id: scene
    width: 1000; height: 760
    Component { id: pageComp; ProEdition { anchors.fill: parent } }
    TestCase {
        name: "Dbg"; when: windowShown; visible: true
        function test_shot() {
            ledManager.mainViewEdition = 2
            ledManager.screenWidth = 128; ledManager.screenHeight = 32
            ledManager.clearRect()
            while (ledManager.rectCount < 3) ledManager.addRect(0)
            var p = createTemporaryObject(pageComp, scene)
            ledManager.setShowProgramIndex(ledManager.programIndex)
            wait(200)
            harness.grab(p).save("/tmp/i20/page.png")
        }
    }
}
