import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import tool.kav.textink 1.0
import "qrc:/"
import "ScreenLimits.js" as Limits
import "comm"

// The screen parameter page: every control reads a property of the current screen and
// writes it back at once, and the communication mode chosen takes effect at once too.
Rectangle {
    id: page
    objectName: "settingPage"
    color: Theme.window

    property string title: qsTr("Setting")
    // whether the page is among the window's pages; a page built ahead waits with false and
    // neither reads nor writes the screen's settings until it is shown
    property bool inUse: true
    property int currentScreenId: 1
    property bool isConnected: false
    property bool bScanning: false
    property int curCommMode: ledManager.communicationMode
    property int lanMode: ledManager.lanMode
    property int viewType: 1
    property alias clientIPList: clientIPList
    property alias testScan: testScan

    // the advanced rows were opened with a service code; the default server was ticked
    property bool advOpen: false
    property bool userDefaultServer: false
    property bool extIOSupported: false

    // the scan box's height: one line or two of its description
    property real scanBoxHeight: -1
    function fitScanBox() {
        var lines = scanLines.height + cbScan.topPadding + cbScan.bottomPadding
        scanBoxHeight = Math.max(cbScan.implicitBackgroundHeight, scanLines.lineCount > 1 ? lines + 6 : lines)
    }
    readonly property bool editable: !bScanning && !ledManager.screenSettingLock
    readonly property bool rotated: ledManager.screenRotate % 2 === 1
    readonly property int shownWidth: rotated ? ledManager.screenHeight : ledManager.screenWidth
    readonly property int shownHeight: rotated ? ledManager.screenWidth : ledManager.screenHeight

    ListModel { id: lmWidth }
    ListModel { id: lmHeight }
    ListModel { id: lmIPAddress }
    ListModel { id: lmClient }
    ListModel { id: lmExtIO }
    ListModel { id: lmExtIOFunction }

    // --- lists, rows and limits

    function values(model) {
        var out = []
        for (var i = 0; i < model.count; ++i)
            out.push(model.get(i).val)
        return out
    }
    function fill(model, list) {
        model.clear()
        for (var i = 0; i < list.length; ++i)
            model.append({ val: list[i] })
    }
    function rebuildWidths() {
        fill(lmWidth, Limits.sizeList(ledManager.screenScanPerWidth, Limits.widthBound, Limits.widthFallbackStep))
    }
    function rebuildHeights() {
        fill(lmHeight, Limits.sizeList(ledManager.screenScanPerHeight, Limits.heightBound, Limits.heightFallbackStep))
    }
    function getWIndex(w) { return Limits.rowIndex(values(lmWidth), w) }
    function getHIndex(h) { return Limits.rowIndex(values(lmHeight), h) }
    function selectRows() {
        cbWidth.currentIndex = getWIndex(shownWidth)
        cbHeight.currentIndex = getHIndex(shownHeight)
    }
    function cardState() {
        return { colorType: ledManager.colorType, workMode: ledManager.screenWork,
                 colorCount: ledManager.colorCount, card: ledManager.screenCard }
    }
    function writeWidth(v) {
        if (rotated) ledManager.screenHeight = v
        else ledManager.screenWidth = v
    }
    function writeHeight(v) {
        if (rotated) ledManager.screenWidth = v
        else ledManager.screenHeight = v
    }
    function say(key) { ledManager.showMsg(key) }

    // --- finding controllers: with the mode shown on the page, told while it runs and after
    property bool findStarted: false
    property int foundCount: 0
    // the controllers that answered this search, by number: each reply of every round of
    // the search comes again, and a controller counts once
    property var foundNums: ({})
    readonly property bool finding: findStarted && ledManager.searchRunning
    function shownLanMode() { return curCommMode === 1 ? lanMode : 0 }
    // A mode chosen on the page takes effect at once, so that the page, the window's menus
    // and the mode in effect agree; while the window asks whether to stop its running
    // server the choice stays shown, and an answer of No shows the mode in effect again.
    function chooseMode(mode, lan) {
        curCommMode = mode
        lanMode = lan
        if (applyShownMode())
            showModeInEffect()
    }
    function showModeInEffect() {
        curCommMode = ledManager.communicationMode
        lanMode = ledManager.lanMode
    }
    // The window owns the switch (its controller list and menus follow the mode).
    function applyShownMode() {
        var lan = shownLanMode()
        if (curCommMode === ledManager.communicationMode && lan === ledManager.lanMode)
            return true
        var w = page.ApplicationWindow.window
        if (w && w.switchCommMode)
            return w.switchCommMode(curCommMode, lan)
        ledManager.communicationMode = curCommMode
        ledManager.setLanMode(lan)
        return true
    }
    function find() {
        if (!applyShownMode())
            return
        // the cloud's controllers are the account's, listed by the window (after the login)
        var w = page.ApplicationWindow.window
        if (curCommMode === 3) {
            findStarted = false
            if (w && w.findClicked)
                w.findClicked()
            return
        }
        foundCount = 0
        foundNums = {}
        findStarted = true
        ledManager.findNetworkController(true)
    }
    function findStatus() {
        if (!findStarted)
            return ""
        if (finding)
            return qsTr("Searching for controllers…")
        return foundCount > 0 ? qsTr("Controllers found: %1").arg(foundCount) : qsTr("No controller found")
    }

    function chooseWidth(row) {
        var list = values(lmWidth)
        var r = Limits.choose(list, row, Limits.maxWidth(ledManager.maxArea, cardState(), shownHeight),
                              ledManager.hasDateRect())
        cbWidth.currentIndex = r.row
        if (r.message === "hasDateRect") say(qsTr("hasDateRect"))
        else if (r.message === "AreaOutOfMax") say(qsTr("AreaOutOfMax"))
        if (list.length > 0)
            writeWidth(list[r.row])
    }
    function chooseHeight(row) {
        var list = values(lmHeight)
        var r = Limits.choose(list, row, Limits.maxHeight(ledManager.maxArea, cardState(), shownWidth),
                              ledManager.hasDateRect())
        cbHeight.currentIndex = r.row
        if (r.message === "hasDateRect") say(qsTr("hasDateRect"))
        else if (r.message === "AreaOutOfMax") say(qsTr("AreaOutOfMax"))
        if (list.length > 0)
            writeHeight(list[r.row])
    }
    // Rows stepped by the arrow keys: a key's repeat comes faster than a screen of every
    // size can be laid out and drawn anew, so the steps that are already waiting are taken
    // together and only the last row is applied, once they have all been handled. The list
    // then shows the size that was applied.
    property bool keyStep: false
    property int pendingWidthRow: -1
    property int pendingHeightRow: -1
    function isStepKey(key) {
        return key === Qt.Key_Up || key === Qt.Key_Down || key === Qt.Key_PageUp || key === Qt.Key_PageDown
                || key === Qt.Key_Home || key === Qt.Key_End
    }
    function widthActivated(row) {
        if (!keyStep) { chooseWidth(row); return }
        keyStep = false
        pendingWidthRow = row
        Qt.callLater(applyPendingWidth)
    }
    function heightActivated(row) {
        if (!keyStep) { chooseHeight(row); return }
        keyStep = false
        pendingHeightRow = row
        Qt.callLater(applyPendingHeight)
    }
    function applyPendingWidth() {
        var row = pendingWidthRow
        pendingWidthRow = -1
        if (row >= 0) chooseWidth(row)
    }
    function applyPendingHeight() {
        var row = pendingHeightRow
        pendingHeightRow = -1
        if (row >= 0) chooseHeight(row)
    }
    // A size typed as a number into the width's or the height's list is taken or refused as a
    // whole (the list's own search would jump to an entry at each digit, and apply each jump):
    // the digits gather and show in the list; Enter, a pause, or the keys leaving the list end
    // the number, which is applied when the list offers it and refused, with a word, when not.
    // Backspace takes the last digit back, Escape the whole number.
    property string typedFor: ""     // "width" or "height" while a number is typed there
    property string typedText: ""
    Timer { id: typedPause; interval: 1500; onTriggered: page.endTyped() }
    function typedBox(which) { return which === "width" ? cbWidth : cbHeight }
    function typeKey(which, event) {
        if (event.text.length === 1 && event.text >= "0" && event.text <= "9"
                && (event.modifiers & ~Qt.KeypadModifier) === 0) {
            if (typedFor !== which)
                endTyped()
            typedFor = which
            if (typedText.length < 6)
                typedText += event.text
            typedPause.restart()
            event.accepted = true
            return
        }
        if (typedFor !== which)
            return
        if (event.key === Qt.Key_Backspace) {
            typedText = typedText.slice(0, -1)
            if (typedText === "") typedFor = ""
            typedPause.restart()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            typedPause.stop()
            typedFor = ""
            typedText = ""
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            typedBox(which).popup.close()
            endTyped()
            event.accepted = true
        } else {
            // any other key (Tab, an arrow) ends the number first
            endTyped()
        }
    }
    function endTyped() {
        typedPause.stop()
        var which = typedFor, text = typedText
        typedFor = ""
        typedText = ""
        if (which === "" || text === "")
            return
        var row = values(which === "width" ? lmWidth : lmHeight).map(Number).indexOf(Number(text))
        if (row < 0)
            say((which === "width" ? qsTr("WidthNotOffered") : qsTr("HeightNotOffered")).arg(text))
        else if (which === "width")
            chooseWidth(row)
        else
            chooseHeight(row)
    }
    // The card's limit once more, after it changed: width first, then height.
    function applyLimit() {
        var reduced = false
        var widths = values(lmWidth), heights = values(lmHeight)
        var limW = Limits.maxWidth(ledManager.maxArea, cardState(), shownHeight)
        if (limW >= 0 && shownWidth > limW && widths.length > 0) {
            var w = widths[Limits.rowWithin(widths, limW)]
            if (w < shownWidth) { writeWidth(w); reduced = true }
        }
        var limH = Limits.maxHeight(ledManager.maxArea, cardState(), shownWidth)
        if (limH >= 0 && shownHeight > limH && heights.length > 0) {
            var h = heights[Limits.rowWithin(heights, limH)]
            if (h < shownHeight) { writeHeight(h); reduced = true }
        }
        selectRows()
        if (reduced)
            say(qsTr("AreaOutOfMax"))
    }
    function refreshExtIO() {
        var flags = String(ledManager.getSupportedFunctionsPara()).split(",")
        extIOSupported = flags.length > 0 && flags[flags.length - 1] === "1"
    }

    // --- service codes and configuration updates

    function openServiceCode(mode) {
        serviceCode.mode = mode
        serviceCodeInput.text = ""
        serviceCode.open()
    }
    function acceptServiceCode() {
        var code = serviceCodeInput.text
        if (code === "")
            return
        if (!ledManager.checkServiceCode(serviceCode.mode, code)) {
            say(qsTr("Password error, please try again"))
            return
        }
        if (serviceCode.mode === 0) advOpen = true
        else { userDefaultServer = true; clientIPList.setter.useDefault = true }
        serviceCode.close()
    }
    function showProgress(msg) {
        if (msg >= 0 && msg < 100) {
            progressText.text = msg + "%"
            progress.open()
            return
        }
        progress.close()
        if (msg >= 100) {
            ledManager.updateSettings(true)
            say(qsTr("updateSuccess"))
        } else if (msg === -1) say(qsTr("noInternet"))
        else if (msg === -2) say(qsTr("serverCrash"))
        else if (msg === -3) say(qsTr("isLastVersion"))
        else if (msg === -4) say(qsTr("updateNotAvailable"))
        else if (msg === -5) say(qsTr("diskFull"))
        else say(qsTr("parseError"))
    }

    // Every list shows its value from the reading side: numbers and Latin names would keep to
    // the left of a right-to-left page by their own direction.
    function valuesOnReadingSide(item) {
        for (var i = 0; i < item.children.length; ++i) {
            var c = item.children[i]
            if (c.displayText !== undefined && c.contentItem && c.contentItem.horizontalAlignment !== undefined)
                c.contentItem.horizontalAlignment = Text.AlignLeft
            else
                valuesOnReadingSide(c)
        }
    }

    // the lists and rows of the screen as it is when the page is shown
    function takeCurrentValues() {
        rebuildWidths()
        rebuildHeights()
        selectRows()
        refreshExtIO()
        ledManager.emitExtendedState()
    }
    Component.onCompleted: {
        valuesOnReadingSide(grid)
        if (inUse)
            takeCurrentValues()
    }
    onInUseChanged: if (inUse) takeCurrentValues()

    // Everything the page and its popups do at the program's signals: a page made ahead
    // waits with inUse false, and neither reads nor writes the screen's settings nor opens
    // a popup until it is shown.
    Connections {
        target: ledManager
        enabled: page.inUse
        // a row stepped to and not applied yet stays shown until it is
        function onScreenWidthChanged() { if (page.pendingWidthRow < 0) page.selectRows() }
        function onScreenHeightChanged() { if (page.pendingHeightRow < 0) page.selectRows() }
        function onScreenWorkModeChanged() { page.selectRows() }
        function onScreenCardChanged() { page.selectRows() }
        function onScreenScanChanged() { page.selectRows() }
        function onScreenScanPerWidthChanged() {
            page.rebuildWidths()
            page.selectRows()
            if (lmWidth.count > 0) page.writeWidth(lmWidth.get(cbWidth.currentIndex).val)
        }
        function onScreenScanPerHeightChanged() {
            page.rebuildHeights()
            page.selectRows()
            if (lmHeight.count > 0) page.writeHeight(lmHeight.get(cbHeight.currentIndex).val)
        }
        function onMaxAreaChanged() { page.applyLimit() }
        function onScanStateChanged(isScanning) { page.bScanning = isScanning }
        function onUpdateProcess(msg) { page.showProgress(msg) }
        function onExtendedFunctionEnabledChanged() { page.refreshExtIO() }
        function onCommunicationModeChanged() { page.showModeInEffect() }
        function onLanModeChanged() { page.showModeInEffect() }
        function onClientSearched(num, name, mac, ip) {
            if (!page.finding || page.foundNums.hasOwnProperty(num))
                return
            page.foundNums[num] = true
            page.foundCount += 1
        }
        function onCanShowTestView() { testScan.open() }
    }

    // --- the page

    Rectangle {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Theme.dialogButtonRowHeight
        color: Theme.panel
        ButtonItem {
            id: back
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: Theme.spacing; verticalCenter: parent.verticalCenter }
            text: qsTr("Back")
            onUserClicked: ledManager.viewBack()
        }
        Label {
            anchors.centerIn: parent
            text: page.title
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
        }
    }

    // A row's label: every label of the form ends with a colon, whether its text has one
    component Caption: Label {
        property string label
        // in the interface's reading direction: a label of Latin letters ("OE:") reads from
        // the right in a right-to-left interface, its colon beside the field (a right-to-left
        // mark before it), instead of taking the direction of its first letter
        text: (Qt.application.layoutDirection === Qt.RightToLeft ? "\u200f" : "")
              + (/[:：]\s*$/.test(label) ? label : label + ":")
        color: enabled ? Theme.text : Theme.textDisabled
        font.pixelSize: Theme.fontSize
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
    }

    Flickable {
        id: flick
        objectName: "settingFlick"
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
        contentHeight: grid.height + 2 * Theme.dialogMargin
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: grid
            // positions are not mirrored by themselves: the form keeps to the reading side
            x: page.LayoutMirroring.enabled ? flick.width - width - Theme.dialogMargin : Theme.dialogMargin
            y: Theme.dialogMargin
            width: Math.min(flick.width - 2 * Theme.dialogMargin, 900)  // room for the scan descriptions
            columns: 2
            columnSpacing: Theme.spacing * 2
            rowSpacing: Theme.spacing

            Caption { label: qsTr("ColorNum"); enabled: page.editable }
            KAVComboBox {
                id: cbColor
                objectName: "colorCombo"
                Layout.fillWidth: true
                enabled: page.editable
                model: [qsTr("SingleDoubleColor"), qsTr("AllColor")]
                currentIndex: ledManager.colorType
                onActivated: ledManager.colorType = index
            }

            Caption { label: qsTr("LockSetting") }
            KAVSwitch {
                id: swLock
                objectName: "lockSwitch"
                checked: ledManager.screenSettingLock
                onToggled: ledManager.screenSettingLock = checked
            }

            Caption { label: qsTr("Card:"); enabled: page.editable }
            KAVComboBox {
                id: cbCard
                objectName: "cardCombo"
                Layout.fillWidth: true
                enabled: page.editable
                model: ledManager.allCard
                currentIndex: ledManager.screenCard
                onActivated: ledManager.screenCard = index
            }

            Caption { label: qsTr("scanType"); enabled: page.editable; visible: scanTypeRow.visible }
            RowLayout {
                id: scanTypeRow
                visible: ledManager.allScanType.length > 2
                Layout.fillWidth: true
                KAVComboBox {
                    id: cbScanType
                    objectName: "scanTypeCombo"
                    Layout.fillWidth: true
                    enabled: page.editable
                    model: ledManager.allScanType
                    currentIndex: ledManager.scanTypeIndex
                    onActivated: {
                        if (index === 0) ledManager.setScanType("all")
                        else if (index === 1) ledManager.setScanType("normal")
                        else ledManager.setScanType(ledManager.allScanType[index])
                    }
                }
                // the test scan, for an operator who does not know the modules' scan
                ToolButton {
                    id: testModeIcon
                    objectName: "testModeIcon"
                    text: "\u2699"
                    enabled: !ledManager.screenSettingLock
                    onClicked: ledManager.showTestView()
                    // the keys' focus framed around it, not only its small glyph coloured
                    background: Rectangle {
                        implicitWidth: 32
                        implicitHeight: 32
                        radius: Theme.controlFrameRadius
                        color: testModeIcon.down ? Theme.controlPressed : "transparent"
                        border.width: testModeIcon.visualFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                }
            }

            Caption { label: qsTr("Scan:"); enabled: page.editable }
            ComboBox {
                id: cbScan
                objectName: "scanCombo"
                Layout.fillWidth: true
                enabled: page.editable
                model: ledManager.allScanDesc
                currentIndex: ledManager.screenScan
                displayText: ledManager.screenCurrentScanDesc
                // a long description takes a second line (the height follows the measure below)
                Layout.preferredHeight: page.scanBoxHeight
                implicitHeight: implicitBackgroundHeight
                contentItem: Text {
                    id: scanText
                    objectName: "scanText"
                    // Lines deeper than the box a list has for one line (Tibetan's, far deeper
                    // than their glyphs) are centred by where their glyphs are drawn; other
                    // descriptions stay as drawn.
                    transform: InkShift {
                        text: scanText.text
                        font: scanText.font
                        lineHeight: scanText.lineCount > 0 ? scanText.contentHeight / scanText.lineCount : 0
                        room: cbScan.implicitBackgroundHeight
                    }
                    leftPadding: cbScan.mirrored ? 1 : 12
                    rightPadding: cbScan.mirrored ? 12 : 1
                    text: cbScan.displayText
                    font: cbScan.font
                    color: cbScan.palette.buttonText
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                // a description longer still is whole in the tip
                ToolTip.visible: hovered && cbScan.contentItem.truncated
                ToolTip.text: displayText
                popup: ComboList { owner: cbScan; width: cbScan.width }
                delegate: ItemDelegate {
                    id: scanRow
                    width: cbScan.width
                    hoverEnabled: cbScan.hoverEnabled
                    highlighted: cbScan.highlightedIndex === index
                    // the rows' text in the colours the other lists give theirs: light on the
                    // list, dark on the row the keys or the pointer are on
                    contentItem: Text {
                        text: ledManager.allScanNums[index] + ":" + modelData
                        color: scanRow.highlighted ? scanRow.palette.highlightedText : scanRow.palette.text
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontSize
                    }
                }
                onActivated: {
                    var w = lmWidth.count > 0 ? lmWidth.get(cbWidth.currentIndex).val : 0
                    var h = lmHeight.count > 0 ? lmHeight.get(cbHeight.currentIndex).val : 0
                    ledManager.screenScan = parseInt(ledManager.allScanNums[index], 10)
                    if (w > 0) page.writeWidth(w)
                    if (h > 0) page.writeHeight(h)
                }
            }

            Caption { label: qsTr("WorkMode:"); enabled: page.editable; visible: cbWork.visible }
            KAVComboBox {
                id: cbWork
                objectName: "workCombo"
                Layout.fillWidth: true
                enabled: page.editable
                visible: ledManager.allWorkMode.length > 1
                model: ledManager.allWorkMode
                currentIndex: ledManager.screenWork
                onActivated: ledManager.screenWork = index
            }

            Caption { label: qsTr("useBothBKAndXCZ"); enabled: swBoth.enabled; visible: swBoth.visible }
            KAVSwitch {
                id: swBoth
                objectName: "bothSwitch"
                visible: ledManager.colorType === 1
                enabled: page.editable && ledManager.screenCanBoth
                checked: ledManager.screenUseBKXCZ
                onToggled: {
                    ledManager.screenUseBKXCZ = checked
                    if (checked && ledManager.rectBKPara !== "0-0-0" && ledManager.rectXCZPara !== "0")
                        ledManager.rectXCZPara = "0"
                }
            }

            Caption { label: qsTr("Width:"); enabled: page.editable }
            KAVComboBox {
                id: cbWidth
                objectName: "widthCombo"
                Layout.fillWidth: true
                enabled: page.editable
                model: lmWidth
                textRole: "val"
                displayText: page.typedFor === "width" ? page.typedText : currentText
                Keys.onPressed: {
                    page.typeKey("width", event)
                    page.keyStep = !event.accepted && !popup.visible && page.isStepKey(event.key)
                }
                Keys.onReleased: page.keyStep = false
                onActiveFocusChanged: if (!activeFocus && page.typedFor === "width") page.endTyped()
                onActivated: page.widthActivated(index)
            }

            Caption { label: qsTr("Height:"); enabled: page.editable }
            KAVComboBox {
                id: cbHeight
                objectName: "heightCombo"
                Layout.fillWidth: true
                enabled: page.editable
                model: lmHeight
                textRole: "val"
                displayText: page.typedFor === "height" ? page.typedText : currentText
                Keys.onPressed: {
                    page.typeKey("height", event)
                    page.keyStep = !event.accepted && !popup.visible && page.isStepKey(event.key)
                }
                Keys.onReleased: page.keyStep = false
                onActiveFocusChanged: if (!activeFocus && page.typedFor === "height") page.endTyped()
                onActivated: page.heightActivated(index)
            }

            Caption { label: qsTr("advSetting"); enabled: page.editable; visible: swAdv.visible }
            KAVSwitch {
                id: swAdv
                objectName: "advSwitch"
                visible: ledManager.colorType === 1
                enabled: page.editable
                checked: page.advOpen
                onToggled: {
                    if (checked) {
                        checked = Qt.binding(function () { return page.advOpen })
                        page.openServiceCode(0)
                    } else {
                        page.advOpen = false
                        checked = Qt.binding(function () { return page.advOpen })
                    }
                }
            }

            // --- advanced rows: always for single and double colour
            Caption { label: qsTr("OE"); enabled: page.editable; visible: page.advShown }
            KAVComboBox {
                objectName: "oeCombo"
                Layout.fillWidth: true
                enabled: page.editable
                visible: page.advShown
                model: [qsTr("Low"), qsTr("High")]
                currentIndex: ledManager.screenOE
                onActivated: ledManager.screenOE = index
            }

            Caption { label: qsTr("DataPolarity"); enabled: page.editable; visible: page.advShown }
            KAVComboBox {
                objectName: "polarityCombo"
                Layout.fillWidth: true
                enabled: page.editable
                visible: page.advShown
                model: [qsTr("Positive"), qsTr("Negative")]
                currentIndex: ledManager.screenDataPolarity
                onActivated: ledManager.screenDataPolarity = index
            }

            Caption { label: qsTr("RGBOrder:"); enabled: cbOrder.enabled; visible: page.advShown }
            KAVComboBox {
                id: cbOrder
                objectName: "colorOrderCombo"
                Layout.fillWidth: true
                enabled: page.editable && ledManager.colorCount > 0
                visible: page.advShown
                model: ledManager.colorType === 1
                       ? [qsTr("R-G-B(Default)"), "R-B-G", "G-R-B", "G-B-R", "B-R-G", "B-G-R"]
                       : [qsTr("R-G(Default)"), "G-R"]
                currentIndex: ledManager.screenColorWay
                onActivated: ledManager.screenColorWay = index
            }

            Caption { label: qsTr("CPStatus"); enabled: swCp.enabled; visible: page.advShown }
            KAVSwitch {
                id: swCp
                objectName: "cpSwitch"
                enabled: page.editable && ledManager.colorCount < 2
                visible: page.advShown
                checked: ledManager.cpStatus
                onToggled: ledManager.cpStatus = checked
            }

            Caption { label: qsTr("QHXY:"); enabled: page.editable; visible: page.advShown }
            KAVComboBox {
                objectName: "qhxyCombo"
                Layout.fillWidth: true
                enabled: page.editable
                visible: page.advShown
                model: page.blankingLevels
                currentIndex: ledManager.screenQHXY
                onActivated: ledManager.setScreenHXY(0, index)
            }

            Caption { label: qsTr("HHXY:"); enabled: page.editable; visible: page.advShown }
            KAVComboBox {
                objectName: "hhxyCombo"
                Layout.fillWidth: true
                enabled: page.editable
                visible: page.advShown
                model: page.blankingLevels
                currentIndex: ledManager.screenHHXY
                onActivated: ledManager.setScreenHXY(1, index)
            }

            Caption { label: qsTr("isSMTP"); enabled: page.editable; visible: page.advShown }
            KAVSwitch {
                objectName: "smspSwitch"
                enabled: page.editable
                visible: page.advShown
                checked: ledManager.screenSMSP
                onToggled: ledManager.screenSMSP = checked
                ToolTip.visible: hovered
                ToolTip.text: qsTr("SMSPTip")
            }

            // --- communication of the program
            Caption { label: qsTr("CommMode:"); enabled: page.editable }
            KAVComboBox {
                objectName: "commModeCombo"
                Layout.fillWidth: true
                enabled: page.editable
                model: [qsTr("WiFi,USB"), qsTr("Net"), qsTr("LocalServer"), qsTr("Cloud")]
                currentIndex: page.curCommMode
                onActivated: page.chooseMode(index, page.lanMode)
            }

            Item { width: 1; height: 1; visible: lanRow.visible }
            RowLayout {
                id: lanRow
                visible: page.curCommMode === 1
                enabled: page.editable
                RadioButton {
                    objectName: "lanAuto"
                    palette.windowText: Theme.text
                    text: qsTr("selfAdaption")
                    checked: page.lanMode === 0
                    onToggled: if (checked) page.chooseMode(1, 0)
                }
                RadioButton {
                    objectName: "lanStatic"
                    palette.windowText: Theme.text
                    text: qsTr("StaticIPMode")
                    checked: page.lanMode === 1
                    onToggled: if (checked) page.chooseMode(1, 1)
                }
            }

            Item { width: 1; height: 1 }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.spacing
                ButtonItem {
                    objectName: "findButton"
                    width: Math.max(Theme.menuRowWidth, implicitWidth)
                    enabled: page.editable && !page.finding
                    text: qsTr("findNetworkController")
                    onUserClicked: page.find()
                }
                ButtonItem {
                    objectName: "clientIPButton"
                    width: Math.max(Theme.menuRowWidth, implicitWidth)
                    visible: page.curCommMode === 1
                    enabled: page.editable
                    text: qsTr("ClientIPList")
                    onUserClicked: clientIPList.open()
                }
                ButtonItem {
                    objectName: "updateButton"
                    width: Math.max(Theme.menuRowWidth, implicitWidth)
                    enabled: page.editable
                    text: qsTr("updateSetting")
                    onUserClicked: ledManager.dlStartConnect(0)
                }
                ButtonItem {
                    objectName: "extIOButton"
                    width: Math.max(Theme.menuRowWidth, implicitWidth)
                    visible: page.extIOSupported
                    enabled: page.editable
                    text: qsTr("ExtendedI/O")
                    onUserClicked: ledManager.openExtendedIOView()
                }
            }

            Item { width: 1; height: 1; visible: findRow.visible }
            RowLayout {
                id: findRow
                objectName: "findStatus"
                visible: page.findStarted
                Layout.fillWidth: true
                spacing: Theme.spacing
                BusyIndicator {
                    objectName: "findBusy"
                    visible: page.finding
                    running: visible
                    Layout.preferredWidth: Theme.controlHeight
                    Layout.preferredHeight: Theme.controlHeight
                }
                Label {
                    objectName: "findStatusText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: page.findStatus()
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                }
            }
        }

        // the scan description laid out as its box shows it, out of the form
        // (the box's height is set after the form's layout settled, never within it: the form's
        // height would depend on itself)
        Text {
            id: scanLines
            visible: false
            width: cbScan.availableWidth - cbScan.contentItem.leftPadding - cbScan.contentItem.rightPadding
            text: cbScan.displayText
            font: cbScan.font
            wrapMode: Text.Wrap
            maximumLineCount: 2
            onHeightChanged: Qt.callLater(page.fitScanBox)
        }
    }

    readonly property bool advShown: advOpen || ledManager.colorType !== 1
    readonly property var blankingLevels: [qsTr("Default"), qsTr("Short"), qsTr("Middle"),
                                           qsTr("Long"), qsTr("Longer"), qsTr("Longest")]

    // --- popups

    // the controllers' address settings and the test scan (their messages obey automatic sending)
    function commMessage(text) {
        if (ledManager.autoSend) ledManager.writeLog(text)
        else say(text)
    }
    ClientIPListPopup {
        id: clientIPList
        objectName: "clientIPList"
        onProblem: page.commMessage(text)
        onDefaultServerAsked: page.openServiceCode(1)
    }
    TestScanPopup { id: testScan; objectName: "testScanPopup"; opensOnRequest: false }

    LazyPopup {
        id: serviceCode
        objectName: "serviceCodePopup"
        property int mode: 0
        modal: true
        anchors.centerIn: parent
        padding: Theme.dialogMargin
        closePolicy: Popup.CloseOnEscape
        onEnterPressed: page.acceptServiceCode()
        ColumnLayout {
            spacing: Theme.spacing
            Label { text: qsTr("serviceCode"); font.pixelSize: Theme.fontSize }
            TextField {
                id: serviceCodeInput
                objectName: "serviceCodeInput"
                Layout.preferredWidth: 240
                echoMode: TextInput.Password
                enabled: ledManager.isAllReady
                onAccepted: page.acceptServiceCode()
            }
            RowLayout {
                spacing: Theme.spacing
                ButtonItem { objectName: "serviceCodeOk"; text: qsTr("OK"); onUserClicked: page.acceptServiceCode() }
                ButtonItem { objectName: "serviceCodeCancel"; text: qsTr("Cancel"); onUserClicked: serviceCode.close() }
            }
        }
    }

    Popup {
        id: progress
        objectName: "progressPopup"
        modal: true
        anchors.centerIn: parent
        padding: Theme.dialogMargin
        closePolicy: Popup.NoAutoClose
        ColumnLayout {
            spacing: Theme.spacing
            Label { text: qsTr("updateSetting"); font.pixelSize: Theme.fontSize }
            Label { id: progressText; objectName: "progressText"; font.pixelSize: Theme.titleFontSize }
        }
    }
}
