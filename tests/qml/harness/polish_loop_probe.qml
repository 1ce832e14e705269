import QtQuick 2.15
import QtTest 1.15

// A right-to-left row whose last item is sized from its own x, which the row derives from
// that width: the window would polish it for ever. The harness must end the run at once.
TestCase {
    id: probe
    name: "PolishLoopProbe"
    when: windowShown
    width: 300
    height: 60
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Row {
        width: 300
        spacing: 4
        Rectangle { width: 40; height: 20 }
        Rectangle { width: Math.max(20, 300 - x); height: 20 }
    }
    function test_never_passes() {
        waitForRendering(probe)
        wait(2000)
    }
}
