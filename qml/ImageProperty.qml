import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The picture panel: the area's pictures with the add and built-in tiles, then what the
// current picture shows. Still pictures and GIF pictures have controls of their own.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    readonly property int maxPictures: 10
    readonly property bool still: ledManager.infoIsPicture
    property int selected: 0

    ListModel { id: pictures }

    function fill(list) {
        pictures.clear()
        for (var i = 0; i < list.length; ++i)
            if (list[i] !== "")
                pictures.append({ src: ledManager.transResImageToQml(list[i]) })
        if (pictures.count > 0)
            select(pictures.count - 1)
    }
    function select(i) {
        selected = i
        ledManager.setShowInfoIndex(i)
    }
    function addPicture() {
        if (ledManager.rectInfoCount() >= maxPictures)
            ledManager.showMsg(qsTr("cannotAddImage"))
        else
            ledManager.openFileDialog(0)
    }

    Component.onCompleted: {
        var list = ledManager.rectInfoContents()
        pictures.clear()
        for (var i = 0; i < list.length; ++i)
            if (list[i] !== "")
                pictures.append({ src: ledManager.transResImageToQml(list[i]) })
    }
    Connections {
        target: ledManager
        function onRefreshInfoList(content, type) {
            if (type === 1)
                root.fill(content === "" ? [] : content.split(ledManager.systemSeparator()))
        }
    }

    // the area's pictures, then the add tile and the built-in tile: one Tab stop, the arrows
    // move along it, Space or Enter takes the framed tile as a click does
    TileGrid {
        id: thumbs
        objectName: "thumbnails"
        width: root.width
        height: cellHeight + 2 * frameGap
        flow: GridView.FlowTopToBottom
        cellWidth: 64 + Theme.smallSpacing
        cellHeight: 64
        model: pictures.count + 2
        inUse: root.selected < pictures.count ? root.selected : -1
        onTileChosen: {
            if (index < pictures.count)
                root.select(index)
            else if (index === pictures.count)
                root.addPicture()
            else
                ledManager.openResourceImagesSelector()
        }
        delegate: Rectangle {
            objectName: index < pictures.count ? "picture" + index
                        : index === pictures.count ? "addPicture" : "builtInPictures"
            width: 64; height: 64
            border.width: index === root.selected && index < pictures.count ? 3 : 1
            border.color: index === root.selected && index < pictures.count ? Theme.switchOn : Theme.controlFrame
            Image {
                anchors.fill: parent
                anchors.margins: 4
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(56, 56) // a thumbnail: a photo is decoded at this size, not whole
                asynchronous: true
                source: index < pictures.count ? pictures.get(index).src
                        : index === pictures.count ? "qrc:/icon/add.png" : ""
            }
            Text {
                anchors.centerIn: parent
                visible: index === pictures.count + 1
                text: qsTr("BuiltIn")
                font.pixelSize: Theme.smallFontSize
            }
            MouseArea {
                anchors.fill: parent
                onClicked: thumbs.choose(index)
            }
        }
    }

    Flow {
        width: root.width
        spacing: Theme.spacing
        Text {
            objectName: "frameCount"
            height: Theme.inputHeight; verticalAlignment: Text.AlignVCenter
            text: qsTr("frameCount") + ":" + ledManager.infoImageFrameCount
            font.pixelSize: Theme.inputFontSize; color: Theme.controlText
        }
        KAVSwitch {
            objectName: "mirror"
            text: qsTr("Mirror")
            checked: ledManager.infoMirror
            onToggled: ledManager.infoMirror = checked
        }
        ButtonItem {
            objectName: "rotate"
            width: 120
            enabled: root.still
            text: qsTr("Rotate:") + (90 * ledManager.infoRotate) + "°"
            onUserClicked: ledManager.infoRotate = ledManager.infoRotate + 1
        }
        ButtonItem {
            objectName: "crop"
            text: qsTr("Crop")
            onUserClicked: ledManager.openCuttingView()
        }
        PropertyItem {
            objectName: "stretch"
            visible: root.still && pictures.count > 0
            width: 260
            model: [qsTr("bk_Stretch"), qsTr("bk_db_cut"), qsTr("bk_db_center")]
            currentIndex: ledManager.infoStretchMode
            onSelected: ledManager.infoStretchMode = selectedIndex
        }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "effect"
            visible: root.still
            width: 300
            text: qsTr("ShowStyle")
            model: Lists.effects()
            currentIndex: ledManager.infoShowStyle
            onSelected: ledManager.infoShowStyle = selectedIndex
        }
        PropertyItem {
            objectName: "speed"
            visible: root.still
            width: 220
            text: qsTr("Speed")
            model: Lists.pictureSpeeds()
            currentIndex: ledManager.infoShowSpeed
            onSelected: ledManager.infoShowSpeed = selectedIndex
        }
        PropertyItem {
            objectName: "pause"
            visible: root.still
            width: 220
            text: qsTr("Pause")
            model: Lists.pauses()
            currentIndex: ledManager.infoStop
            onSelected: ledManager.infoStop = selectedIndex
        }
        PropertyItem {
            objectName: "repeat"
            visible: !root.still
            width: 220
            text: qsTr("RepeatCount")
            // the item stores the repetitions after the first showing: "1" is 0
            model: Lists.range(1, 10)
            currentIndex: Math.max(0, Math.min(9, ledManager.infoRepeatCount))
            onSelected: ledManager.infoRepeatCount = selectedIndex
        }
        KAVTextInput {
            id: gifSpeed
            objectName: "gifSpeed"
            visible: !root.still
            width: 220
            caption: qsTr("GifSpeed")
            locked: !ledManager.isAllReady
            text: String(ledManager.infoGifSpeed)
            onEndEdit: {
                var v = Number(text)
                if (text !== "" && /^[0-9]+$/.test(text))
                    ledManager.infoGifSpeed = v
            }
        }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        Row {
            spacing: Theme.smallSpacing
            Text { height: Theme.inputHeight; verticalAlignment: Text.AlignVCenter; text: qsTr("Gamma"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
            Slider {
                objectName: "gamma"
                width: 200
                from: 0.4; to: 5.5; stepSize: 0.1
                value: ledManager.infoGamma
                onMoved: ledManager.infoGamma = Math.round(value * 10) / 10
            }
            Text { height: Theme.inputHeight; verticalAlignment: Text.AlignVCenter; text: ledManager.infoGamma.toFixed(1); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
        }
        KAVSwitch {
            objectName: "dither"
            text: qsTr("imgDither")
            checked: ledManager.infoImageDither
            onToggled: ledManager.infoImageDither = checked
        }
        KAVSwitch {
            objectName: "grey"
            text: qsTr("changeToGray")
            enabled: ledManager.colorType === 1
            checked: ledManager.infoToGray
            onToggled: ledManager.infoToGray = checked
        }
    }
}
