import QtQuick 2.15
import QtTest 1.15

// Passes as a test, but its window warns as it goes, after the last test: the harness must
// fail the run on what the program prints at its end.
TestCase {
    name: "EndWarningProbe"
    Item { Component.onDestruction: console.log(noSuchNameAtTheEnd) }
    function test_passes() { verify(true) }
}
