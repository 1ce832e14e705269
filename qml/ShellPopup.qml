import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import tool.kav.windowoverlay 1.0

// The form of the main window's small popups: a caption, a body and a row of buttons
// (OK, an optional extra one, Cancel). OK only reports; the owner decides to close.
// The window holds dozens of these and shows none at start, so the content is made when
// the popup first opens, or earlier through make(). Ids inside the body are the body's
// own: a popup whose functions reach an inner item keeps it in a property of its own,
// set when the body is made.
// Enter is OK (while it is enabled) and Escape Cancel; a body taller than the window
// scrolls, so that the buttons stay in sight. What the popup says of the operator's last
// action (a problem, an answer, a wait) goes in its note, below the buttons: the popup is
// centred on its form alone, so a note that comes or goes moves none of its controls.
LazyPopup {
    id: root
    property string caption: ""
    property string okText: qsTranslate("MainInterface", "OK")
    property string extraText: ""
    property bool extraEnabled: true
    property bool okEnabled: true
    property string cancelText: qsTranslate("MainInterface", "Cancel")
    // a popup whose OK button already reads "Close" needs no Cancel beside it
    property bool cancelShown: true
    // a popup whose choices wipe or overwrite opens with the keys on Cancel, which changes nothing
    property bool cancelFirst: false
    property Component body: null
    // the lines below the buttons (made with the body)
    property Component note: null
    signal accepted()
    signal extra()

    modal: true
    parent: WindowOverlay.overlay
    // centred on the form; the note hangs below it, and moves the popup up only as far as
    // the window's bottom asks
    readonly property real noteRoom: contentItem && contentItem.item ? contentItem.item.noteRoom : 0
    // (from the sizes the content asks for: a popup taller than the window is cut to it, and
    // its place must not follow that)
    x: parent ? Math.round((parent.width - implicitWidth) / 2) : 0
    y: parent ? Math.max(0, Math.min(Math.round((parent.height - implicitHeight + noteRoom) / 2),
                                     parent.height - implicitHeight)) : 0
    padding: Theme.dialogMargin
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }
    onEnterPressed: if (okEnabled) accepted()

    // the popup follows its content's size, also when the content is made after the popup
    // began to open (at the window's start)
    contentWidth: contentItem ? contentItem.implicitWidth : 0
    contentHeight: contentItem ? contentItem.implicitHeight : 0
    contentItem: Loader {
        active: root.made
        sourceComponent: Column {
            id: form
            // right-to-left languages mirror the popup as they do the window: the caption,
            // the body and the buttons keep to the reading side
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 10
            // the height the window leaves the body
            readonly property real bodyRoom: Math.max(Theme.inputHeight,
                (Overlay.overlay ? Overlay.overlay.height : 600) - 2 * root.padding
                - 2 * Theme.dialogMargin - title.height - buttons.height - 2 * spacing - noteRoom)
            // the height of the note below the buttons, with the space before it
            readonly property real noteRoom: noteHolder.height > 0 ? noteHolder.height + spacing : 0
            Text {
                id: title
                objectName: root.objectName + "Title"
                anchors.left: parent.left
                width: Math.max(implicitWidth, scroller.width, buttons.width)
                text: root.caption
                color: Theme.controlText
                font.pixelSize: Theme.titleFontSize
                horizontalAlignment: Text.AlignLeft
            }
            Flickable {
                id: scroller
                objectName: root.objectName + "Scroller"
                anchors.left: parent.left
                // room for the scroll bar beside the body, not over its texts
                width: holder.implicitWidth + (interactive ? scrollBar.width : 0)
                height: Math.min(holder.implicitHeight, form.bodyRoom)
                contentWidth: holder.implicitWidth
                contentHeight: holder.implicitHeight
                clip: contentHeight > height
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    id: scrollBar
                    policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                // the body is the holder's own content item, as the popup's size expects
                Control {
                    id: holder
                    // the bar stands at the reading side's end: on the left when mirrored
                    x: scroller.interactive && scrollBar.mirrored ? scrollBar.width : 0
                    padding: 0
                    width: implicitWidth
                    height: implicitHeight
                    contentItem: root.body ? root.body.createObject(holder) : null
                }
            }
            Row {
                id: buttons
                anchors.left: parent.left
                spacing: 8
                Button { objectName: root.objectName + "Ok"; text: root.okText; enabled: root.okEnabled; onClicked: root.accepted() }
                Button {
                    objectName: root.objectName + "Extra"
                    visible: root.extraText !== ""
                    enabled: root.extraEnabled
                    text: root.extraText
                    onClicked: root.extra()
                }
                Button {
                    id: cancelButton
                    objectName: root.objectName + "Cancel"
                    visible: root.cancelShown
                    text: root.cancelText
                    onClicked: root.close()
                    Component.onCompleted: if (root.cancelFirst) root.firstFocus = cancelButton
                }
            }
            // (a column leaves out an item of no height, and the space before it)
            Loader {
                id: noteHolder
                anchors.left: parent.left
                width: title.width
                height: item && item.visible ? item.implicitHeight : 0
                sourceComponent: root.note
            }
        }
    }
}
