import QtQuick 2.15
import QtQuick.Controls 2.15
import "Controls.js" as Controls

// The font chooser: the program's font list, opened wide enough for the longest name.
// selected() reports the pick; the list then shows currentIndex, the owner's value.
Item {
    id: root
    property int currentIndex: 0
    property bool showUnderline: false
    signal selected(int index)

    implicitWidth: 200
    implicitHeight: Theme.inputHeight

    FontMetrics {
        id: nameMetrics
        font.family: Theme.fontListFamily
        font.pixelSize: Theme.fontListPixelSize
    }

    function widestName() {
        var widest = 0
        var names = box.model || []
        for (var i = 0; i < names.length; ++i)
            widest = Math.max(widest, nameMetrics.advanceWidth(names[i]))
        return Math.ceil(widest)
    }

    ComboBox {
        id: box
        objectName: "fontBox"
        anchors.fill: parent
        model: ledManager.allFonts
        currentIndex: root.currentIndex
        font.pixelSize: Theme.inputFontSize
        onActivated: {
            // currentIndex is the owner's: assigning it here would cut the owner's binding
            root.selected(index)
            box.currentIndex = Qt.binding(function() { return root.currentIndex })
        }
        // a new list (a font was added) puts the box on its first entry: the owner's value
        // holds again
        onModelChanged: box.currentIndex = Qt.binding(function() { return root.currentIndex })

        background: Rectangle {
            radius: Theme.controlFrameRadius
            border.width: box.visualFocus ? Theme.focusRingWidth : (root.showUnderline ? 0 : 1)
            border.color: box.visualFocus ? Theme.focusRing : Theme.controlFrame
            color: box.down ? Theme.controlPressed : Theme.controlBackground

            Rectangle {
                visible: root.showUnderline
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.underline
            }
        }

        // A name whose line box is deeper than the box (Tibetan's, far deeper than its
        // glyphs) is centred by where its glyphs are drawn; other names stay as drawn.
        InkShift {
            id: inkShift
            text: box.displayText
            font: box.font
            lineHeight: box.contentItem ? box.contentItem.contentHeight : 0
            room: box.contentItem ? box.contentItem.height : 0
        }
        Component.onCompleted: box.contentItem.transform = [inkShift]

        // the opened list, made when it first opens
        popup: ComboList {
            owner: box
            width: Controls.fontPopupWidth(root.widestName(), box.width)
        }
    }
}
