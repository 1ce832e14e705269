import QtQuick 2.15
import QtQuick.Controls 2.15
import "Controls.js" as Controls

// A pop-up menu. Each row of the model carries cap, show, enb, icon and type; a row
// without caption is a separator. A click on an enabled row reports its type and closes.
Popup {
    id: root
    property var model: []
    // As wide as the widest shown caption, and never narrower than the usual menu.
    property real rowWidth: Theme.menuRowWidth
    signal menuClicked(int nType)

    onAboutToShow: {
        var widest = Theme.menuRowWidth
        for (var i = 0; i < rows.count; ++i) {
            var row = rows.itemAt(i)
            if (row && row.kind !== "hidden")
                widest = Math.max(widest, row.naturalWidth)
        }
        rowWidth = Math.ceil(widest)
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
                model: root.model
                delegate: Item {
                    id: row
                    // a JavaScript list hands its rows over as modelData, a list model as roles
                    readonly property var entry: model.modelData !== undefined ? model.modelData : model
                    readonly property string kind: Controls.menuRowKind(entry)
                    objectName: "menuRow" + index
                    visible: kind !== "hidden"
                    // the caption ends where the icon's place begins, shown or not
                    readonly property real naturalWidth: caption.implicitWidth + rowIcon.width + 3 * Theme.innerMargin
                    width: root.rowWidth
                    height: kind === "hidden" ? 0 : (kind === "separator" ? 1 : Theme.menuRowHeight)

                    Rectangle {
                        anchors.fill: parent
                        color: row.kind === "separator" ? Theme.menuSeparator
                             : (rowArea.containsMouse && row.kind === "item" ? Theme.menuHover : "transparent")
                    }

                    Text {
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
                        onClicked: {
                            root.close()
                            root.menuClicked(row.entry.type)
                        }
                    }
                }
            }
        }
    }
}
