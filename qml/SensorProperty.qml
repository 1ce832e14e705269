import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/SensorPara.js" as SP
import "qrc:/PanelLists.js" as Lists
import tool.kav.windowoverlay 1.0

// The sensor panel: one section per sensor kind. The panel keeps the entries it last read
// and writes the whole parameter again from them after every edit; a parameter whose
// entry count does not fit the kind is shown as it was and not written.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    readonly property int kind: ledManager.infoSensorType
    property var e: []
    // whether the stored parameter has as many entries as its kind: only then the panel writes
    property bool storedFits: false
    readonly property bool fitting: storedFits && e.length > 0
    readonly property string paraSep: ledManager.infoSensorParaSplitChar
    readonly property string classSep: ledManager.infoSensorClassSplitChar
    readonly property string rowSep: ledManager.infoSensorSelfDefinedSplitChar
    readonly property string valSep: ledManager.infoSensorSelfDefinedStringSplitChar
    property var warningRows: SP.warnings(ledManager.infoSensorWarning)

    readonly property var buttonChoices: [qsTr("NotSet"), "S1", "S2", "S3", "S4"]
    readonly property var unitKeys: [qsTr("Day"), qsTr("Hour"), qsTr("Minute"), qsTr("Second")]

    function readBack() {
        var k = ledManager.infoSensorType
        var list = SP.entries(k, ledManager.infoSensorPara, paraSep, classSep)
        storedFits = SP.fits(k, list.length)
        if (storedFits)
            e = list
    }
    Component.onCompleted: readBack()
    Connections {
        target: ledManager
        function onInfoSensorParaChanged() { root.readBack() }
        function onInfoSensorTypeChanged() { root.readBack() }
        // a colour chosen through the picker is stored by the manager: the next write keeps it
        function onSensorTextColorChanged(tp, clr) { root.readBack() }
        function onInfoSensorSelfDefinedChanged(type, para, classIndex) { if (classIndex === -1) root.readBack() }
        function onInfoSensorWarningChanged() { root.warningRows = SP.warnings(ledManager.infoSensorWarning) }
    }

    function writeWarnings(rows) {
        ledManager.infoSensorWarning = SP.warningsText(rows)
        warningRows = SP.warnings(ledManager.infoSensorWarning)
    }
    function val(i) { return i < e.length && !Array.isArray(e[i]) ? e[i] : "" }
    function item(i, j) { return i < e.length && Array.isArray(e[i]) && j < e[i].length ? e[i][j] : "" }
    function write(list) {
        if (!fitting)
            return
        e = list
        ledManager.infoSensorPara = SP.compose(ledManager.infoSensorType, list, paraSep, classSep)
    }
    function set(i, value) { write(SP.withEntry(e, i, value)) }
    function setItem(i, j, value) { write(SP.withEntry(e, i, value, j)) }
    // shows the kept values again in every field bound to the entries
    function showKept() { e = e.slice() }
    function message(key) { ledManager.showMsg(qsTranslate("SensorProperty", key)) }
    // a number field: empty or not a number is refused and keeps the focus
    function numberAccepted(field) {
        if (SP.isNumber(field.text))
            return true
        message("pleaseInputNum")
        field.focus()
        return false
    }
    function textAccepted(field, ok) {
        if (ok)
            return true
        showKept()
        return false
    }

    // the inline components below do not see the module: they call these
    function storable(text) { return SP.storable(text) }

    component EntryCombo: PropertyItem {
        property int entry
        property int offset: 0
        width: 240
        currentIndex: Math.max(0, Number(root.val(entry)) - offset)
        onSelected: root.set(entry, selectedIndex + offset)
    }
    component EntryText: KAVTextInput {
        id: field
        property int entry
        width: 240
        text: root.val(entry)
        onEditingFinished: if (root.textAccepted(field, root.storable(text)) && text !== root.val(entry)) root.set(entry, text)
    }
    component EntryNumber: KAVTextInput {
        id: numField
        property int entry
        width: 200
        text: root.val(entry)
        onEditingFinished: if (text !== root.val(entry) && root.numberAccepted(numField)) root.set(entry, text)
    }
    component EntrySwitch: KAVSwitch {
        property int entry
        checked: root.val(entry) === "1"
        onToggled: root.set(entry, checked ? "1" : "0")
    }
    component EntrySeat: SensorSeatLen {
        id: seat
        property int intEntry
        property int decEntry
        width: 420
        bShowDec: true
        intLen: Number(root.val(intEntry))
        decLen: Number(root.val(decEntry))
        // the control sets its own index: bind it to the entry again
        onIntegerLenChanged: {
            root.set(intEntry, intLen)
            intLen = Qt.binding(function() { return Number(root.val(seat.intEntry)) })
        }
        onDecimalLenChanged: {
            root.set(decEntry, decLen)
            decLen = Qt.binding(function() { return Number(root.val(seat.decEntry)) })
        }
    }
    component Swatch: ColourSwatch {
        property int code
        property string clr
        color: clr === "" ? "transparent" : clr
        onUserClicked: ledManager.showColorPicker(code, clr)
    }
    component Caption: Text {
        height: Theme.inputHeight
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Theme.inputFontSize
        color: Theme.controlText
    }

    // --- common to every kind -----------------------------------------------------------
    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "sensorKind"
            width: 260
            text: qsTr("SensorType")
            model: SP.kindKeys.map(function(k) { return qsTranslate("SensorProperty", k) })
            currentIndex: Math.max(0, Math.min(5, root.kind))
            onSelected: ledManager.infoSensorType = selectedIndex
        }
        KAVFontCombox {
            objectName: "font"
            width: 200
            currentIndex: ledManager.infoFontIndex
            onSelected: ledManager.infoFontIndex = index
        }
        Swatch { objectName: "textColour"; code: 0; clr: ledManager.infoColor }
        PropertyItem {
            objectName: "xAlign"
            width: 220
            model: [qsTr("AlignLeft"), qsTr("AlignHCenter"), qsTr("AlignRight")]
            currentIndex: ledManager.infoXAlign
            onSelected: ledManager.infoXAlign = selectedIndex
        }
    }

    // --- thermo-hygrometer ------------------------------------------------------------------
    Flow {
        objectName: "thermoSection"
        visible: root.kind === 0
        enabled: root.fitting
        width: root.width
        spacing: Theme.spacing
        EntryCombo { objectName: "shownValues"; entry: 0; text: qsTr("ShowValues")
                     model: [qsTr("Temperature"), qsTr("HumidityValue"), qsTr("Both")] }
        EntryText { objectName: "temperatureText"; entry: 1; caption: qsTr("TemperatureText") }
        Swatch { objectName: "temperatureColour"; code: 102; clr: root.val(2) }
        EntryCombo { objectName: "temperatureUnit"; entry: 3; text: qsTr("TemperatureUnit"); model: ["℃", "℉"] }
        EntrySeat { objectName: "temperatureDigits"; intEntry: 4; decEntry: 5 }
        EntryText { objectName: "humidityText"; entry: 6; caption: qsTr("HumidityText") }
        Swatch { objectName: "humidityColour"; code: 107; clr: root.val(7) }
        EntryText { objectName: "humidityUnit"; entry: 8; width: 160; caption: qsTr("Unit") }
        EntryCombo { objectName: "layout"; entry: 9; text: qsTr("Layout"); width: 320
                     model: [qsTr("TemperatureAbove"), qsTr("HumidityAbove"), qsTr("TemperatureLeft"), qsTr("HumidityLeft")] }
        EntryNumber { objectName: "temperatureCorrection"; entry: 10; width: 340; caption: qsTr("TemperatureCorrection") }
        EntryNumber { objectName: "humidityCorrection"; entry: 11; width: 340; caption: qsTr("HumidityCorrection") }
        EntrySeat { objectName: "humidityDigits"; intEntry: 12; decEntry: 13 }
        EntrySwitch { objectName: "showMinus"; entry: 14; text: qsTr("ShowMinus") }
    }

    // --- counter ----------------------------------------------------------------------------
    Flow {
        objectName: "counterSection"
        visible: root.kind === 1
        enabled: root.fitting
        width: root.width
        spacing: Theme.spacing
        EntryText { objectName: "counterText"; entry: 0; caption: qsTr("StaticText") }
        Swatch { objectName: "counterColour"; code: 101; clr: root.val(1) }
        EntryNumber { objectName: "rangeLow"; entry: 2; caption: qsTr("RangeFrom") }
        EntryNumber { objectName: "rangeHigh"; entry: 3; caption: qsTr("RangeTo") }
        EntryNumber { objectName: "step"; entry: 4; caption: qsTr("Step") }
        EntryCombo { objectName: "addButton"; entry: 5; text: qsTr("AddButton"); model: root.buttonChoices }
        EntryCombo { objectName: "resetButton"; entry: 6; text: qsTr("ResetButton"); model: root.buttonChoices }
        EntryCombo { objectName: "minusButton"; entry: 7; text: qsTr("MinusButton"); model: root.buttonChoices }
        EntryCombo { objectName: "decimals"; entry: 8; text: qsTr("DecimalLen"); model: ["0", "1", "2"] }
        EntryText { objectName: "counterUnit"; entry: 9; width: 160; caption: qsTr("Unit") }
        EntryCombo { objectName: "direction"; entry: 10; text: qsTr("Direction"); width: 300
                     model: [qsTr("SmallToBig"), qsTr("BigToSmall")] }
        EntrySwitch { objectName: "counterMoveLeft"; entry: 11; text: qsTr("MoveLeft") }
        EntryCombo { objectName: "counterSpeed"; entry: 12; offset: 1; text: qsTr("Speed"); model: Lists.range(1, 16) }
    }

    // --- stopwatch ---------------------------------------------------------------------------
    Flow {
        objectName: "stopwatchSection"
        visible: root.kind === 2
        enabled: root.fitting
        width: root.width
        spacing: Theme.spacing
        EntryText { objectName: "stopwatchText"; entry: 0; caption: qsTr("StaticText") }
        Swatch { objectName: "stopwatchColour"; code: 101; clr: root.val(1) }
        EntryCombo { objectName: "fraction"; entry: 2; text: qsTr("FractionDigits"); model: ["0", "1", "2", "3"] }
        EntryCombo { objectName: "startButton"; entry: 3; text: qsTr("StartButton"); model: root.buttonChoices }
        EntryCombo { objectName: "resetButton"; entry: 4; text: qsTr("ResetButton"); model: root.buttonChoices }
        EntryCombo { objectName: "pauseButton"; entry: 5; text: qsTr("PauseButton"); model: root.buttonChoices }
        EntrySwitch { objectName: "stopwatchMoveLeft"; entry: 6; text: qsTr("MoveLeft") }
        EntryCombo { objectName: "stopwatchSpeed"; entry: 7; offset: 1; text: qsTr("Speed"); model: Lists.range(1, 16) }
        EntryCombo { objectName: "stopwatchType"; entry: 8; text: qsTr("StopwatchType"); width: 300
                     model: [qsTr("CountForward"), qsTr("CountDown")] }
        EntryNumber { objectName: "initialMinutes"; entry: 9; caption: qsTr("InitialMinutes") }
        EntryNumber { objectName: "initialSeconds"; entry: 10; caption: qsTr("InitialSeconds") }
        EntryCombo { objectName: "firstUnitDigits"; entry: 11; offset: 1; text: qsTr("firstUnitHold")
                     model: ["1", "2", "3", "4", "5", "6", "7", "8", "9"] }
        Repeater {
            model: 4
            Row {
                spacing: Theme.smallSpacing
                readonly property var u: SP.units(root.val(12))
                CheckBox {
                    objectName: "stopwatchUnit" + index
                    text: root.unitKeys[index]
                    checked: parent.u[index].shown
                    onToggled: {
                        var list = SP.units(root.val(12))
                        list[index].shown = checked
                        root.set(12, SP.unitsEntry(list))
                    }
                }
                KAVTextInput {
                    id: unitName
                    objectName: "stopwatchUnitName" + index
                    width: 90
                    text: parent.u[index].name
                    onEditingFinished: {
                        if (!root.textAccepted(unitName, SP.unitNameStorable(text)))
                            return
                        var list = SP.units(root.val(12))
                        if (list[index].name === text)
                            return
                        list[index].name = text
                        root.set(12, SP.unitsEntry(list))
                    }
                }
            }
        }
        EntrySwitch { objectName: "accumulation"; entry: 13; text: qsTr("timeAccumulation") }
        EntrySwitch { objectName: "loop"; entry: 14; text: qsTr("StartAgain") }
    }

    // --- Modbus --------------------------------------------------------------------------------
    Flow {
        objectName: "modbusSection"
        visible: root.kind === 3
        enabled: root.fitting
        width: root.width
        spacing: Theme.spacing
        EntryText { objectName: "modbusText"; entry: 0; caption: qsTr("StaticText") }
        Swatch { objectName: "modbusColour"; code: 101; clr: root.val(1) }
        EntrySeat { objectName: "modbusDigits"; intEntry: 2; decEntry: 3; intModel: Lists.range(1, 9); decModel: Lists.range(0, 3) }
        ButtonItem { objectName: "modbusSettings"; width: 200; text: qsTr("ModbusSetting"); onUserClicked: modbusDialog.openFor(-1) }
        ButtonItem { objectName: "levels"; width: 200; text: qsTr("SelfDefined"); onUserClicked: levelDialog.openFor(-1) }
    }

    // --- eight-in-one ----------------------------------------------------------------------------
    Column {
        objectName: "multiSection"
        visible: root.kind === 4
        enabled: root.fitting
        width: root.width
        spacing: Theme.smallSpacing
        EntryCombo {
            objectName: "columns"
            x: LayoutMirroring.enabled ? root.width - width : 0
            entry: 0; offset: 1; text: qsTr("Columns"); model: Lists.range(1, 8)
        }
        Repeater {
            model: root.kind === 4 ? Math.max(0, root.e.length - 1) : 0
            Flow {
                objectName: "class" + index
                width: root.width
                spacing: Theme.spacing
                readonly property int ci: index
                readonly property var params: SP.classParams(root.item(index + 1, 4))
                KAVSwitch {
                    objectName: "classShown"
                    checked: root.item(parent.ci + 1, 1) === "1"
                    onToggled: {
                        if (!checked && !SP.canSwitchOff(root.e, parent.ci)) {
                            ledManager.showMsg(qsTr("Please select at least one"))
                            root.showKept()
                            checked = Qt.binding(function() { return root.item(parent.ci + 1, 1) === "1" })
                            return
                        }
                        root.setItem(parent.ci + 1, 1, checked ? "1" : "0")
                    }
                }
                KAVTextInput {
                    id: classCaption
                    objectName: "classCaption"
                    width: 150
                    text: root.item(parent.ci + 1, 2)
                    onEditingFinished: if (root.textAccepted(classCaption, SP.storable(text))
                                           && text !== root.item(parent.ci + 1, 2)) root.setItem(parent.ci + 1, 2, text)
                }
                Swatch { objectName: "classColour"; code: 200 + parent.ci; clr: root.item(parent.ci + 1, 3) }
                SensorSeatLen {
                    id: classDigits
                    objectName: "classDigits"
                    readonly property int ci: parent.ci
                    width: 420
                    bShowDec: true
                    intModel: Lists.range(1, 9); decModel: Lists.range(0, 3)
                    intLen: Number(parent.params[0]); decLen: Number(parent.params[1])
                    onIntegerLenChanged: root.setParam(parent.ci, 0, intLen)
                    onDecimalLenChanged: root.setParam(parent.ci, 1, decLen)
                    Connections {
                        target: root
                        // the control sets its own indexes: show the entries again after a read
                        function onEChanged() {
                            var p = SP.classParams(root.item(classDigits.ci + 1, 4))
                            classDigits.intLen = Number(p[0]); classDigits.decLen = Number(p[1])
                        }
                    }
                }
                ButtonItem { objectName: "classModbus"; width: 140; text: qsTr("ModbusSetting"); onUserClicked: modbusDialog.openFor(parent.ci) }
                ButtonItem { objectName: "classLevels"; width: 140; text: qsTr("SelfDefined"); onUserClicked: levelDialog.openFor(parent.ci) }
            }
        }
    }
    function setParam(ci, j, value) {
        var p = SP.classParams(item(ci + 1, 4))
        p[j] = String(value)
        setItem(ci + 1, 4, p.join(","))
    }

    // --- Modbus slave -------------------------------------------------------------------------------
    Flow {
        objectName: "slaveSection"
        visible: root.kind === 5
        enabled: root.fitting
        width: root.width
        spacing: Theme.spacing
        EntryText { objectName: "slaveText"; entry: 0; caption: qsTr("StaticText") }
        EntryText { objectName: "slaveUnit"; entry: 1; width: 160; caption: qsTr("Unit") }
        EntrySeat { objectName: "slaveDigits"; intEntry: 2; decEntry: 3; intModel: Lists.range(1, 9); decModel: Lists.range(0, 3) }
        EntryNumber { objectName: "slaveCorrection"; entry: 4; caption: qsTr("Correction") }
        EntrySwitch { objectName: "slaveSign"; entry: 5; text: qsTr("ShowSign") }
        EntryCombo { objectName: "startAddress"; entry: 6; text: qsTr("StartAddress"); model: Lists.range(0, 99) }
        EntryCombo { objectName: "coding"; entry: 7; text: qsTr("RegisterCoding")
                     model: [qsTr("16位-12"), qsTr("16位-21"), qsTr("32位-1234"), qsTr("32位-4321"),
                             qsTr("32位-3412"), qsTr("32位-2143")] }
        EntrySwitch { objectName: "slaveHideZeros"; entry: 8; text: qsTr("HideLeadingZeros") }
        ButtonItem { objectName: "levels"; width: 200; text: qsTr("SelfDefined"); onUserClicked: levelDialog.openFor(-1) }
        KAVTextInput {
            id: slaveBaud
            objectName: "slaveBaudRate"
            width: 220
            caption: qsTr("BaudRate")
            text: ledManager.modbusBaudRate
            onEditingFinished: if (text !== ledManager.modbusBaudRate && root.numberAccepted(slaveBaud)) ledManager.modbusBaudRate = text
        }
        PropertyItem {
            objectName: "slaveAddress"
            width: 220
            text: qsTr("SlaveAddress")
            model: Lists.range(1, 247)
            currentIndex: Math.max(0, ledManager.modbusSlaveAddress - 1)
            onSelected: ledManager.modbusSlaveAddress = selectedIndex + 1
        }
        KAVTextInput {
            id: slaveResponse
            objectName: "slaveResponseTime"
            width: 260
            caption: qsTr("ResponseTime")
            text: ledManager.modbusSlaveResponseTime
            onEditingFinished: if (text !== ledManager.modbusSlaveResponseTime && root.numberAccepted(slaveResponse))
                                   ledManager.modbusSlaveResponseTime = text
        }
    }

    // --- alarm levels (thermo-hygrometer and counter) ---------------------------------------------
    Column {
        objectName: "warningSection"
        visible: root.kind === 0 || root.kind === 1
        enabled: root.fitting
        width: root.width
        spacing: Theme.smallSpacing
        Row {
            width: root.width
            spacing: Theme.spacing
            Caption { text: qsTr("Warning") }
            ButtonItem {
                objectName: "addWarning"
                width: 120
                text: qsTr("Add")
                onUserClicked: {
                    var rows = root.warningRows.slice()
                    rows.push(root.kind === 0 ? ["0", "0", "1", "0"] : ["0", "0", "1"])
                    root.writeWarnings(rows)
                }
            }
        }
        Repeater {
            model: root.warningRows.length
            Row {
                objectName: "warning" + index
                width: root.width
                spacing: Theme.smallSpacing
                readonly property var w: root.warningRows[index] || []
                function put(j, value) {
                    var rows = root.warningRows.map(function(r) { return r.slice() })
                    while (rows[index].length <= j)
                        rows[index].push("")
                    rows[index][j] = String(value)
                    root.writeWarnings(rows)
                }
                PropertyItem {
                    objectName: "warningValue"
                    visible: root.kind === 0
                    width: 160
                    model: [qsTr("Temperature"), qsTr("HumidityValue")]
                    currentIndex: parent.w[3] === "0" ? 0 : 1
                    onSelected: parent.put(3, selectedIndex)
                }
                PropertyItem {
                    objectName: "warningCompare"
                    width: 90
                    model: ["≥", ">", "=", "<", "≤"]
                    currentIndex: Math.max(0, Math.min(4, Number(parent.w[0])))
                    onSelected: parent.put(0, selectedIndex)
                }
                KAVTextInput {
                    id: threshold
                    objectName: "warningThreshold"
                    width: 120
                    text: parent.w[1] || ""
                    onEditingFinished: if (text !== (parent.w[1] || "") && root.numberAccepted(threshold)) parent.put(1, text)
                }
                KAVTextInput {
                    id: action
                    objectName: "warningAction"
                    width: 200
                    caption: qsTr("WarningAction")
                    text: parent.w[2] || ""
                    onEditingFinished: {
                        if (text === (parent.w[2] || ""))
                            return
                        if (!SP.warningStorable(text)) {
                            text = Qt.binding(function() { return parent.w[2] || "" })
                            root.warningRows = root.warningRows.slice()
                            return
                        }
                        parent.put(2, text)
                    }
                }
                ButtonItem {
                    objectName: "deleteWarning"
                    width: 40
                    iconSource: "qrc:/icon/delete.png"
                    iconSize: 24
                    onUserClicked: {
                        var rows = root.warningRows.slice()
                        rows.splice(index, 1)
                        root.writeWarnings(rows)
                    }
                }
            }
        }
    }

    // --- the Modbus setting dialog: of the sensor (-1) or of one eight-in-one class ------------------
    LazyPopup {
        id: modbusDialog
        objectName: "modbusDialog"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: Theme.spacing
        fieldsTakeEnter: true
        onEnterPressed: save()
        property int classIndex: -1
        readonly property bool forClass: classIndex >= 0
        function openFor(ci) {
            classIndex = ci
            var p = ci >= 0 ? SP.classParams(root.item(ci + 1, 4)) : null
            baud.text = ledManager.modbusBaudRate
            address.text = ci >= 0 ? p[2] : String(Number(root.val(4)) + 1)
            start.text = ci >= 0 ? p[3] : root.val(5)
            count.currentIndex = Math.max(0, Math.min(1, Number(ci >= 0 ? p[4] : root.val(6))))
            interval.text = ci >= 0 ? p[6] : root.val(7)
            correction.text = ci >= 0 ? p[5] : root.val(9)
            unit.text = ci >= 0 ? p[8] : root.val(8)
            negative.checked = ci >= 0 && p[7] === "1"
            hideZeros.checked = ci >= 0 && p[9] === "1"
            open()
        }
        function save() {
            var refused = SP.modbusRefusal(correction.text, baud.text, unit.text)
            if (refused !== "") {
                ledManager.showMsg(qsTranslate("SensorProperty", refused) + qsTr(" has illegal characters, please re-enter"))
                return
            }
            var fields = [baud, address, start, interval, correction]
            for (var i = 0; i < fields.length; ++i)
                if (!root.numberAccepted(fields[i]))
                    return
            if (!SP.storable(unit.text))
                return
            ledManager.modbusBaudRate = baud.text
            if (forClass) {
                var p = SP.classParams(root.item(classIndex + 1, 4))
                p[2] = address.text; p[3] = start.text; p[4] = String(count.currentIndex)
                p[5] = correction.text; p[6] = interval.text; p[7] = negative.checked ? "1" : "0"
                p[8] = unit.text; p[9] = hideZeros.checked ? "1" : "0"
                root.setItem(classIndex + 1, 4, p.join(","))
            } else {
                var list = SP.withEntry(root.e, 4, Math.max(0, Number(address.text) - 1))
                list = SP.withEntry(list, 5, start.text)
                list = SP.withEntry(list, 6, count.currentIndex)
                list = SP.withEntry(list, 7, interval.text)
                list = SP.withEntry(list, 8, unit.text)
                list = SP.withEntry(list, 9, correction.text)
                root.write(list)
            }
            close()
        }
        contentItem: Column {
            spacing: Theme.smallSpacing
            width: 360
            Caption { text: qsTr("ModbusSetting") }
            KAVTextInput { id: baud; objectName: "baudRate"; width: 360; caption: qsTr("BaudRate") }
            KAVTextInput { id: address; objectName: "slaveAddress"; width: 360; caption: qsTr("SlaveAddress") }
            KAVTextInput { id: start; objectName: "startRegister"; width: 360; caption: qsTr("StartAddress") }
            PropertyItem {
                id: count; objectName: "registerCount"; width: 360; text: qsTr("RegisterCount"); model: ["1", "2"]
                onSelected: currentIndex = selectedIndex
            }
            KAVTextInput { id: interval; objectName: "interval"; width: 360; caption: qsTr("ReadInterval") }
            KAVTextInput { id: correction; objectName: "correction"; width: 360; caption: qsTr("Correction") }
            KAVTextInput { id: unit; objectName: "unit"; width: 360; caption: qsTr("Unit") }
            KAVSwitch { id: negative; objectName: "negative"; visible: modbusDialog.forClass; text: qsTr("ShowSign") }
            KAVSwitch { id: hideZeros; objectName: "hideZeros"; visible: modbusDialog.forClass; text: qsTr("HideLeadingZeros") }
            Row {
                spacing: Theme.spacing
                ButtonItem { objectName: "modbusSave"; width: 120; text: qsTr("Save"); onUserClicked: modbusDialog.save() }
                ButtonItem { objectName: "modbusCancel"; width: 120; text: qsTr("Cancel"); onUserClicked: modbusDialog.close() }
            }
        }
    }

    // --- the self-defined level dialog: of the sensor (-1) or of one eight-in-one class ------------------
    LazyPopup {
        id: levelDialog
        objectName: "levelDialog"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: Theme.spacing
        fieldsTakeEnter: true
        onEnterPressed: accept()
        property int classIndex: -1
        property var rows: []
        property int displayType: 0
        function storedType() {
            if (classIndex >= 0) return Number(root.item(classIndex + 1, 5))
            return Number(root.val(root.kind === 5 ? 9 : 10))
        }
        function storedText() {
            if (classIndex >= 0) return root.item(classIndex + 1, 6)
            return root.val(root.kind === 5 ? 10 : 11)
        }
        function openFor(ci) {
            classIndex = ci
            displayType = storedType()
            rows = SP.levelRows(storedText(), root.rowSep, root.valSep)
            table.currentIndex = 0
            open()
        }
        function addRow() {
            var row = { minc: minc.checked, min: minField.text, maxc: maxc.checked, max: maxField.text, text: levelText.text }
            var refused = SP.levelRefusal(rows, row)
            if (refused !== "") {
                root.message(refused)
                if (refused === "pleaseInputNum")
                    (SP.isNumber(minField.text) ? maxField : minField).focus()
                return
            }
            if (!SP.storable(row.text))
                return
            var list = rows.slice()
            list.push(row)
            rows = list
        }
        function accept() {
            ledManager.setSensorSelfDefinedType(displayType, classIndex)
            ledManager.setSensorSelfDefinedString(SP.levelText(rows, root.rowSep, root.valSep), classIndex)
            root.readBack()
            close()
        }
        Connections {
            target: ledManager
            function onInfoSensorSelfDefinedChanged(type, para, classIndex) {
                if (levelDialog.opened && classIndex === levelDialog.classIndex)
                    levelDialog.rows = SP.levelRows(para, root.rowSep, root.valSep)
            }
        }
        contentItem: Column {
            spacing: Theme.smallSpacing
            width: 560
            Caption { text: qsTr("SelfDefined") }
            PropertyItem {
                objectName: "displayType"
                width: 400
                text: qsTr("DisplayType")
                model: [qsTr("Original value"), qsTr("Custom"), qsTr("Original value + Custom")]
                currentIndex: Math.max(0, Math.min(2, levelDialog.displayType))
                onSelected: levelDialog.displayType = selectedIndex
            }
            PropertyItem {
                id: table
                objectName: "builtInTable"
                width: 400
                text: qsTr("BuiltInLevels")
                model: [qsTr("None"), qsTr("WindDirectionDegrees"), qsTr("WindDirectionCode"), qsTr("WindForce")]
                onSelected: {
                    currentIndex = selectedIndex
                    if (selectedIndex > 0) ledManager.setSensorSelfDefinedModel(selectedIndex, levelDialog.classIndex)
                }
            }
            ListView {
                objectName: "levelList"
                width: 560
                height: 160
                clip: true
                model: levelDialog.rows.length
                delegate: Row {
                    spacing: Theme.smallSpacing
                    readonly property var r: levelDialog.rows[index] || ({})
                    Caption {
                        width: 480
                        text: (r.minc ? "[" : "(") + r.min + ", " + r.max + (r.maxc ? "]" : ")") + "  " + r.text
                    }
                    ButtonItem {
                        objectName: "deleteLevel" + index
                        width: 40
                        iconSource: "qrc:/icon/delete.png"
                        iconSize: 24
                        onUserClicked: {
                            var list = levelDialog.rows.slice()
                            list.splice(index, 1)
                            levelDialog.rows = list
                        }
                    }
                }
            }
            Row {
                spacing: Theme.smallSpacing
                KAVTextInput { id: minField; objectName: "levelMin"; width: 130; caption: qsTr("Min") }
                CheckBox { id: minc; objectName: "levelMinIncluded"; text: qsTr("Include this value") }
            }
            Row {
                spacing: Theme.smallSpacing
                KAVTextInput { id: maxField; objectName: "levelMax"; width: 130; caption: qsTr("Max") }
                CheckBox { id: maxc; objectName: "levelMaxIncluded"; text: qsTr("Include this value") }
            }
            KAVTextInput { id: levelText; objectName: "levelText"; width: 400; caption: qsTr("ShowText") }
            Row {
                spacing: Theme.spacing
                ButtonItem { objectName: "addLevel"; width: 120; text: qsTr("Add"); onUserClicked: levelDialog.addRow() }
                ButtonItem { objectName: "levelOk"; width: 120; text: qsTr("OK"); onUserClicked: levelDialog.accept() }
                ButtonItem { objectName: "levelCancel"; width: 120; text: qsTr("Cancel"); onUserClicked: levelDialog.close() }
            }
        }
    }
}
