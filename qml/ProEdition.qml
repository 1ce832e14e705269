import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/"
import "qrc:/Editor.js" as Editor
import tool.kav.windowoverlay 1.0

// The editor page: the canvas of the shown program, the area tool bar and the row of area
// buttons (edition 2), and below them the program panel (page 0, edition 2) or the panel
// of the current area (page 1).
Item {
    id: root
    property string title: qsTr("DADUvi")
    property bool isConnected: false
    property int viewType: 0

    property int curIdx: -1
    property var shownButtons: noButtons()
    readonly property bool edition2: ledManager.mainViewEdition === 2
    readonly property int rectType: ledManager.rectType

    // The program panel is made the first time it shows; the page opens on the area panel.
    property bool programPanelMade: false
    // true for a moment while updateUI builds the panels again
    property bool rebuilding: false

    // what the split popup shows
    property int imgCount: 0
    property string splitPara: ""
    property var splitOrder: []

    function noButtons() {
        var b = []
        for (var i = 0; i < ledManager.maxRectCount; ++i)
            b.push(false)
        return b
    }
    function showButton(i, on) {
        if (i < 0 || i >= shownButtons.length)
            return
        var b = shownButtons.slice()
        b[i] = on
        shownButtons = b
    }
    function showProgramPage() {
        pages.currentIndex = 0
        curIdx = -1
        canvas.resetFocus()
    }
    function showAreaPage() {
        pages.currentIndex = 1
    }
    // Each field keeps the key of the area whose value it shows, and writes only into it.
    function showGeometry(field, value) {
        field.text = String(value)
        field.areaKey = ledManager.currentAreaKey()
    }
    function copyGeometry() {
        showGeometry(xField, ledManager.rectPosLeft)
        showGeometry(yField, ledManager.rectPosTop)
        showGeometry(wField, ledManager.rectWidth)
        showGeometry(hField, ledManager.rectHeight)
    }
    // The area's tab comes into sight (tabs are as wide as their names).
    function scrollToButton(i) {
        var tab = areaTabs.itemAt(i)
        if (!tab)
            return
        buttons.forceLayout()
        revealTab(tab)
    }
    // Space or Enter on a tab chooses it
    function pressKey(event) {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return false
        event.accepted = true
        return true
    }
    // a tab reached by Tab comes into sight in its scrolling row
    function revealTab(tab) {
        var left = tab.mapToItem(buttonRow.contentItem, 0, 0).x
        var x = buttonRow.contentX
        if (left < x)
            x = left
        else if (left + tab.width > x + buttonRow.width)
            x = left + tab.width - buttonRow.width
        buttonRow.contentX = Math.max(0, Math.min(x, buttonRow.contentWidth - buttonRow.width))
    }
    function selectArea(i) {
        curIdx = i
        showAreaPage()
    }
    function deleteArea(i) {
        if (ledManager.rectCount <= 1) {
            ledManager.showMsg(qsTr("onlyOneRectCannotBeDeleted"))
            return
        }
        ledManager.delRect(i)
        showButton(i, false)
        canvas.delRect(i)
        for (var k = 0; k < shownButtons.length; ++k) {
            if (shownButtons[k]) {
                ledManager.setShowRectIndex(k)
                return
            }
        }
    }
    // A typed position or size: refused text shows the area's value again.
    function enterGeometry(kind, field) {
        // the current area is no longer the one the field showed: its text is not written
        if (field.areaKey !== ledManager.currentAreaKey()) {
            copyGeometry()
            return
        }
        var size = kind === "x" ? ledManager.rectWidth : kind === "y" ? ledManager.rectHeight : 0
        var screen = kind === "x" || kind === "w" ? ledManager.screenWidth : ledManager.screenHeight
        var v = Editor.typedGeometry(kind, field.text, size, screen)
        if (v !== null) {
            if (kind === "x") ledManager.rectPosLeft = v
            else if (kind === "y") ledManager.rectPosTop = v
            else if (kind === "w") ledManager.rectWidth = v
            else ledManager.rectHeight = v
        }
        copyGeometry()
    }
    function chooseRotation(index) {
        // a refused turn: the list goes back to the screen's value by itself
        if (ledManager.canRotate(index))
            ledManager.screenRotate = index
        else
            ledManager.showMsg(qsTr("heightTooSmallToRotate"))
    }
    function toolAction(name) {
        switch (name) {
        case "zoomActual": canvas.zoom(0); break
        case "zoomIn": canvas.zoom(1); break
        case "zoomOut": canvas.zoom(-1); break
        case "split": ledManager.splitRect(); break
        case "expandAll": ledManager.rectExpand(0); break
        case "expandLeftRight": ledManager.rectExpand(5); break
        case "expandTopBottom": ledManager.rectExpand(6); break
        case "expandLeft": ledManager.rectExpand(1); break
        case "expandUp": ledManager.rectExpand(2); break
        case "expandDown": ledManager.rectExpand(3); break
        case "expandRight": ledManager.rectExpand(4); break
        }
    }
    // Areas that went away without this page (a cleared program) lose their buttons.
    function dropMissingButtons() {
        for (var i = 0; i < shownButtons.length; ++i) {
            if (shownButtons[i] && !ledManager.hasRect(i))
                showButton(i, false)
        }
    }
    // The panel of the area type; the simple edition edits captions, pictures and videos only.
    function typePanelSource(type, edition2) {
        var panels = { 0: "CaptionProperty.qml", 1: "ImageProperty.qml", 2: "DialProperty.qml",
                       3: "DateProperty.qml", 4: "VideoProperty.qml", 5: "TimerProperty.qml",
                       6: "TextProperty.qml", 7: "CaptionProperty.qml", 8: "LunarProperty.qml",
                       9: "SheetProperty.qml", 11: "SensorProperty.qml" }
        if (!edition2 && [0, 1, 4, 7].indexOf(type) < 0)
            return ""
        return panels[type] !== undefined ? "qrc:/" + panels[type] : ""
    }
    // The panel of the current area. While a refresh passes over the areas it stays as it is:
    // it follows the area left current when the pass ends, and is made again only when that
    // area is of another type.
    property string panelSource: ""
    function choosePanel() {
        if (!ledManager.announcingAreas)
            panelSource = typePanelSource(ledManager.rectType, edition2)
    }
    onEdition2Changed: choosePanel()

    // Rebuilds the panels (after a change of language).
    function updateUI() {
        if (!edition2)
            return
        rebuilding = true
        rebuilding = false
    }

    // the catalogue's textures, one address per slot ("" where one was removed: areas refer
    // to textures by position); the list shows the textures there are, then the add entry
    property var xczSlots: []
    readonly property var xczTiles: {
        var out = []
        for (var i = 0; i < xczSlots.length; ++i)
            if (xczSlots[i] !== "")
                out.push({ slot: i, src: xczSlots[i] })
        out.push({ slot: -1, src: "qrc:/icon/add.png" })
        return out
    }
    function fillTextures() {
        xczSlots = ledManager.resourceImages("XC")
    }
    function takeTexture(slot) {
        if (slot < 0) {
            ledManager.openFileDialog(10)
            return
        }
        xczSel = slot
        if (xczOn)
            ledManager.rectXCZPara = String(slot + 1)
    }
    property bool xczOn: false
    property int xczSel: 0
    function readTexture() {
        var v = parseInt(ledManager.rectXCZPara, 10)
        if (isNaN(v) || v <= 0 || v > xczSlots.length) {
            xczOn = false
            xczSel = 0
        } else {
            xczOn = true
            xczSel = v - 1
        }
    }
    function setTexture(on) {
        xczOn = on
        if (!on) {
            xczSel = 0
            ledManager.rectXCZPara = "0"
            return
        }
        ledManager.rectXCZPara = String(xczSel + 1)
        if (!ledManager.screenUseBKXCZ) {
            ledManager.rectBKPara = "0-0-0"
            ledManager.changeBKXCZPara(0)
        }
    }

    // The largest whole-number scale at which the screen fits the canvas.
    function fitCanvas() {
        var w = Math.max(1, ledManager.screenWidth), h = Math.max(1, ledManager.screenHeight)
        canvas.scaleVal = Math.max(1, Math.min(canvas.maxScale, Math.floor(Math.min((canvas.width - 2 * Theme.spacing) / w,
                                                                                (canvas.height - 2 * Theme.spacing) / h))))
    }

    Component.onCompleted: {
        choosePanel()
        for (var i = 0; i < ledManager.maxRectCount; ++i) {
            if (ledManager.hasRect(i))
                showButton(i, true)
        }
        fillTextures()
        readTexture()
        copyGeometry()
        fitCanvas()
        // the canvas learns each area's place while that area is current: a full round
        if (ledManager.programCount > 0)
            ledManager.setShowProgramIndex(ledManager.programIndex)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.window
    }

    Connections {
        target: ledManager
        function onRectIndexChanged(index) {
            if (index < 0)
                return
            root.showButton(index, true)
            root.curIdx = index
            root.copyGeometry()
            root.scrollToButton(index)
            root.showAreaPage()
        }
        function onRefreshRect(index) { root.showButton(index, true) }
        function onRectTypeChanged() { root.choosePanel() }
        function onAnnouncingAreasChanged() { root.choosePanel() }
        function onProgramIndexChanged() { root.shownButtons = root.noButtons() }
        function onScreenWidthChanged() { root.fitCanvas() }
        function onScreenHeightChanged() { root.fitCanvas() }
        function onRectCountChanged() { root.dropMissingButtons() }
        function onSwitchToProgramView() { root.showProgramPage() }
        function onRectPosLeftChanged() { root.showGeometry(xField, ledManager.rectPosLeft) }
        function onRectPosTopChanged() { root.showGeometry(yField, ledManager.rectPosTop) }
        function onRectWidthChanged() { root.showGeometry(wField, ledManager.rectWidth) }
        function onRectHeightChanged() { root.showGeometry(hField, ledManager.rectHeight) }
        function onScreenRotateChanged() { rotateBox.currentIndex = ledManager.screenRotate }
        function onRectXCZParaChanged() { root.readTexture() }
        function onResourceItemChanged(type, index, para, flag) {
            if (type !== "XC")
                return
            var slots = root.xczSlots.slice()
            if (flag === 0 && index >= 0 && index < slots.length)
                slots[index] = para
            else if (flag === 1)
                slots.push(para)
            // a removed texture leaves its slot empty: areas refer to textures by position
            else if (flag === 2 && index >= 0 && index < slots.length)
                slots[index] = ""
            root.xczSlots = slots
        }
        function onShowSplitWindow(count, description) {
            if (count <= 0)
                return
            root.imgCount = count
            root.splitPara = description
            var order = ledManager.splitVariantOrder()
            if (order.length !== count) {
                order = []
                for (var i = 0; i < count; ++i)
                    order.push(i)
            }
            root.splitOrder = order
            splitPopup.open()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.smallSpacing

        // --- area tool bar (edition 2)
        Flow {
            objectName: "areaToolBar"
            visible: root.edition2
            Layout.fillWidth: true
            spacing: Theme.smallSpacing
            Repeater {
                model: [
                    { name: "zoomActual", icon: "zoom_actual", tip: qsTr("ActualSize") },
                    { name: "zoomIn", icon: "zoom_in", tip: qsTr("ZoomIn") },
                    { name: "zoomOut", icon: "zoom_out", tip: qsTr("ZoomOut") },
                    { name: "split", icon: "split", tip: qsTr("SplitArea") },
                    { name: "expandAll", icon: "expand", tip: qsTr("ExpandAll") },
                    { name: "expandLeftRight", icon: "left_right", tip: qsTr("ExpandLeftRight") },
                    { name: "expandTopBottom", icon: "top_bottom", tip: qsTr("ExpandTopBottom") },
                    { name: "expandLeft", icon: "expand_left", tip: qsTr("ExpandLeft") },
                    { name: "expandUp", icon: "expand_up", tip: qsTr("ExpandUp") },
                    { name: "expandDown", icon: "expand_down", tip: qsTr("ExpandDown") },
                    { name: "expandRight", icon: "expand_right", tip: qsTr("ExpandRight") }
                ]
                KAVToolButton {
                    objectName: "tool_" + modelData.name
                    width: 32; height: 32
                    source: "qrc:/icon/" + modelData.icon + ".png"
                    tipMsg: modelData.tip
                    onClicked: root.toolAction(modelData.name)
                }
            }
            PropertyItem {
                id: rotateBox
                objectName: "toolRotate"
                width: 200
                enabled: !ledManager.screenSMSP
                text: qsTr("screenRotate")
                model: ["0°", "90°", "180°", "270°"]
                currentIndex: ledManager.screenRotate
                onSelected: root.chooseRotation(selectedIndex)
            }
            // the position and size fields wrap as one group
            Row {
                objectName: "geometryFields"
                spacing: Theme.smallSpacing
                KAVTextInput {
                    id: xField
                    property string areaKey: ""
                    objectName: "field_x"
                    width: 90
                    caption: qsTr("X:")
                    enabled: pages.currentIndex === 1 && ledManager.isAllReady
                    inputMethod: Qt.ImhDigitsOnly
                    onEditingFinished: root.enterGeometry("x", xField)
                }
                KAVTextInput {
                    id: yField
                    property string areaKey: ""
                    objectName: "field_y"
                    width: 90
                    caption: qsTr("Y:")
                    enabled: pages.currentIndex === 1 && ledManager.isAllReady
                    inputMethod: Qt.ImhDigitsOnly
                    onEditingFinished: root.enterGeometry("y", yField)
                }
                KAVTextInput {
                    id: wField
                    property string areaKey: ""
                    objectName: "field_w"
                    width: 90
                    caption: qsTr("W")
                    enabled: pages.currentIndex === 1 && ledManager.isAllReady
                    inputMethod: Qt.ImhDigitsOnly
                    onEditingFinished: root.enterGeometry("w", wField)
                }
                KAVTextInput {
                    id: hField
                    property string areaKey: ""
                    objectName: "field_h"
                    width: 90
                    caption: qsTr("H")
                    enabled: pages.currentIndex === 1 && ledManager.isAllReady
                    inputMethod: Qt.ImhDigitsOnly
                    onEditingFinished: root.enterGeometry("h", hField)
                }
            }
        }

        AnalogScreen {
            id: canvas
            objectName: "canvas"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(120, root.height * 0.38)
            onWidthChanged: root.fitCanvas()
            onHeightChanged: root.fitCanvas()
            onRectClicked: root.selectArea(index)
            onProgramClicked: if (root.edition2) root.showProgramPage()
            // the simple edition has no area tabs: its areas are chosen on the canvas by the keys
            areasTakeKeys: !root.edition2
        }

        // --- area buttons (edition 2)
        Flickable {
            id: buttonRow
            objectName: "areaButtons"
            visible: root.edition2
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            contentWidth: buttons.width
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // The wheel moves the tabs along their row, down or away from the operator
            // toward the last tab; a tilt of the wheel moves them the way it tilts. The
            // clicks go through to the tabs.
            MouseArea {
                objectName: "areaButtonsWheel"
                x: 0
                y: 0
                z: 1
                width: Math.max(buttonRow.width, buttons.x + buttons.width)
                height: buttonRow.height
                acceptedButtons: Qt.NoButton
                onWheel: {
                    var room = buttonRow.contentWidth - buttonRow.width
                    // a touch pad says how far in pixels, a wheel in notches (a tab's width each)
                    var byPixels = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
                    var dx = byPixels ? wheel.pixelDelta.x : wheel.angleDelta.x / 120 * Theme.tabMinWidth
                    var dy = byPixels ? wheel.pixelDelta.y : wheel.angleDelta.y / 120 * Theme.tabMinWidth
                    var along = dy !== 0 ? -dy : -dx
                    // the last tab is on the left when the row is mirrored; a tilt is not turned
                    if (dy !== 0 && LayoutMirroring.enabled)
                        along = -along
                    if (room <= 0 || along === 0) {
                        wheel.accepted = false
                        return
                    }
                    buttonRow.contentX = Math.max(0, Math.min(room, buttonRow.contentX + along))
                }
            }
            Row {
                id: buttons
                height: parent.height
                // the tabs start on the reading side, the right one from right to left
                x: LayoutMirroring.enabled ? Math.max(0, buttonRow.width - width) : 0
                Rectangle {
                    id: programTab
                    objectName: "programButton"
                    // the whole name, in every language
                    width: Math.max(Theme.tabMinWidth, Math.ceil(programLabel.implicitWidth) + 2 * Theme.spacing)
                    height: 36
                    color: root.curIdx === -1 ? Theme.selectedFace : Theme.field
                    border.color: activeFocus ? Theme.focusRing : Theme.border
                    border.width: activeFocus ? Theme.focusRingWidth : 1
                    // Tab reaches the tabs; Space and Enter choose
                    activeFocusOnTab: visible
                    Keys.onPressed: if (root.pressKey(event)) root.showProgramPage()
                    onActiveFocusChanged: if (activeFocus) root.revealTab(programTab)
                    InkCentredText {
                        id: programLabel
                        objectName: "buttonText"
                        anchors.centerIn: parent
                        text: qsTr("Program")
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                    }
                    MouseArea { anchors.fill: parent; onClicked: root.showProgramPage() }
                }
                Repeater {
                    id: areaTabs
                    model: ledManager.maxRectCount
                    Rectangle {
                        id: areaTab
                        objectName: "areaButton" + index
                        visible: root.shownButtons[index] === true
                        // the whole name beside the delete icon, in every language
                        width: Math.max(Theme.tabMinWidth, tabContent.item ? Math.ceil(tabContent.item.needed) : 0)
                        height: 36
                        color: root.curIdx === index ? Theme.selectedFace : Theme.field
                        border.color: activeFocus ? Theme.focusRing : Theme.border
                        border.width: activeFocus ? Theme.focusRingWidth : 1
                        activeFocusOnTab: visible
                        Keys.onPressed: {
                            if (root.pressKey(event)) {
                                canvas.selectSlot(index)
                                root.copyGeometry()
                            }
                        }
                        onActiveFocusChanged: if (activeFocus) root.revealTab(areaTab)
                        // what a tab holds is made when its area first shows: a program
                        // has room for eight areas and most pages show one or two
                        Loader {
                            id: tabContent
                            anchors.fill: parent
                            active: areaTab.visible || item !== null
                            sourceComponent: Item {
                                readonly property real needed: tabName.anchors.leftMargin + tabName.implicitWidth
                                                                + tabName.anchors.rightMargin + del.width + del.anchors.rightMargin
                                InkCentredText {
                                    id: tabName
                                    objectName: "buttonText"
                                    anchors.left: parent.left
                                    anchors.leftMargin: 6
                                    anchors.right: del.left
                                    anchors.rightMargin: Theme.smallSpacing
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: visible ? ledManager.areaName(index) + "" : ""
                                    elide: Text.ElideRight
                                    color: Theme.text
                                    font.pixelSize: Theme.fontSize
                                }
                                // the button selects as a click on the area in the canvas does
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: {
                                        canvas.selectSlot(index)
                                        root.copyGeometry()
                                    }
                                }
                                KAVToolButton {
                                    id: del
                                    objectName: "deleteArea" + index
                                    anchors.right: parent.right
                                    anchors.rightMargin: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 24; height: 24
                                    source: "qrc:/icon/delete.png"
                                    tipMsg: qsTr("DeleteArea")
                                    onClicked: root.deleteArea(index)
                                }
                            }
                        }
                    }
                }
            }
        }

        // --- the property pages; they do not swipe
        // the panels sit on the light face of the shared controls
        SwipeView {
            id: pages
            background: Rectangle { color: Theme.controlBackground }
            objectName: "pages"
            interactive: false
            // the holder has no look of its own: Tab goes straight to the controls of its page
            activeFocusOnTab: false
            currentIndex: 1
            onCurrentIndexChanged: if (currentIndex === 0) root.programPanelMade = true
            // A list read from right to left keeps its view where it was when it narrows or
            // widens: the page would stand aside by the difference (the window fitting the
            // screen at start), an edge of it out of the window. Back to the current page,
            // once the pages have taken their new width.
            function keepCurrentPage() { pages.contentItem.positionViewAtIndex(pages.currentIndex, ListView.Beginning) }
            // (the pages change at once: a view on its way between them would stop where a
            // change of width finds it)
            Component.onCompleted: contentItem.highlightMoveDuration = 0
            Connections {
                target: pages.contentItem
                function onWidthChanged() { Qt.callLater(pages.keepCurrentPage) }
                function onContentWidthChanged() { Qt.callLater(pages.keepCurrentPage) }
            }
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                id: programPanel
                objectName: "programPage"
                // a page out of sight takes no keyboard focus
                visible: SwipeView.isCurrentItem
                active: root.edition2 && root.programPanelMade && !root.rebuilding
                // by its address: the panel's own types load with it, not with the page
                source: "qrc:/ProgramProperty.qml"
                onLoaded: {
                    item.objectName = "programProperty"
                    item.screenHeight = Qt.binding(function() { return root.height })
                }
                Connections {
                    target: programPanel.item
                    function onExchangeProgram() { root.showProgramPage() }
                }
            }
            Loader {
                id: areaPanel
                objectName: "areaPage"
                visible: SwipeView.isCurrentItem
                active: !root.rebuilding
                sourceComponent: areaComponent
            }
        }
    }

    Component {
        id: areaComponent
        Flickable {
            id: areaFlick
            contentHeight: areaColumn.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { objectName: "areaScrollBar" }
            Column {
                id: areaColumn
                // beside the scroll bar, which stands on the reading side's far edge
                x: LayoutMirroring.enabled ? areaFlick.width - width : 0
                width: areaFlick.width - 12
                spacing: 5

                Loader {
                    objectName: "typePanel"
                    width: parent.width
                    source: root.panelSource
                }

                Row {
                    objectName: "frameStepper"
                    visible: [0, 6, 9].indexOf(root.rectType) >= 0
                    width: parent.width
                    spacing: Theme.spacing
                    ButtonItem {
                        objectName: "prevFrame"
                        width: Math.max(120, implicitWidth)
                        text: qsTr("PrevFrame")
                        enabled: ledManager.canPrevFrame
                        onUserClicked: ledManager.showNextFrame(false)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        // an area with nothing to page through reads "0/0"
                        text: Math.min(ledManager.curFrame, ledManager.frameCount) + "/" + ledManager.frameCount
                        color: Theme.controlText
                        font.pixelSize: Theme.inputFontSize
                    }
                    ButtonItem {
                        objectName: "nextFrame"
                        width: Math.max(120, implicitWidth)
                        text: qsTr("NextFrame")
                        enabled: ledManager.canNextFrame
                        onUserClicked: ledManager.showNextFrame(true)
                    }
                }

                Loader {
                    visible: root.edition2 && (root.rectType === 2 || root.rectType === 3)
                    active: visible || item !== null
                    width: parent.width
                    sourceComponent: PropertyItem {
                        objectName: "timeZone"
                        text: qsTr("TimeZone") + ":"
                        model: ledManager.infoTimeZone
                        currentIndex: ledManager.infoTimeDifference
                        onSelected: {
                            ledManager.infoTimeDifference = selectedIndex
                            currentIndex = Qt.binding(function() { return ledManager.infoTimeDifference })
                        }
                    }
                }

                LaceProperty {
                    objectName: "areaLace"
                    width: parent.width
                    parentHeight: root.height
                    showFlag: root.edition2 ? 0 : 1
                    text: root.edition2 ? qsTr("rectLace:") : qsTr("ProgramLace:")
                    onLaceParaChanged: {
                        if (root.edition2)
                            ledManager.rectLacePara = para
                        else
                            ledManager.programLacePara = para
                    }
                }

                Loader {
                    objectName: "textureRow"
                    visible: ledManager.colorType === 1 && root.rectType !== 1 && root.rectType !== 4
                    active: visible || item !== null
                    width: parent.width
                    sourceComponent: textureComponent
                }

                Loader {
                    objectName: "areaBackground"
                    width: parent.width
                    visible: (ledManager.colorCount === 1 && [0, 2, 7].indexOf(root.rectType) >= 0)
                             || (ledManager.colorCount === 2 && root.rectType !== 1 && root.rectType !== 4)
                    active: visible || item !== null
                    sourceComponent: BackgroundProperty {
                        bkType: 0
                        onBackgroundParaChanged: ledManager.rectBKPara = para
                    }
                }

                Loader {
                    visible: !root.edition2
                    active: visible || item !== null
                    // a list of four angles needs no more than the panels' usual width
                    width: Math.min(parent.width, 480)
                    sourceComponent: PropertyItem {
                        objectName: "simpleRotate"
                        text: qsTr("screenRotate:")
                        model: ["0°", "90°", "180°", "270°"]
                        currentIndex: ledManager.screenRotate
                        onSelected: {
                            ledManager.screenRotate = selectedIndex
                            currentIndex = Qt.binding(function() { return ledManager.screenRotate })
                        }
                    }
                }
            }
        }
    }

    // the texture row: on/off and the textures to choose from
    Component {
        id: textureComponent
        Column {
            spacing: 4
            Row {
                width: parent.width
                spacing: Theme.spacing
                height: Theme.propertyRowHeight
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("XCZBJ:")
                    color: Theme.controlText
                    font.pixelSize: Theme.inputFontSize
                }
                KAVSwitch {
                    objectName: "xczSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: root.xczOn
                    // the operator's toggle ends the binding; the page's state holds again after it
                    onToggled: {
                        root.setTexture(checked)
                        checked = Qt.binding(function() { return root.xczOn })
                    }
                }
            }
            // one Tab stop: the arrows move the frame, Space or Enter takes the framed texture
            // (or adds one) as a click does
            TileGrid {
                id: xczList
                objectName: "xczList"
                width: parent.width
                height: cellHeight + 2 * frameGap
                flow: GridView.FlowTopToBottom
                cellWidth: 52
                cellHeight: 48
                model: root.xczTiles
                inUse: {
                    if (!root.xczOn)
                        return -1
                    for (var i = 0; i < root.xczTiles.length; ++i)
                        if (root.xczTiles[i].slot === root.xczSel)
                            return i
                    return -1
                }
                onTileChosen: root.takeTexture(root.xczTiles[index].slot)
                delegate: Rectangle {
                    readonly property bool add: modelData.slot < 0
                    readonly property bool inUse: !add && root.xczOn && root.xczSel === modelData.slot
                    objectName: add ? "xczAdd" : "xczEntry" + modelData.slot
                    width: 48; height: 48
                    color: "black"
                    border.width: inUse ? 2 : 1
                    border.color: inUse ? Theme.accent : Theme.border
                    AnimatedImage {
                        anchors.fill: parent
                        anchors.margins: 3
                        source: modelData.src
                        playing: root.xczOn && !parent.add
                        fillMode: Image.PreserveAspectFit
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: xczList.choose(index)
                    }
                }
            }
        }
    }

    // --- the split popup: two columns of division thumbnails, those that keep the areas'
    // order first; Cancel (or Escape) leaves the areas as they are
    LazyPopup {
        id: splitPopup
        objectName: "splitPopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 10
        width: 2 * 128 + 10 + 2 * padding + 12
        background: Rectangle { color: Theme.panel; border.color: Theme.border; radius: Theme.radius }
        // the keys: the arrows move between the thumbnails, Enter takes the one marked
        property Item grid: null
        property bool chosen: false
        function choose(order) {
            chosen = true
            splitPopup.close()
            ledManager.setRectSplit(order)
        }
        // left without a division: areas the addition put over others are said now
        onClosed: {
            if (!chosen)
                ledManager.tellOverlapsLeftBySplitOffer()
            chosen = false
        }
        onAboutToShow: if (grid) grid.currentIndex = 0
        onEnterPressed: if (grid && grid.currentIndex >= 0) choose(root.splitOrder[grid.currentIndex])
        contentItem: Loader {
            active: splitPopup.made
            sourceComponent: Column {
                spacing: Theme.smallSpacing
                Component.onCompleted: { splitPopup.grid = splitGrid; splitPopup.firstFocus = splitGrid }
                Text {
                    objectName: "splitTitle"
                    width: parent.width
                    text: qsTr("SplitArea")
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.bold: true
                }
                GridView {
                    id: splitGrid
                    objectName: "splitGrid"
                    width: parent.width
                    // the thumbnails' own height; the title and Cancel come on top of it
                    height: Editor.splitPopupHeight(root.imgCount) - 2 * splitPopup.padding
                    clip: true
                    cellWidth: 138
                    cellHeight: 74
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.splitOrder
                    // rows below the popup's height are there to scroll to, and the bar says so
                    ScrollBar.vertical: ScrollBar {
                        objectName: "splitScroll"
                        // (the last row has no gap under it)
                        policy: splitGrid.contentHeight - (splitGrid.cellHeight - 64) > splitGrid.height
                                ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    highlightFollowsCurrentItem: true
                    // the thumbnail the keys are on, framed while the list has the focus
                    highlight: Rectangle {
                        objectName: "splitFocus"
                        z: 2
                        visible: splitGrid.activeFocus
                        color: "transparent"
                        border.width: Theme.focusRingWidth
                        border.color: Theme.focusRing
                    }
                    delegate: Image {
                        objectName: "splitThumb" + modelData
                        width: 128; height: 64
                        cache: false
                        smooth: false
                        source: Editor.splitThumbSource(root.splitPara, modelData, Math.floor(Math.random() * 10000))
                        MouseArea {
                            anchors.fill: parent
                            onClicked: splitPopup.choose(modelData)
                        }
                    }
                }
                Button {
                    objectName: "splitCancel"
                    anchors.right: parent.right
                    text: qsTr("Cancel")
                    onClicked: splitPopup.close()
                }
            }
        }
    }
}
