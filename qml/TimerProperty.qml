import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists
import "qrc:/Editor.js" as Editor
import tool.kav.windowoverlay 1.0

// The timer panel. Unit names are stored joined by "-", so a name holding "-" or "," would
// split into other names: such a name is refused and the field shows the kept one again.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    readonly property var unitKeys: [qsTr("Day"), qsTr("Hour"), qsTr("Minute"), qsTr("Second")]

    function flags() {
        var f = ledManager.timerShowUnit
        return f.length === 4 ? f : "1111"
    }
    function setFlag(i, on) {
        var f = flags().split("")
        f[i] = on ? "1" : "0"
        ledManager.timerShowUnit = f.join("")
    }
    function unitNames() {
        var n = ledManager.timerUnitCaption.split("-")
        while (n.length < 4)
            n.push("")
        return n.slice(0, 4)
    }
    function nameAccepted(text) {
        return text.indexOf("-") < 0 && text.indexOf(",") < 0
    }
    // The pickers open on the target the timer has.
    function openDate() {
        var p = Editor.numberParts(ledManager.timerTargetDate, "-", 3, [2020, 1, 1])
        datePicker.showYear = p[0]
        datePicker.showMonth = p[1]
        datePicker.showDay = p[2]
        datePopup.open()
    }
    function openTime() {
        var p = Editor.numberParts(ledManager.timerTargetTime, ":", 3, [0, 0, 0])
        timePicker.showHour = p[0]
        timePicker.showMinute = p[1]
        timePicker.showSecond = p[2]
        timePopup.open()
    }
    function setUnitName(i, field) {
        var names = unitNames()
        if (!nameAccepted(field.text)) {
            field.text = names[i]
            return
        }
        names[i] = field.text
        ledManager.timerUnitCaption = names.join("-")
    }

    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "timerType"
            width: 220
            model: [qsTr("Sequential"), qsTr("Countdown")]
            currentIndex: ledManager.timerType
            onSelected: ledManager.timerType = selectedIndex
        }
        KAVFontCombox {
            objectName: "font"
            width: 200
            currentIndex: ledManager.infoFontIndex
            onSelected: ledManager.infoFontIndex = index
        }
        PropertyItem {
            objectName: "fontSize"
            width: 200
            text: qsTr("FontSize")
            model: Lists.clockFontSizes(599)
            currentIndex: Lists.clockSizeIndex(ledManager.infoFontSize)
            onSelected: ledManager.infoFontSize = selectedIndex + 8
        }
        ColourSwatch {
            objectName: "textColour"
            color: ledManager.infoColor
            onUserClicked: ledManager.showColorPicker(0, ledManager.infoColor)
        }
        PropertyItem {
            objectName: "lines"
            width: 220
            model: [qsTr("SingleLine"), qsTr("MuiltLine")]
            currentIndex: ledManager.timerMultiLine ? 1 : 0
            onSelected: ledManager.timerMultiLine = selectedIndex === 1
        }
        PropertyItem {
            objectName: "xAlign"
            width: 220
            model: [qsTr("AlignLeft"), qsTr("AlignHCenter"), qsTr("AlignRight")]
            currentIndex: ledManager.infoXAlign
            onSelected: ledManager.infoXAlign = selectedIndex
        }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        ButtonItem {
            objectName: "targetDate"
            width: 220
            text: qsTr("targetDate") + " " + ledManager.timerTargetDate
            onUserClicked: root.openDate()
        }
        ButtonItem {
            objectName: "targetTime"
            width: 220
            text: qsTr("targetTime") + " " + ledManager.timerTargetTime
            onUserClicked: root.openTime()
        }
        PropertyItem {
            objectName: "firstUnitHold"
            visible: ledManager.timerType === 0
            width: 220
            text: qsTr("firstUnitHold")
            model: Lists.range(1, 9)
            currentIndex: Math.max(0, ledManager.timerFirstUnitHold - 1)
            onSelected: ledManager.timerFirstUnitHold = selectedIndex + 1
        }
        KAVSwitch {
            objectName: "accumulation"
            text: qsTr("timeAccumulation")
            checked: ledManager.timerAccmulation
            onToggled: ledManager.timerAccmulation = checked
        }
    }
    KAVTextInput {
        objectName: "title"
        x: LayoutMirroring.enabled ? root.width - width : 0
        width: Math.min(root.width, 500)
        caption: qsTr("timerCaption")
        text: ledManager.infoContent
        onEndEdit: ledManager.infoContent = text
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        Repeater {
            model: 4
            Row {
                spacing: Theme.smallSpacing
                CheckBox {
                    id: unitBox
                    objectName: "unitShown" + index
                    text: root.unitKeys[index]
                    checked: root.flags().charAt(index) === "1"
                    onToggled: root.setFlag(index, checked)
                    // the manager may keep a flag on: show what it kept
                    Connections {
                        target: ledManager
                        function onTimerShowUnitChanged() { unitBox.checked = root.flags().charAt(index) === "1" }
                    }
                }
                KAVTextInput {
                    id: unitName
                    objectName: "unitName" + index
                    width: 90
                    text: root.unitNames()[index]
                    onEditingFinished: root.setUnitName(index, unitName)
                }
            }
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
                datePopup.close()
                ledManager.timerTargetDate = date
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
                timePopup.close()
                ledManager.timerTargetTime = time
            }
        }
    }
}
