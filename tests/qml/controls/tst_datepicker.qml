import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

Item {
    width: 400
    height: 500

    KAVDatePicker { id: picker }
    SignalSpy { id: spy; target: picker; signalName: "dateSelected" }

    SorvaneTestCase {
        name: "KAVDatePicker"
        when: windowShown

        function show(y, m, d) {
            picker.showYear = y
            picker.showMonth = m
            picker.showDay = d
            wait(0)
        }
        function click(name) {
            var item = findChild(picker, name)
            verify(item, name)
            mouseClick(item)
        }
        function init() { spy.clear() }

        function test_defaults() {
            var fresh = createTemporaryObject(Qt.createComponent("qrc:/KAVDatePicker.qml"), this)
            // at least the usual width; wider where the longest month name needs it
            verify(fresh.width >= 300, "width " + fresh.width)
            compare([fresh.showYear, fresh.showMonth, fresh.showDay, fresh.showType], [2019, 7, 10, 0])
            compare(fresh.arrMouth.length, 12)
            compare(fresh.arrMouth[0], "January")
            compare(fresh.arrMouth[11], "December")
        }

        function test_settingFromCodeIsSilent() {
            show(2021, 2, 14)
            picker.showType = 3
            compare(spy.count, 0)
        }

        function test_arrows_data() {
            return [
                { tag: "back from January", y: 2020, m: 1, d: 15, arrow: "datePrevMonth", e: [2019, 12, 15] },
                { tag: "on from December", y: 2019, m: 12, d: 15, arrow: "dateNextMonth", e: [2020, 1, 15] },
                { tag: "31 March back to February", y: 2020, m: 3, d: 31, arrow: "datePrevMonth", e: [2020, 2, 29] },
                { tag: "31 March on to April", y: 2020, m: 3, d: 31, arrow: "dateNextMonth", e: [2020, 4, 30] },
                { tag: "the first month stays", y: 1970, m: 1, d: 1, arrow: "datePrevMonth", e: [1970, 1, 1] }
            ]
        }
        function test_arrows(data) {
            show(data.y, data.m, data.d)
            click(data.arrow)
            compare([picker.showYear, picker.showMonth, picker.showDay], data.e)
            compare(spy.count, 0)
            click("dateOk")
            compare(spy.count, 1)
            var e = data.e
            compare(spy.signalArguments[0][1],
                    e[0] + "-" + (e[1] < 10 ? "0" : "") + e[1] + "-" + (e[2] < 10 ? "0" : "") + e[2])
        }

        function test_pickADay() {
            show(2020, 3, 20)
            picker.showType = 4
            click("dateDay5")
            compare(picker.showDay, 5)
            compare([picker.showYear, picker.showMonth], [2020, 3])
            click("dateOk")
            compare(spy.count, 1)
            compare([spy.signalArguments[0][0], spy.signalArguments[0][1]], [4, "2020-03-05"])
        }

        function test_neighbourDaysAreNotTaken() {
            // January 2020 begins on a Wednesday: the first cells are 29 to 31 December
            show(2020, 1, 15)
            var grid = findChild(picker, "dateGrid")
            mouseClick(grid, 5, 5)
            mouseClick(grid, grid.width - 5, grid.height - 5)
            compare([picker.showYear, picker.showMonth, picker.showDay], [2020, 1, 15])
        }

        function test_aDayTheMonthLacksIsNeverReported() {
            // a page may set a day the month does not have; the report stays a real date
            show(2020, 4, 31)
            click("dateOk")
            compare(spy.signalArguments[0][1], "2020-04-30")
        }
    }
}
