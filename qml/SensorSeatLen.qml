import QtQuick 2.15
import "Controls.js" as Controls

// The digit lengths of a sensor value: integer digits and, when shown, decimal places.
Rectangle {
    id: root
    property int intLen: 0
    property int decLen: 0
    property string intCap: qsTr("IntegerLen") + ":"
    property string decCap: qsTr("DecimalLen") + ":"
    property var intModel: ["1", "2", "3", "4", "5"]
    property var decModel: ["0", "1", "2"]
    property bool bShowDec: false
    property bool bShowUnderline: false
    signal integerLenChanged()
    signal decimalLenChanged()

    height: Theme.inputHeight
    implicitWidth: 400
    color: "transparent"

    readonly property var widths: Controls.seatLenWidths(width, bShowDec)

    PropertyItem {
        id: integerItem
        objectName: "integerLen"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: root.widths.integer
        showFrame: 0
        showUnderline: root.bShowUnderline
        text: root.intCap
        model: root.intModel
        currentIndex: root.intLen
        onSelected: {
            root.intLen = selectedIndex
            root.integerLenChanged()
        }
    }

    PropertyItem {
        id: decimalItem
        objectName: "decimalLen"
        visible: root.bShowDec
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: root.widths.decimal
        showFrame: 0
        showUnderline: root.bShowUnderline
        text: root.decCap
        model: root.decModel
        currentIndex: root.decLen
        onSelected: {
            root.decLen = selectedIndex
            root.decimalLenChanged()
        }
    }
}
