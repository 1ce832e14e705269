import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The lunar calendar panel: font, size (stored as the size itself) and colour.
Flow {
    id: root
    width: parent ? parent.width : 600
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
        model: Lists.clockFontSizes(299)
        currentIndex: Lists.clockSizeIndex(ledManager.infoFontSize)
        onSelected: ledManager.infoFontSize = selectedIndex + 8
    }
    ColourSwatch {
        objectName: "textColour"
        color: ledManager.infoColor
        onUserClicked: ledManager.showColorPicker(0, ledManager.infoColor)
    }
}
