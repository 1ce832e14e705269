import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Pickers.js" as Pickers

// The program's message box: a message, up to three buttons and an optional countdown.
Popup {
    id: root
    modal: true
    anchors.centerIn: parent
    closePolicy: Popup.NoAutoClose
    padding: 0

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

    // seconds still to count down (0: none running) and the length of one second
    property int countdown: 0
    property int tickInterval: 1000
    property string countdownCap: ""

    signal ok(int type)
    signal yes(int type)
    signal no(int type)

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
        width: message.width + 2 * Theme.dialogMargin
        spacing: Theme.spacing
        topPadding: Theme.dialogMargin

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
            objectName: "dlgDontPrompt"
            x: Theme.dialogMargin
            visible: root.chkVisible
            text: qsTr("Don't prompt again")
            checked: root.chkDonotPromptAgainState
            onToggled: root.chkDonotPromptAgainState = checked
        }
        Item {
            id: buttonRow
            width: body.width
            height: Theme.dialogButtonRowHeight
            readonly property int shown: 1 + (root.showNo ? 1 : 0) + (root.showCancel ? 1 : 0)

            Repeater {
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
                    width: buttonRow.width / buttonRow.shown
                    height: buttonRow.height
                    x: Qt.application.layoutDirection === Qt.RightToLeft ? buttonRow.width - width * (slot + 1)
                                                                         : width * slot
                    enabled: index === 0 ? root.countdown === 0 : (root.countdown === 0 || root.bCanClose)
                    text: index === 0 ? (root.countdown > 0 ? String(root.countdown) : root.strYesCap)
                                      : index === 1 ? root.strNoCap : qsTr("Close")
                    background: Rectangle {
                        color: button.pressed ? Theme.controlPressed : Theme.controlBackground
                        border.color: Theme.controlFrame
                        border.width: 1
                        radius: Theme.controlFrameRadius
                    }
                    contentItem: Text {
                        text: button.text
                        color: button.enabled ? Theme.controlText : Theme.controlDisabledText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Theme.fontSize
                    }
                    onClicked: {
                        root.close()
                        if (index === 0) {
                            if (root.showNo)
                                root.yes(root.msgType)
                            else
                                root.ok(root.msgType)
                        } else if (index === 1) {
                            root.no(root.msgType)
                        }
                    }
                }
            }
        }
    }
}
