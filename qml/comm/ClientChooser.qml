import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl
import tool.kav.windowoverlay 1.0

// The controller list and chooser: the controllers of the local network, the program's
// server or the cloud with their state, the search, adding and deleting controllers, their
// passwords, and the operation the list was opened for (0 sends, others are commands).
LazyPopup {
    id: root
    // rows {num, name, ip, mac, card, ver, para, ol, cardPwd, savedPwd, chk, status, screen, payment}
    property ListModel clients: ListModel {}
    property int operation: 0
    readonly property int mode: ledManager.communicationMode
    readonly property bool staticList: mode === 1 && ledManager.lanMode === 1
    property bool searching: false
    readonly property bool cloud: mode === 3
    // the operation to open the list with once the cloud login succeeded (-1 the list alone)
    property int afterLogin: -1
    // the firmware file the controllers chosen for operation 7 are upgraded with
    property string upgradeFile: ""
    property alias addPopup: addPopup
    property alias changePwdPopup: changePwd
    property alias networkPwdPopup: networkPwd

    signal message(string text)
    signal question(string text, int type, string para)
    // a command operation was chosen for the selection now set with setClientNum
    signal operationChosen(int op)
    // a send begins: the controllers it goes to ({num, name}) and the ticked ones left out
    // ({num, name, why})
    signal sendStarted(var targets, var skipped)
    // an upgrade with file begins: the controllers it goes to and those left out, as for a send
    signal upgradeStarted(var targets, var skipped, string file)
    // a popup of the cloud account: "newController" with the numbers listed
    signal cloudPopupWanted(string name, var listed)
    // the service code is asked before a password is taken for that controller
    signal serviceCodeWanted(string num)

    modal: true
    parent: WindowOverlay.overlay
    anchors.centerIn: parent
    width: 760
    height: 520
    padding: Theme.dialogMargin
    // closed through its buttons, which end the search; Enter is OK (where the list was opened
    // for an operation), Escape Cancel
    closePolicy: Popup.NoAutoClose
    onEnterPressed: if (operation >= 0) accept()
    onEscapePressed: finish()
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

    // the controllers of the last choice, each {num, name}
    property var chosen: []
    // the ticked rows the last choice left out, each {num, name, why}: every command on that
    // choice gives each of them its line too
    property var skipped: []

    function openFor(op) {
        // a new operation: what the rows said belongs to the one before
        if (op >= 0)
            for (var i = 0; i < clients.count; ++i)
                clients.setProperty(i, "status", "")
        operation = op
        if (cloud) showCloudGroups()
        open()
        if (mode === 1 && ledManager.lanMode === 0 && clients.count === 0)
            search()
    }
    function search() {
        searching = true
        ledManager.findNetworkController(true)
        searchEnd.restart()
    }
    function finish() {
        searching = false
        close()
        ledManager.findNetworkController(false)
    }

    // --- the list ---------------------------------------------------------------------------
    function rowOf(num) {
        for (var i = 0; i < clients.count; ++i)
            if (clients.get(i).num === num)
                return i
        return -1
    }
    function rows() {
        var out = []
        for (var i = 0; i < clients.count; ++i)
            out.push(clients.get(i))
        return out
    }
    function ensureRow(num) {
        var i = rowOf(num)
        if (i >= 0)
            return i
        clients.append({ num: num, name: num, ip: "", mac: "", card: "", ver: "", para: "", ol: 0,
                         cardPwd: "", savedPwd: "", chk: true, status: "",
                         screen: cloud ? ledManager.cloudCardUsedScreenIndex(num) : Math.max(0, ledManager.currentScreenIndex),
                         payment: false })
        if (ledManager.showClientByGroup)
            sortByGroup()
        return rowOf(num)
    }
    function refreshCaption() { ledManager.refreshBtnCaption(Ctl.onlineCount(rows()), clients.count) }
    function setStatus(nums, text) {
        for (var k = 0; k < nums.length; ++k) {
            var i = rowOf(nums[k])
            if (i >= 0) clients.setProperty(i, "status", text)
        }
    }
    // The grouped view keeps the rows of one screen group together, in group order.
    function sortByGroup() {
        for (var i = 1; i < clients.count; ++i) {
            var j = i
            while (j > 0 && clients.get(j - 1).screen > clients.get(j).screen) {
                clients.move(j, j - 1, 1)
                --j
            }
        }
    }
    function groupName(i) {
        var names = ledManager.allScreenName
        return i >= 0 && i < names.length ? names[i] : ""
    }

    // What a controller says of its screen, in words ("  192×64 Full colour Scan:16"), or
    // nothing when it says nothing.
    function paraWords(para) {
        var p = Ctl.screenPara(para)
        if (p === null)
            return ""
        return "  " + p.width + "×" + p.height + " "
                + (p.full ? qsTranslate("Setting", "AllColor") : qsTranslate("Setting", "SingleDoubleColor"))
                + " " + qsTranslate("Setting", "Scan:") + p.scan
    }

    // --- the cloud account's devices ------------------------------------------------------------
    // Each device shows the screen group the account files it under.
    function showCloudGroups() {
        for (var i = 0; i < clients.count; ++i)
            clients.setProperty(i, "screen", ledManager.cloudCardUsedScreenIndex(clients.get(i).num))
        if (ledManager.showClientByGroup) sortByGroup()
    }
    function tickedNumbers() {
        var out = []
        for (var i = 0; i < clients.count; ++i)
            if (clients.get(i).chk) out.push(clients.get(i).num)
        return out
    }
    // Asks the server which of the ticked devices are on line; each is off line until it answers.
    function cloudRefresh() {
        var nums = tickedNumbers()
        if (nums.length === 0) { message(qsTr("TickControllersFirst")); return }
        ledManager.setClientNum(nums.join(","))
        ledManager.cloud_Refresh()
    }
    // Leaving the account: its devices leave the list, and the login comes back.
    function cloudLogOut() {
        finish()
        clients.clear()
        refreshCaption()
        ledManager.cloud_Operate(2, "")
    }
    function cloudAdd() {
        var listed = []
        for (var i = 0; i < clients.count; ++i) listed.push(clients.get(i).num)
        cloudPopupWanted("newController", listed)
    }
    function setGroup(row, index) {
        clients.setProperty(row, "screen", index)
        ledManager.setCloudCardUsedScreenIndex(clients.get(row).num, index)
    }

    // --- what the rows offer ------------------------------------------------------------------
    function confirmDelete(num) { question(qsTr("DeleteController") + " " + num, 17, num) }
    function resetPassword(num) { ledManager.resetControllerNetworkPassword(num, "") }
    function showPassword(num) {
        var i = rowOf(num)
        if (i < 0 || ledManager.networkNeedSecondaryValidation) return
        var pwd = clients.get(i).savedPwd
        message(pwd === "" ? qsTr("Please input a password") : pwd)
    }
    function passwordLinkClicked(row) {
        var r = clients.get(row)
        if (Ctl.passwordLink(mode, r.cardPwd, r.savedPwd) === "set") changePwd.openFor(r.num)
        else serviceCodeWanted(r.num)
    }
    // The service code was right: the password dialog for that controller.
    function enterPassword(num) { networkPwd.openFor(num) }
    function passwordTaken(nums, pwd) {
        var all = nums.length === 0
        for (var i = 0; i < clients.count; ++i) {
            var r = clients.get(i)
            if (all ? r.savedPwd !== "" : nums.indexOf(r.num) < 0) continue
            ledManager.setNetworkCardPwdToIni(r.num, pwd)
            clients.setProperty(i, "savedPwd", pwd)
            clients.setProperty(i, "status", pwd !== r.cardPwd ? qsTr("Password error") : "")
        }
    }

    // --- the operation --------------------------------------------------------------------------
    // the reasons skipReason gives, for the translation tools
    readonly property var skipReasons: [QT_TR_NOOP("ControllerOffline"), QT_TR_NOOP("Please set the password"),
                                        QT_TR_NOOP("Please input a password"), QT_TR_NOOP("Password error")]
    // The ticked rows left out, each {num, name, why} with the reason in words.
    function skippedRows() {
        var out = Ctl.skippedRows(rows(), mode)
        for (var i = 0; i < out.length; ++i)
            out[i].why = qsTr(out[i].reason)
        return out
    }
    function accept() {
        var all = rows()
        var sel = Ctl.selection(all, mode, operation === 0)
        var skipped = skippedRows()
        if (sel.nums.length === 0) {
            // say why the ticked controllers cannot take it
            var text = qsTr("NoClientToSend")
            for (var s = 0; s < skipped.length; ++s)
                text += "\n" + Ctl.rowLabel(skipped[s].num, skipped[s].name) + ": " + skipped[s].why
            message(text)
            return
        }
        // the network settings are one controller's own (its address): one at a time
        if (operation === 15 && sel.nums.length > 1) {
            message(qsTr("tickOneController"))
            return
        }
        finish()
        var targets = []
        for (var i = 0; i < all.length; ++i)
            if (sel.nums.indexOf(all[i].num) >= 0) targets.push({ num: all[i].num, name: Ctl.shownName(mode, all[i]) })
        chosen = targets
        root.skipped = skipped
        if (operation === 0) {
            setStatus(sel.nums, qsTr("generateDataing"))
            sendStarted(targets, skipped)
            ledManager.setClientNum(sel.text)
            ledManager.sendData()
            return
        }
        if (operation === 7) {
            ledManager.setClientNum(sel.text)
            upgradeStarted(targets, skipped, upgradeFile)
            return
        }
        ledManager.setClientNum(sel.text)
        operationChosen(operation)
    }

    Timer { id: searchEnd; interval: 5000; onTriggered: root.searching = false }

    Connections {
        target: ledManager
        function onClientSearched(num, name, mac, ip) {
            var i = root.ensureRow(num)
            root.clients.setProperty(i, "name", name)
            root.clients.setProperty(i, "mac", mac)
            root.clients.setProperty(i, "ip", ip)
            root.refreshCaption()
        }
        function onClientStateChanged(num, ip, cardName, para, olState, cardNum, cardVer, cardPwd, savedPwd, isLast) {
            var i = root.ensureRow(num)
            root.clients.setProperty(i, "ol", olState)
            // an off-line tick carries the number alone
            if (ip !== "" || cardName !== "" || para !== "") {
                if (ip !== "") root.clients.setProperty(i, "ip", ip)
                if (cardName !== "") root.clients.setProperty(i, "name", cardName)
                if (para !== "") root.clients.setProperty(i, "para", para)
                if (cardNum !== "") root.clients.setProperty(i, "card", cardNum)
                if (cardVer !== "") root.clients.setProperty(i, "ver", cardVer)
                root.clients.setProperty(i, "cardPwd", cardPwd)
                root.clients.setProperty(i, "savedPwd", savedPwd)
            }
            root.refreshCaption()
        }
        function onClientReport(num, card, ver) {
            var i = root.rowOf(num)
            if (i < 0) return
            root.clients.setProperty(i, "card", card)
            root.clients.setProperty(i, "ver", ver)
        }
        function onSendByNetStateChanged(num, status, ol) {
            var i = root.rowOf(num)
            if (i < 0) return
            root.clients.setProperty(i, "status", status)
            if (ol > 0) root.clients.setProperty(i, "ol", ol)
        }
        function onLanModeChanged() {
            root.clients.clear()
            ledManager.refreshBtnCaption(0, 0)
        }
        function onShowClientByGroupChanged(on) { if (on) root.sortByGroup() }
        function onCloudOLStateChanged(num, ol) {
            var i = root.rowOf(num)
            if (i < 0) return
            root.clients.setProperty(i, "ol", ol ? 1 : 0)
            root.refreshCaption()
        }
        // the devices whose service must be paid for are marked, and the operator told once
        function onClientPaymentIsRequired(ids) {
            var nums = String(ids).split(",")
            for (var i = 0; i < root.clients.count; ++i)
                root.clients.setProperty(i, "payment", nums.indexOf(root.clients.get(i).num) >= 0)
            root.message(qsTr("paymentMessage"))
        }
        // a successful login shows the account's devices
        function onCloudOperate(type, para) {
            if (type !== 0 || !root.cloud) return
            var op = root.afterLogin
            root.afterLogin = -1
            if (!root.opened) root.openFor(op)
        }
    }

    AddControllerPopup {
        id: addPopup
        objectName: "addControllerPopup"
        parent: WindowOverlay.overlay
        onMessage: root.message(text)
    }
    NetworkChangePwdPopup {
        id: changePwd
        objectName: "networkChangePwdPopup"
        parent: WindowOverlay.overlay
        onMessage: root.message(text)
    }
    NetworkPwdPopup {
        id: networkPwd
        objectName: "networkPwdPopup"
        parent: WindowOverlay.overlay
        onMessage: root.message(text)
        onTaken: root.passwordTaken(nums, pwd)
    }

    contentItem: Loader {
        active: root.made
        sourceComponent: Item {
            // right-to-left languages mirror the list as they do the window
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true
            Text {
                id: title
                objectName: "clientTitle"
                anchors { left: parent.left; right: cloudWait.visible ? cloudWait.left : parent.right; top: parent.top }
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: (root.operation === 0 ? qsTr("SelectControllerToSend")
                       : root.operation > 0 ? qsTr("SelectController") : qsTr("ControllerList"))
                      + "    " + ledManager.btnFindCaption
                color: Theme.controlText
                font.pixelSize: Theme.titleFontSize
            }
            // the list lies over the window's own sign of an unanswered request: it shows one too
            Text {
                id: cloudWait
                objectName: "clientCloudWaiting"
                visible: root.cloud && ledManager.cloudWaiting
                anchors { right: parent.right; verticalCenter: title.verticalCenter }
                // whom it waits for and how long at most, beside a title kept readable: in two
                // lines where one is too short
                width: Math.min(implicitWidth, parent.width * 0.6)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: ledManager.cloudWaitText
                color: Theme.controlText
                font.pixelSize: Theme.smallFontSize
            }
            Row {
                id: head
                anchors { left: parent.left; top: title.bottom; topMargin: 8 }
                spacing: 8
                // While it searches it says so and a press adds nothing; it keeps the keys
                // (a control made unusable would drop them where no one sees them).
                Button {
                    id: searchButton
                    objectName: "clientSearch"
                    visible: root.mode === 1 && !root.staticList
                    text: root.searching ? qsTr("Searching") : qsTr("Search")
                    onClicked: if (!root.searching) root.search()
                }
                Button {
                    id: addButton
                    objectName: "clientAdd"
                    visible: root.staticList
                    text: qsTr("AddController")
                    onClicked: {
                        var listed = []
                        for (var i = 0; i < root.clients.count; ++i) listed.push(root.clients.get(i).num)
                        addPopup.openFresh(listed)
                    }
                }
                Button {
                    id: pwdButton
                    objectName: "clientInputPwd"
                    visible: root.mode === 1
                    text: qsTr("Please input a password")
                    onClicked: networkPwd.openFor("")
                }
                Button {
                    objectName: "clientCloudRefresh"
                    visible: root.cloud
                    text: qsTr("Refresh")
                    onClicked: root.cloudRefresh()
                }
                Button {
                    objectName: "clientCloudAdd"
                    visible: root.cloud
                    text: qsTr("AddController")
                    onClicked: root.cloudAdd()
                }
                Button {
                    objectName: "clientCloudPassword"
                    visible: root.cloud
                    text: qsTranslate("LEDManager", "ModifyPwd")
                    onClicked: root.cloudPopupWanted("password", [])
                }
                Button {
                    objectName: "clientCloudLogout"
                    visible: root.cloud
                    text: qsTr("LogOut")
                    onClicked: root.cloudLogOut()
                }
                Switch {
                    id: groupSwitch
                    objectName: "clientByGroup"
                    text: qsTr("ShowByGroup")
                    checked: ledManager.showClientByGroup
                    onToggled: ledManager.setShowClientByGroup(checked)
                }
            }

            ListView {
                id: list
                objectName: "clientList"
                anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: foot.top; topMargin: 8; bottomMargin: 8 }
                clip: true
                model: root.clients
                section.property: ledManager.showClientByGroup ? "screen" : ""
                section.delegate: Text {
                    width: list.width
                    text: root.groupName(Number(section))
                    color: Theme.accent
                    font.pixelSize: Theme.fontSize
                    font.bold: true
                }
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: row
                    objectName: "clientRow" + index
                    width: list.width
                    height: 56
                    color: index % 2 ? Theme.listRowAlternate : "transparent"
                    readonly property string link: Ctl.passwordLink(root.mode, model.cardPwd, model.savedPwd)
                    readonly property int screenIndex: model.screen
                    CheckBox {
                        id: tick
                        objectName: "clientCheck" + index
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        checked: model.chk
                        onToggled: root.clients.setProperty(index, "chk", checked)
                    }
                    Rectangle {
                        id: dot
                        objectName: "clientOnline" + index
                        anchors { left: tick.right; verticalCenter: parent.verticalCenter }
                        width: 12; height: 12; radius: 6
                        // on line blue, off line grey
                        color: model.ol > 0 ? Theme.accent : Theme.textDisabled
                    }
                    Column {
                        anchors { left: dot.right; leftMargin: 8; right: tools.left; verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "clientText" + index
                            width: parent.width
                            // the reading side of the row (right in a right-to-left language)
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            // a cloud device's registered number is its number again
                            text: model.num + (model.name !== model.num ? "  " + model.name : "") + "  " + model.ip
                                  + (model.card !== "" ? "  " + model.card + " " + model.ver : "")
                                  + root.paraWords(model.para)
                            color: model.ol > 0 ? Theme.controlText : Theme.textDim
                            font.pixelSize: Theme.fontSize
                        }
                        Row {
                            width: parent.width
                            spacing: 12
                            Text {
                                objectName: "clientStatus" + index
                                text: model.status
                                color: Theme.textDim
                                font.pixelSize: Theme.smallFontSize
                            }
                            Text {
                                objectName: "clientPayment" + index
                                visible: model.payment === true
                                text: qsTr("paymentRequired")
                                color: Theme.danger
                                font.pixelSize: Theme.smallFontSize
                                font.bold: true
                            }
                            LinkText {
                                objectName: "clientPwdLink" + index
                                visible: row.link !== ""
                                text: row.link === "set" ? qsTr("Please set the password")
                                      : row.link === "input" ? qsTr("Please input a password") : qsTr("Password error")
                                color: Theme.danger
                                font.pixelSize: Theme.smallFontSize
                                font.underline: true
                                onUserClicked: root.passwordLinkClicked(index)
                            }
                        }
                    }
                    Row {
                        id: tools
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        spacing: 4
                        KAVComboBox {
                            objectName: "clientScreen" + index
                            // the group a device is sent from; in cloud mode the account's filing
                            visible: (root.operation === 0 || root.cloud) && ledManager.allScreenName.length > 1
                            width: visible ? 120 : 0
                            model: ledManager.allScreenName
                            currentIndex: row.screenIndex
                            onActivated: root.setGroup(row.rowIndex(), index)
                        }
                        Button {
                            objectName: "clientReset" + index
                            visible: root.mode === 1
                            enabled: model.ol > 0 && model.status !== qsTr("generateDataing")
                            text: qsTr("Reset password")
                            onClicked: root.resetPassword(model.num)
                        }
                        Button {
                            objectName: "clientShowPwd" + index
                            visible: root.mode === 1
                            enabled: !ledManager.networkNeedSecondaryValidation
                            text: qsTr("Show password")
                            onClicked: root.showPassword(model.num)
                        }
                        Button {
                            objectName: "clientDelete" + index
                            visible: root.staticList || root.mode === 3
                            text: qsTranslate("MainInterface", "Delete")
                            onClicked: root.confirmDelete(model.num)
                        }
                    }
                    function rowIndex() { return index }
                }
            }

            Row {
                id: foot
                anchors { right: parent.right; bottom: parent.bottom }
                spacing: 8
                Button {
                    objectName: "clientOk"
                    visible: root.operation >= 0
                    text: root.operation === 0 ? qsTr("Send") : qsTranslate("MainInterface", "OK")
                    onClicked: root.accept()
                }
                Button {
                    objectName: "clientCancel"
                    text: qsTranslate("MainInterface", "Cancel")
                    onClicked: root.finish()
                }
            }
        }
    }
}
