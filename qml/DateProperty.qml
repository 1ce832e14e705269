import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The date and time panel. Switching off date, week and time all three gives the item its
// default fields back rather than an empty clock.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    readonly property var dateFormats: ["YYYY年MM月DD日", "YYYY-MM-DD", "YYYY.MM.DD", "YYYY/MM/DD",
        "YY年MM月DD日", "YY/MM/DD", "YY-MM-DD", "YY.MM.DD", "MM/DD/YY", "MM-DD-YY", "MM.DD.YY",
        "DD/MM/YY", "DD-MM-YY", "DD.MM.YY"]
    readonly property var weekFormats: ["星期", "Mon"]
    readonly property var timeFormats: ["HH时mm分ss秒", "HH时mm分", "HH:mm:ss", "HH:mm"]
    // the three switches line up, as wide as the longest name needs ("Wochentag")
    readonly property real switchWidth: Math.max(150, showDate.implicitWidth, showWeek.implicitWidth,
                                                 showTime.implicitWidth)

    function afterSwitch() {
        if (!ledManager.infoShowDate && !ledManager.infoShowWeek && !ledManager.infoShowTime)
            ledManager.resetDateFormat()
    }

    component Swatch: ColourSwatch {
        property int code: 0
        property string colour: ""
        color: colour
        onUserClicked: ledManager.showColorPicker(code, colour)
    }

    Flow {
        width: root.width
        spacing: Theme.spacing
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
        PropertyItem {
            objectName: "lines"
            width: 220
            model: [qsTr("SingleLine"), qsTr("MuiltLine")]
            currentIndex: ledManager.infoDateMultiLine ? 1 : 0
            onSelected: ledManager.infoDateMultiLine = selectedIndex === 1
        }
    }
    Row {
        width: root.width
        spacing: Theme.spacing
        KAVTextInput {
            objectName: "staticText"
            width: 300
            caption: qsTr("StaticText")
            text: ledManager.infoDateStaticText
            onEndEdit: ledManager.infoDateStaticText = text
        }
        Swatch { objectName: "staticColour"; code: 13; colour: ledManager.infoDateStaticTextColor }
    }
    Row {
        width: root.width
        spacing: Theme.spacing
        KAVSwitch {
            id: showDate
            objectName: "showDate"
            width: root.switchWidth
            text: qsTr("Date")
            checked: ledManager.infoShowDate
            onToggled: { ledManager.infoShowDate = checked; root.afterSwitch() }
        }
        PropertyItem {
            objectName: "dateFormat"
            width: 260
            model: root.dateFormats
            currentIndex: ledManager.infoFormatDate
            onSelected: ledManager.infoFormatDate = selectedIndex
        }
        Swatch { objectName: "dateColour"; code: 5; colour: ledManager.infoDateColor }
    }
    Row {
        width: root.width
        spacing: Theme.spacing
        KAVSwitch {
            id: showWeek
            objectName: "showWeek"
            width: root.switchWidth
            text: qsTr("Week")
            checked: ledManager.infoShowWeek
            onToggled: { ledManager.infoShowWeek = checked; root.afterSwitch() }
        }
        PropertyItem {
            objectName: "weekFormat"
            width: 260
            model: root.weekFormats
            currentIndex: ledManager.infoFormatWeek
            onSelected: ledManager.infoFormatWeek = selectedIndex
        }
        Swatch { objectName: "weekColour"; code: 6; colour: ledManager.infoWeekColor }
    }
    Row {
        width: root.width
        spacing: Theme.spacing
        KAVSwitch {
            id: showTime
            objectName: "showTime"
            width: root.switchWidth
            text: qsTr("Time")
            checked: ledManager.infoShowTime
            onToggled: { ledManager.infoShowTime = checked; root.afterSwitch() }
        }
        PropertyItem {
            objectName: "timeFormat"
            width: 260
            model: root.timeFormats
            currentIndex: ledManager.infoFormatTime
            onSelected: ledManager.infoFormatTime = selectedIndex
        }
        Swatch { objectName: "timeColour"; code: 7; colour: ledManager.infoTimeColor }
    }
    Row {
        width: root.width
        spacing: Theme.spacing
        KAVSwitch {
            objectName: "moveLeft"
            text: qsTr("MoveLeft")
            checked: ledManager.infoDateIsMoveLeft
            onToggled: ledManager.infoDateIsMoveLeft = checked
        }
        PropertyItem {
            objectName: "moveSpeed"
            width: 200
            text: qsTr("Speed")
            model: Lists.range(1, 49)
            currentIndex: ledManager.infoDateMoveLeftSpeed
            onSelected: ledManager.infoDateMoveLeftSpeed = selectedIndex
        }
    }
}
