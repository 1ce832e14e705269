import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/"
import tool.kav.windowoverlay 1.0

// Fonts from the download server: opening asks for the list; the operator ticks fonts
// and downloads them; each row shows its progress, and the new fonts join every font box.
LazyPopup {
    id: root
    objectName: "fontDownloadPopup"
    parent: WindowOverlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    // placed by its height without notes: notes written under the list grow it downwards, and
    // move it up only as far as the window's bottom asks, so that its buttons stay put
    y: parent ? Math.max(0, Math.min(Math.round((parent.height - 360) / 2), parent.height - height)) : 0
    width: 420
    // the list keeps its room when notes are written under it: the popup grows with them,
    // as far as the window allows
    height: Math.min(360 + noteRoom, parent ? parent.height - 2 * Theme.dialogMargin : 600)
    property real noteRoom: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: Theme.dialogMargin
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: Theme.controlFrameRadius }

    // a download is under way
    property bool busy: false
    // why there is no list: shown in its place
    property string problem: ""
    // how the last download went, when it went wrong: shown under the list, each failure
    // of the download on its own line (a later one does not hide an earlier one)
    property string note: ""
    // fonts ticked and not yet downloaded: Download has something to do
    property int chosenCount: 0
    function recount() { chosenCount = chosen().length }
    function addNote(text) {
        var lines = note === "" ? [] : note.split("\n")
        if (lines.indexOf(text) < 0)
            lines.push(text)
        note = lines.join("\n")
    }
    // A failure while the popup is open is told here, in the list's place while there is
    // no list and under it while there is one; the owner leaves its message dialog shut
    // for it, so that it is told once.
    function takesFailure(cmd, text) { return opened && (cmd === 0 || cmd === 0xF9) }
    // The rows still waiting for their file when the download ended: none of them came.
    function failWaiting() {
        for (var i = 0; i < fonts.count; ++i)
            if (fonts.get(i).chosen && !fonts.get(i).done)
                failRow(i)
    }
    function failRow(i) {
        fonts.setProperty(i, "failed", true)
        fonts.setProperty(i, "chosen", false)
        fonts.setProperty(i, "progress", 0)
        recount()
    }

    ListModel { id: fonts; objectName: "fontRows" }
    property alias rows: fonts

    function start() {
        fonts.clear()
        recount()
        problem = ""
        note = ""
        busy = true
        ledManager.dlStartConnect(1)
    }
    function chosen() {
        var out = []
        for (var i = 0; i < fonts.count; ++i)
            if (fonts.get(i).chosen && !fonts.get(i).done)
                out.push(i)
        return out
    }
    function download() {
        var list = chosen()
        if (list.length === 0)
            return
        note = ""
        for (var i = 0; i < list.length; ++i)
            fonts.setProperty(list[i], "failed", false)
        busy = true
        ledManager.dlStartDownload(list.join(","))
    }

    onOpened: start()
    onClosed: {
        busy = false
        ledManager.dlClose()
    }

    Connections {
        target: ledManager
        enabled: root.opened
        function onDlFilesNumChanged(type, n) {
            if (type !== 1)
                return
            root.busy = false
            fonts.clear()
            for (var i = 0; i < n; ++i)
                fonts.append({ name: ledManager.dlFileDisplayName(i), chosen: false, progress: 0,
                               done: ledManager.dlDownloaded(i), failed: false })
            root.recount()
            if (n === 0)
                root.problem = qsTr("noNewResourceToDownload")
        }
        function onDlStatusChanged(index, status) {
            if (index < 0 || index >= fonts.count)
                return
            if (status < 0) {
                // the font came but could not be used
                root.failRow(index)
            } else {
                fonts.setProperty(index, "progress", status)
                if (status >= 100) {
                    fonts.setProperty(index, "done", true)
                    fonts.setProperty(index, "chosen", false)
                    root.recount()
                }
            }
            if (status < 0 || status >= 100)
                if (root.chosen().length === 0)
                    root.busy = false
        }
        function onCommandResult(cmd, text) {
            if (!root.takesFailure(cmd, text))
                return
            if (fonts.count === 0)
                root.problem = text
            else
                root.addNote(text)
            // a font that could not be used is told by its row too, and the next one still
            // comes; any other failure ends the download: the fonts still waiting failed
            var unusable = qsTranslate("LEDManager", "downloadedFontUnusable").split("%1")
            var oneFont = cmd === 0 && unusable.length === 2 && text.indexOf(unusable[0]) === 0
                    && text.slice(text.length - unusable[1].length) === unusable[1]
            if (!oneFont) {
                root.busy = false
                root.failWaiting()
            }
        }
    }

    contentItem: Loader {
        active: root.made
        sourceComponent: ColumnLayout {
            spacing: Theme.dialogMargin
            Text {
                text: qsTr("AddFont")
                color: Theme.controlText
                font.pixelSize: Theme.titleFontSize
            }
            Text {
                objectName: "fontProblem"
                visible: root.problem !== ""
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: root.problem
                color: Theme.controlText
                font.pixelSize: Theme.fontSize
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            BusyIndicator {
                objectName: "fontBusy"
                visible: root.busy && fonts.count === 0 && root.problem === ""
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            ListView {
                id: list
                objectName: "fontList"
                visible: root.problem === "" && !(root.busy && fonts.count === 0)
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: fonts
                delegate: RowLayout {
                    objectName: "fontRow" + index
                    width: list.width
                    CheckBox {
                        objectName: "fontCheck" + index
                        checked: model.chosen
                        enabled: !model.done
                        onToggled: {
                            fonts.setProperty(index, "chosen", checked)
                            root.recount()
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: model.name
                        color: Theme.controlText
                        elide: Text.ElideRight
                    }
                    KAVProgressBar {
                        objectName: "fontProgress" + index
                        Layout.preferredWidth: 120
                        value: model.progress
                        done: model.done
                        visible: !model.failed && (model.progress > 0 || model.done)
                    }
                    Text {
                        objectName: "fontFailed" + index
                        Layout.preferredWidth: Math.max(120, implicitWidth)
                        visible: model.failed
                        text: qsTr("fontNotDownloaded")
                        color: Theme.danger
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                ButtonItem {
                    objectName: "downloadButton"
                    width: Theme.buttonWidth * 2
                    Layout.preferredWidth: width
                    // nothing ticked, nothing to do: Download waits for a font to be ticked
                    enabled: !root.busy && root.chosenCount > 0
                    text: qsTr("Download")
                    onUserClicked: root.download()
                }
                ButtonItem {
                    objectName: "closeButton"
                    text: qsTr("Close")
                    onUserClicked: root.close()
                }
            }
            // below the buttons: a note that comes moves none of them
            Text {
                objectName: "fontNote"
                Layout.fillWidth: true
                visible: root.note !== "" && root.problem === ""
                // as high as its wrapped lines, which is the room the popup adds for it
                Layout.preferredHeight: contentHeight
                text: root.note
                color: Theme.danger
                wrapMode: Text.Wrap
                readonly property real room: visible ? contentHeight + Theme.dialogMargin : 0
                onRoomChanged: root.noteRoom = room
            }
        }
    }
}
