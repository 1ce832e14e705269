import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "Controls.js" as Controls

// A pop-up menu. Each row of the model carries cap, show, enb, icon and type; a row
// without caption is a separator. A click on an enabled row reports its type and closes.
// From the keyboard: Up/Down (and Home/End) move between the enabled rows, Enter, Return
// and Space choose, Escape closes; the row the keys are on is marked.
Popup {
    id: root
    property var model: []
    // As wide as the widest shown caption, and never narrower than the usual menu.
    property real rowWidth: Theme.menuRowWidth
    property int rowHeight: Theme.menuRowHeight
    // the rows' object names are this followed by their index
    property string rowName: "menuRow"
    // false: the owner decides when the menu closes after a choice
    property bool closeOnChoice: true
    // the row the keys (or the mouse) are on; -1: none
    property int currentIndex: -1
    // the last move came from the keys: the row shows the focus frame
    property bool keyed: false
    signal menuClicked(int nType)
    signal rowChosen(int index)

    function rowAt(i) { return rows.itemAt(i) }
    function isChoice(i) { var r = rows.itemAt(i); return r !== null && r.kind === "item" }
    // the next enabled row from `from` in direction `step`, going round; -1 when there is none
    function nextChoice(from, step) {
        var n = rows.count
        for (var k = 1; k <= n; ++k) {
            var i = ((from + step * k) % n + n) % n
            if (isChoice(i))
                return i
        }
        return -1
    }
    function moveTo(i) {
        if (i < 0)
            return
        currentIndex = i
        keyed = true
        var r = rows.itemAt(i)
        if (r.y < flick.contentY)
            flick.contentY = r.y
        else if (r.y + r.height > flick.contentY + flick.height)
            flick.contentY = r.y + r.height - flick.height
    }
    function choose(i) {
        var r = rows.itemAt(i)
        if (!r || r.kind !== "item")
            return
        if (closeOnChoice)
            root.close()
        root.menuClicked(r.entry.type)
        root.rowChosen(i)
    }

    // the rows are made when the menu first opens: a window holds several menus and shows
    // none at start
    property bool made: false

    // the keys reach the menu while it is open
    focus: true
    onAboutToShow: {
        if (!made) {
            made = true
            // the rows just made take their places now, not at the next frame
            column.forceLayout()
        }
        var widest = Theme.menuRowWidth
        for (var i = 0; i < rows.count; ++i) {
            var row = rows.itemAt(i)
            if (row && row.kind !== "hidden")
                widest = Math.max(widest, row.naturalWidth)
        }
        rowWidth = Math.ceil(widest)
        // opened from a control that showed the keys: the first row shows them at once
        var from = parent && parent.Window.window ? parent.Window.activeFocusItem : null
        keyed = from !== null && from.activeFocusOnTab && from.visualFocus !== false
        flick.contentY = 0
        currentIndex = nextChoice(-1, 1)
    }

    padding: Theme.menuPadding
    implicitWidth: rowWidth + leftPadding + rightPadding

    background: Rectangle {
        color: Theme.controlBackground
        radius: Theme.controlFrameRadius
        border.width: 1
        border.color: Theme.controlFrame
    }

    // a menu taller than the window stays inside it and scrolls
    margins: 4

    contentItem: Flickable {
        id: flick
        focus: true
        Keys.onPressed: {
            switch (event.key) {
            case Qt.Key_Down: root.moveTo(root.nextChoice(root.currentIndex, 1)); break
            case Qt.Key_Up: root.moveTo(root.nextChoice(root.currentIndex < 0 ? 0 : root.currentIndex, -1)); break
            case Qt.Key_Home: case Qt.Key_PageUp: root.moveTo(root.nextChoice(-1, 1)); break
            case Qt.Key_End: case Qt.Key_PageDown: root.moveTo(root.nextChoice(0, -1)); break
            case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space: root.choose(root.currentIndex); break
            case Qt.Key_Escape: root.close(); break
            default: return
            }
            event.accepted = true
        }
        implicitWidth: root.rowWidth
        implicitHeight: column.height
        contentWidth: width
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        Column {
            id: column
            Repeater {
                id: rows
                model: root.made ? root.model : []
                delegate: Item {
                    id: row
                    // a JavaScript list hands its rows over as modelData, a list model as roles
                    readonly property var entry: model.modelData !== undefined ? model.modelData : model
                    readonly property string kind: Controls.menuRowKind(entry)
                    objectName: root.rowName + index
                    visible: kind !== "hidden"
                    readonly property bool current: root.currentIndex === index && kind === "item"
                    // the caption ends where the icon's place begins, shown or not
                    readonly property real naturalWidth: caption.implicitWidth + rowIcon.width + 3 * Theme.innerMargin
                    width: root.rowWidth
                    height: kind === "hidden" ? 0 : (kind === "separator" ? 1 : root.rowHeight)

                    Rectangle {
                        anchors.fill: parent
                        color: row.kind === "separator" ? Theme.menuSeparator
                             : (row.current ? Theme.menuHover : "transparent")
                    }
                    Rectangle {
                        objectName: "rowFocus"
                        anchors.fill: parent
                        visible: row.current && root.keyed
                        color: "transparent"
                        radius: Theme.radius
                        border.width: Theme.focusRingWidth
                        border.color: Theme.focusRing
                    }

                    InkCentredText {
                        id: caption
                        objectName: "menuCaption"
                        visible: row.kind !== "separator"
                        anchors.left: parent.left
                        anchors.right: rowIcon.left
                        anchors.leftMargin: Theme.innerMargin
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.kind === "separator" ? "" : String(row.entry.cap)
                        font.pixelSize: Theme.inputFontSize
                        color: row.kind === "disabled" ? Theme.menuDisabledText : Theme.controlText
                        elide: Text.ElideRight
                    }

                    Image {
                        id: rowIcon
                        visible: row.kind !== "separator" && source != ""
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.innerMargin
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.fieldIconSize
                        height: Theme.fieldIconSize
                        fillMode: Image.PreserveAspectFit
                        source: row.kind !== "separator" && row.entry.icon ? row.entry.icon : ""
                    }

                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: row.kind === "item"
                        onContainsMouseChanged: if (containsMouse) { root.currentIndex = index; root.keyed = false }
                        onClicked: root.choose(index)
                    }
                }
            }
        }
    }
}
