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
        images = category !== "" ? ledManager.resourceImages(category) : []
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

    // "simple": the pattern templates, the six colours, the repeats
    Grid {
        objectName: "bkTemplates"
        visible: root.on && root.category === "simple"
        columns: Math.max(1, Math.floor(root.width / 36))
        spacing: 4
        Repeater {
            model: root.category === "simple" ? root.images : []
            ColourSwatch {
                objectName: "bkTemplate_" + index
                visible: modelData !== ""
                width: 32; height: 32
                color: "black"
                border.width: root.indexes.indexOf(index) >= 0 ? 2 : 1
                border.color: root.indexes.indexOf(index) >= 0 ? Theme.accent : Theme.border
                Image {
                    anchors.fill: parent; anchors.margins: 4
                    source: modelData; smooth: false; fillMode: Image.PreserveAspectFit
                    sourceSize: Qt.size(24, 24) // a thumbnail: decoded at this size, not whole
                }
                onUserClicked: root.toggleIndex(index)
            }
        }
    }
    Row {
        visible: root.on && root.category === "simple"
        spacing: 6
        Repeater {
            model: root.simpleColours
            ColourSwatch {
                objectName: "bkColour_" + modelData
                width: 28; height: 28; radius: 4
                color: modelData
                border.width: root.colours.indexOf(modelData) >= 0 ? 3 : 1
                border.color: root.colours.indexOf(modelData) >= 0 ? Theme.accentPressed : Theme.border
                onUserClicked: root.toggleColour(modelData)
            }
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

    // "color": the swatches of the colour category and a tile to add one
    Flow {
        objectName: "bkSwatches"
        visible: root.on && root.category === "color"
        width: root.width
        spacing: 4
        Repeater {
            model: root.category === "color" ? root.images : []
            ColourSwatch {
                objectName: "bkSwatch_" + index
                visible: modelData !== ""
                width: 28; height: 28; radius: 4
                color: modelData !== "" ? modelData : "transparent"
                border.width: root.indexes.indexOf(index) >= 0 ? 3 : 1
                border.color: root.indexes.indexOf(index) >= 0 ? Theme.accentPressed : Theme.border
                onUserClicked: root.toggleIndex(index)
            }
        }
        ColourSwatch {
            objectName: "bkAddColour"
            width: 28; height: 28
            color: "transparent"
            border.width: 0
            Image { anchors.fill: parent; source: "qrc:/icon/add.png" }
            onUserClicked: addColour.open()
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
