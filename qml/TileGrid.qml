import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// A grid of tiles (pictures, styles, textures, backgrounds) that the keys reach as one Tab
// stop: the arrows move a frame from tile to tile in the order the tiles are drawn (right to
// left in a mirrored window), Home and End go to the first and the last tile, and Space,
// Enter or Return take the framed tile as a click on it does. The frame is the focus ring of
// the other controls, drawn around the tile so that the mark of the tile in use (the
// delegate's own) stays whole beside it. With flow GridView.FlowTopToBottom and the height
// of one cell it is a single row.
//
// The grid itself holds the keys (not a tile), so that they stay on it while its tiles are
// made anew. The delegates call choose(index) on a click: the grid takes the keys there, so
// that they go on from the tile clicked, and come back to it after what the tile opened (a
// file chooser).
Item {
    id: root

    // a tile was taken, by the keys or by a click
    signal tileChosen(int index)
    // the tile in use, marked by the delegates: the frame starts there
    property int inUse: -1
    // a scroll bar beside the tiles, for a grid taller than its room
    property bool scrollBar: false
    // the room kept around the tiles for the frame
    readonly property int frameGap: Theme.focusRingWidth + 1

    property alias model: view.model
    property alias delegate: view.delegate
    property alias cellWidth: view.cellWidth
    property alias cellHeight: view.cellHeight
    property alias flow: view.flow
    property alias interactive: view.interactive
    property alias currentIndex: view.currentIndex
    readonly property alias currentItem: view.currentItem
    readonly property alias count: view.count
    property alias contentY: view.contentY
    readonly property alias contentHeight: view.contentHeight
    readonly property alias view: view

    function choose(index) {
        if (index < 0 || index >= count)
            return
        forceActiveFocus(Qt.MouseFocusReason)
        currentIndex = index
        tileChosen(index)
    }
    function itemAtIndex(index) { return view.itemAtIndex(index) }
    function indexAt(x, y) { return view.indexAt(x, y) }
    function positionViewAtIndex(index, mode) { view.positionViewAtIndex(index, mode) }
    function positionViewAtEnd() { view.positionViewAtEnd() }
    function presses(key) { return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter }

    // The frame stands on the tile in use until the keys or a click move it, and follows a
    // choice made while the grid has not the keys; it stays where it was when the keys come
    // back from what a tile opened.
    function toInUse() {
        if (inUse >= 0 && inUse < count)
            currentIndex = inUse
    }
    onInUseChanged: if (!activeFocus) toInUse()
    onCountChanged: if (!activeFocus || currentIndex < 0 || currentIndex >= count) toInUse()
    Component.onCompleted: toInUse()
    onActiveFocusChanged: {
        spaceDown = false
        if (activeFocus && currentIndex >= 0)
            positionViewAtIndex(currentIndex, GridView.Contain)
    }

    activeFocusOnTab: count > 0

    // The keys of a tile are the grid's own, ahead of a popup's Enter; an arrow that has
    // nowhere to go stays here rather than moving what lies around the grid. Space takes the
    // tile when it is let go, as a button does: what the tile opens (a picker whose first
    // control is a list) then does not get the release and open too.
    property bool spaceDown: false
    Keys.onShortcutOverride: event.accepted = presses(event.key)
    Keys.onReleased: {
        if (event.key !== Qt.Key_Space || event.isAutoRepeat || !spaceDown)
            return
        event.accepted = true
        spaceDown = false
        if (currentIndex >= 0)
            tileChosen(currentIndex)
    }
    Keys.onPressed: {
        if (count === 0)
            return
        if (currentIndex < 0)
            currentIndex = 0
        if (event.key === Qt.Key_Space) {
            event.accepted = true
            spaceDown = !event.isAutoRepeat
            return
        }
        switch (event.key) {
        case Qt.Key_Left: view.moveCurrentIndexLeft(); break
        case Qt.Key_Right: view.moveCurrentIndexRight(); break
        case Qt.Key_Up: view.moveCurrentIndexUp(); break
        case Qt.Key_Down: view.moveCurrentIndexDown(); break
        case Qt.Key_Home: currentIndex = 0; break
        case Qt.Key_End: currentIndex = count - 1; break
        default:
            if (!presses(event.key))
                return
            event.accepted = true
            tileChosen(currentIndex)
            return
        }
        event.accepted = true
        positionViewAtIndex(currentIndex, GridView.Contain)
    }

    // the tiles stand inside the room kept for the frame; what scrolls out is cut at the
    // grid's own edges, so that the frame of a tile at an edge stays whole
    clip: true
    GridView {
        id: view
        objectName: "tiles"
        anchors.fill: parent
        anchors.margins: root.frameGap
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: true
        highlightMoveDuration: 0
        highlight: Item {
            z: 2
            Rectangle {
                objectName: "tileFocusFrame"
                anchors.fill: parent
                anchors.margins: -root.frameGap
                color: "transparent"
                radius: Theme.radius
                border.width: Theme.focusRingWidth
                border.color: Theme.focusRing
                visible: root.activeFocus
            }
        }
        ScrollBar.vertical: ScrollBar { policy: root.scrollBar ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
    }
}
