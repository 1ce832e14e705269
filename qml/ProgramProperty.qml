import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Editor.js" as Editor
import tool.kav.windowoverlay 1.0

// The program panel: step through the programs, the program's border, its play mode with
// the mode's parameter, and its background on full-colour screens. Every edit goes to the
// program at once; the panel re-reads when the program announces a change.
Flickable {
    id: root
    property int screenHeight: 0
    signal exchangeProgram()

    property string beginDate: ""
    property string endDate: ""
    property string beginTime: ""
    property string endTime: ""
    property string weekSel: "1111111"

    contentHeight: column.height
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    function getWeekDayString(i) {
        return [qsTr("Mon"), qsTr("Tue"), qsTr("Wed"), qsTr("Thu"), qsTr("Fri"), qsTr("Sat"), qsTr("Sun")][i]
    }
    function changePlayPara() {
        ledManager.programPlayModePara = Editor.timerPara(beginDate, endDate, beginTime, endTime, weekSel)
    }
    function reread() {
        var para = ledManager.programPlayModePara
        if (ledManager.programPlayMode === 1) {
            var f = Editor.timerFields(para)
            if (f !== null) {
                beginDate = f[0]; endDate = f[1]; beginTime = f[2]; endTime = f[3]; weekSel = f[4]
            }
        } else if (ledManager.programPlayMode === 2) {
            lengthField.text = para === "" ? "60" : para
        }
    }
    function openDate(type) {
        var p = Editor.numberParts(type === 0 ? beginDate : endDate, "-", 3, [2020, 1, 1])
        datePicker.showYear = p[0]
        datePicker.showMonth = p[1]
        datePicker.showDay = p[2]
        datePicker.showType = type
        datePopup.open()
    }
    function openTime(type) {
        var p = Editor.numberParts(type === 0 ? beginTime : endTime, ":", 3, [0, 0, 0])
        timePicker.showHour = p[0]
        timePicker.showMinute = p[1]
        timePicker.showSecond = p[2]
        timePicker.showType = type
        timePopup.open()
    }

    Component.onCompleted: reread()
    Connections {
        target: ledManager
        function onProgramPlayModeParaChanged() { root.reread() }
        function onProgramPlayModeChanged() { root.reread() }
    }

    Column {
        id: column
        // beside the scroll bar, which stands on the reading side's far edge
        x: LayoutMirroring.enabled ? root.width - width : 0
        width: root.width - 12
        spacing: 5

        Row {
            width: column.width
            spacing: Theme.spacing
            height: Theme.inputHeight
            ButtonItem {
                objectName: "prevProgram"
                width: 120
                text: qsTr("PrevProgram")
                onUserClicked: { ledManager.showNextProgram(false); root.exchangeProgram() }
            }
            Text {
                objectName: "programStep"
                anchors.verticalCenter: parent.verticalCenter
                width: 80
                horizontalAlignment: Text.AlignHCenter
                text: ledManager.programIndex + "/" + ledManager.programCount
                color: Theme.controlText
                font.pixelSize: Theme.inputFontSize
            }
            ButtonItem {
                objectName: "nextProgram"
                width: 120
                text: qsTr("NextProgram")
                onUserClicked: { ledManager.showNextProgram(true); root.exchangeProgram() }
            }
        }

        LaceProperty {
            objectName: "programLace"
            width: column.width
            showFlag: 1
            parentHeight: root.screenHeight
            text: qsTr("ProgramLace:")
            onLaceParaChanged: { ledManager.programLacePara = para; root.exchangeProgram() }
        }

        PropertyItem {
            id: playMode
            objectName: "playMode"
            width: column.width
            text: qsTr("PlayMode") + ":"
            model: [qsTr("OrderPlay"), qsTr("TimerPlay"), qsTr("FixedLength")]
            currentIndex: ledManager.programPlayMode
            onSelected: ledManager.programPlayMode = selectedIndex
        }

        Column {
            objectName: "timerBox"
            visible: playMode.currentIndex === 1
            width: column.width
            height: 280
            spacing: 4
            Repeater {
                model: [
                    { key: "beginDate", cap: qsTr("beginDate"), kind: "date", type: 0 },
                    { key: "endDate", cap: qsTr("endDate"), kind: "date", type: 1 },
                    { key: "beginTime", cap: qsTr("beginTime"), kind: "time", type: 0 },
                    { key: "endTime", cap: qsTr("endTime"), kind: "time", type: 1 }
                ]
                Item {
                    width: column.width
                    height: 36
                    Text {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.cap + ":"
                        color: Theme.controlText
                        font.pixelSize: Theme.inputFontSize
                    }
                    LinkText {
                        objectName: modelData.key + "Text"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: root[modelData.key]
                        color: Theme.accentPressed
                        font.pixelSize: Theme.inputFontSize
                        onUserClicked: modelData.kind === "date" ? root.openDate(modelData.type)
                                                                 : root.openTime(modelData.type)
                    }
                }
            }
            Grid {
                columns: 4
                rows: 2
                spacing: 4
                Repeater {
                    model: 7
                    CheckBox {
                        objectName: "weekDay" + index
                        text: root.getWeekDayString(index)
                        checked: root.weekSel.charAt(index) === "1"
                        onClicked: {
                            root.weekSel = Editor.weekWith(root.weekSel, index, checked)
                            root.changePlayPara()
                        }
                    }
                }
            }
        }

        Item {
            objectName: "lengthRow"
            visible: playMode.currentIndex === 2
            width: column.width
            height: 40
            Text {
                id: lengthCaption
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("TimeLen") + ":"
                color: Theme.controlText
                font.pixelSize: Theme.inputFontSize
            }
            KAVTextInput {
                id: lengthField
                objectName: "lengthField"
                anchors.left: lengthCaption.right
                anchors.leftMargin: Theme.spacing
                anchors.right: secondCaption.left
                anchors.rightMargin: Theme.spacing
                anchors.verticalCenter: parent.verticalCenter
                width: 100
                showFrame: 0
                bShowUnderLine: false
                inputMethod: Qt.ImhDigitsOnly
                onEndEdit: {
                    if (Editor.lengthSendable(text))
                        ledManager.programPlayModePara = text
                }
            }
            Text {
                id: secondCaption
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Second")
                color: Theme.controlText
                font.pixelSize: Theme.inputFontSize
            }
        }

        BackgroundProperty {
            objectName: "programBackground"
            visible: ledManager.colorType === 1
            width: column.width
            bkType: 1
            onBackgroundParaChanged: { ledManager.programBKPara = para; root.exchangeProgram() }
        }
    }

    // both take the keys when they open and give them back to their button
    LazyPopup {
        id: datePopup
        objectName: "datePopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 10; color: Theme.controlBackground }
        firstFocus: datePicker.dayGrid
        // as large as the picker, so that it is centred and drawn on the popup's face
        contentWidth: datePicker.width
        contentHeight: datePicker.height
        KAVDatePicker {
            id: datePicker
            objectName: "datePicker"
            onDateSelected: {
                if (type === 0)
                    root.beginDate = date
                else
                    root.endDate = date
                datePopup.close()
                root.changePlayPara()
            }
        }
    }
    LazyPopup {
        id: timePopup
        objectName: "timePopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 10; color: Theme.controlBackground }
        firstFocus: timePicker.firstWheel
        contentWidth: timePicker.width
        contentHeight: timePicker.height
        onEnterPressed: timePicker.accept()
        KAVTimePicker {
            id: timePicker
            objectName: "timePicker"
            enabledSecond: true
            onTimeSelected: {
                if (type === 0)
                    root.beginTime = time
                else
                    root.endTime = time
                timePopup.close()
                root.changePlayPara()
            }
        }
    }
}
