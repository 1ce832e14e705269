import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.calendar 1.0
import "qrc:/"
import "qrc:/Pickers.js" as Pickers

// Picks a day: month arrows and lists above a month grid; "OK" hands back the date.
Rectangle {
    id: root
    width: 300
    height: column.implicitHeight + 2 * Theme.spacing
    color: Theme.controlBackground
    border.color: Theme.controlFrame
    border.width: 1
    radius: Theme.controlFrameRadius

    property int showYear: 2019
    property int showMonth: 7
    property int showDay: 10
    property int showType: 0
    property var arrMouth: [qsTr("January"), qsTr("February"), qsTr("March"), qsTr("April"),
        qsTr("May"), qsTr("June"), qsTr("July"), qsTr("August"), qsTr("September"),
        qsTr("October"), qsTr("November"), qsTr("December")]

    signal dateSelected(int type, string date)

    // The day shown and handed back: never one the month does not have.
    readonly property int validDay: Pickers.clampDay(showYear, showMonth, showDay)

    // The operator changed the month or the year: the day follows into the new month.
    function showMonthOf(year, month) {
        showYear = year
        showMonth = month
        showDay = Pickers.clampDay(year, month, showDay)
    }
    function stepMonth(delta) {
        var m = Pickers.stepMonth(showYear, showMonth, delta)
        showMonthOf(m.year, m.month)
    }

    Column {
        id: column
        x: Theme.spacing
        y: Theme.spacing
        width: root.width - 2 * Theme.spacing
        spacing: Theme.smallSpacing

        Row {
            width: parent.width
            height: 36
            spacing: Theme.smallSpacing

            Image {
                objectName: "datePrevMonth"
                width: 32; height: 32
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/icon/ML.png"
                fillMode: Image.PreserveAspectFit
                MouseArea { anchors.fill: parent; onClicked: root.stepMonth(-1) }
            }
            ComboBox {
                id: monthList
                objectName: "dateMonthList"
                width: (parent.width - 64 - 3 * parent.spacing) * 0.55
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                model: root.arrMouth
                currentIndex: root.showMonth - 1
                onActivated: root.showMonthOf(root.showYear, index + 1)
            }
            ComboBox {
                id: yearList
                objectName: "dateYearList"
                width: (parent.width - 64 - 3 * parent.spacing) * 0.45
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                model: {
                    var years = []
                    for (var y = Pickers.firstYear; y <= Pickers.lastYear; ++y)
                        years.push(String(y))
                    return years
                }
                currentIndex: root.showYear - Pickers.firstYear
                onActivated: root.showMonthOf(index + Pickers.firstYear, root.showMonth)
            }
            Image {
                objectName: "dateNextMonth"
                width: 32; height: 32
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/icon/MR.png"
                fillMode: Image.PreserveAspectFit
                MouseArea { anchors.fill: parent; onClicked: root.stepMonth(1) }
            }
        }

        DayOfWeekRow {
            width: parent.width
            locale: Qt.locale("en_US")
            delegate: Text {
                text: model.shortName
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.controlText
                font.pixelSize: Theme.smallFontSize
            }
        }

        MonthGrid {
            id: grid
            objectName: "dateGrid"
            width: parent.width
            height: 6 * 34
            locale: Qt.locale("en_US")
            month: root.showMonth - 1
            year: root.showYear
            delegate: Rectangle {
                readonly property bool inMonth: model.month === grid.month
                readonly property bool current: inMonth && model.day === root.validDay
                objectName: inMonth ? "dateDay" + model.day : ""
                // days of the neighbouring months are not shown and not taken
                opacity: inMonth ? 1 : 0
                radius: Theme.controlFrameRadius
                color: current ? Theme.pickerSelected : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: model.day
                    color: parent.current ? Theme.pickerSelectedText : Theme.controlText
                    font.pixelSize: Theme.fontSize
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: parent.inMonth
                    onClicked: root.showDay = model.day
                }
            }
        }

        Button {
            id: okButton
            objectName: "dateOk"
            width: parent.width
            height: 40
            text: qsTr("OK")
            background: Rectangle {
                color: okButton.pressed ? Theme.controlPressed : Theme.controlBackground
                border.color: Theme.controlFrame
                border.width: 1
                radius: Theme.controlFrameRadius
            }
            contentItem: Text {
                text: okButton.text
                color: okButton.enabled ? Theme.controlText : Theme.controlDisabledText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Theme.fontSize
            }
            onClicked: root.dateSelected(root.showType,
                                         Pickers.dateText(root.showYear, root.showMonth, root.showDay))
        }
    }
}
