import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

Item {
    width: 400
    height: 400

    KAVTimePicker { id: picker }
    SignalSpy { id: spy; target: picker; signalName: "timeSelected" }

    SorvaneTestCase {
        name: "KAVTimePicker"
        when: windowShown

        function init() { spy.clear() }

        function test_defaults() {
            var fresh = createTemporaryObject(Qt.createComponent("qrc:/KAVTimePicker.qml"), this)
            compare([fresh.width, fresh.height], [195, 270])
            compare([fresh.showHour, fresh.showMinute, fresh.showSecond, fresh.showType], [7, 30, 0, 0])
            compare(fresh.enabledSecond, true)
            compare(findChild(fresh, "timeHour").currentIndex, 7)
            compare(findChild(fresh, "timeMinute").currentIndex, 30)
            compare(findChild(fresh, "timeHour").count, 24)
            compare(findChild(fresh, "timeSecond").count, 60)
        }

        function test_ok_data() {
            return [
                { tag: "seconds disabled", sec: false, e: "07:05" },
                { tag: "seconds enabled", sec: true, e: "07:05:00" }
            ]
        }
        function test_ok(data) {
            picker.showHour = 7
            picker.showMinute = 5
            picker.showSecond = 0
            picker.showType = 2
            picker.enabledSecond = data.sec
            compare(spy.count, 0)
            compare(findChild(picker, "timeSecond").enabled, data.sec)
            mouseClick(findChild(picker, "timeOk"))
            compare(spy.count, 1)
            compare([spy.signalArguments[0][0], spy.signalArguments[0][1]], [2, data.e])
        }

        function test_turningAWheel() {
            picker.showHour = 7
            picker.showMinute = 5
            picker.enabledSecond = false
            var hour = findChild(picker, "timeHour")
            hour.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            tryCompare(picker, "showHour", 9)
            mouseClick(findChild(picker, "timeOk"))
            compare(spy.signalArguments[0][1], "09:05")
        }
    }
}
