import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Fine adjustment of the controller's timing: read when opened, stepped by the two
// buttons, set when the slider is let go.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item slider: null
    caption: qsTr("Weitiao")
    okText: qsTranslate("MainInterface", "Close")
    cancelShown: false
    readonly property real maximum: root.slider !== null ? root.slider.to : 0
    readonly property real value: root.slider !== null ? root.slider.value : 0

    // Asks the controller for its values; they arrive as a command result, which opens
    // the popup (a controller that does not answer leaves nothing to adjust).
    function read() { ledManager.cmd_test_WeiTiao(0) }
    // The values read: the largest step and the current one.
    function fill(max, current) {
        make()
        var m = parseInt(max, 10), v = parseInt(current, 10)
        if (!isNaN(m) && m > 0) root.slider.to = m
        if (!isNaN(v)) root.slider.value = Math.max(0, Math.min(v, root.slider.to))
        if (!opened) open()
    }
    onAccepted: close()

    body: Column {
        Component.onCompleted: root.slider = slider
        spacing: 6
        Row {
            spacing: 6
            Button {
                objectName: root.objectName + "Down"
                text: "-"
                width: 40
                onClicked: { slider.value = Math.max(slider.from, slider.value - 1); ledManager.cmd_test_WeiTiao(2) }
            }
            Slider {
                id: slider
                objectName: root.objectName + "Slider"
                width: 220
                from: 0
                to: 100
                stepSize: 1
                onPressedChanged: if (!pressed) ledManager.cmd_test_SetWeiTiao(Math.round(value))
            }
            Button {
                objectName: root.objectName + "Up"
                text: "+"
                width: 40
                onClicked: { slider.value = Math.min(slider.to, slider.value + 1); ledManager.cmd_test_WeiTiao(1) }
            }
        }
        Label { objectName: root.objectName + "Value"; text: Math.round(slider.value) + " / " + Math.round(slider.to) }
    }
}
