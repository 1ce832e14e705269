import QtQuick 2.15
import QtTest 1.15

// Passes as a test, but a warning of the program's kind reaches the message log while the test
// runs, where the engine reports nothing (as Qt's own C++ warnings do): the harness must fail
// the run.
TestCase {
    name: "LoggedWarningProbe"
    function test_passes() {
        console.warn("qrc:/comm/Probe.qml:1:1: QML Popup: cannot find any window to open popup in.")
        verify(true)
    }
}
