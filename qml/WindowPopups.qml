import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "qrc:/"
import "qrc:/cloud"
import "MainWindow.js" as Win
import "comm"
import tool.kav.windowoverlay 1.0

// The main window's menus, drawer and popups that show nothing until the operator opens them.
// The window makes them apart from its first page (see its windowPopups): inside,
// the window's own ids and functions are in reach as they are in the window's document, and
// the window reaches each of them through a property of the same name.
Item {
    anchors.fill: parent
    readonly property alias systemMenu: systemMenu
    readonly property alias advancedMenu: advancedMenu
    readonly property alias rectClassPopup: rectClassPopup
    readonly property alias templatePopup: templatePopup
    readonly property alias drawer: drawer
    readonly property alias commands: commands
    readonly property alias languagePopup: languagePopup
    readonly property alias savePopup: savePopup
    readonly property alias openPopup: openPopup
    readonly property alias renamePopup: renamePopup
    readonly property alias progressPopup: progressPopup
    readonly property alias sendWatch: sendWatch
    readonly property alias testScanPopup: testScanPopup
    readonly property alias clientChooser: clientChooser
    readonly property alias directPasswordPopup: directPasswordPopup
    readonly property alias pwdUsagePopup: pwdUsagePopup
    readonly property alias pwdHistoryPopup: pwdHistoryPopup
    readonly property alias dealerPopup: dealerPopup
    readonly property alias colorPicker: colorPicker
    readonly property alias cropPopup: cropPopup
    readonly property alias bkEditor: bkEditor
    readonly property alias picturePicker: picturePicker
    readonly property alias modelSelector: modelSelector
    readonly property alias fontDownload: fontDownload
    readonly property alias popCloudLogin: popCloudLogin
    readonly property alias popCloudServerIP: popCloudServerIP
    readonly property alias popCloudNewController: popCloudNewController
    readonly property alias popCloudPwd: popCloudPwd
    readonly property alias popAccount: popAccount
    readonly property alias popScreenGroup: popScreenGroup

    // --- menus --------------------------------------------------------------------------
    KAVMenu {
        id: systemMenu
        objectName: "systemMenu"
        model: lmSystemMenu
        x: sideX(width, 4)
        y: 40
        onMenuClicked: systemMenuClicked(nType)
    }

    KAVMenu {
        id: advancedMenu
        objectName: "advancedMenu"
        model: lmSystemAdvancedMenu
        x: sideX(width, 4)
        y: 40
        onMenuClicked: advancedMenuClicked(nType)
    }

    // --- area kinds and layout templates --------------------------------------------------
    KAVMenu {
        id: rectClassPopup
        objectName: "rectClassPopup"
        x: sideX(width, 8)
        y: 40
        model: lmRectClass
        rowName: "rectClass"
        // kept short so that the whole list fits under the tool bar
        rowHeight: 32
        // a refused kind leaves the list open behind its message
        closeOnChoice: false
        onRowChosen: addAreaClicked(index)
    }

    LazyPopup {
        id: templatePopup
        objectName: "templatePopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: Theme.dialogMargin
        background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }
        contentItem: Loader {
            active: templatePopup.made
            // the layouts: one Tab stop, the arrows move the frame, Space or Enter takes the
            // framed layout as a click does
            sourceComponent: TileGrid {
                id: templates
                objectName: "templateGrid"
                readonly property int columns: 4
                implicitWidth: columns * cellWidth + 2 * frameGap
                implicitHeight: Math.ceil(count / columns) * cellHeight + 2 * frameGap
                cellWidth: 170
                cellHeight: 100
                interactive: false
                model: 14
                Component.onCompleted: templatePopup.firstFocus = templates
                onTileChosen: templateClicked(index)
                delegate: Rectangle {
                    objectName: "template" + index
                    width: 160; height: 90
                    color: Theme.field
                    border.color: tplArea.containsMouse ? Theme.accent : Theme.controlFrame
                    Image {
                        anchors.fill: parent
                        anchors.margins: 4
                        fillMode: Image.PreserveAspectFit
                        source: "qrc:/layout/" + index + ".png"
                    }
                    MouseArea { id: tplArea; anchors.fill: parent; hoverEnabled: true; onClicked: templates.choose(index) }
                }
            }
        }
    }

    // --- drawer of screens and programs -------------------------------------------------------
    Drawer {
        id: drawer
        objectName: "drawer"
        // the lists and buttons are made when it first opens
        property bool made: false
        // it takes the keys as it opens, on the current program, and gives them back on close
        focus: true
        property Item opener: null
        property var rowPick: null
        onAboutToShow: {
            made = true
            opener = mainWindow.activeFocusItem
        }
        // (unless the keys have moved since it began to open: into it, or into a popup)
        onOpened: {
            var now = mainWindow.activeFocusItem
            var untouched = now === null || now === opener || String(now).indexOf("PopupItem") >= 0
            var pick = rowPick ? rowPick(ledManager.programIndex) : null
            if (pick && untouched)
                pick.forceActiveFocus(Qt.TabFocusReason)
        }
        // The keys go back to the opener only from the drawer or from nowhere: a popup opened
        // while the drawer was still sliding out (the controller list at once) keeps them.
        onClosed: {
            var back = opener
            opener = null
            var now = mainWindow.activeFocusItem
            var left = mainWindow.bareFocus(now)
            for (var p = now; p && !left; p = p.parent)
                left = p === drawer.contentItem
            if (back && back.visible && back.enabled && left)
                back.forceActiveFocus(Qt.TabFocusReason)
        }
        width: Math.min(420, mainWindow.width * 0.45)
        height: mainWindow.height
        // from the side of the button that opens it: the right one in a mirrored window
        edge: mainWindow.rtl ? Qt.RightEdge : Qt.LeftEdge
        background: Rectangle { color: Theme.panel }

        // a button of the foot: its label is set smaller where the cell is too narrow
        component FootButton: Button {
            id: footButton
            contentItem: InkCentredText {
                text: footButton.text
                font: footButton.font
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.minimumFontSize
                color: footButton.enabled ? Theme.text : Theme.textDisabled
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
        Loader {
            anchors.fill: parent
            active: drawer.made
            sourceComponent: Item {
                Row {
                    id: screenRow
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
                    spacing: 6
                    KAVComboBox {
                        id: screenCombo
                        objectName: "screenCombo"
                        width: parent.width - screenMenuButton.width - 6
                        model: lmScreenList
                        textRole: "screenName"
                        currentIndex: ledManager.currentScreenIndex
                        onActivated: ledManager.currentScreenIndex = index
                    }
                    Button {
                        id: screenMenuButton
                        objectName: "screenMenuButton"
                        width: 40
                        text: "…"
                        onClicked: screenMenu.open()
                    }
                }
                KAVMenu {
                    id: screenMenu
                    objectName: "screenMenu"
                    y: screenRow.height + 8
                    x: rtl ? 8 : drawer.width - width - 8
                    model: [
                        { cap: qsTranslate("MainInterface", "setScreenProperties"), type: 0, show: true, enb: true },
                        { cap: qsTranslate("MainInterface", "ModifyScreenName"), type: 1, show: true, enb: true },
                        { cap: qsTranslate("MainInterface", "Delete"), type: 2, show: true, enb: true }
                    ]
                    onMenuClicked: {
                        if (nType === 0) { drawer.close(); pushSetting() }
                        else if (nType === 1) renamePopup.openWith(ledManager.allScreenName[ledManager.currentScreenIndex])
                        else showQuestionWithPara(qsTranslate("MainInterface", "DeleteScreen"), 18, String(ledManager.currentScreenIndex))
                    }
                }

                Flickable {
                    id: programFlick
                    anchors { left: parent.left; right: parent.right; top: screenRow.bottom; bottom: foot.top; margins: 8 }
                    clip: true
                    contentHeight: programList.height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                Column {
                    id: programList
                    objectName: "programList"
                    width: programFlick.width
                    // the highlighted row is the current program, wherever it was chosen
                    readonly property int currentIndex: ledManager.programIndex
                Repeater {
                    id: programRows
                    model: lmProgramList
                    Component.onCompleted: drawer.rowPick = function (i) {
                        var row = programRows.itemAt(i)
                        return row ? row.pick : null
                    }
                    delegate: Rectangle {
                        id: programRow
                        objectName: "programRow" + index
                        property alias pick: rowPick
                        width: programList.width
                        height: 44
                        color: programList.currentIndex === index ? Theme.selection : "transparent"
                        CheckBox {
                            id: chkBox
                            objectName: "programCheck" + index
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                            checked: model.chk
                            onToggled: {
                                ledManager.setProgramSelectedState(index, checked)
                                lmProgramList.setProperty(index, "chk", checked)
                            }
                        }
                        Text {
                            objectName: "programText" + index
                            anchors { left: chkBox.right; right: rowMenuButton.left; verticalCenter: parent.verticalCenter }
                            // inside the focus frame drawn over this box, clear of its lines
                            anchors.leftMargin: Theme.focusRingWidth + 4
                            anchors.rightMargin: Theme.focusRingWidth + 4
                            text: qsTranslate("MainInterface", "Program") + index + ":" + model.content
                            elide: Text.ElideRight
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                        }
                        MouseArea {
                            id: rowPick
                            objectName: "programPick" + index
                            anchors { left: chkBox.right; right: rowMenuButton.left; top: parent.top; bottom: parent.bottom }
                            function pick() {
                                ledManager.setShowProgramIndex(index)
                                if (ledManager.mainViewEdition === 2 && stack.currentItem && stack.currentItem.showProgramPage)
                                    stack.currentItem.showProgramPage()
                            }
                            onClicked: pick()
                            // the program is chosen by the keys too: Space or Enter
                            activeFocusOnTab: true
                            Keys.onPressed: {
                                if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                    event.accepted = true
                                    pick()
                                }
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: rowPick.activeFocus
                                color: "transparent"
                                radius: Theme.radius
                                border.width: Theme.focusRingWidth
                                border.color: Theme.focusRing
                            }
                        }
                        Button {
                            id: rowMenuButton
                            objectName: "programMenuButton" + index
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: 40
                            text: "…"
                            onClicked: { programMenu.row = index; programMenu.openAt(rowMenuButton) }
                        }
                    }
                }
                }
                }
                KAVMenu {
                    id: programMenu
                    objectName: "programMenu"
                    property int row: 0
                    x: rtl ? 8 : drawer.width - width - 8
                    // the menu opens at the row it belongs to
                    function openAt(button) {
                        var top = button.mapToItem(parent, 0, 0).y
                        y = Win.menuTop(top, button.height, implicitHeight, parent.height)
                        open()
                    }
                    model: [
                        { cap: qsTranslate("MainInterface", "Copy"), type: 0, show: true, enb: true },
                        { cap: qsTranslate("MainInterface", "Paste"), type: 1, show: true, enb: ledManager.programCanPaste },
                        { cap: qsTranslate("MainInterface", "MoveUp"), type: 2, show: true, enb: true },
                        { cap: qsTranslate("MainInterface", "MenuDown"), type: 3, show: true, enb: true },
                        { cap: qsTranslate("MainInterface", "Delete"), type: 4, show: true, enb: true }
                    ]
                    onMenuClicked: {
                        if (nType === 4) { ledManager.delProgram(row); return }
                        ledManager.programEdit(nType, row)
                        if (nType === 1 && row < lmProgramList.count)
                            lmProgramList.setProperty(row, "content", ledManager.getProgramContent(row))
                        else
                            initProgramList()
                    }
                }

                // two buttons a row: four in one row cut their labels in most languages
                Grid {
                    id: foot
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
                    columns: 2
                    spacing: 6
                    readonly property real cell: (width - spacing) / 2
                    FootButton { objectName: "footAdd"; width: foot.cell; text: qsTranslate("MainInterface", "addProgram"); onClicked: addMenu.open() }
                    FootButton { objectName: "footSave"; width: foot.cell; text: qsTranslate("MainInterface", "saveProgram"); onClicked: savePopup.openFresh() }
                    FootButton { objectName: "footOpen"; width: foot.cell; text: qsTranslate("MainInterface", "openProgram"); onClicked: ledManager.getSavedFile() }
                    FootButton {
                        objectName: "footLast"
                        width: foot.cell
                        text: ledManager.mainViewEdition === 2 ? qsTranslate("MainInterface", "setProgram") : qsTranslate("MainInterface", "Back")
                        onClicked: {
                            drawer.close()
                            if (ledManager.mainViewEdition === 2 && stack.currentItem && stack.currentItem.showProgramPage)
                                stack.currentItem.showProgramPage()
                        }
                    }
                }
                KAVMenu {
                    id: addMenu
                    objectName: "addMenu"
                    y: foot.y - height
                    x: 8
                    model: [
                        { cap: qsTranslate("MainInterface", "AddProgram"), type: 0, show: true, enb: true },
                        { cap: directLink() ? qsTranslate("MainInterface", "AddScreen") : qsTranslate("MainInterface", "AddScreenGroup"), type: 1, show: true, enb: true }
                    ]
                    onMenuClicked: {
                        if (nType === 0) ledManager.addProgram()
                        else { ledManager.addScreen(); showMsg(qsTranslate("MainInterface", "AddScreenSuccess")) }
                    }
                }
            }
        }
    }

    // --- the controller command popups ----------------------------------------------------------
    CommandCenter {
        id: commands
        objectName: "commandCenter"
        clients: lmClient
        onShowMessage: showMsg(text, title)
        onReadProgramAsked: showQuestion(commands.readBack.confirmText, 14)
        onReadSettingsStarted: bClickReadBack = true
        onWifiPasswordChanged: mainWindow.wifiPasswordChanged(result)
        onUpgradeAsked: showQuestion(question, 8)
    }

    // --- popups of the editing shell ------------------------------------------------------------
    ShellPopup {
        id: languagePopup
        objectName: "languagePopup"
        caption: qsTranslate("MainInterface", "Language")
        property int chosen: 0
        function openWithCurrent() { chosen = ledManager.languageIndex; open() }
        onAccepted: {
            ledManager.languageIndex = chosen
            close()
            if (ledManager.mainViewEdition === 2 && stack.get(0) && stack.get(0).updateUI)
                stack.get(0).updateUI()
        }
        // the keys: Up and Down move the choice, Enter takes it; the list scrolls with the
        // wheel where the window is too low for it
        body: ColumnLayout {
            id: languageList
            spacing: 2
            Component.onCompleted: languagePopup.firstFocus = Qt.binding(function () {
                return languageButtons.itemAt(languagePopup.chosen) })
            Repeater {
                id: languageButtons
                model: ledManager.languageShownNames()
                delegate: RadioButton {
                    id: languageButton
                    // one width for all: the buttons line up on the reading side
                    Layout.fillWidth: true
                    objectName: "language" + index
                    text: modelData
                    checked: languagePopup.chosen === index
                    onClicked: languagePopup.chosen = index
                    function step(by) {
                        var next = languageButtons.itemAt(index + by)
                        if (!next) return
                        languagePopup.chosen = index + by
                        next.forceActiveFocus(Qt.TabFocusReason)
                    }
                    Keys.onUpPressed: step(-1)
                    Keys.onDownPressed: step(1)
                    // the name keeps to the reading side (the right in a right-to-left language)
                    contentItem: Text {
                        leftPadding: languageButton.indicator && !languageButton.mirrored ? languageButton.indicator.width + languageButton.spacing : 0
                        rightPadding: languageButton.indicator && languageButton.mirrored ? languageButton.indicator.width + languageButton.spacing : 0
                        text: languageButton.text
                        font: languageButton.font
                        color: languageButton.palette.windowText
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    ShellPopup {
        id: savePopup
        objectName: "savePopup"
        caption: qsTranslate("MainInterface", "saveProgram")
        property string problem: ""
        // the name field of the body, set when it is made
        property Item nameField: null
        function openFresh() { make(); savePopup.nameField.text = ""; problem = ""; open() }
        onAccepted: {
            var why = Win.projectNameProblem(savePopup.nameField.text)
            if (why === "emptyName") return
            if (why !== "") { problem = qsTranslate("MainInterface", "projectNameInvalid"); return }
            ledManager.saveToFile(savePopup.nameField.text)
            close()
        }
        body: Column {
            Component.onCompleted: savePopup.nameField = nameField
            spacing: 8
            TextField {
                id: nameField
                objectName: "saveName"
                width: 360
                placeholderText: qsTranslate("MainInterface", "inputProjectName")
                onTextChanged: savePopup.problem = ""
            }
            Text {
                objectName: "saveProblem"
                width: 360
                visible: savePopup.problem !== ""
                wrapMode: Text.Wrap
                text: savePopup.problem
                color: Theme.danger
                font.pixelSize: Theme.smallFontSize
            }
        }
    }

    ShellPopup {
        id: openPopup
        objectName: "openPopup"
        caption: qsTranslate("MainInterface", "openProgram")
        okText: qsTranslate("MainInterface", "Open")
        property int chosen: -1
        onOpened: chosen = lmSavedFiles.count > 0 ? 0 : -1
        onAccepted: {
            if (chosen < 0 || chosen >= lmSavedFiles.count) return
            programListLaterOnOpen = true
            ledManager.openProjectFile(lmSavedFiles.get(chosen).val)
            programListLaterOnOpen = false
            close()
        }
        extraText: qsTranslate("MainInterface", "Delete")
        // the question names the project; Yes deletes it (deleteSavedProject)
        onExtra: {
            if (chosen < 0 || chosen >= lmSavedFiles.count) return
            var name = lmSavedFiles.get(chosen).val
            showQuestionWithPara(qsTranslate("MainInterface", "DeleteProjectNamed").arg(name), 40, name)
        }
        function deleteSavedProject(name) {
            for (var i = 0; i < lmSavedFiles.count; ++i) {
                if (lmSavedFiles.get(i).val !== name) continue
                ledManager.removeSavedProjectFile(name)
                lmSavedFiles.remove(i)
                chosen = Math.min(chosen, lmSavedFiles.count - 1)
                return
            }
        }
        // the popup's body takes the list's implicit size: a plain width and height would
        // leave it none, and the clipped list would show nothing
        body: ListView {
            id: savedList
            objectName: "savedFiles"
            implicitWidth: 360
            implicitHeight: 240
            clip: true
            model: lmSavedFiles
            // one stop: the arrows choose the project, Enter opens it
            activeFocusOnTab: count > 0
            Component.onCompleted: openPopup.firstFocus = savedList
            function step(by) {
                var to = Math.max(0, Math.min(count - 1, openPopup.chosen + by))
                openPopup.chosen = to
                positionViewAtIndex(to, ListView.Contain)
            }
            Keys.onUpPressed: step(-1)
            Keys.onDownPressed: step(1)
            delegate: Rectangle {
                objectName: "savedFile" + index
                width: 360
                height: 36
                color: openPopup.chosen === index ? Theme.selection : "transparent"
                border.width: openPopup.chosen === index && savedList.activeFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
                Text {
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    text: model.val
                    color: Theme.controlText
                    font.pixelSize: Theme.fontSize
                }
                MouseArea { anchors.fill: parent; onClicked: openPopup.chosen = index }
            }
        }
    }

    ShellPopup {
        id: renamePopup
        objectName: "renamePopup"
        caption: qsTranslate("MainInterface", "ModifyScreenName")
        // the name field of the body, set when it is made
        property Item renameField: null
        function openWith(name) { make(); renamePopup.renameField.text = name; open() }
        onAccepted: {
            if (renamePopup.renameField.text.trim() === "") return
            ledManager.currentScreenName = renamePopup.renameField.text.trim()
            close()
        }
        body: TextField {
            id: renameField
            objectName: "renameField"
            width: 360
            Component.onCompleted: renamePopup.renameField = renameField
        }
    }

    SendProgressPopup { id: progressPopup; objectName: "progressPopup"; parent: WindowOverlay.overlay }

    // a send to listed controllers: their statuses while it runs, then the results
    SendWatch {
        id: sendWatch
        objectName: "sendWatch"
        parent: WindowOverlay.overlay
        clients: lmClient
        followsCommands: !commands.fineAdjust.opened
        onFinished: late ? showWhenFree(summary, title) : showMsg(summary, title)
        // what waited for the watch to close follows it
        onClosed: Qt.callLater(showHeldForWatch)
    }

    // the test scan of the menu's "Test" row; the settings page has its own
    TestScanPopup { id: testScanPopup; objectName: "menuTestScanPopup"; parent: WindowOverlay.overlay; opensOnRequest: stack.depth === 1 }

    // --- popups of the controller list and the direct-mode password ---------------------------
    ClientChooser {
        id: clientChooser
        objectName: "clientChooser"
        parent: WindowOverlay.overlay
        clients: lmClient
        onMessage: showMsg(text)
        onQuestion: showQuestionWithPara(text, type, para)
        onOperationChosen: runChooserOperation(op)
        onSendStarted: sendWatch.start(targets, skipped)
        onUpgradeStarted: {
            sendWatch.startUpgrade(targets, skipped)
            ledManager.selectFileByDialog(8, file)
        }
        onCloudPopupWanted: cloudPopupFromList(name, listed)
        onServiceCodeWanted: commands.service.openKind(3, [], num)
    }

    Connections {
        target: commands.service
        function onPasswordEntryAllowed(num) { clientChooser.enterPassword(num) }
    }

    DirectPasswordPopup {
        id: directPasswordPopup
        objectName: "directPasswordPopup"
        parent: WindowOverlay.overlay
        onMessage: showMsg(text)
        onHistoryWanted: pwdUsagePopup.open()
        onCloudPassword: cloudPasswordGiven(pwd)
    }

    PasswordUsagePopup {
        id: pwdUsagePopup
        objectName: "pwdUsagePopup"
        parent: WindowOverlay.overlay
        onPicked: if (directPasswordPopup.opened) { directPasswordPopup.fill(pwd); close() }
        onDealerCodeWanted: dealerPopup.openFresh()
        onHotspotHistoryWanted: pwdHistoryPopup.openFresh()
    }

    PasswordHistoryPopup {
        id: pwdHistoryPopup
        objectName: "pwdHistoryPopup"
        parent: WindowOverlay.overlay
        onPicked: if (directPasswordPopup.opened) { directPasswordPopup.fill(pwd); close() }
    }

    DealerCodePopup {
        id: dealerPopup
        objectName: "dealerPopup"
        parent: WindowOverlay.overlay
        onMessage: showMsg(text)
    }

    KAVColorPicker {
        id: colorPicker
        objectName: "colorPicker"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        onSelectedColorChanged: writeColour(colorPickerType, curColor)
    }

    LazyPopup {
        id: cropPopup
        objectName: "cropPopup"
        parent: WindowOverlay.overlay
        // the cropper of the content, set when it is made
        property Item cropper: null
        x: 0; y: 0
        width: mainWindow.width
        height: mainWindow.height
        modal: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        contentItem: Loader {
            active: cropPopup.made
            sourceComponent: KAVImageIntercept {
                id: cropper
                objectName: "cropper"
                Component.onCompleted: cropPopup.cropper = cropper
                onOk: { cropPopup.close(); ledManager.imageIntercepted(para) }
            }
        }
    }

    Background { id: bkEditor; objectName: "bkEditor"; parent: WindowOverlay.overlay; anchors.centerIn: parent }

    ResourceImagesSelector { id: picturePicker; objectName: "picturePicker"; parent: WindowOverlay.overlay; anchors.centerIn: parent }

    KAVModelSelector { id: modelSelector; objectName: "modelSelector" }

    FontDownload { id: fontDownload; objectName: "fontDownload" }

    // --- the cloud popups -------------------------------------------------------------------------
    // The login opens whenever the link reports "not connected" in cloud mode; a successful
    // login closes it and asks for the account's devices.
    PopCloudLogin { id: popCloudLogin; onServerAddressAsked: popCloudServerIP.open() }

    PopCloudServerIP { id: popCloudServerIP }

    PopCloudNewController { id: popCloudNewController }

    PopCloudPwd { id: popCloudPwd }

    // --- the account page, the screen group of a cloud device, the cloud answers shown --------
    PopAccount { id: popAccount }

    PopScreenGroup { id: popScreenGroup }
}
