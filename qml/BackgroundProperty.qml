import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Editor.js" as Editor
import tool.kav.windowoverlay 1.0

// The background panel: a switch, the category, and the category's own choices (pattern
// templates with colours and repeats, colour swatches, or pictures chosen in the picture
// editor with a scale mode). bkType 0 edits the current area, 1 the program. It writes
// only on the operator's actions.
Column {
    id: root
    property int bkType: 0
    property string text: qsTr("Background") + ":"

    signal backgroundParaChanged(string para)
    signal itemHeightChanged()

    readonly property var scaleModes: [qsTr("bk_Stretch"), qsTr("bk_Tile"), qsTr("bk_cut"),
                                       qsTr("bk_db_cut"), qsTr("bk_db_center")]
    readonly property var simpleColours: Editor.kSimpleColours
    property var categories: ledManager.resourceTypesReal()
    property var names: ledManager.resourceTypes
    property var images: []

    // the panel's state
    property bool on: false
    property string category: ""
    property var indexes: []
    property var colours: ["red"]
    property int units: 1
    property int rows: 1
    property int mode: 0
    // A picture category chosen before it has pictures: it stays chosen (nothing can be
    // stored for it yet) and offers its download, until the stored background changes.
    property string emptyCategory: ""

    readonly property int targetWidth: bkType === 1 ? ledManager.screenWidth : ledManager.rectWidth
    readonly property int targetHeight: bkType === 1 ? ledManager.screenHeight : ledManager.rectHeight
    readonly property int maxUnits: Math.max(1, Math.floor(targetWidth / 16))
    readonly property int maxRows: Math.max(1, Math.floor(targetHeight / 16))
    readonly property bool isPictures: on && category !== "" && category !== "simple" && category !== "color"
    readonly property bool hasPictures: images.some(function(p) { return p !== "" })

    spacing: Theme.smallSpacing
    width: parent ? parent.width : 300
    onHeightChanged: itemHeightChanged()

    function storedPara() {
        return bkType === 1 ? ledManager.programBKPara : ledManager.rectBKPara
    }
    function counts() {
        var c = {}
        for (var i = 0; i < categories.length; ++i)
            c[categories[i]] = ledManager.resourceImages(categories[i]).length
        return c
    }
    // Reading shows the stored background; it never writes.
    function reread() {
        categories = ledManager.resourceTypesReal()
        names = ledManager.resourceTypes
        if (emptyCategory !== "" && categories.indexOf(emptyCategory) >= 0) {
            on = true
            category = emptyCategory
            indexes = []
            images = ledManager.resourceImages(category)
            return
        }
        emptyCategory = ""
        var r = Editor.parseBK(storedPara(), categories, counts(), maxUnits, maxRows)
        on = r.on
        category = r.on ? r.category : ""
        indexes = r.indexes
        colours = r.colours.length > 0 ? r.colours : ["red"]
        units = r.units
        rows = r.rows
        mode = r.mode
        // the same list kept as it is: the grids made from it keep their frame where it was
        var list = category !== "" ? ledManager.resourceImages(category) : []
        if (JSON.stringify(list) !== JSON.stringify(images))
            images = list
    }
    function write() {
        backgroundParaChanged(Editor.bkPara(on, category, { indexes: indexes, colours: colours,
                                                             units: units, rows: rows, mode: mode }))
    }
    // A category chosen by the operator starts on its first entry.
    function chooseCategory(c) {
        category = c
        images = ledManager.resourceImages(c)
        indexes = []
        for (var i = 0; i < images.length; ++i) {
            if (images[i] !== "") {
                indexes = [i]
                break
            }
        }
        colours = ["red"]
        units = 1
        rows = 1
        mode = 0
    }
    // The backgrounds of a category that has none yet, from the download server; the
    // popup is made when first asked for.
    property var downloads: null
    function offerDownload() {
        if (!downloads)
            downloads = downloadsComp.createObject(root)
        downloads.openFor(category)
    }
    function toggled(list, value) {
        var out = list.slice()
        var at = out.indexOf(value)
        if (at >= 0) {
            if (out.length > 1)
                out.splice(at, 1)
        } else {
            out.push(value)
        }
        return out
    }
    // The positions in list of the entries that have an address (removed ones have none).
    function shownIndexes(list) {
        var out = []
        for (var i = 0; i < list.length; ++i)
            if (list[i] !== "")
                out.push(i)
        return out
    }
    // Where in tiles the first of chosen stands: a grid's frame starts there (-1: nowhere).
    function firstShown(tiles, chosen) {
        for (var i = 0; i < tiles.length; ++i)
            if (chosen.indexOf(tiles[i]) >= 0)
                return i
        return -1
    }
    function toggleIndex(i) {
        indexes = toggled(indexes, i).sort(function(a, b) { return a - b })
        write()
    }
    function toggleColour(c) {
        var t = toggled(colours, c)
        colours = simpleColours.filter(function(x) { return t.indexOf(x) >= 0 })
        write()
    }

    Component.onCompleted: reread()
    onBkTypeChanged: reread()
    Connections {
        target: ledManager
        function onProgramBKParaChanged() { if (root.bkType === 1) { root.emptyCategory = ""; root.reread() } }
        function onRectBKParaChanged() { if (root.bkType === 0) { root.emptyCategory = ""; root.reread() } }
        function onResourceTypesChanged() { root.reread() }
        function onResourceItemChanged(type, index, para, flag) {
            if (type === root.category)
                root.images = ledManager.resourceImages(type)
        }
        // the picture editor's choice for this panel's target
        function onResourceSelectedImageIndexChanged(type, indexs) {
            if (type !== root.bkType || !root.isPictures)
                return
            var list = Editor.indexList(indexs, root.images.length)
            if (list === null)
                return
            root.indexes = list
            root.write()
            if (root.bkType === 1)
                ledManager.switchToProgramView()
        }
    }

    Row {
        width: root.width
        height: Theme.propertyRowHeight
        spacing: Theme.spacing
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: Theme.controlText
            font.pixelSize: Theme.inputFontSize
        }
        KAVSwitch {
            objectName: "bkSwitch"
            anchors.verticalCenter: parent.verticalCenter
            checked: root.on
            onToggled: {
                root.emptyCategory = ""
                root.on = checked
                if (root.on && root.category === "" && root.categories.length > 0)
                    root.chooseCategory(root.categories[0])
                root.write()
                // the toggle ended the binding; the panel's state holds again
                checked = Qt.binding(function() { return root.on })
            }
        }
    }

    PropertyItem {
        objectName: "bkCategory"
        visible: root.on
        width: root.width
        text: qsTr("bkCategory") + ":"
        model: root.names
        currentIndex: Math.max(0, root.categories.indexOf(root.category))
        onSelected: {
            if (selectedIndex < 0 || selectedIndex >= root.categories.length)
                return
            root.chooseCategory(root.categories[selectedIndex])
            if (root.indexes.length > 0) {
                root.emptyCategory = ""
                root.write()
            } else {
                // nothing to show yet: the category stays chosen and offers its download
                root.emptyCategory = root.category
            }
            currentIndex = Qt.binding(function() { return Math.max(0, root.categories.indexOf(root.category)) })
        }
    }

    // "simple": the pattern templates, the six colours, the repeats. The templates and the
    // colours are a Tab stop each: the arrows move the frame, Space or Enter takes or leaves
    // the framed one as a click does.
    TileGrid {
        id: templates
        objectName: "bkTemplates"
        visible: root.on && root.category === "simple"
        width: root.width
        height: Math.ceil(count / columns) * cellHeight + 2 * frameGap
        readonly property int columns: Math.max(1, Math.floor((width - 2 * frameGap) / cellWidth))
        cellWidth: 36
        cellHeight: 36
        interactive: false
        // the catalogue index of each tile (removed entries are not shown)
        model: root.category === "simple" ? root.shownIndexes(root.images) : []
        inUse: root.firstShown(model, root.indexes)
        onTileChosen: root.toggleIndex(model[index])
        delegate: Rectangle {
            readonly property bool chosen: root.indexes.indexOf(modelData) >= 0
            objectName: "bkTemplate_" + modelData
            width: 32; height: 32
            color: "black"
            border.width: chosen ? 2 : 1
            border.color: chosen ? Theme.accent : Theme.border
            Image {
                anchors.fill: parent; anchors.margins: 4
                source: root.images[modelData]; smooth: false; fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(24, 24) // a thumbnail: decoded at this size, not whole
            }
            MouseArea { anchors.fill: parent; onClicked: templates.choose(index) }
        }
    }
    TileGrid {
        id: simpleColourTiles
        objectName: "bkColours"
        visible: root.on && root.category === "simple"
        width: root.width
        height: cellHeight + 2 * frameGap
        flow: GridView.FlowTopToBottom
        cellWidth: 34
        cellHeight: 28
        interactive: false
        model: root.simpleColours
        inUse: root.firstShown(root.simpleColours, root.colours)
        onTileChosen: root.toggleColour(root.simpleColours[index])
        delegate: Rectangle {
            readonly property bool chosen: root.colours.indexOf(modelData) >= 0
            objectName: "bkColour_" + modelData
            width: 28; height: 28; radius: 4
            color: modelData
            border.width: chosen ? 3 : 1
            border.color: chosen ? Theme.accentPressed : Theme.border
            MouseArea { anchors.fill: parent; onClicked: simpleColourTiles.choose(index) }
        }
    }
    PropertyItem {
        objectName: "bkUnits"
        visible: root.on && root.category === "simple"
        width: root.width
        text: qsTr("bkUnitsPerRow") + ":"
        model: { var m = []; for (var i = 1; i <= root.maxUnits; ++i) m.push(String(i)); return m }
        currentIndex: root.units - 1
        onSelected: { root.units = selectedIndex + 1; root.write(); currentIndex = Qt.binding(function() { return root.units - 1 }) }
    }
    PropertyItem {
        objectName: "bkRows"
        visible: root.on && root.category === "simple"
        width: root.width
        text: qsTr("bkRows") + ":"
        model: { var m = []; for (var i = 1; i <= root.maxRows; ++i) m.push(String(i)); return m }
        currentIndex: root.rows - 1
        onSelected: { root.rows = selectedIndex + 1; root.write(); currentIndex = Qt.binding(function() { return root.rows - 1 }) }
    }

    // "color": the swatches of the colour category and a tile to add one, one Tab stop
    TileGrid {
        id: swatches
        objectName: "bkSwatches"
        visible: root.on && root.category === "color"
        width: root.width
        height: Math.ceil(count / columns) * cellHeight + 2 * frameGap
        readonly property int columns: Math.max(1, Math.floor((width - 2 * frameGap) / cellWidth))
        cellWidth: 32
        cellHeight: 32
        interactive: false
        // the catalogue index of each swatch, then -1 for the add tile
        model: root.category === "color" ? root.shownIndexes(root.images).concat([-1]) : []
        inUse: root.firstShown(model, root.indexes)
        onTileChosen: {
            if (model[index] < 0)
                addColour.open()
            else
                root.toggleIndex(model[index])
        }
        delegate: Rectangle {
            readonly property bool chosen: modelData >= 0 && root.indexes.indexOf(modelData) >= 0
            objectName: modelData < 0 ? "bkAddColour" : "bkSwatch_" + modelData
            width: 28; height: 28; radius: modelData < 0 ? 0 : 4
            color: modelData < 0 ? "transparent" : root.images[modelData]
            border.width: modelData < 0 ? 0 : chosen ? 3 : 1
            border.color: chosen ? Theme.accentPressed : Theme.border
            Image { visible: modelData < 0; anchors.fill: parent; source: "qrc:/icon/add.png" }
            MouseArea { anchors.fill: parent; onClicked: swatches.choose(index) }
        }
    }

    // picture categories: what is chosen, the editor, the scale mode
    Row {
        visible: root.isPictures
        spacing: Theme.spacing
        Rectangle {
            width: 96; height: 48
            color: "black"
            border.color: Theme.border
            Image {
                objectName: "bkPreview"
                anchors.fill: parent; anchors.margins: 1
                source: root.isPictures && root.indexes.length > 0
                        ? ledManager.firstResImagePath(root.category + "-" + root.indexes.join(",") + "-" + root.mode) : ""
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(94, 46) // decoded at the preview's size, not whole
                cache: false
            }
        }
        ButtonItem {
            objectName: "bkChoose"
            anchors.verticalCenter: parent.verticalCenter
            width: 110
            text: qsTr("bkChoose")
            onUserClicked: ledManager.openBackgroundEditor(root.bkType, root.category)
        }
        ButtonItem {
            objectName: "bkDownload"
            visible: !root.hasPictures
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("Background", "DownloadBackgrounds")
            onUserClicked: root.offerDownload()
        }
    }
    Component { id: downloadsComp; BackgroundDownload {} }
    PropertyItem {
        objectName: "bkScaleMode"
        visible: root.isPictures
        width: root.width
        text: qsTr("bkScaleMode") + ":"
        model: root.scaleModes
        currentIndex: root.mode
        onSelected: { root.mode = selectedIndex; root.write(); currentIndex = Qt.binding(function() { return root.mode }) }
    }

    // A colour for the colour category: red, green and blue, 0 to 255 each.
    LazyPopup {
        id: addColour
        objectName: "bkAddColourDialog"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: Theme.dialogMargin
        property int red: 255
        property int green: 0
        property int blue: 0
        function accept() {
            ledManager.addUserColor(Qt.rgba(red / 255, green / 255, blue / 255, 1), 1)
            close()
        }
        onEnterPressed: accept()
        background: Rectangle { color: Theme.controlBackground; radius: Theme.controlFrameRadius }
        Column {
            spacing: Theme.spacing
            Rectangle {
                width: 220; height: 40
                color: Qt.rgba(addColour.red / 255, addColour.green / 255, addColour.blue / 255, 1)
                border.color: Theme.controlFrame
            }
            Repeater {
                model: ["red", "green", "blue"]
                Slider {
                    objectName: "bkAddColour_" + modelData
                    width: 220
                    from: 0; to: 255; stepSize: 1
                    value: addColour[modelData]
                    onMoved: addColour[modelData] = value
                }
            }
            Row {
                spacing: Theme.spacing
                ButtonItem {
                    objectName: "bkAddColourOk"
                    text: qsTr("OK")
                    onUserClicked: addColour.accept()
                }
                ButtonItem { text: qsTr("Cancel"); onUserClicked: addColour.close() }
            }
        }
    }
}
