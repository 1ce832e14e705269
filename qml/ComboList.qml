import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Window 2.15

// The opened list of a combo box, as the style makes it; the box places it (x) and sizes it
// (width). Declared by the box (popup: ComboList { owner: box }), it is made when the list
// first opens: setting a member of the style's own list would make that list with the box,
// and most lists of a page are never opened.
T.Popup {
    property T.ComboBox owner: null

    y: owner ? owner.height : 0
    height: Math.min(contentItem.implicitHeight, (owner ? owner.Window.height : 0) - topMargin - bottomMargin)
    topMargin: 6
    bottomMargin: 6

    contentItem: ListView {
        clip: true
        implicitHeight: contentHeight
        model: owner ? owner.delegateModel : null
        currentIndex: owner ? owner.highlightedIndex : -1
        highlightMoveDuration: 0

        Rectangle {
            z: 10
            width: parent.width
            height: parent.height
            color: "transparent"
            border.color: owner ? owner.palette.mid : "transparent"
        }

        T.ScrollIndicator.vertical: ScrollIndicator { }
    }

    background: Rectangle {
        color: owner ? owner.palette.window : "transparent"
    }
}
