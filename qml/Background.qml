import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Editor.js" as Editor
import tool.kav.windowoverlay 1.0

// The background picture editor: the images of one category, preselected from the
// background it was opened with; OK hands the chosen indexes to the program, which passes
// them to the background panel of the area (type 0) or the program (type 1).
LazyPopup {
    id: root
    objectName: "backgroundEditor"
    // the grid of the content, set when it is made
    property Item grid: null
    property int type: 0
    property string resType: ""
    property var chosen: []

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 560, 560)
    height: Math.min(parent ? parent.height - 40 : 520, 520)
    padding: Theme.dialogMargin
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

    // Opens on a category with the indexes of bkPara chosen when it names that category.
    function openWith(t, category, bkPara) {
        type = t
        resType = category
        var f = String(bkPara).split("-")
        var count = ledManager.resourceImages(category).length
        var list = f.length >= 3 && f[0] === category ? Editor.indexList(f[1], count) : null
        chosen = list === null ? [] : list
        make()
        root.grid.reload()
        open()
    }
    function toggle(i) {
        var c = chosen.slice()
        var at = c.indexOf(i)
        if (at >= 0)
            c.splice(at, 1)
        else
            c.push(i)
        chosen = c
    }
    function drop(index) {
        var at = chosen.indexOf(index)
        if (at >= 0) {
            var c = chosen.slice()
            c.splice(at, 1)
            chosen = c
        }
    }

    Connections {
        target: ledManager
        function onResourceItemChanged(type, index, para, flag) {
            if (type === root.resType && flag === 2)
                root.drop(index)
        }
    }

    Loader {
        anchors.fill: parent
        active: root.made
        sourceComponent: Column {
            spacing: Theme.spacing
            Text {
                text: qsTr("ChooseBackground")
                color: Theme.controlText
                font.pixelSize: Theme.titleFontSize
            }
            ResourceImageGrid {
                id: grid
                objectName: "backgroundGrid"
                Component.onCompleted: root.grid = grid
                width: parent.width
                height: parent.height - 2 * Theme.inputHeight - Theme.spacing
                category: root.resType
                chosen: root.chosen
                onToggled: root.toggle(index)
                onAddClicked: ledManager.openFileDialog(100 + ledManager.backgroundTypeIndex(root.resType))
                onRemoveClicked: {
                    question.reset()
                    question.msg = qsTr("RemoveImageQuestion")
                    question.para = root.resType + "-" + index
                    question.msgType = 25
                    question.showNo = true
                    question.open()
                }
            }
            Row {
                spacing: Theme.spacing
                ButtonItem {
                    objectName: "backgroundOk"
                    text: qsTr("OK")
                    enabled: root.chosen.length > 0
                    onUserClicked: {
                        root.close()
                        var sorted = root.chosen.slice().sort(function(a, b) { return a - b })
                        ledManager.setResSelected(root.type, sorted.join(","))
                    }
                }
                ButtonItem {
                    objectName: "backgroundCancel"
                    text: qsTr("Cancel")
                    onUserClicked: root.close()
                }
                ButtonItem {
                    objectName: "backgroundDownload"
                    width: Theme.buttonWidth * 2
                    text: qsTr("DownloadBackgrounds")
                    onUserClicked: downloads.openFor(root.resType)
                }
            }

            // more backgrounds of this category from the download server; they join the grid
            BackgroundDownload { id: downloads }

            KAVMessageDialog {
                id: question
                objectName: "removeQuestion"
                parent: WindowOverlay.overlay
                onYes: if (type === 25) ledManager.removeImportedImage(para)
            }
        }
    }
}
