import QtQuick 2.15
import QtTest 1.2
import "../support"
import "qrc:/"

SorvaneTestCase {
    name: "Theme"
    function test_oneLook() {
        compare(Theme.controlHeight, 32)
        verify(Theme.spacing > 0)
    }
}
