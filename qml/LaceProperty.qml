import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Editor.js" as Editor
import tool.kav.windowoverlay 1.0

// The border panel: a switch, the border picture (built-in borders, then the added ones,
// then the add tile), the style and the speed. showFlag 1 edits the program's border,
// 0 the current area's. It writes only on the operator's actions.
Column {
    id: root
    property int parentHeight: 0
    property int showFlag: 0
    property string text: ""

    signal laceParaChanged(string para)
    signal itemHeightChanged()

    // Four styles, the ones the play data tells apart; speeds 0 … 9, shown from 1.
    readonly property var styleCaptions: [qsTr("laceStill"), qsTr("laceClockwise"),
                                          qsTr("laceAnticlockwise"), qsTr("laceFlash")]
    readonly property int speedCount: 10
    readonly property var speedCaptions: {
        var out = []
        for (var i = 1; i <= speedCount; ++i)
            out.push(String(i))
        return out
    }
    readonly property string defaultBorder: "lace/01001004.bmp"

    property var builtIn: ledManager.builtInLaceNames()
    property var added: ledManager.resourceImages("lace")
    property bool on: false
    property string border: ""
    property int style: 0
    property int speed: 2

    spacing: Theme.smallSpacing
    width: parent ? parent.width : 300
    onHeightChanged: itemHeightChanged()

    function storedPara() {
        return showFlag === 1 ? ledManager.programLacePara : ledManager.rectLacePara
    }
    // Reading shows the stored border; it never writes.
    function reread() {
        var r = Editor.parseLace(ledManager.transformLacePara(storedPara()), builtIn,
                                 added.length, styleCaptions.length, speedCount)
        on = r.on
        border = r.border
        style = r.style
        speed = r.speed
    }
    function write() {
        laceParaChanged(Editor.lacePara(on, border, style, speed))
    }
    // Shows the list of border pictures.
    function openList() { chooser.open() }
    function borderSource(b) {
        if (b.indexOf("lace/") === 0)
            return "qrc:/" + b
        var n = parseInt(b, 10)
        return n >= 0 && n < added.length ? added[n] : ""
    }

    Component.onCompleted: reread()
    Connections {
        target: ledManager
        function onProgramLaceParaChanged() { if (root.showFlag === 1) root.reread() }
        function onRectLaceParaChanged() { if (root.showFlag === 0) root.reread() }
        function onResourceItemChanged(type, index, para, flag) {
            if (type === "lace")
                root.added = ledManager.resourceImages("lace")
        }
    }

    Row {
        id: switchRow
        width: root.width
        height: Theme.propertyRowHeight
        spacing: Theme.spacing
        Text {
            id: caption
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: Theme.controlText
            font.pixelSize: Theme.inputFontSize
        }
        KAVSwitch {
            id: laceSwitch
            objectName: "laceSwitch"
            anchors.verticalCenter: parent.verticalCenter
            checked: root.on
            onToggled: {
                root.on = checked
                if (root.on && root.border === "")
                    root.border = root.builtIn.indexOf(root.defaultBorder.substring(5)) >= 0
                                  ? root.defaultBorder
                                  : (root.builtIn.length > 0 ? "lace/" + root.builtIn[0] : "")
                if (root.on && root.border === "")
                    root.on = false
                else
                    root.write()
                // the toggle ended the binding; the panel's state holds again
                checked = Qt.binding(function() { return root.on })
            }
        }
        ColourSwatch {
            objectName: "laceChooser"
            visible: root.on
            anchors.verticalCenter: parent.verticalCenter
            // the room its neighbours leave: its own x follows its width from right to left
            width: Math.max(120, switchRow.width - caption.width - laceSwitch.width
                                 - 2 * switchRow.spacing - Theme.spacing)
            height: Theme.inputHeight - 8
            color: "black"
            border.color: Theme.border
            Image {
                objectName: "laceShown"
                anchors.fill: parent
                anchors.margins: 6
                source: root.on ? root.borderSource(root.border) : ""
                fillMode: Image.Tile
                smooth: false
                verticalAlignment: Image.AlignVCenter
            }
            onUserClicked: chooser.open()
        }
    }

    // the style and the speed are made when the border is first on
    Loader {
        visible: root.on
        active: root.on || item !== null
        width: root.width
        sourceComponent: PropertyItem {
            objectName: "laceStyle"
            text: qsTr("laceStyle") + ":"
            model: root.styleCaptions
            currentIndex: root.style
            onSelected: { root.style = selectedIndex; root.write(); currentIndex = Qt.binding(function() { return root.style }) }
        }
    }
    Loader {
        visible: root.on
        active: root.on || item !== null
        width: root.width
        sourceComponent: PropertyItem {
            objectName: "laceSpeed"
            text: qsTr("laceSpeed") + ":"
            model: root.speedCaptions
            currentIndex: root.speed
            onSelected: { root.speed = selectedIndex; root.write(); currentIndex = Qt.binding(function() { return root.speed }) }
        }
    }

    // The border pictures, each drawn four times as high so a strip of a few pixels shows.
    // From the keyboard the list has the keys when it opens, on the border in use: the arrows
    // move along it, Space or Enter takes the entry, Escape leaves it.
    LazyPopup {
        id: chooser
        objectName: "laceList"
        firstFocus: list
        onAboutToShow: {
            var at = 0
            for (var i = 0; i < list.count; ++i)
                if (list.model[i].key === root.border && !list.model[i].add)
                    at = i
            list.currentIndex = at
        }
        onEnterPressed: if (list.currentIndex >= 0) chooser.take(list.model[list.currentIndex])
        function take(entry) {
            chooser.close()
            if (entry.add) {
                ledManager.openFileDialog(9)
                return
            }
            root.border = entry.key
            root.write()
        }
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        width: 280
        height: Math.max(120, root.parentHeight * 4 / 5)
        modal: true
        padding: Theme.spacing
        background: Rectangle { color: Theme.panel; border.color: Theme.border; radius: Theme.radius }

        ListView {
            id: list
            objectName: "laceEntries"
            anchors.fill: parent
            clip: true
            spacing: Theme.smallSpacing
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Keys.onPressed: if (event.key === Qt.Key_Space && currentIndex >= 0) {
                event.accepted = true
                chooser.take(model[currentIndex])
            }
            model: {
                var out = []
                for (var i = 0; i < root.builtIn.length; ++i)
                    out.push({ key: "lace/" + root.builtIn[i], source: "qrc:/lace/" + root.builtIn[i], add: false })
                for (var j = 0; j < root.added.length; ++j) {
                    if (root.added[j] !== "")
                        out.push({ key: String(j), source: root.added[j], add: false })
                }
                out.push({ key: "", source: "qrc:/icon/add.png", add: true })
                return out
            }
            delegate: Rectangle {
                objectName: modelData.add ? "laceAdd" : "laceEntry_" + modelData.key
                width: list.width
                height: 36
                color: modelData.add ? Theme.field : "black"
                readonly property bool underKeys: ListView.isCurrentItem && list.activeFocus
                border.width: underKeys || (modelData.key === root.border && !modelData.add) ? 2 : 0
                border.color: underKeys ? Theme.focusRing : Theme.accent
                Image {
                    anchors.centerIn: parent
                    width: modelData.add ? 24 : parent.width - 12
                    height: modelData.add ? 24 : Math.min(24, Math.max(4, sourceSize.height * 4))
                    source: modelData.source
                    fillMode: modelData.add ? Image.PreserveAspectFit : Image.TileHorizontally
                    smooth: false
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: chooser.take(modelData)
                }
            }
        }
    }
}
