import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// A program shown anew: every area of the canvas gets a picture at once, and each area
// drawn afterwards is asked for again, so the canvas shows its drawing.
Item {
    id: scene
    width: 700
    height: 300

    Component {
        id: canvasComp
        AnalogScreen { width: 320; height: 120; scaleVal: 2 }
    }
    SignalSpy { id: drawn; target: ledManager; signalName: "previewDrawn" }

    SorvaneTestCase {
        name: "DrawnLater"
        when: windowShown
        visible: true

        function test_areasDrawnAfterAreAskedAgain() {
            ledManager.mainViewEdition = 2
            ledManager.screenWidth = 128
            ledManager.screenHeight = 32
            ledManager.clearRect()
            while (ledManager.rectCount < 3)
                verify(ledManager.addRect(0))
            var canvas = createTemporaryObject(canvasComp, scene)
            var pictures = []
            for (var i = 0; i < 3; ++i)
                pictures.push(findChild(findChild(canvas, "area" + i), "areaPicture"))
            drawn.clear()
            ledManager.setShowProgramIndex(ledManager.programIndex)
            var atOnce = []
            for (i = 0; i < 3; ++i) {
                compare(pictures[i].status, Image.Ready, "area " + i)
                atOnce.push(String(pictures[i].source))
            }
            tryVerify(function() { return drawn.count >= 2 }, 5000)
            wait(50)
            for (i = 0; i < drawn.count; ++i) {
                var slot = parseInt(String(drawn.signalArguments[i][0]).split("-K)SP(V-")[2], 10)
                verify(String(pictures[slot].source) !== atOnce[slot], "area " + slot + " asked again")
            }
        }
    }
}
