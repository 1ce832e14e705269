import QtQuick 2.15
import QtQuick.Controls 2.15

// The standard spin box on the program's own face, framed in the focus colour while it has the
// keys (the style's own shows nothing but a caret).
SpinBox {
    id: root
    background: Rectangle {
        implicitWidth: 140
        implicitHeight: Theme.inputHeight
        color: Theme.controlBackground
        radius: Theme.controlFrameRadius
        border.width: root.activeFocus ? Theme.focusRingWidth : 1
        border.color: root.activeFocus ? Theme.focusRing : Theme.controlFrame
    }
}
