import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The dial clock panel: marks, hands, the static text and the date and week lines.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    readonly property var markStyles: [qsTr("Dot"), qsTr("Scale"), qsTr("Digit"), qsTr("Roman numeral")]
    readonly property var dateStyles: [qsTr("Do not show"), "MM-DD", "DD/MM", "MM月DD日", "YY-MM-DD",
        "YY.MM.DD", "DD/MM/YY", "YY年MM月DD日", "YYYY年MM月DD日"]
    readonly property var weekStyles: [qsTr("Do not show"), "星期", "Mon"]

    component Swatch: ColourSwatch {
        property int code: 0
        property string colour: ""
        color: colour
        onUserClicked: ledManager.showColorPicker(code, colour)
    }

    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "style369"
            width: 300
            text: qsTr("3,6,9,12 style")
            model: root.markStyles
            currentIndex: ledManager.infoDial369Style
            onSelected: ledManager.infoDial369Style = selectedIndex
        }
        PropertyItem {
            objectName: "size369"
            width: 120
            model: Lists.range(0, 49)
            currentIndex: ledManager.infoDial369Size
            onSelected: ledManager.infoDial369Size = selectedIndex
        }
        Swatch { objectName: "colour369"; code: 9; colour: ledManager.infoDial369Color }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "styleOther"
            width: 300
            text: qsTr("Other style")
            model: root.markStyles
            currentIndex: ledManager.infoDialOtherStyle
            onSelected: ledManager.infoDialOtherStyle = selectedIndex
        }
        PropertyItem {
            objectName: "sizeOther"
            width: 120
            model: Lists.range(0, 49)
            currentIndex: ledManager.infoDialOtherSize
            onSelected: ledManager.infoDialOtherSize = selectedIndex
        }
        Swatch { objectName: "colourOther"; code: 10; colour: ledManager.infoDialOtherColor }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        Text { text: qsTr("HourColor"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText; height: Theme.fieldSwatchSize; verticalAlignment: Text.AlignVCenter }
        Swatch { objectName: "hourColour"; code: 2; colour: ledManager.infoHourColor }
        Text { text: qsTr("MinuteColor"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText; height: Theme.fieldSwatchSize; verticalAlignment: Text.AlignVCenter }
        Swatch { objectName: "minuteColour"; code: 3; colour: ledManager.infoMinuteColor }
        Text { text: qsTr("SecondColor"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText; height: Theme.fieldSwatchSize; verticalAlignment: Text.AlignVCenter }
        Swatch { objectName: "secondColour"; code: 4; colour: ledManager.infoSecondColor }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        KAVTextInput {
            objectName: "staticText"
            width: 260
            caption: qsTr("StaticText")
            text: ledManager.infoContent
            onEndEdit: ledManager.infoContent = text
        }
        KAVFontCombox {
            objectName: "font"
            width: 180
            currentIndex: ledManager.infoFontIndex
            onSelected: ledManager.infoFontIndex = index
        }
        PropertyItem {
            objectName: "fontSize"
            width: 120
            model: Lists.clockFontSizes(299)
            currentIndex: Lists.clockSizeIndex(ledManager.infoFontSize)
            onSelected: ledManager.infoFontSize = selectedIndex + 8
        }
        Swatch { objectName: "textColour"; code: 0; colour: ledManager.infoColor }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "dateStyle"
            width: 300
            text: qsTr("Date")
            model: root.dateStyles
            currentIndex: ledManager.infoDialDateStyle
            onSelected: ledManager.infoDialDateStyle = selectedIndex
        }
        KAVFontCombox {
            objectName: "dateFont"
            width: 180
            currentIndex: ledManager.infoDialDateFontIndex
            onSelected: ledManager.infoDialDateFontIndex = index
        }
        PropertyItem {
            objectName: "dateSize"
            width: 120
            model: Lists.clockFontSizes(299)
            currentIndex: Lists.clockSizeIndex(ledManager.infoDialDateFontSize)
            onSelected: ledManager.infoDialDateFontSize = selectedIndex + 8
        }
        Swatch { objectName: "dateColour"; code: 11; colour: ledManager.infoDialDateColor }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "weekStyle"
            width: 300
            text: qsTr("Week")
            model: root.weekStyles
            currentIndex: ledManager.infoDialWeekStyle
            onSelected: ledManager.infoDialWeekStyle = selectedIndex
        }
        KAVFontCombox {
            objectName: "weekFont"
            width: 180
            currentIndex: ledManager.infoDialWeekFontIndex
            onSelected: ledManager.infoDialWeekFontIndex = index
        }
        PropertyItem {
            objectName: "weekSize"
            width: 120
            model: Lists.clockFontSizes(299)
            currentIndex: Lists.clockSizeIndex(ledManager.infoDialWeekFontSize)
            onSelected: ledManager.infoDialWeekFontSize = selectedIndex + 8
        }
        Swatch { objectName: "weekColour"; code: 12; colour: ledManager.infoDialWeekColor }
    }
}
