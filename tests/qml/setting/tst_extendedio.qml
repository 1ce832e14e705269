import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The extended-input page: what the operator assigns by clicks reaches the screen in the
// form the generator reads, and comes back when the page opens again.
Item {
    id: root
    width: 1280
    height: 900

    StackView { id: stack; anchors.fill: parent }

    SignalSpy { id: stored; target: ledManager; signalName: "screenExtentedIOChanged" }
    SignalSpy { id: backs; target: ledManager; signalName: "backPressed" }
    SignalSpy { id: states; target: ledManager; signalName: "extendedFunctionEnabledChanged" }

    SorvaneTestCase {
        name: "ExtendedIOSetting"
        when: windowShown

        property var page: null

        function useCard(name) {
            ledManager.screenSettingLock = false
            ledManager.colorType = 0
            var card = ledManager.allCard.indexOf(name)
            verify(card >= 0, name)
            ledManager.screenCard = card
            while (ledManager.programCount < 3)
                ledManager.addProgram()
        }
        function open() {
            page = stack.push("qrc:/ExtendedIOSetting.qml")
            verify(page)
            waitForRendering(page)
            return page
        }
        function cleanup() {
            stack.clear(StackView.Immediate)
            page = null
            wait(0)
        }
        function find(parent, name) {
            var c = findChild(parent, name)
            verify(c, name)
            return c
        }
        function choose(combo, i) {
            verify(combo.visible && combo.enabled, combo.objectName + " usable")
            waitForRendering(combo)
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            list.positionViewAtIndex(i, ListView.Center)
            var row = null
            tryVerify(function () { row = list.itemAtIndex(i); return row !== null })
            mouseClick(row)
            tryCompare(combo.popup, "visible", false)
        }
        // The screen's stored assignment text.
        function storedText() {
            stored.clear()
            ledManager.getScreenExtIO()
            compare(stored.count, 1)
            return stored.signalArguments[0][0]
        }

        function test_assignmentsAreStoredAsTheGeneratorReadsThem() {
            useCard("Orvask S53")
            ledManager.setScreenExtIO("-1", "")
            ledManager.setScreenProgramExtFunction("0-0")
            open()
            var names = []
            for (var i = 0; i < 4; ++i)
                names.push(find(find(page, "pinRow" + i), "pinName").text)
            compare(names, ["S1", "S2", "S3", "S4"])
            verify(findChild(page, "pinRow4") === null)

            // pin 0: next program
            choose(find(find(page, "pinRow0"), "pinFunction"), 5)
            // pins 0 and 1 together: play program 1
            mouseClick(find(page, "addCombination"))
            var combo = find(page, "comboRow0")
            mouseClick(find(combo, "comboPin0"))
            mouseClick(find(combo, "comboPin1"))
            choose(find(combo, "comboFunction"), 4)
            choose(find(combo, "comboProgram"), 1)
            // the choices number the programs from 0, as the program list does
            compare(find(combo, "comboProgram").currentText,
                    qsTranslate("ExtendedIOSetting", "Program %1").arg(1))
            // at power-on: play program 0
            choose(find(page, "powerFunction"), 1)
            choose(find(page, "powerProgram"), 0)
            compare(find(page, "powerProgram").currentText,
                    qsTranslate("ExtendedIOSetting", "Program %1").arg(0))

            states.clear()
            mouseClick(find(page, "backButton"))
            compare(backs.count > 0, true)
            verify(states.count > 0) // emitExtendedState after writing
            // Worked out by hand from the function records: the combination key is "+"
            // and one flag per pin (pins 0 and 1), code 5 plays the program (numbered from 0);
            // pin 0 has code 6, next program; the power-on text is option 1 with program 0.
            // The map is stored in key order ("+" sorts before the digits).
            compare(storedText(), "+1100.5-1,0.6-0;1-0")
            cleanup()

            // opened again: the same choices
            open()
            compare(find(find(page, "pinRow0"), "pinFunction").currentIndex, 5)
            compare(find(find(page, "pinRow1"), "pinFunction").currentIndex, 0)
            combo = find(page, "comboRow0")
            verify(find(combo, "comboPin0").checked)
            verify(find(combo, "comboPin1").checked)
            verify(!find(combo, "comboPin2").checked)
            compare(find(combo, "comboFunction").currentIndex, 4)
            compare(find(combo, "comboProgram").currentIndex, 1)
            compare(find(page, "powerFunction").currentIndex, 1)
            compare(find(page, "powerProgram").currentIndex, 0)
            // closing without a change writes the same text
            mouseClick(find(page, "backButton"))
            compare(storedText(), "+1100.5-1,0.6-0;1-0")
        }

        function test_functionValues_data() {
            return [
                { tag: "connected and disconnected", func: 1, progs: [2, 0], value: "1-2_0" },
                { tag: "next program and lock", func: 2, progs: [], value: "3-0" },
                { tag: "special program and lock", func: 3, progs: [1], value: "4-1" },
                { tag: "previous program", func: 6, progs: [], value: "7-0" }
            ]
        }
        function test_functionValues(data) {
            useCard("Orvask S53")
            ledManager.setScreenExtIO("-1", "")
            ledManager.setScreenProgramExtFunction("0-0")
            open()
            var row = find(page, "pinRow2")
            choose(find(row, "pinFunction"), data.func)
            if (data.progs.length > 0)
                choose(find(row, "pinProgram"), data.progs[0])
            if (data.progs.length > 1)
                choose(find(row, "pinProgram2"), data.progs[1])
            else
                verify(!find(row, "pinProgram2").visible)
            choose(find(page, "powerFunction"), 2)
            mouseClick(find(page, "backButton"))
            compare(storedText(), "2." + data.value + ";2-0")
        }

        // What the page cannot show opens as none and is written back as it was.
        function test_storedTextsOfOtherFormsAreKept() {
            useCard("Orvask S53")
            // a code the page does not offer, a key that is no pin and a broken power text
            ledManager.setScreenExtIO("-1", "")
            ledManager.setScreenExtIO("1", "2-0")
            ledManager.setScreenExtIO("x", "6-0")
            ledManager.setScreenProgramExtFunction("9")
            open()
            compare(find(find(page, "pinRow1"), "pinFunction").currentIndex, 0)
            compare(find(page, "powerFunction").currentIndex, 0)
            mouseClick(find(page, "backButton"))
            compare(storedText(), "1.2-0,x.6-0;9")
            cleanup()
            // once the operator assigns that pin and the power-on function, they replace it
            open()
            choose(find(find(page, "pinRow1"), "pinFunction"), 5)
            choose(find(page, "powerFunction"), 0)
            mouseClick(find(page, "backButton"))
            compare(storedText(), "1.6-0,x.6-0;0-0")
        }

        function test_pinOfASensorAreaIsDisabled() {
            useCard("Orvask N37")
            ledManager.setScreenExtIO("-1", "")
            // room for the counter's name and reading on two lines
            ledManager.screenWidth = 256
            ledManager.screenHeight = 64
            // the counter occupies pin S1
            verify(ledManager.addRect(11, 1))
            compare(ledManager.getIOEnabledPara(), "S1,S2,S3,S4;0,1,1,1")
            open()
            verify(!find(page, "pinRow0").enabled)
            verify(find(page, "pinRow1").enabled)
            mouseClick(find(page, "addCombination"))
            verify(!find(find(page, "comboRow0"), "comboPin0").enabled)
            verify(find(find(page, "comboRow0"), "comboPin1").enabled)
        }
    }
}
