import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import tool.kav.modelSelector 1.0
import "qrc:/"
import tool.kav.windowoverlay 1.0

// The selection assistant: module, screen size in modules, communication and work mode
// in; the module's data, the screen's size and the controller cards that can drive it out.
// It only advises: nothing is written into the screen. The content and the selector with its
// catalogue are made when the popup first opens (the window shows none of it at start); the
// keys go to its first list as it opens, and back to where they were as it closes.
LazyPopup {
    id: root
    objectName: "modelSelectorPopup"
    // the combo boxes of the content that the selector's changes reach, set when it is made
    property Item cbModel: null
    property Item cbWork: null
    parent: WindowOverlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    // the keys are the assistant's while it is open; Escape leaves it
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: Theme.dialogMargin

    // a download of the catalogue is under way
    property bool busy: false
    // the result of "选型" is shown
    property bool resultShown: false
    property string resultInfo: ""

    readonly property var colourNames: [qsTr("单色"), qsTr("双色"), qsTr("全彩")]
    property var acrossCounts: []
    property var downCounts: []

    Component {
        id: selectorMaker
        ModelSelector {
            objectName: "modelSelector"
            localPath: ledManager.localSavedPath()
            onSlModelsChanged: if (root.cbModel) root.cbModel.currentIndex = 0
            // choosing full colour makes the work mode entry 1 the current one
            onControllerColorChanged: if (root.cbWork) root.cbWork.currentIndex = controllerColor === 2 ? 1 : 0
        }
    }
    // the selector itself, for the test harness and the screenshots (null until first opened)
    property ModelSelector selector: null

    function make() {
        if (made)
            return
        acrossCounts = counts(512)
        downCounts = counts(32)
        selector = selectorMaker.createObject(root)
        selector.step()
        made = true
    }

    function counts(n) {
        var out = []
        for (var i = 1; i <= n; ++i)
            out.push(String(i))
        return out
    }
    function select() {
        resultInfo = selector.screenInfo()
        resultShown = true
    }
    function say(text) { ledManager.showMsg(text) }
    // A controller's entry marks its name in blue and its note in red: on the assistant's dark
    // face they are drawn in the theme's colours of a text that stands out and of a warning.
    function themed(entry) {
        return String(entry).replace(/<font color="blue">/g, '<font color="' + Theme.link + '">')
                            .replace(/<font color="red">/g, '<font color="' + Theme.danger + '">')
    }

    Connections {
        target: ledManager
        // the selector's own texts follow the new translator by themselves
        function onLanguageIndexChanged() {
            if (root.resultShown)
                root.resultInfo = selector.screenInfo()
        }
    }
    Connections {
        target: ledManager
        enabled: root.opened
        function onVersionFound(type, v) {
            if (type !== 4)
                return
            var need = selector.needUpdate(v)
            ledManager.continueDownload(need)
            if (!need) {
                root.busy = false
                root.say(qsTr("已是最新版本，无需更新"))
            }
        }
        function onDownloadCompleted(type) {
            if (type !== 4)
                return
            root.busy = false
            selector.load()
            root.resultShown = false
            root.say(qsTr("更新成功"))
        }
        function onUpdateProcess(msg) {
            root.busy = msg >= 0 && msg < 100
            if (msg === -1) root.say(qsTr("noInternet"))
            else if (msg === -2) root.say(qsTr("serverCrash"))
            else if (msg === -3) root.say(qsTr("isLastVersion"))
            else if (msg === -4) root.say(qsTr("updateNotAvailable"))
            else if (msg === -5) root.say(qsTr("diskFull"))
            else if (msg < 0) root.say(qsTr("parseError"))
        }
    }

    background: Rectangle { color: Theme.window }

    component Caption: Label {
        color: Theme.text
        font.pixelSize: Theme.fontSize
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
    }
    component Value: Label {
        color: Theme.text
        font.pixelSize: Theme.fontSize
        // from the reading side's start whatever the script of the value (digits, Latin)
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }

    contentItem: Loader {
        active: root.made
        sourceComponent: ColumnLayout {
            spacing: Theme.spacing
            // right-to-left languages mirror the assistant as they do the window: Back on the
            // right, the form from the right
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing
                ButtonItem {
                    objectName: "closeButton"
                    text: qsTr("Back")
                    onUserClicked: root.close()
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("选型工具")
                    color: Theme.text
                    font.pixelSize: Theme.titleFontSize
                }
                ButtonItem {
                    objectName: "updateButton"
                    enabled: !root.busy
                    text: qsTr("更新")
                    onUserClicked: {
                        root.busy = true
                        ledManager.dlStartConnect(4)
                    }
                }
                ButtonItem {
                    objectName: "selectButton"
                    enabled: !root.busy
                    text: qsTr("选型")
                    onUserClicked: root.select()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: Theme.dialogMargin

                // The form scrolls (wheel, scroll bar, and to the field the keyboard reaches)
                // where its rows are taller than the window, as in scripts with tall lines.
                Flickable {
                    id: formFlick
                    objectName: "selectorForm"
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 520
                    Layout.maximumWidth: 520
                    Layout.fillHeight: true
                    contentWidth: width
                    contentHeight: form.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        objectName: "selectorFormBar"
                        policy: formFlick.contentHeight > formFlick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }
                    // the item the keyboard reached stays in sight
                    function show(item) {
                        if (!item.activeFocus)
                            return
                        var y = item.mapToItem(form, 0, 0).y
                        if (y < contentY)
                            contentY = y
                        else if (y + item.height > contentY + height)
                            contentY = Math.min(y + item.height - height, contentHeight - height)
                    }

                    GridLayout {
                        id: form
                        // beside the scroll bar, which stands on the reading side's end
                        x: LayoutMirroring.enabled ? formFlick.width - width : 0
                        width: formFlick.width - 14   // room for the scroll bar
                        columns: 2
                        columnSpacing: Theme.spacing * 2
                        rowSpacing: Theme.spacing

                        Caption { text: qsTr("ColorType") }
                        KAVComboBox {
                            objectName: "colourCombo"
                            Layout.fillWidth: true
                            onActiveFocusChanged: formFlick.show(this)
                            model: root.colourNames
                            currentIndex: selector.controllerColor
                            onActivated: selector.controllerColor = index
                        }

                        Caption { text: qsTr("Module") }
                        KAVComboBox {
                            id: cbModel
                            Component.onCompleted: root.cbModel = cbModel
                            objectName: "moduleCombo"
                            Layout.fillWidth: true
                            onActiveFocusChanged: formFlick.show(this)
                            model: selector.slModels
                            onActivated: selector.setModel(index)
                        }

                        Caption { text: qsTr("ModulesAcross") }
                        KAVComboBox {
                            objectName: "acrossCombo"
                            Layout.fillWidth: true
                            onActiveFocusChanged: formFlick.show(this)
                            model: root.acrossCounts
                            currentIndex: selector.modelCountInRow
                            onActivated: selector.modelCountInRow = index
                        }

                        Caption { text: qsTr("ModulesDown") }
                        KAVComboBox {
                            objectName: "downCombo"
                            Layout.fillWidth: true
                            onActiveFocusChanged: formFlick.show(this)
                            model: root.downCounts
                            currentIndex: selector.modelCountInCol
                            onActivated: selector.modelCountInCol = index
                        }

                        Caption { text: qsTr("CommType") }
                        KAVComboBox {
                            objectName: "commCombo"
                            Layout.fillWidth: true
                            onActiveFocusChanged: formFlick.show(this)
                            model: selector.slCommMode
                            currentIndex: selector.commMode
                            onActivated: selector.commMode = index
                        }

                        Caption { text: qsTr("WorkMode"); visible: cbWork.visible }
                        KAVComboBox {
                            id: cbWork
                            objectName: "workCombo"
                            Component.onCompleted: {
                                root.cbWork = cbWork
                                currentIndex = selector.controllerColor === 2 ? 1 : 0
                            }
                            Layout.fillWidth: true
                            onActiveFocusChanged: formFlick.show(this)
                            visible: selector.controllerColor === 2
                            model: selector.slWorkMode
                            onActivated: selector.setWorkMode(index)
                        }

                        Caption { text: qsTr("ModuleData") }
                        Value { objectName: "modelDesc"; text: selector.modelDesc }
                        Caption { text: qsTr("ScreenWidth") }
                        Value { objectName: "widthDesc"; text: selector.widthDesc }
                        Caption { text: qsTr("ScreenHeight") }
                        Value { objectName: "heightDesc"; text: selector.heightDesc }
                        Caption { text: qsTr("ScreenTotal") }
                        Value { objectName: "areaDesc"; text: selector.areaDesc }
                        Caption { text: qsTr("ScanType") }
                        Value { objectName: "scanType"; text: selector.scanType }
                        Caption { text: qsTr("ScanNumber") }
                        Value { objectName: "scanNum"; text: selector.scanNum }
                    }
                }

                // the result of "选型": the screen above the cards that can drive it
                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 320
                    color: Theme.controlBackground
                    radius: Theme.controlFrameRadius
                    border.color: Theme.controlFrame
                    visible: root.resultShown

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: Theme.innerMargin
                        spacing: Theme.spacing
                        Text {
                            objectName: "screenInfo"
                            Layout.fillWidth: true
                            text: root.resultInfo
                            wrapMode: Text.Wrap
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                        }
                        Text {
                            objectName: "noMatch"
                            visible: results.count === 0
                            text: qsTr("无匹配的型号")
                            color: Theme.danger
                            font.pixelSize: Theme.fontSize
                        }
                        ListView {
                            id: results
                            objectName: "resultList"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            spacing: Theme.spacing
                            model: root.resultShown ? selector.slController : []
                            ScrollBar.vertical: ScrollBar {}
                            delegate: Text {
                                objectName: "controllerEntry"
                                width: results.width
                                textFormat: Text.RichText
                                text: root.themed(modelData)
                                wrapMode: Text.Wrap
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                            }
                        }
                    }
                }
            }
        }
    }
}
