import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Window 2.15
import QtQml 2.15
import tool.kav.pointermotion 1.0

// The opened list of a combo box, as the style makes it; the box places it (x) and sizes it
// (width). Declared by the box (popup: ComboList { owner: box }), it is made when the list
// first opens: setting a member of the style's own list would make that list with the box,
// and most lists of a page are never opened.
T.Popup {
    id: list
    property T.ComboBox owner: null

    // The rows follow the pointer only once it moves while the list is open: rows that the keys
    // scroll under a pointer at rest, or that open under it, leave the keys' row highlighted,
    // and Enter takes that row. A step of the keys gives the rows back to the keys until the
    // pointer moves again. (The box's hover is its rows' hover, the style's rows follow it.)
    property int movesAtRest: 0
    readonly property bool pointerLeads: PointerMotion.moves !== movesAtRest
    property bool guarding: false
    property bool ownerHovers: false
    onAboutToShow: {
        if (!guarding)
            ownerHovers = owner !== null && owner.hoverEnabled
        movesAtRest = PointerMotion.moves
        guarding = true
    }
    onClosed: guarding = false
    Binding {
        target: list.owner
        property: "hoverEnabled"
        when: list.guarding && list.owner !== null
        value: list.ownerHovers && list.pointerLeads
        restoreMode: Binding.RestoreBindingOrValue
    }
    Connections {
        target: list.owner
        function onHighlightedIndexChanged() {
            var row = list.contentItem && list.contentItem.itemAtIndex
                    ? list.contentItem.itemAtIndex(list.owner.highlightedIndex) : null
            // a row the pointer is not on was stepped to by the keys
            if (!row || !row.hovered)
                list.movesAtRest = PointerMotion.moves
        }
    }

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
