import QtQuick 2.15
import QtQuick.Controls 2.15

// A text field with a list of suggestions: the operator types a value or picks one.
// valueChanged() follows every edit and every pick; a page setting val is silent.
Rectangle {
    id: root
    property string val
    property var model: []
    property bool checkable: false
    property bool checked: false
    property string caption
    signal valueChanged()
    signal checkBoxClicked()

    function getText() { return val }

    height: Theme.inputHeight
    implicitWidth: 200
    color: "transparent"

    CheckBox {
        id: check
        objectName: "comboCheck"
        visible: root.checkable
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? implicitWidth : 0
        checked: root.checked
        onClicked: {
            root.checked = checked
            root.checkBoxClicked()
        }
    }

    KAVTextInput {
        id: edit
        objectName: "comboText"
        anchors.left: check.right
        anchors.right: more.left
        anchors.rightMargin: Theme.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        caption: root.caption
        showFrame: 0
        bShowUnderLine: true
        text: root.val
        onEndEdit: {
            root.val = text
            root.valueChanged()
        }
    }

    KAVToolButton {
        id: more
        objectName: "comboMore"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: Theme.fieldIconSize
        width: Theme.fieldIconSize
        source: "icon/cmbMore.png"
        onClicked: menu.open()
    }

    Popup {
        id: menu
        objectName: "comboMenu"
        x: root.width - width
        y: Theme.inputHeight
        width: Theme.comboMenuWidth
        padding: 0
        contentItem: Column {
            Repeater {
                model: root.model
                delegate: Rectangle {
                    objectName: "comboEntry" + index
                    width: Theme.comboMenuWidth
                    height: Theme.comboMenuRowHeight
                    color: entryArea.containsMouse ? Theme.menuHover : Theme.controlBackground
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.innerMargin
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        font.pixelSize: Theme.inputFontSize
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            menu.close()
                            root.val = modelData
                            root.valueChanged()
                        }
                    }
                }
            }
        }
    }
}
