import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.calendar 1.0
import "qrc:/"
import "qrc:/Pickers.js" as Pickers

// Picks a day: month arrows and lists above a month grid; "OK" hands back the date.
// From the keyboard the grid is one stop: the arrows move the day (across months), Page Up and
// Page Down the month, Enter hands the date back.
Rectangle {
    id: root
    // wide enough for the longest month name beside the year
    width: Math.max(300, 2 * 32 + 3 * Theme.smallSpacing + 2 * Theme.spacing + monthWidth + yearWidth)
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

    // the day grid: the stop that takes the keys when the picker opens
    property alias dayGrid: dayStop
    readonly property real yearWidth: 96
    readonly property real monthWidth: {
        var widest = 0
        for (var i = 0; i < arrMouth.length; ++i)
            widest = Math.max(widest, monthMetrics.advanceWidth(arrMouth[i]))
        return Math.ceil(widest) + 56
    }
    FontMetrics { id: monthMetrics; font: monthList.font }

    function accept() {
        dateSelected(showType, Pickers.dateText(showYear, showMonth, showDay))
    }
    function stepDay(delta) {
        var d = Pickers.stepDay(showYear, showMonth, showDay, delta)
        showYear = d.year
        showMonth = d.month
        showDay = d.day
    }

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

            ButtonItem {
                objectName: "datePrevMonth"
                width: 32; height: 32
                anchors.verticalCenter: parent.verticalCenter
                iconSource: "qrc:/icon/ML.png"
                iconSize: 24
                showFrame: 0
                onUserClicked: root.stepMonth(-1)
            }
            KAVComboBox {
                id: monthList
                objectName: "dateMonthList"
                width: parent.width - 64 - 3 * parent.spacing - yearList.width
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                model: root.arrMouth
                currentIndex: root.showMonth - 1
                onActivated: root.showMonthOf(root.showYear, index + 1)
            }
            KAVComboBox {
                id: yearList
                objectName: "dateYearList"
                width: root.yearWidth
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
            ButtonItem {
                objectName: "dateNextMonth"
                width: 32; height: 32
                anchors.verticalCenter: parent.verticalCenter
                iconSource: "qrc:/icon/MR.png"
                iconSize: 24
                showFrame: 0
                onUserClicked: root.stepMonth(1)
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

        // the month's days, one stop for the keys (the grid itself takes no focus)
        Item {
            id: dayStop
            objectName: "dateGrid"
            width: parent.width
            height: 6 * 34
            activeFocusOnTab: true
            Keys.onShortcutOverride: event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            Keys.onPressed: {
                var back = dayStop.LayoutMirroring.enabled ? 1 : -1
                switch (event.key) {
                case Qt.Key_Left: root.stepDay(back); break
                case Qt.Key_Right: root.stepDay(-back); break
                case Qt.Key_Up: root.stepDay(-7); break
                case Qt.Key_Down: root.stepDay(7); break
                case Qt.Key_PageUp: root.stepMonth(-1); break
                case Qt.Key_PageDown: root.stepMonth(1); break
                case Qt.Key_Return:
                case Qt.Key_Enter:
                case Qt.Key_Space: root.accept(); break
                default: return
                }
                event.accepted = true
            }
            MonthGrid {
                id: grid
                objectName: "dateMonthGrid"
                anchors.fill: parent
                // the days are one stop, the item around them: the grid's own stop would take
                // the keys and show nothing. The grid makes itself a stop with no focus policy,
                // and its activeFocusOnTab is out of this import's reach: a policy with Tab,
                // then one without, takes the stop away.
                Component.onCompleted: {
                    focusPolicy = Qt.TabFocus
                    focusPolicy = Qt.NoFocus
                }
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
                    // the keys' day is framed while the grid has them, outside its green face,
                    // where the frame stands out from the picker's own face
                    Rectangle {
                        objectName: "dayFocusRing"
                        anchors.fill: parent
                        anchors.margins: -(Theme.focusRingWidth + Theme.focusRingGap)
                        z: 1
                        visible: parent.current && dayStop.activeFocus
                        color: "transparent"
                        radius: Theme.controlFrameRadius + Theme.focusRingWidth + Theme.focusRingGap
                        border.width: Theme.focusRingWidth
                        border.color: Theme.focusRing
                    }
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
        }

        Button {
            id: okButton
            objectName: "dateOk"
            width: parent.width
            height: 40
            text: qsTr("OK")
            background: Rectangle {
                color: okButton.pressed ? Theme.controlPressed : Theme.controlBackground
                border.color: okButton.visualFocus ? Theme.focusRing : Theme.controlFrame
                border.width: okButton.visualFocus ? Theme.focusRingWidth : 1
                radius: Theme.controlFrameRadius
            }
            contentItem: Text {
                text: okButton.text
                color: okButton.enabled ? Theme.controlText : Theme.controlDisabledText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Theme.fontSize
            }
            onClicked: root.accept()
        }
    }
}
