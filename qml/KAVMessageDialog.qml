import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "qrc:/"
import "qrc:/Pickers.js" as Pickers

// The program's message box: a message, up to three buttons and an optional countdown.
Popup {
    id: root
    modal: true
    anchors.centerIn: parent
    // Escape is answered below, so that it gives the cancel answer instead of a bare close
    closePolicy: Popup.NoAutoClose
    padding: 0
    focus: true
    // The popup sizes its body to this; a Column's own implicit width leaves out the margins its
    // children sit at, which let a one-line message run past the frame.
    implicitWidth: message.width + 2 * Theme.dialogMargin

    property string msg
    property string titleCap: ""
    property int msgType: 0
    property string para: ""
    property bool showNo: false
    property bool showCancel: false
    property string strYesCap: qsTr("OK")
    property string strNoCap: qsTr("No")
    property int parentWidth: 0
    property bool bCanClose: false
    property bool chkVisible: false
    property bool chkDonotPromptAgainState: false
    // the button that has the keys when the dialog opens (0 the first, 1 No, 2 Close): a
    // question whose Yes deletes or overwrites starts on the answer that changes nothing
    property int defaultButton: 0

    // seconds still to count down (0: none running) and the length of one second
    property int countdown: 0
    property int tickInterval: 1000
    property string countdownCap: ""

    signal ok(int type)
    signal yes(int type)
    signal no(int type)

    // A click or key meant for what was there before never answers a message the operator has
    // not seen: input waits until the message, as it stands, has been drawn and shown this long.
    // The program's window sets it through "messageInputGraceMs" when the one who clicks is no
    // person (a test).
    property int inputGraceMs: typeof messageInputGraceMs === "number" ? messageInputGraceMs : 300
    property bool inputArmed: false
    property bool awaitingFrame: false
    function disarm() {
        // without a pause input is taken at once
        if (inputGraceMs <= 0) {
            inputArmed = true
            return
        }
        inputArmed = false
        awaitingFrame = true
        armFallback.restart()
    }
    onMsgChanged: if (opened || visible) disarm()
    Connections {
        target: root.awaitingFrame && root.contentItem ? root.contentItem.Window.window : null
        function onFrameSwapped() {
            root.awaitingFrame = false
            armFallback.stop()
            armTimer.interval = root.inputGraceMs
            armTimer.restart()
        }
    }
    Timer { id: armTimer; onTriggered: root.inputArmed = true }
    // a window that draws nothing (hidden) takes input after a while all the same
    Timer { id: armFallback; interval: 2000; onTriggered: { root.awaitingFrame = false; root.inputArmed = true } }

    onShowNoChanged: strYesCap = showNo ? qsTr("Yes") : qsTr("OK")

    function reset() {
        titleCap = ""
        para = ""
        showNo = false
        showCancel = false
        msgType = 0
        ticker.stop()
        countdown = 0
        strYesCap = qsTr("OK")
        strNoCap = qsTr("No")
        chkVisible = false
        chkDonotPromptAgainState = false
        defaultButton = 0
    }

    function startTimer(count, cap, canClose) {
        countdownCap = cap === undefined ? "" : cap
        bCanClose = canClose === undefined ? false : canClose
        countdown = Math.max(0, count)
        if (countdown > 0)
            ticker.restart()
        else
            finishCountdown()
    }
    function finishCountdown() {
        ticker.stop()
        countdown = 0
        strYesCap = countdownCap !== "" ? countdownCap : qsTr("OK")
        if (opened)
            focusDefault()
    }

    // The buttons by their place: 0 the first (OK or Yes), 1 No, 2 Close.
    function buttonAt(index) { return buttons.itemAt(index) }
    function usable(b) { return b !== null && b.visible && b.enabled }
    // A click or a key on a button: taken once the message has been seen.
    function press(index) {
        if (!inputArmed)
            return false
        return answer(index)
    }
    // Presses a button as a click does; false when it is hidden or waits for the countdown.
    function answer(index) {
        var b = buttonAt(index)
        if (!usable(b))
            return false
        close()
        if (index === 0) {
            if (showNo)
                yes(msgType)
            else
                ok(msgType)
        } else if (index === 1) {
            no(msgType)
        }
        return true
    }
    // Escape: Close where it is shown, else No, else OK.
    function cancelIndex() { return showCancel ? 2 : (showNo ? 1 : 0) }
    // Tab and Backtab go round the dialog's own controls, never to the window behind it.
    function focusChain() {
        var out = []
        if (dontPrompt.visible)
            out.push(dontPrompt)
        var order = Qt.application.layoutDirection === Qt.RightToLeft ? [2, 1, 0] : [0, 1, 2]
        for (var i = 0; i < order.length; ++i) {
            var b = buttonAt(order[i])
            if (usable(b))
                out.push(b)
        }
        return out
    }
    function moveFocus(step) {
        var chain = focusChain()
        if (chain.length === 0)
            return
        var at = -1
        for (var i = 0; i < chain.length; ++i)
            if (chain[i].activeFocus)
                at = i
        var next = at < 0 ? (step > 0 ? 0 : chain.length - 1) : (at + step + chain.length) % chain.length
        chain[next].forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    // The default answer has the focus when the dialog opens (and after a countdown).
    function focusDefault() {
        var b = buttonAt(defaultButton)
        if (!usable(b))
            b = buttonAt(0)
        if (!usable(b))
            b = buttonAt(cancelIndex())
        if (usable(b))
            b.forceActiveFocus(Qt.OtherFocusReason)
        else
            body.forceActiveFocus()
    }
    onOpened: focusDefault()

    // The focus goes back to the control that had it when the dialog opened, shown again where
    // it showed (the dialog's own return would leave a button focused without its ring).
    property Item focusBefore: null
    property bool focusBeforeShown: false
    onAboutToShow: {
        disarm()
        var w = parent ? parent.Window : null
        var now = w && w.window ? w.activeFocusItem : null
        var inside = false
        for (var p = now; p; p = p.parent)
            if (p === root.contentItem || p === root.background)
                inside = true
        // a message that follows another keeps the first one's opener
        if (inside)
            return
        focusBefore = now
        focusBeforeShown = now !== null && now.visualFocus !== false
    }
    onClosed: {
        var back = focusBefore
        focusBefore = null
        if (!back || !back.Window.window)
            return
        for (var p = back; p; p = p.parent)
            if (!p.visible || !p.enabled)
                return
        var now = back.Window.activeFocusItem
        // another popup has the keys since
        for (var q = now; q; q = q.parent)
            if (q === Overlay.overlay)
                return
        back.forceActiveFocus(focusBeforeShown ? Qt.TabFocusReason : Qt.OtherFocusReason)
        if (focusBeforeShown && back.focusReason !== undefined)
            back.focusReason = Qt.TabFocusReason
    }

    Timer {
        id: ticker
        interval: root.tickInterval
        repeat: true
        onTriggered: {
            root.countdown -= 1
            if (root.countdown <= 0)
                root.finishCountdown()
        }
    }

    background: Rectangle {
        color: Theme.controlBackground
        border.color: Theme.controlFrame
        border.width: 1
        radius: Theme.controlFrameRadius
    }

    contentItem: Column {
        id: body
        spacing: Theme.spacing
        topPadding: Theme.dialogMargin
        bottomPadding: Theme.dialogMargin
        focus: true

        // Keys not taken by the focused control: Enter presses the focused button (the
        // default one unless the operator moved), Escape gives the cancel answer.
        Keys.onPressed: {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                var index = 0
                for (var i = 0; i < 3; ++i)
                    if (root.buttonAt(i) && root.buttonAt(i).activeFocus)
                        index = i
                root.press(index)
                event.accepted = true
            } else if (event.key === Qt.Key_Escape) {
                root.press(root.cancelIndex())
                event.accepted = true
            } else if (event.key === Qt.Key_Tab) {
                root.moveFocus(1)
                event.accepted = true
            } else if (event.key === Qt.Key_Backtab) {
                root.moveFocus(-1)
                event.accepted = true
            }
        }

        Text {
            objectName: "dlgTitle"
            visible: root.titleCap !== ""
            width: message.width
            x: Theme.dialogMargin
            text: root.titleCap
            color: Theme.dialogTitle
            font.bold: true
            font.pixelSize: Theme.dialogTitleFontSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            id: message
            objectName: "dlgMessage"
            x: Theme.dialogMargin
            width: Pickers.messageWidth(measure.advanceWidth, root.parentWidth)
            text: root.msg
            color: Theme.controlText
            font.pixelSize: Theme.dialogMessageFontSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            TextMetrics { id: measure; font: message.font; text: root.msg }
        }
        CheckBox {
            id: dontPrompt
            objectName: "dlgDontPrompt"
            x: Theme.dialogMargin
            visible: root.chkVisible
            text: qsTr("Don't prompt again")
            checked: root.chkDonotPromptAgainState
            onToggled: root.chkDonotPromptAgainState = checked
            Keys.onTabPressed: root.moveFocus(1)
            Keys.onBacktabPressed: root.moveFocus(-1)
        }
        // the buttons stay inside the dialog's frame, a margin from it
        Item {
            id: buttonRow
            x: Theme.dialogMargin
            width: body.width - 2 * Theme.dialogMargin
            height: Theme.dialogButtonRowHeight
            readonly property int shown: 1 + (root.showNo ? 1 : 0) + (root.showCancel ? 1 : 0)

            Repeater {
                id: buttons
                model: [
                    { name: "dlgFirst", show: true },
                    { name: "dlgSecond", show: root.showNo },
                    { name: "dlgClose", show: root.showCancel }
                ]
                Button {
                    id: button
                    objectName: modelData.name
                    visible: modelData.show
                    // the shown buttons share the row equally, in order (from the right in a
                    // right-to-left language)
                    readonly property int slot: index === 0 ? 0 : index === 1 ? 1 : (root.showNo ? 2 : 1)
                    readonly property real step: (buttonRow.width + Theme.spacing) / buttonRow.shown
                    width: step - Theme.spacing
                    height: buttonRow.height
                    x: Qt.application.layoutDirection === Qt.RightToLeft ? buttonRow.width - width - step * slot
                                                                         : step * slot
                    enabled: index === 0 ? root.countdown === 0 : (root.countdown === 0 || root.bCanClose)
                    text: index === 0 ? (root.countdown > 0 ? String(root.countdown) : root.strYesCap)
                                      : index === 1 ? root.strNoCap : qsTr("Close")
                    background: Rectangle {
                        color: button.pressed ? Theme.controlPressed : Theme.controlBackground
                        border.color: button.activeFocus ? Theme.focusRing : Theme.controlFrame
                        border.width: button.activeFocus ? Theme.focusRingWidth : 1
                        radius: Theme.controlFrameRadius
                    }
                    contentItem: Text {
                        text: button.text
                        color: button.enabled ? Theme.controlText : Theme.controlDisabledText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Theme.fontSize
                    }
                    onClicked: root.press(index)
                    // a focused control moves the focus itself; keep it inside the dialog
                    Keys.onTabPressed: root.moveFocus(1)
                    Keys.onBacktabPressed: root.moveFocus(-1)
                }
            }
        }
    }
}
