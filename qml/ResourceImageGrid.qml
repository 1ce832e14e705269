import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The images of one catalogue category with their catalogue indexes, several chosen at
// once, an add tile at the end and a remove mark on downloaded or imported images (files,
// not resources). Entries without an address (removed items) are not shown. From the keys
// it is one stop: the arrows move the frame, Space or Enter chooses the framed image (or
// adds one), Delete asks to remove a downloaded or imported one.
TileGrid {
    id: root
    property string category: ""
    property var chosen: []           // catalogue indexes
    property var addresses: []

    signal toggled(int index)
    signal addClicked()
    signal removeClicked(int index)

    function reload() {
        addresses = category !== "" ? ledManager.resourceImages(category) : []
    }
    onCategoryChanged: reload()
    Component.onCompleted: reload()

    Connections {
        target: ledManager
        // flag 0 replaces, 1 appends, 2 removes: the grid reads the category again
        function onResourceItemChanged(type, index, para, flag) {
            if (type === root.category)
                root.reload()
        }
    }

    cellWidth: 102
    cellHeight: 84
    scrollBar: true
    // the keys start on the first image chosen
    inUse: {
        for (var i = 0; i < chosen.length; ++i) {
            var at = shownIndexes.indexOf(chosen[i])
            if (at >= 0)
                return at
        }
        return -1
    }
    // the catalogue index of each tile, -1 for the add tile
    readonly property var shownIndexes: tiles.map(function(e) { return e.index })
    function removable(at) {
        return at >= 0 && at < tiles.length && tiles[at].index >= 0 && String(tiles[at].src).indexOf("file:") === 0
    }
    onTileChosen: tiles[index].index < 0 ? addClicked() : toggled(tiles[index].index)
    Keys.onDeletePressed: if (removable(currentIndex)) removeClicked(tiles[currentIndex].index)
    model: tiles
    readonly property var tiles: {
        var out = []
        for (var i = 0; i < addresses.length; ++i) {
            if (addresses[i] !== "")
                out.push({ index: i, src: addresses[i] })
        }
        out.push({ index: -1, src: "qrc:/icon/add.png" })
        return out
    }
    delegate: Rectangle {
        readonly property bool isAdd: modelData.index < 0
        readonly property bool isChosen: !isAdd && root.chosen.indexOf(modelData.index) >= 0
        objectName: isAdd ? "gridAdd" : "gridEntry_" + modelData.index
        width: 96; height: 76
        color: "black"
        border.width: isChosen ? 3 : 1
        border.color: isChosen ? Theme.accent : Theme.border
        Image {
            anchors.fill: parent
            anchors.margins: isAdd ? 22 : 4
            anchors.bottomMargin: isAdd ? 22 : 16
            source: modelData.src
            fillMode: Image.PreserveAspectFit
            // a thumbnail: a photo is decoded at the thumbnail's size, not whole
            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
            asynchronous: false
            cache: false
        }
        Text {
            visible: !isAdd
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: modelData.index
            color: Theme.text
            font.pixelSize: Theme.smallFontSize
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.choose(index)
        }
        // a mark for the pointer; the keys remove with Delete, the grid being one stop
        KAVToolButton {
            objectName: "gridRemove_" + modelData.index
            activeFocusOnTab: false
            visible: root.removable(index)
            anchors.top: parent.top
            anchors.right: parent.right
            width: 20; height: 20
            source: "qrc:/icon/close.png"
            tipMsg: qsTr("RemoveImage")
            onClicked: root.removeClicked(modelData.index)
        }
    }
}
