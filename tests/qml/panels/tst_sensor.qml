import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The sensor panel inside the editor page, driven by clicks and typing; results read from the manager.
Item {
    id: scene
    width: 1200
    height: 1000

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: pickers; target: ledManager; signalName: "showColorPickerCalled" }
    SignalSpy { id: messages; target: ledManager; signalName: "showMsgCalled" }

    SorvaneTestCase {
        id: testCase
        name: "SensorPanel"
        when: windowShown
        visible: true
        property var pageItem: null

        function panel(kind) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            // room enough that no edit is refused for the area's size
            ledManager.screenWidth = 512
            ledManager.screenHeight = 256
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(ledManager.addRect(11, kind))
            ledManager.setRectRect(0, 0, 512, 256)
            if (pageItem)
                pageItem.destroy()
            var page = createTemporaryObject(pageComp, scene)
            pageItem = page
            ledManager.setShowProgramIndex(ledManager.programIndex)
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            var loader = findChild(page, "typePanel")
            tryVerify(function() { return loader.item !== null })
            compare(ledManager.rectType, 11)
            compare(ledManager.infoSensorType, kind)
            waitForRendering(loader.item)
            pickers.clear()
            messages.clear()
            return loader.item
        }
        function entries() { return ledManager.infoSensorPara.split(ledManager.infoSensorParaSplitChar) }
        function reveal(item) {
            var f = item.parent
            while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
                f = f.parent
            if (!f)
                return
            var y = item.mapToItem(f.contentItem, 0, 0).y
            if (y < f.contentY || y + item.height > f.contentY + f.height)
                f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
            reveal(f)
        }
        function tap(item) {
            verify(item)
            reveal(item)
            waitForRendering(item)
            mouseClick(item)
        }
        function pick(box, index) {
            verify(box)
            tap(box)
            tryCompare(box.popup, "opened", true)
            var entry = null
            tryVerify(function() {
                box.popup.contentItem.positionViewAtIndex(index, ListView.Center)
                entry = box.popup.contentItem.itemAtIndex(index)
                return entry !== null
            }, eventWaitMs, "entry " + index)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }
        function box(item) { return findChild(item, "propertyBox") }
        function control(parentItem, name) {
            var found = findChild(parentItem, name)
            verify(found, name)
            return found
        }
        function typeInto(field, text) {
            var input = findChild(field, "textInput")
            tap(input)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Return)
        }
        function inputText(field) { return findChild(field, "textInput").text }
        function lastMessage() { return messages.count ? messages.signalArguments[messages.count - 1][0] : "" }

        // One edit per row: [kind of control, its name (inside the section), value]; then the
        // expected entries, written from the entry tables ("*": the item's own default text).
        function test_recomposition_data() {
            return [
                { tag: "thermo-hygrometer", kind: 0, section: "thermoSection",
                  edits: [["pick", "shownValues", 2], ["type", "temperatureText", "Temp"], ["pick", "temperatureUnit", 1],
                          ["seat", "temperatureDigits", 2], ["type", "humidityUnit", "%"], ["pick", "layout", 1],
                          ["type", "temperatureCorrection", "-1.5"], ["type", "humidityCorrection", "2"],
                          ["seatDec", "humidityDigits", 0], ["toggle", "showMinus"]],
                  want: ["2", "Temp", "#ff0000", "1", "2", "1", "*", "#ff0000", "%", "1", "-1.5", "2", "1", "0", "0"] },
                { tag: "counter", kind: 1, section: "counterSection",
                  edits: [["type", "counterText", "Cnt"], ["type", "rangeLow", "-5"], ["type", "rangeHigh", "500"],
                          ["type", "step", "2"], ["pick", "addButton", 2], ["pick", "resetButton", 0],
                          ["pick", "minusButton", 4], ["pick", "decimals", 1], ["type", "counterUnit", "pcs"],
                          ["pick", "direction", 1], ["toggle", "counterMoveLeft"], ["pick", "counterSpeed", 6]],
                  want: ["Cnt", "#ff0000", "-5", "500", "2", "2", "0", "4", "1", "pcs", "1", "1", "7"] },
                { tag: "stopwatch", kind: 2, section: "stopwatchSection",
                  edits: [["type", "stopwatchText", "Run"], ["pick", "fraction", 2], ["pick", "startButton", 4],
                          ["pick", "pauseButton", 0], ["toggle", "stopwatchMoveLeft"], ["pick", "stopwatchType", 1],
                          ["type", "initialMinutes", "5"], ["type", "initialSeconds", "30"], ["pick", "firstUnitDigits", 2],
                          ["check", "stopwatchUnit0"], ["type", "stopwatchUnitName3", "sec"], ["toggle", "accumulation"],
                          ["toggle", "loop"]],
                  want: ["Run", "#ff0000", "2", "4", "2", "0", "1", "4", "1", "5", "30", "3", "units", "0", "1"] },
                { tag: "Modbus", kind: 3, section: "modbusSection",
                  edits: [["type", "modbusText", "Flow"], ["seat", "modbusDigits", 4], ["seatDec", "modbusDigits", 3],
                          ["modbus", -1]],
                  want: ["Flow", "#ff0000", "4", "3", "2", "40", "1", "2", "m3", "0.5", "0", ""] },
                { tag: "Modbus slave", kind: 5, section: "slaveSection",
                  edits: [["type", "slaveText", "V="], ["type", "slaveUnit", "V"], ["seat", "slaveDigits", 2],
                          ["seatDec", "slaveDigits", 2], ["type", "slaveCorrection", "0.5"], ["toggle", "slaveSign"],
                          ["pick", "startAddress", 7], ["pick", "coding", 3], ["toggle", "slaveHideZeros"]],
                  want: ["V=", "V", "2", "2", "0.5", "1", "7", "3", "0", "0", ""] }
            ]
        }
        function test_recomposition(d) {
            var p = panel(d.kind)
            var before = entries()
            var section = findChild(p, d.section)
            verify(section.visible)
            for (var i = 0; i < d.edits.length; ++i) {
                var ed = d.edits[i]
                if (ed[0] === "modbus") {
                    modbusEdit(p, ed[1])
                    continue
                }
                var c = control(section, ed[1])
                if (ed[0] === "pick") pick(box(c), ed[2])
                else if (ed[0] === "type") typeInto(c, ed[2])
                else if (ed[0] === "toggle" || ed[0] === "check") tap(c)
                else if (ed[0] === "seat") pick(box(findChild(c, "integerLen")), ed[2])
                else if (ed[0] === "seatDec") pick(box(findChild(c, "decimalLen")), ed[2])
            }
            var got = entries()
            compare(got.length, d.want.length)
            for (var j = 0; j < d.want.length; ++j) {
                var want = d.want[j] === "*" ? before[j] : d.want[j]
                if (want === "units") {
                    // day shown, second renamed; hour and minute kept
                    var u = got[j].split(",")
                    compare(u.length, 4)
                    compare(u[0].charAt(0), "1")
                    compare(u[1], before[j].split(",")[1])
                    compare(u[3], "1-sec")
                    continue
                }
                compare(got[j], want, "entry " + j)
            }
            // the item reads the same entries as the panel wrote
            compare(harness.currentSensorEntries(), got)
            // the panel shows what it wrote after a fresh read
            ledManager.infoSensorParaChanged()
            compare(entries(), got)
        }
        function modbusEdit(p, classIndex) {
            tap(classIndex < 0 ? findChild(p, "modbusSettings") : findChild(findChild(p, "class" + classIndex), "classModbus"))
            var dlg = findChild(p, "modbusDialog")
            tryCompare(dlg, "opened", true)
            typeInto(findChild(dlg.contentItem, "slaveAddress"), "3")
            typeInto(findChild(dlg.contentItem, "startRegister"), "40")
            pick(box(findChild(dlg.contentItem, "registerCount")), 1)
            typeInto(findChild(dlg.contentItem, "interval"), "2")
            typeInto(findChild(dlg.contentItem, "correction"), "0.5")
            typeInto(findChild(dlg.contentItem, "unit"), "m3")
            tap(findChild(dlg.contentItem, "modbusSave"))
            tryCompare(dlg, "visible", false)
        }

        // The eight-in-one kind: columns, one class's switch, caption and Modbus values.
        function test_eightInOne() {
            var p = panel(4)
            var section = findChild(p, "multiSection")
            var cls = findChild(p, "class1")
            tap(findChild(cls, "classShown"))
            pick(box(control(section, "columns")), 1)
            typeInto(findChild(cls, "classCaption"), "RH:")
            modbusEdit(p, 1)
            var e = entries()
            console.log(JSON.stringify(e))
            compare(e.length, 9)
            compare(e[0], "2")
            var items = e[2].split(ledManager.infoSensorClassSplitChar)
            compare(items.length, 7)
            compare(items[0], "1")
            compare(items[1], "1")
            compare(items[2], "RH:")
            compare(items[4], "1,1,3,40,1,0.5,2,0,m3,0")
            // the first class kept its values
            compare(e[1].split(ledManager.infoSensorClassSplitChar)[1], "1")
        }

        // The last class that is on cannot be switched off; another one on, it can.
        function test_lastClassStaysOn() {
            var p = panel(4)
            var before = ledManager.infoSensorPara
            var shown0 = findChild(findChild(p, "class0"), "classShown")
            verify(shown0.checked)
            tap(shown0)
            compare(lastMessage(), qsTranslate("SensorProperty", "Please select at least one"))
            verify(shown0.checked)
            compare(ledManager.infoSensorPara, before)
            tap(findChild(findChild(p, "class5"), "classShown"))
            tap(shown0)
            verify(!shown0.checked)
            var e = entries()
            compare(e[1].split(ledManager.infoSensorClassSplitChar)[1], "0")
            compare(e[6].split(ledManager.infoSensorClassSplitChar)[1], "1")
        }

        // A colour chosen through the picker stays at the next edit of the section.
        function test_chosenColourSurvives_data() {
            return [ { tag: "counter", kind: 1, field: "counterText", swatch: "counterColour" },
                     { tag: "stopwatch", kind: 2, field: "stopwatchText", swatch: "stopwatchColour" },
                     { tag: "Modbus", kind: 3, field: "modbusText", swatch: "modbusColour" } ]
        }
        function test_chosenColourSurvives(d) {
            var p = panel(d.kind)
            tap(findChild(p, d.swatch))
            compare(pickers.count, 1)
            compare(pickers.signalArguments[0][0], 101)
            // what the main window's picker does with its choice
            ledManager.setSensorColor(101, "#00ff00")
            compare(entries()[1], "#00ff00")
            compare(findChild(p, d.swatch).color, "#00ff00")
            typeInto(findChild(p, d.field), "Next")
            compare(entries()[0], "Next")
            compare(entries()[1], "#00ff00")
        }

        // Alarm levels are joined by ";" and their parts by ",": such texts are refused at the field.
        function test_warnings() {
            var p = panel(0)
            compare(ledManager.infoSensorWarning, "")
            tap(findChild(p, "addWarning"))
            compare(ledManager.infoSensorWarning, "0,0,1,0")
            var row = findChild(p, "warning0")
            var action = findChild(row, "warningAction")
            typeInto(action, "2;3")
            compare(ledManager.infoSensorWarning, "0,0,1,0")
            compare(inputText(action), "1")
            typeInto(action, "2,3")
            compare(ledManager.infoSensorWarning, "0,0,1,0")
            compare(inputText(action), "1")
            typeInto(action, "2")
            compare(ledManager.infoSensorWarning, "0,0,2,0")
            typeInto(findChild(row, "warningThreshold"), "hot")
            compare(lastMessage(), qsTranslate("SensorProperty", "pleaseInputNum"))
            compare(ledManager.infoSensorWarning, "0,0,2,0")
            typeInto(findChild(row, "warningThreshold"), "35.5")
            pick(box(findChild(row, "warningCompare")), 1)
            pick(box(findChild(row, "warningValue")), 1)
            compare(ledManager.infoSensorWarning, "1,35.5,2,1")
            tap(findChild(p, "addWarning"))
            compare(ledManager.infoSensorWarning, "1,35.5,2,1;0,0,1,0")
            tap(findChild(findChild(p, "warning0"), "deleteWarning"))
            compare(ledManager.infoSensorWarning, "0,0,1,0")
        }

        // Separators typed into texts never reach the parameter; an empty number is refused.
        function test_refusedTexts() {
            var p = panel(1)
            var before = ledManager.infoSensorPara
            var field = findChild(p, "counterText")
            typeInto(field, "a" + ledManager.infoSensorParaSplitChar + "b")
            compare(ledManager.infoSensorPara, before)
            compare(inputText(field), before.split(ledManager.infoSensorParaSplitChar)[0])
            typeInto(findChild(p, "rangeHigh"), "")
            compare(lastMessage(), qsTranslate("SensorProperty", "pleaseInputNum"))
            compare(ledManager.infoSensorPara, before)
            verify(findChild(findChild(p, "rangeHigh"), "textInput").activeFocus)
            p = panel(2)
            var units = entries()[12]
            typeInto(findChild(p, "stopwatchUnitName1"), "h-r")
            compare(entries()[12], units)
            compare(inputText(findChild(p, "stopwatchUnitName1")), units.split(",")[1].split("-")[1])
        }

        // A parameter whose count does not fit its kind leaves the controls as they were and
        // is not written back; a fitting one is read again.
        function test_wrongLength() {
            var p = panel(0)
            typeInto(findChild(p, "temperatureText"), "Temp")
            var file = harness.sandboxFile("sensor.prjg")
            ledManager.saveToFile(file)
            verify(harness.runPeer("project.py", ["sensor-extra", file, "x"]) !== "FAILED")
            ledManager.openProjectFile(file)
            ledManager.setShowProgramIndex(ledManager.programIndex)
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            p = findChild(pageItem, "typePanel").item
            compare(ledManager.infoSensorType, 0)
            var stored = ledManager.infoSensorPara
            compare(entries().length, 16)
            // not read, not editable, not written back
            verify(inputText(findChild(p, "temperatureText")) !== "x")
            verify(!findChild(p, "thermoSection").enabled)
            ledManager.infoSensorParaChanged()
            compare(ledManager.infoSensorPara, stored)
            // a kind chosen again brings a fitting parameter
            pick(box(findChild(p, "sensorKind")), 1)
            verify(findChild(p, "counterSection").enabled)
            compare(entries().length, 13)
        }

        // The Modbus dialog refuses "," in correction, baud rate and unit, and empty numbers.
        // The Modbus and level dialogs from the keyboard: opened by their button, they take the
        // keys, Tab and Backtab stay among their own controls, Escape leaves them and the focus
        // goes back to the button.
        function within(item, holder) {
            for (var i = item; i; i = i.parent)
                if (i === holder)
                    return true
            return false
        }
        function test_dialogsTakeTheKeys_data() {
            return [ { tag: "modbus", opener: "modbusSettings", dialog: "modbusDialog" },
                     { tag: "levels", opener: "levels", dialog: "levelDialog" } ]
        }
        function test_dialogsTakeTheKeys(d) {
            var p = panel(3)
            var opener = findChild(p, d.opener)
            reveal(opener)
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            var dlg = findChild(p, d.dialog)
            tryCompare(dlg, "opened", true)
            tryVerify(function () { return within(scene.Window.activeFocusItem, dlg.contentItem) }, eventWaitMs,
                      "the dialog has the keys: " + scene.Window.activeFocusItem)
            for (var n = 0; n < 16; ++n) {
                keyClick(n % 4 === 3 ? Qt.Key_Backtab : Qt.Key_Tab)
                verify(within(scene.Window.activeFocusItem, dlg.contentItem),
                       "Tab " + n + " stays in the dialog: " + scene.Window.activeFocusItem)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(dlg, "visible", false)
            tryCompare(opener, "activeFocus", true)
        }
        // Enter in one of its fields ends that field and keeps the dialog; Ctrl+Enter saves it.
        function test_modbusDialogByKeys() {
            var p = panel(3)
            tap(findChild(p, "modbusSettings"))
            var dlg = findChild(p, "modbusDialog")
            tryCompare(dlg, "opened", true)
            var unit = findChild(findChild(dlg.contentItem, "unit"), "textInput")
            for (var n = 0; n < 20 && !unit.activeFocus; ++n)
                keyClick(Qt.Key_Tab)
            verify(unit.activeFocus, "Tab reaches the unit")
            keyClick(Qt.Key_K)
            keyClick(Qt.Key_G)
            keyClick(Qt.Key_Return)
            verify(dlg.opened, "Enter in a field keeps the dialog")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryCompare(dlg, "visible", false)
            compare(entries()[8], "kg")
        }

        function test_modbusDialogRefusals_data() {
            return [ { tag: "correction", field: "correction", text: "1,5", key: "correctValue" },
                     { tag: "baud rate", field: "baudRate", text: "9600,8", key: "baudRateValue" },
                     { tag: "unit", field: "unit", text: "m,s", key: "unitValue" },
                     { tag: "empty interval", field: "interval", text: "", key: "pleaseInputNum" } ]
        }
        function test_modbusDialogRefusals(d) {
            var p = panel(3)
            var before = ledManager.infoSensorPara
            var baud = ledManager.modbusBaudRate
            tap(findChild(p, "modbusSettings"))
            var dlg = findChild(p, "modbusDialog")
            tryCompare(dlg, "opened", true)
            typeInto(findChild(dlg.contentItem, d.field), d.text)
            tap(findChild(dlg.contentItem, "modbusSave"))
            var want = qsTranslate("SensorProperty", d.key)
            if (d.key !== "pleaseInputNum")
                want += qsTranslate("SensorProperty", " has illegal characters, please re-enter")
            compare(lastMessage(), want)
            verify(dlg.opened)
            compare(ledManager.infoSensorPara, before)
            compare(ledManager.modbusBaudRate, baud)
            tap(findChild(dlg.contentItem, "modbusCancel"))
            tryCompare(dlg, "visible", false)
        }

        // A row from 10 to 20 with 10 included after a row from 0 to 10: refused when that row
        // includes 10, accepted when it excludes it; the accepted rows reach the item.
        function test_levelRows_data() {
            return [ { tag: "10 included twice", firstIncludesTen: true, verdict: "minInExistRange" },
                     { tag: "rows touch", firstIncludesTen: false, verdict: "" } ]
        }
        function addLevel(dlg, min, minc, max, maxc, text) {
            var c = dlg.contentItem
            typeInto(findChild(c, "levelMin"), min)
            if (findChild(c, "levelMinIncluded").checked !== minc)
                tap(findChild(c, "levelMinIncluded"))
            typeInto(findChild(c, "levelMax"), max)
            if (findChild(c, "levelMaxIncluded").checked !== maxc)
                tap(findChild(c, "levelMaxIncluded"))
            typeInto(findChild(c, "levelText"), text)
            tap(findChild(c, "addLevel"))
        }
        function test_levelRows(d) {
            var p = panel(3)
            tap(findChild(p, "levels"))
            var dlg = findChild(p, "levelDialog")
            tryCompare(dlg, "opened", true)
            addLevel(dlg, "0", true, "10", d.firstIncludesTen, "low")
            compare(dlg.rows.length, 1)
            addLevel(dlg, "10", true, "20", true, "high")
            if (d.verdict !== "") {
                compare(lastMessage(), qsTranslate("SensorProperty", d.verdict))
                compare(dlg.rows.length, 1)
            } else {
                compare(dlg.rows.length, 2)
            }
            addLevel(dlg, "30", false, "x", false, "odd")
            compare(lastMessage(), qsTranslate("SensorProperty", "pleaseInputNum"))
            verify(findChild(findChild(dlg.contentItem, "levelMax"), "textInput").activeFocus)
            pick(box(findChild(dlg.contentItem, "displayType")), 2)
            tap(findChild(dlg.contentItem, "levelOk"))
            tryCompare(dlg, "visible", false)
            var e = entries()
            compare(e.length, 12)
            compare(e[10], "2")
            var d1 = ledManager.infoSensorSelfDefinedStringSplitChar
            var want = ["1", "0", d.firstIncludesTen ? "1" : "0", "10", "low"].join(d1)
            if (d.verdict === "")
                want += ledManager.infoSensorSelfDefinedSplitChar + ["1", "10", "1", "20", "high"].join(d1)
            compare(e[11], want)
            // an edit elsewhere keeps the levels
            typeInto(findChild(p, "modbusText"), "Lvl")
            compare(entries()[11], want)
        }

        // A built-in table fills the dialog's rows; switching the kind shows its section.
        function test_builtInTableAndKinds() {
            var p = panel(5)
            tap(findChild(findChild(p, "slaveSection"), "levels"))
            var dlg = findChild(p, "levelDialog")
            tryCompare(dlg, "opened", true)
            pick(box(findChild(dlg.contentItem, "builtInTable")), 2)
            tryCompare(dlg.rows, "length", 8)
            compare(dlg.rows[1].text, "东北风")
            tap(findChild(dlg.contentItem, "levelCancel"))
            tryCompare(dlg, "visible", false)
            pick(box(findChild(p, "sensorKind")), 1)
            compare(ledManager.infoSensorType, 1)
            compare(entries().length, 13)
            verify(findChild(p, "counterSection").visible)
            verify(!findChild(p, "slaveSection").visible)
            typeInto(findChild(p, "counterUnit"), "kg")
            compare(entries()[9], "kg")
        }
    }
}
