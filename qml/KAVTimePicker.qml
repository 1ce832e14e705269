import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Pickers.js" as Pickers

// Picks a time on three wheels; "OK" hands back hh:mm or hh:mm:ss. It draws its own face, so
// that nothing under it shows through. From the keyboard each wheel is a stop turned by the
// up and down arrows; Enter hands the time back.
Rectangle {
    id: root
    width: 195
    height: 270
    color: Theme.controlBackground
    border.color: Theme.controlFrame
    border.width: 1
    radius: Theme.controlFrameRadius

    // the wheel that takes the keys when the picker opens
    property alias firstWheel: hourWheel
    function accept() {
        timeSelected(showType, Pickers.timeText(showHour, showMinute, showSecond, enabledSecond))
    }

    property int showHour: 7
    property int showMinute: 30
    property int showSecond: 0
    property int showType: 0
    property bool enabledSecond: true

    signal timeSelected(int type, string time)

    // the wheels settle on their models while the picker is built; only later turns are the operator's
    property bool ready: false
    Component.onCompleted: ready = true

    // a wheel framed while it has the keys
    component Wheel: Tumbler {
        id: wheel
        activeFocusOnTab: enabled
        focusPolicy: Qt.StrongFocus
        Keys.onShortcutOverride: event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        Keys.onPressed: {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                root.accept()
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            z: 1
            color: "transparent"
            radius: Theme.controlFrameRadius
            border.width: Theme.focusRingWidth
            border.color: Theme.focusRing
            visible: wheel.activeFocus
        }
    }

    Component {
        id: wheelValue
        Text {
            readonly property real distance: Math.abs(Tumbler.displacement)
            text: Pickers.pad2(modelData)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.titleFontSize + 4
            color: distance < 0.5 ? Theme.pickerWheelCurrent : Theme.controlText
            opacity: Math.max(0.15, 1 - distance / (Tumbler.tumbler.visibleItemCount / 2))
        }
    }

    Row {
        id: wheels
        width: parent.width
        height: parent.height - 50
        Wheel {
            id: hourWheel
            objectName: "timeHour"
            width: parent.width / 3
            height: parent.height
            model: 24
            delegate: wheelValue
            currentIndex: root.showHour
            onCurrentIndexChanged: if (root.ready) root.showHour = currentIndex
        }
        Wheel {
            objectName: "timeMinute"
            width: parent.width / 3
            height: parent.height
            model: 60
            delegate: wheelValue
            currentIndex: root.showMinute
            onCurrentIndexChanged: if (root.ready) root.showMinute = currentIndex
        }
        Wheel {
            objectName: "timeSecond"
            width: parent.width / 3
            height: parent.height
            model: 60
            delegate: wheelValue
            enabled: root.enabledSecond
            opacity: enabled ? 1 : 0.3
            currentIndex: root.showSecond
            onCurrentIndexChanged: if (root.ready) root.showSecond = currentIndex
        }
    }

    Button {
        id: okButton
        objectName: "timeOk"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 40
        text: qsTr("OK")
        background: Rectangle {
            color: okButton.pressed ? Theme.controlPressed : Theme.controlBackground
            border.color: okButton.visualFocus ? Theme.focusRing : Theme.controlFrame
            border.width: okButton.visualFocus ? Theme.focusRingWidth : 1
            radius: Theme.controlFrameRadius
        }
        contentItem: Text {
            text: okButton.text
            color: okButton.enabled ? Theme.controlText : Theme.controlDisabledText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.fontSize
        }
        onClicked: root.accept()
    }
}
