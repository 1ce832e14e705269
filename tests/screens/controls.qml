import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Every shared control in its states, in one window: inputs and lists on the left, the
// date and time pickers and the resize frame in the middle, the crop view on the right;
// the menu, the message dialog with its countdown and the colour picker (a full-colour
// screen, a caption area, one user colour) open over the lower half.
ApplicationWindow {
    id: win
    width: 1280
    height: 1000
    visible: true
    color: "#f3f4f6"
    title: "controls"

    Component.onCompleted: {
        ledManager.colorType = 1
        ledManager.addRect(0)
        ledManager.addUserColor("#123456")
        picker.open()
        message.open()
        message.startTimer(180, qsTranslate("KAVMessageDialog", "Close"), false)
        menu.open()
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }

    Column {
        x: 16; y: 16; width: 400; spacing: 10
        Row { spacing: 10
            ButtonItem { width: 120; height: 36; text: "Enabled" }
            ButtonItem { width: 120; height: 36; text: "Disabled"; enabled: false }
            KAVToolButton { width: 32; height: 32; source: "qrc:/icon/add.png"; tipMsg: "Add" }
        }
        Row { spacing: 16
            KAVSwitch { checked: true }
            KAVSwitch { checked: false }
            KAVSwitch { checked: true; enabled: false }
        }
        KAVTextInput { width: 400; caption: "Name:"; text: "Shop front" }
        KAVTextInput { width: 400; caption: "Locked:"; text: "read only"; locked: true }
        KAVTextInput { width: 400; caption: "Disabled:"; text: "off"; enabled: false }
        KAVPasswordInput { width: 400; text: "ab12#xyz"; bShowEye: true }
        KAVPasswordInput { width: 400; text: "ab12#xyz"; bShowEye: true; bShowChar: true }
        KAVEditableComboBox { width: 400; caption: "Speed:"; val: "12"; model: ["1", "5", "12", "30"]; checkable: true; checked: true }
        SensorStaticTextField { width: 400; text: "Temperature"; showClr: true; clr: "#ff0000" }
        PropertyItem { width: 400; text: "Play mode:"; model: ["Always", "By date", "By week"]; currentIndex: 1 }
        KAVFontCombox { width: 400 }
        SliderView { width: 400; caption: "Bright"; from: 0; to: 100; val: 60 }
        SensorSeatLen { width: 400; intModel: ["1", "2", "3", "4", "5"]; decModel: ["0", "1", "2"]; intLen: 3; decLen: 1; bShowDec: true }
    }

    Column {
        x: 440; y: 16; spacing: 10
        KAVDatePicker { showYear: 2020; showMonth: 3; showDay: 5 }
        KAVTimePicker { showHour: 7; showMinute: 5; showSecond: 0; enabledSecond: true }
    }

    Rectangle {
        x: 880; y: 16; width: 380; height: 220
        color: "white"; border.color: "#c8c8c8"
        Rectangle {
            id: area
            x: 60; y: 40; width: 160; height: 90
            color: "#cfe8ff"; border.color: "#2f8cff"
            KAVResizeBorder {
                anchors.fill: parent
                minWidth: 40; minHeight: 20; showHandle: true
                regionLeft: 0; regionTop: 0; regionRight: 380; regionBottom: 220
            }
        }
    }

    // the crop view fills whatever holds it
    Item {
        x: 880; y: 250; width: 380; height: 320
        clip: true
        KAVImageIntercept {
            anchors.fill: parent
            imgPath: "qrc:/layout/0.png"
            cLeft: 10; cTop: 10; cWidth: 60; cHeight: 40
        }
    }

    Item { id: lowerLeft; x: 16; y: 640; width: 400; height: 340 }
    Item { id: lowerMiddle; x: 440; y: 640; width: 400; height: 340 }
    Item { id: lowerRight; x: 860; y: 580; width: 420; height: 420 }

    KAVMenu {
        id: menu
        x: 16; y: 660
        model: [
            { cap: "Add program", show: true, enb: true, icon: "qrc:/icon/add.png", type: 1 },
            { cap: "Copy", show: true, enb: true, icon: "", type: 2 },
            { cap: "", show: true, enb: true, icon: "", type: 0 },
            { cap: "Paste (nothing copied)", show: true, enb: false, icon: "", type: 3 },
            { cap: "Hidden", show: false, enb: true, icon: "", type: 4 }
        ]
    }
    KAVMessageDialog { id: message; parent: lowerMiddle; msg: "Upgrading the controller, please wait"; modal: false }
    KAVColorPicker { id: picker; parent: lowerRight; modal: false; curColor: "#00ff00" }
}
