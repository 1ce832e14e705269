import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Pickers.js" as Pickers
import tool.kav.windowoverlay 1.0

// The colour picker: the palette of the current screen, the texture row and the user colours.
// From the keyboard: it opens on the colour in use, Tab goes from the palette to the textures,
// the arrows move within each, Space or Enter takes what has the focus, Escape closes.
LazyPopup {
    id: root
    // the texture list and the palette's swatches of the content, set when it is made
    property Item textureList: null
    property Item paletteGrid: null
    modal: true
    anchors.centerIn: parent
    padding: Theme.spacing
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property int clrType: 0
    property string curColor: "red"
    property bool showBlackOnRandom: false

    signal selectedColorChanged()

    readonly property var colors: typeof ledManager !== "undefined" ? ledManager.showColors : []
    readonly property bool showTextures: typeof ledManager !== "undefined" && ledManager.showJBS
                                         && !showBlackOnRandom
    property bool showAll: false
    readonly property int textureCount: 20

    function changeSelected(cur) {
        curColor = cur
        var n = Pickers.textureIndex(cur)
        make()
        if (n >= 0)
            root.textureList.currentIndex = Math.min(n, textureCount - 1)
    }
    // the swatch of the colour in use, else the first one
    function currentSwatch() {
        make()
        var list = root.paletteGrid ? root.paletteGrid.swatches : null
        if (!list || list.count === 0)
            return null
        for (var i = 0; i < list.count; ++i)
            if (list.itemAt(i).entry === curColor)
                return list.itemAt(i)
        return list.itemAt(0)
    }
    onAboutToShow: firstFocus = currentSwatch()
    function choose(value) {
        curColor = value
        selectedColorChanged()
    }
    // "…" shows or hides the rest of the palette: the swatches are made again, and the keys
    // stay on "…", in sight, so that the arrows go on from there
    function showMore() {
        showAll = !showAll
        var list = root.paletteGrid ? root.paletteGrid.swatches : null
        for (var i = 0; list && i < list.count; ++i)
            if (list.itemAt(i).entry === "more")
                list.itemAt(i).forceActiveFocus(Qt.TabFocusReason)
    }
    function swatchClicked(entry) {
        if (entry === "+")
            addDialog.open()
        else if (entry === "more")
            showMore()
        else if (entry !== "none")
            choose(entry)
    }

    background: Rectangle {
        color: Theme.controlBackground
        border.color: Theme.controlFrame
        border.width: 1
        radius: Theme.controlFrameRadius
    }

    contentItem: Loader {
        active: root.made
        sourceComponent: Column {
            spacing: Theme.spacing
            width: swatchGrid.width

            Item {
                width: swatchGrid.width
                height: 24
                KAVToolButton {
                    objectName: "pickerClose"
                    anchors.right: parent.right
                    width: 24
                    height: 24
                    source: "qrc:/icon/close.png"
                    onClicked: root.close()
                }
            }

            Grid {
                id: swatchGrid
                objectName: "palette"
                columns: Theme.paletteColumns
                spacing: Theme.swatchSpacing
                property alias swatches: swatchRepeater
                Component.onCompleted: root.paletteGrid = swatchGrid
                // the arrows move the focus across the palette, in the reading direction
                Keys.onPressed: {
                    var back = effectiveLayoutDirection === Qt.RightToLeft ? 1 : -1
                    var step = event.key === Qt.Key_Left ? back : event.key === Qt.Key_Right ? -back
                             : event.key === Qt.Key_Up ? -columns : event.key === Qt.Key_Down ? columns : 0
                    if (step === 0)
                        return
                    event.accepted = true
                    for (var i = 0; i < swatchRepeater.count; ++i)
                        if (swatchRepeater.itemAt(i).activeFocus) {
                            var to = Math.max(0, Math.min(swatchRepeater.count - 1, i + step))
                            swatchRepeater.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
                            return
                        }
                }
                Repeater {
                    id: swatchRepeater
                    model: Pickers.visibleColors(root.colors, root.showAll, Theme.paletteColumns)
                    ColourSwatch {
                        readonly property string entry: modelData
                        readonly property bool isColor: entry.charAt(0) === "#"
                        objectName: "swatch" + index
                        width: Theme.swatchSize
                        height: Theme.swatchSize
                        border.color: Theme.border
                        border.width: 1
                        // one stop for the palette: the arrows move inside it
                        activeFocusOnTab: index === 0 || entry === root.curColor
                        color: isColor ? entry
                             : (entry === "random" && root.showBlackOnRandom) ? "black" : "white"
                        Text {
                            anchors.centerIn: parent
                            visible: entry === "+" || entry === "more"
                            text: entry === "+" ? "+" : "\u2026"
                            // dark, as on any light face: these swatches are white
                            color: Theme.selectedText
                            font.pixelSize: Theme.titleFontSize
                        }
                        Image {
                            anchors.fill: parent
                            anchors.margins: 2
                            visible: entry === "random" && !root.showBlackOnRandom
                            source: visible ? "qrc:/icon/RndBtn.png" : ""
                            fillMode: Image.PreserveAspectFit
                        }
                        Image {
                            anchors.fill: parent
                            anchors.margins: 6
                            visible: entry === root.curColor
                            source: visible ? "qrc:/icon/ok.png" : ""
                            fillMode: Image.PreserveAspectFit
                        }
                        onUserClicked: root.swatchClicked(entry)
                    }
                }
            }

            Row {
                visible: root.showTextures
                height: Theme.textureHeight
                spacing: Theme.smallSpacing
                KAVToolButton {
                    objectName: "texturePrev"
                    width: 24
                    height: parent.height
                    source: textureList.currentIndex <= 0 ? "qrc:/icon/MLN.png" : "qrc:/icon/ML.png"
                    onClicked: textureList.decrementCurrentIndex()
                }
                ListView {
                    id: textureList
                    objectName: "textureList"
                    Component.onCompleted: root.textureList = textureList
                    width: swatchGrid.width - 48 - 2 * parent.spacing
                    height: parent.height
                    orientation: ListView.Horizontal
                    clip: true
                    spacing: Theme.smallSpacing
                    model: root.textureCount
                    highlightFollowsCurrentItem: true
                    highlightMoveDuration: 100
                    // a stop of its own: the arrows move along it (the view's own keys), Space
                    // or Enter takes the texture under the frame
                    activeFocusOnTab: root.showTextures
                    keyNavigationEnabled: true
                    highlight: Rectangle {
                        z: 2
                        color: "transparent"
                        border.width: Theme.focusRingWidth
                        border.color: Theme.focusRing
                        visible: textureList.activeFocus
                    }
                    Keys.onShortcutOverride: event.accepted = event.key === Qt.Key_Space
                                             || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    Keys.onPressed: {
                        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            event.accepted = true
                            root.choose("JBZ" + Math.max(0, currentIndex))
                        }
                    }
                    // (the texture stands inside its place, so that the frame of the keys lies
                    // on the picker's face around it, whatever the texture's colours)
                    delegate: Item {
                        objectName: "texture" + index
                        width: Theme.textureWidth
                        height: Theme.textureHeight
                        Image {
                            anchors.fill: parent
                            anchors.margins: Theme.focusRingWidth + 2
                            source: "qrc:/background/XCZ/" + index + ".png"
                        }
                        Image {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            visible: root.curColor.charAt(0) !== "#" && Pickers.textureIndex(root.curColor) === index
                            source: visible ? "qrc:/icon/ok.png" : ""
                            fillMode: Image.PreserveAspectFit
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                textureList.currentIndex = index
                                root.choose("JBZ" + index)
                            }
                        }
                    }
                }
                KAVToolButton {
                    objectName: "textureNext"
                    width: 24
                    height: parent.height
                    source: textureList.currentIndex >= root.textureCount - 1 ? "qrc:/icon/MRN.png" : "qrc:/icon/MR.png"
                    onClicked: textureList.incrementCurrentIndex()
                }
            }
        }
    }

    // The operator's own colour; the values stay between openings.
    LazyPopup {
        id: addDialog
        objectName: "addColorDialog"
        modal: true
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        padding: Theme.dialogMargin
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        property int red: 0
        property int green: 0
        property int blue: 0
        readonly property color preview: Qt.rgba(red / 255, green / 255, blue / 255, 1)

        background: Rectangle {
            color: Theme.controlBackground
            border.color: Theme.controlFrame
            border.width: 1
            radius: Theme.controlFrameRadius
        }

        contentItem: Loader {
            active: addDialog.made
            sourceComponent: Column {
                spacing: Theme.spacing
                Rectangle {
                    objectName: "addColorPreview"
                    width: 300
                    height: 40
                    color: addDialog.preview
                    border.color: Theme.border
                    border.width: 1
                }
                Repeater {
                    model: [
                        { key: "red", cap: qsTr("R:"), name: "addColorR" },
                        { key: "green", cap: qsTr("G:"), name: "addColorG" },
                        { key: "blue", cap: qsTr("B:"), name: "addColorB" }
                    ]
                    Row {
                        spacing: Theme.smallSpacing
                        height: 40
                        Text {
                            width: 24
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            text: modelData.cap
                            color: Theme.controlText
                            font.pixelSize: Theme.fontSize
                        }
                        Slider {
                            objectName: modelData.name + "Slider"
                            width: 160
                            height: parent.height
                            from: 0
                            to: 255
                            stepSize: 1
                            snapMode: Slider.SnapAlways
                            value: addDialog[modelData.key]
                            onMoved: addDialog[modelData.key] = Math.round(value)
                        }
                        KAVSpinBox {
                            objectName: modelData.name + "Spin"
                            width: 110
                            height: parent.height
                            from: 0
                            to: 255
                            stepSize: 1
                            editable: true
                            value: addDialog[modelData.key]
                            onValueModified: addDialog[modelData.key] = value
                        }
                    }
                }
                Button {
                    id: addButton
                    objectName: "addColorAdd"
                    width: 300
                    height: 40
                    text: qsTr("Add")
                    background: Rectangle {
                        color: addButton.pressed ? Theme.controlPressed : Theme.controlBackground
                        border.color: addButton.visualFocus ? Theme.focusRing : Theme.controlFrame
                        border.width: addButton.visualFocus ? Theme.focusRingWidth : 1
                        radius: Theme.controlFrameRadius
                    }
                    contentItem: Text {
                        text: addButton.text
                        color: Theme.controlText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Theme.fontSize
                    }
                    onClicked: {
                        if (typeof ledManager !== "undefined")
                            ledManager.addUserColor(addDialog.preview)
                        addDialog.close()
                    }
                }
            }
        }
    }
}
