import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "qrc:/"
import tool.kav.windowoverlay 1.0

// Backgrounds of one category from the download server: opening asks for the list and
// fetches the thumbnails; the operator ticks backgrounds and downloads them; each tile
// shows its progress, and the new images join the category's lists. It takes the keys when
// it opens and gives them back when it closes.
LazyPopup {
    id: root
    objectName: "backgroundDownloadPopup"
    parent: WindowOverlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 480
    height: 420
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: Theme.dialogMargin
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: Theme.controlFrameRadius }

    // the category whose backgrounds are offered
    property string category: ""
    // the list or chosen images are being fetched
    property bool busy: false
    // thumbnails of the list still to come (the download waits for them)
    property int thumbsPending: 0
    // how the download ended, when it ended with a message
    property string status: ""
    // backgrounds ticked and not yet downloaded: Download has something to do
    property int chosenCount: 0
    function recount() { chosenCount = chosen().length }
    function setChosen(row, on) {
        images.setProperty(row, "chosen", on)
        if (on)
            images.setProperty(row, "failed", false)
        recount()
    }
    // The backgrounds still waiting for their file when the download ended: none of them
    // came, and each tile says so.
    function failWaiting() {
        for (var i = 0; i < images.count; ++i) {
            if (images.get(i).chosen && !images.get(i).done) {
                images.setProperty(i, "failed", true)
                images.setProperty(i, "chosen", false)
                images.setProperty(i, "progress", 0)
            }
        }
        recount()
    }

    ListModel { id: images; objectName: "backgroundRows" }
    property alias rows: images

    function openFor(c) {
        category = c
        open()
    }
    function start() {
        images.clear()
        recount()
        status = ""
        thumbsPending = 0
        busy = true
        ledManager.dlStartConnect(3, category)
    }
    function rowOf(task) {
        for (var i = 0; i < images.count; ++i)
            if (images.get(i).task === task)
                return i
        return -1
    }
    function thumbOf(task) {
        var t = ledManager.dlFileDisplayName(task)
        return t.indexOf("file:") === 0 ? t : ""
    }
    function chosen() {
        var out = []
        for (var i = 0; i < images.count; ++i)
            if (images.get(i).chosen && !images.get(i).done)
                out.push(images.get(i).task)
        return out
    }
    function download() {
        var list = chosen()
        if (list.length === 0)
            return
        status = ""
        busy = true
        ledManager.dlStartDownload(list.join(","))
    }

    // the window's message dialog leaves to this popup what it tells in its own line
    property var window: null
    onAboutToShow: {
        window = parent ? parent.Window.window : null
        if (window && window.messageTaker !== undefined)
            window.messageTaker = root
    }
    onOpened: start()
    onClosed: {
        if (window && window.messageTaker === root)
            window.messageTaker = null
        busy = false
        ledManager.dlClose()
    }
    // A message that ends the download (or the index's refusal), told in the status line.
    function ending(cmd, text) {
        var c = cmd & 0xFF
        if (c === 0xF9)
            return true
        if (c !== 0)
            return false
        var added = qsTranslate("LEDManager", "newCategoriesOnly").split("%1")
        return ["downloadServiceNotRun", "downloadResourceFailed", "noNewResourceToDownload", "diskFull",
                "UnknownIndexFile", "downloadCategoryThumbnailsOnly"].some(function(k) { return qsTranslate("LEDManager", k) === text })
                || (added.length === 2 && text.indexOf(added[0]) === 0 && text.length > added[0].length + added[1].length
                    && text.slice(text.length - added[1].length) === added[1])
    }
    // Whether the popup tells this message itself (the window then shows it not again).
    function takesMessage(cmd, text) { return opened && ending(cmd, text) }

    Connections {
        target: ledManager
        enabled: root.opened
        function onDlFilesNumChanged(type, n) {
            if (type !== 3)
                return
            images.clear()
            var thumbs = 0
            for (var i = 0; i < n; ++i) {
                if (ledManager.dlIsThumbnail(i)) {
                    ++thumbs
                    continue
                }
                images.append({ task: i, name: ledManager.dlTaskName(i), thumb: root.thumbOf(i),
                                chosen: false, progress: 0, done: ledManager.dlDownloaded(i), failed: false })
            }
            root.recount()
            root.thumbsPending = thumbs
            root.busy = thumbs > 0
        }
        // a thumbnail arrived: the tiles that show it read their picture again
        function onDlItemChanged(index, para) {
            for (var i = 0; i < images.count; ++i)
                if (images.get(i).thumb === "")
                    images.setProperty(i, "thumb", root.thumbOf(images.get(i).task))
            if (root.thumbsPending > 0 && --root.thumbsPending === 0)
                root.busy = false
        }
        function onDlStatusChanged(index, value) {
            var r = root.rowOf(index)
            if (r < 0)
                return
            // its connection broke off: the tile says it was not downloaded, the others go on
            if (value < 0) {
                images.setProperty(r, "failed", true)
                images.setProperty(r, "chosen", false)
                images.setProperty(r, "progress", 0)
                root.recount()
                return
            }
            images.setProperty(r, "progress", value)
            if (value >= 100) {
                images.setProperty(r, "done", true)
                images.setProperty(r, "chosen", false)
                root.recount()
                if (root.chosenCount === 0)
                    root.busy = false
            }
        }
        function onCommandResult(cmd, text) {
            // the download ended with a message, told here alone; an unusable index is
            // asked for again
            if (!root.ending(cmd, text))
                return
            if ((cmd & 0xFF) !== 0 || text !== qsTranslate("LEDManager", "UnknownIndexFile")) {
                root.busy = false
                root.failWaiting()
            }
            root.status = text
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.dialogMargin
        Text {
            text: qsTr("DownloadBackgrounds")
            color: Theme.controlText
            font.pixelSize: Theme.titleFontSize
        }
        // one Tab stop: the arrows move the frame, Space or Enter ticks the framed background
        TileGrid {
            id: grid
            objectName: "backgroundDownloadGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            cellWidth: 108
            cellHeight: 100
            scrollBar: true
            model: images
            onTileChosen: if (!images.get(index).done) root.setChosen(index, !images.get(index).chosen)
            delegate: Rectangle {
                objectName: "backgroundTile" + index
                width: 102
                height: 92
                color: "black"
                border.width: model.chosen || model.failed ? 3 : 1
                border.color: model.chosen ? Theme.accent : model.failed ? Theme.danger : Theme.controlFrame
                Image {
                    anchors.fill: parent
                    anchors.margins: 4
                    anchors.bottomMargin: bar.visible ? bar.height + 6 : 18
                    source: model.thumb
                    fillMode: Image.PreserveAspectFit
                    asynchronous: false
                    cache: false
                }
                Text {
                    objectName: "backgroundName" + index
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 8
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    visible: !bar.visible
                    text: model.failed ? qsTranslate("FontDownload", "fontNotDownloaded") : model.name
                    color: model.failed ? Theme.danger : "white"
                    font.pixelSize: Theme.smallFontSize
                }
                KAVProgressBar {
                    id: bar
                    objectName: "backgroundProgress" + index
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 4
                    value: model.progress
                    done: model.done
                    visible: !model.failed && (model.progress > 0 || model.done)
                }
                MouseArea {
                    objectName: "backgroundPick" + index
                    anchors.fill: parent
                    enabled: !model.done
                    onClicked: grid.choose(index)
                }
            }
        }
        Text {
            objectName: "backgroundDownloadStatus"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.status
            color: Theme.controlText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            ButtonItem {
                objectName: "backgroundDownloadButton"
                width: Theme.buttonWidth * 2
                Layout.preferredWidth: width
                // nothing ticked, nothing to do: Download waits for a background to be ticked
                enabled: !root.busy && root.chosenCount > 0
                text: qsTr("Download")
                onUserClicked: root.download()
            }
            ButtonItem {
                objectName: "backgroundDownloadClose"
                text: qsTr("Close")
                onUserClicked: root.close()
            }
        }
    }
}
