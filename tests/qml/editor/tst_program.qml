import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The program panel: the program stepper, the play modes with their parameters, the
// date and time popups, the weekdays, the length field and the background panel.
Item {
    id: scene
    width: 600
    height: 760

    Component {
        id: panelComp
        ProgramProperty { anchors.fill: parent; screenHeight: 760 }
    }
    SignalSpy { id: exchanged; signalName: "exchangeProgram" }
    SignalSpy { id: paraChanges; target: ledManager; signalName: "programPlayModeParaChanged" }

    SorvaneTestCase {
        id: testCase
        name: "ProgramPanel"
        when: windowShown
        visible: true

        function panel(programs, fullColour) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = fullColour ? 1 : 0
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            while (ledManager.programCount < programs)
                ledManager.addProgram()
            ledManager.setShowProgramIndex(0)
            ledManager.programPlayMode = 0
            var p = createTemporaryObject(panelComp, scene)
            exchanged.target = p
            exchanged.clear()
            waitForRendering(p)
            return p
        }
        function pick(box, index) {
            mouseClick(box)
            tryCompare(box.popup, "opened", true)
            var entry = box.popup.contentItem.itemAtIndex(index)
            verify(entry)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }
        function timerMode(p, para) {
            pick(findChild(findChild(p, "playMode"), "propertyBox"), 1)
            compare(ledManager.programPlayMode, 1)
            ledManager.programPlayModePara = para
            compare(ledManager.programPlayModePara, para)
            ledManager.programPlayModeParaChanged()     // as when the program is shown again
            waitForRendering(p)
        }

        function test_stepper() {
            var p = panel(3)
            var step = findChild(p, "programStep")
            compare(step.text, "0/3")
            mouseClick(findChild(p, "nextProgram"))
            compare(step.text, "1/3")
            compare(exchanged.count, 1)
            mouseClick(findChild(p, "nextProgram"))
            mouseClick(findChild(p, "nextProgram"))
            compare(step.text, "0/3")            // past the last comes the first
            mouseClick(findChild(p, "prevProgram"))
            compare(step.text, "2/3")
            compare(exchanged.count, 4)
        }

        function test_fixedLength() {
            var p = panel(1)
            pick(findChild(findChild(p, "playMode"), "propertyBox"), 2)
            compare(ledManager.programPlayMode, 2)
            verify(findChild(p, "lengthRow").visible)
            verify(!findChild(p, "timerBox").visible)
            var field = findChild(p, "lengthField")
            compare(field.text, ledManager.programPlayModePara)
            // typing: a text that does not begin with a number is not sent, and stays
            var input = findChild(field, "textInput")
            mouseClick(input)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            var before = ledManager.programPlayModePara
            keyClick("x")
            compare(ledManager.programPlayModePara, before)
            compare(field.text, "x")
            keyClick(Qt.Key_Backspace)
            keyClick("4")
            keyClick("5")
            compare(ledManager.programPlayModePara, "45")
            compare(field.text, "45")
        }

        function test_timerFields() {
            var p = panel(1)
            timerMode(p, "2024-01-02|2024-12-30|08:00:00|20:30:15|1111111")
            verify(findChild(p, "timerBox").visible)
            verify(!findChild(p, "lengthRow").visible)
            compare(findChild(p, "beginDateText").text, "2024-01-02")
            compare(findChild(p, "endTimeText").text, "20:30:15")
            for (var i = 0; i < 7; ++i)
                verify(findChild(p, "weekDay" + i).checked)
            compare(findChild(p, "weekDay6").text, qsTranslate("ProgramProperty", "Sun"))
            // unticking Sunday
            mouseClick(findChild(p, "weekDay6"))
            compare(ledManager.programPlayModePara.split("|")[4], "1111110")
        }

        function test_datePopup() {
            var p = panel(1)
            timerMode(p, "2024-01-02|2024-12-30|08:00:00|20:30:15|1111111")
            mouseClick(findChild(p, "beginDateText"))
            var popup = findChild(p, "datePopup")
            tryCompare(popup, "opened", true)
            var picker = findChild(popup.contentItem, "datePicker")
            compare([picker.showYear, picker.showMonth, picker.showDay, picker.showType], [2024, 1, 2, 0])
            waitForRendering(picker)
            mouseClick(findChild(picker, "dateDay20"))
            mouseClick(findChild(picker, "dateOk"))
            tryCompare(popup, "visible", false)
            compare(ledManager.programPlayModePara.split("|")[0], "2024-01-20")
            // an end date before the begin date is refused; the panel shows the stored fields
            mouseClick(findChild(p, "endDateText"))
            tryCompare(popup, "opened", true)
            picker.showYear = 2023
            picker.showMonth = 5
            picker.showDay = 1
            compare(picker.showType, 1)
            mouseClick(findChild(picker, "dateOk"))
            tryCompare(popup, "visible", false)
            compare(ledManager.programPlayModePara.split("|")[1], "2024-12-30")
            compare(findChild(p, "endDateText").text, "2024-12-30")
        }

        function test_timePopupLoadsSeconds() {
            var p = panel(1)
            timerMode(p, "2024-01-02|2024-12-30|08:05:09|20:30:15|1111111")
            mouseClick(findChild(p, "beginTimeText"))
            var popup = findChild(p, "timePopup")
            tryCompare(popup, "opened", true)
            var picker = findChild(popup.contentItem, "timePicker")
            compare([picker.showHour, picker.showMinute, picker.showSecond, picker.showType], [8, 5, 9, 0])
            verify(picker.enabledSecond)
            mouseClick(findChild(picker, "timeOk"))
            tryCompare(popup, "visible", false)
            compare(ledManager.programPlayModePara.split("|")[2], "08:05:09")
        }

        // Parameters as documents hold them: the program stores what it reads.
        function test_readFromDocument_data() {
            return [
                { tag: "fixed length, empty", mode: "2", para: "", length: "60" },
                { tag: "fixed length", mode: "2", para: "75", length: "75" },
                { tag: "timer play, four fields", mode: "1", para: "2025-01-01|2025-02-02|01:00:00|02:00:00", begin: "" },
                { tag: "timer play, five fields", mode: "1", para: "2025-01-01|2025-02-02|01:00:00|02:00:00|1010101", begin: "2025-01-01" }
            ]
        }
        function test_readFromDocument(d) {
            var p = panel(1)
            var file = harness.sandboxFile("document.prjg")
            ledManager.saveToFile(file)
            verify(harness.runPeer("project.py", ["set-play", file, d.mode, d.para]) !== "FAILED")
            ledManager.openProjectFile(file)
            ledManager.setShowProgramIndex(0)
            compare(ledManager.programPlayMode, parseInt(d.mode, 10))
            compare(ledManager.programPlayModePara, d.para)
            if (d.length !== undefined)
                compare(findChild(p, "lengthField").text, d.length)
            else
                compare(findChild(p, "beginDateText").text, d.begin)
        }

        function test_backgroundOnlyInFullColour_data() {
            return [{ tag: "single colour", full: false }, { tag: "full colour", full: true }]
        }
        function test_backgroundOnlyInFullColour(d) {
            var p = panel(1, d.full)
            compare(findChild(p, "programBackground").visible, d.full)
        }

        function test_border() {
            var p = panel(1)
            var lace = findChild(p, "programLace")
            mouseClick(findChild(lace, "laceSwitch"))
            compare(ledManager.programLacePara, "lace-lace/01001004.bmp-0-2")
            compare(exchanged.count, 1)
        }
    }
}
