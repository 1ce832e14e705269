import QtQuick 2.15
import QtTest 1.15

// Passes as a test, but makes the engine warn: the harness must fail the run.
TestCase {
    name: "WarningProbe"
    Item { id: probe; property var nothing; opacity: nothing }
    function test_passes() { verify(probe) }
}
