import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/"
import "ExtendedIO.js" as ExtIO

// The extended inputs of the card: a function per pin, functions of pin combinations and
// the power-on program function. The screen's stored assignments are read when the page
// opens and written back, whole, when it closes.
Rectangle {
    id: page
    objectName: "extendedIOPage"
    color: Theme.window

    property string title: qsTr("ExtendedI/O")
    property bool isConnected: false
    property int viewType: 0

    property var pinNames: []
    property var pinEnabled: []
    // the stored assignments as read: { pins: {index: {func, prog, prog2}}, combos: [...], power }
    property var loaded: ExtIO.parse("", 0)
    property int powerOption: 0
    property int powerProgram: 0
    // a stored power-on text of another form, written back unless the operator chooses
    property string powerKept: ""

    ListModel { id: lmExtIO }          // per pin: name, usable, func, prog, prog2
    ListModel { id: lmExtIOFunction }  // per combination: bits, func, prog, prog2

    readonly property var functionNames: [
        qsTr("None"), qsTr("playSpecialProgramAndLockWhenConnectedOrDisconnect"),
        qsTr("NextProgramAndLock"), qsTr("PlaySpecialProgramAndLocked"),
        qsTr("PlaySpecialProgram"), qsTr("NextProgram"), qsTr("PrevProgram")]
    readonly property var powerNames: [qsTr("playInOrder"), qsTr("playSpecifiedProgram"),
                                       qsTr("playLastShutdownProgram")]
    property var programNames: []

    function refreshPrograms() {
        var names = []
        for (var i = 0; i < ledManager.programCount; ++i)
            names.push(qsTr("Program %1").arg(i))
        if (names.length === 0)
            names.push(qsTr("Program %1").arg(0))
        programNames = names
    }

    // Pins from the card: names, and whether a sensor area already uses them.
    function rebuildPins() {
        var state = ExtIO.pinState(ledManager.getIOEnabledPara())
        pinNames = state.names
        pinEnabled = state.enabled
        lmExtIO.clear()
        for (var i = 0; i < state.names.length; ++i) {
            var a = loaded.pins[i] || { func: 0, prog: 0, prog2: 0 }
            lmExtIO.append({ name: state.names[i], usable: state.enabled[i],
                             func: a.func, prog: a.prog, prog2: a.prog2 })
        }
        var combos = []
        for (var c = 0; c < lmExtIOFunction.count; ++c) {
            var row = lmExtIOFunction.get(c)
            combos.push({ bits: row.bits, func: row.func, prog: row.prog, prog2: row.prog2 })
        }
        lmExtIOFunction.clear()
        for (var k = 0; k < combos.length; ++k)
            lmExtIOFunction.append({ bits: ExtIO.fitBits(combos[k].bits, state.names.length),
                                     func: combos[k].func, prog: combos[k].prog, prog2: combos[k].prog2 })
    }

    function load(para) {
        loaded = ExtIO.parse(para, pinNames.length)
        lmExtIOFunction.clear()
        for (var k = 0; k < loaded.combos.length; ++k)
            lmExtIOFunction.append(loaded.combos[k])
        powerOption = loaded.power.option
        powerProgram = loaded.power.prog
        powerKept = loaded.power.raw
        rebuildPins()
    }

    function addCombination() {
        lmExtIOFunction.append({ bits: ExtIO.fitBits("", pinNames.length), func: 0, prog: 0, prog2: 0 })
    }
    function toggleBit(row, pin) {
        var bits = lmExtIOFunction.get(row).bits
        var flipped = bits.charAt(pin) === "1" ? "0" : "1"
        lmExtIOFunction.setProperty(row, "bits", bits.substring(0, pin) + flipped + bits.substring(pin + 1))
    }

    // What closing writes into the screen, as calls in order.
    function save() {
        var pins = [], combos = []
        for (var i = 0; i < lmExtIO.count; ++i) {
            var p = lmExtIO.get(i)
            pins.push({ usable: p.usable, func: p.func, prog: p.prog, prog2: p.prog2 })
        }
        for (var c = 0; c < lmExtIOFunction.count; ++c) {
            var k = lmExtIOFunction.get(c)
            combos.push({ bits: k.bits, func: k.func, prog: k.prog, prog2: k.prog2 })
        }
        ledManager.setScreenExtIO("-1", "")
        ledManager.setScreenProgramExtFunction(powerKept !== "" ? powerKept
                                                                : ExtIO.powerValue(powerOption, powerProgram))
        var entries = ExtIO.entries(pins, combos, loaded.kept)
        for (var e = 0; e < entries.length; ++e)
            ledManager.setScreenExtIO(entries[e].key, entries[e].value)
        ledManager.emitExtendedState()
    }
    function close() {
        save()
        ledManager.viewBack()
    }

    Component.onCompleted: {
        refreshPrograms()
        ledManager.getScreenExtIO()
    }

    Connections {
        target: ledManager
        function onExtendedIOEnabledChanged() { page.rebuildPins() }
        function onScreenExtentedIOChanged(para) { page.load(para) }
        function onProgramCountChanged() { page.refreshPrograms() }
    }

    Rectangle {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Theme.dialogButtonRowHeight
        color: Theme.panel
        ButtonItem {
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: Theme.spacing; verticalCenter: parent.verticalCenter }
            text: qsTr("Back")
            onUserClicked: page.close()
        }
        Label {
            anchors.centerIn: parent
            text: page.title
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
        }
    }

    // A function with the programs it needs: two for the connected/disconnected function,
    // one for the two "special program" functions.
    component FunctionChoice: RowLayout {
        id: choice
        property int func: 0
        property int prog: 0
        property int prog2: 0
        property string namePrefix: ""
        signal funcChosen(int v)
        signal progChosen(int v)
        signal prog2Chosen(int v)
        spacing: Theme.spacing
        KAVComboBox {
            objectName: choice.namePrefix + "Function"
            Layout.preferredWidth: 480
            model: page.functionNames
            currentIndex: choice.func
            onActivated: choice.funcChosen(index)
        }
        KAVComboBox {
            objectName: choice.namePrefix + "Program"
            Layout.preferredWidth: 140
            visible: ExtIO.programCount(choice.func) >= 1
            model: page.programNames
            currentIndex: choice.prog
            onActivated: choice.progChosen(index)
        }
        KAVComboBox {
            objectName: choice.namePrefix + "Program2"
            Layout.preferredWidth: 140
            visible: ExtIO.programCount(choice.func) >= 2
            model: page.programNames
            currentIndex: choice.prog2
            onActivated: choice.prog2Chosen(index)
        }
    }

    component Heading: Label {
        color: Theme.text
        font.pixelSize: Theme.titleFontSize
        font.bold: true
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
        contentHeight: column.implicitHeight + 2 * Theme.dialogMargin
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Theme.dialogMargin
            y: Theme.dialogMargin
            width: flick.width - 2 * Theme.dialogMargin
            spacing: Theme.spacing

            Heading { text: qsTr("PowerOnFunction") }
            RowLayout {
                spacing: Theme.spacing
                KAVComboBox {
                    objectName: "powerFunction"
                    Layout.preferredWidth: 360
                    model: page.powerNames
                    currentIndex: page.powerOption
                    onActivated: {
                        page.powerKept = ""
                        page.powerOption = index
                    }
                }
                KAVComboBox {
                    objectName: "powerProgram"
                    Layout.preferredWidth: 140
                    visible: page.powerOption === 1
                    model: page.programNames
                    currentIndex: page.powerProgram
                    onActivated: {
                        page.powerKept = ""
                        page.powerProgram = index
                    }
                }
            }

            Heading { text: qsTr("Pins") }
            Repeater {
                model: lmExtIO
                delegate: RowLayout {
                    objectName: "pinRow" + index
                    enabled: usable
                    spacing: Theme.spacing
                    Label {
                        objectName: "pinName"
                        text: name
                        color: usable ? Theme.text : Theme.textDisabled
                        font.pixelSize: Theme.fontSize
                        Layout.preferredWidth: 60
                    }
                    FunctionChoice {
                        namePrefix: "pin"
                        func: model.func
                        prog: model.prog
                        prog2: model.prog2
                        onFuncChosen: lmExtIO.setProperty(index, "func", v)
                        onProgChosen: lmExtIO.setProperty(index, "prog", v)
                        onProg2Chosen: lmExtIO.setProperty(index, "prog2", v)
                    }
                    Label {
                        visible: !usable
                        text: qsTr("usedBySensor")
                        color: Theme.textDisabled
                        font.pixelSize: Theme.smallFontSize
                    }
                }
            }

            Heading { text: qsTr("PinCombinations") }
            Repeater {
                model: lmExtIOFunction
                delegate: RowLayout {
                    id: comboRow
                    objectName: "comboRow" + index
                    property int row: index
                    spacing: Theme.spacing
                    Repeater {
                        model: page.pinNames.length
                        delegate: CheckBox {
                            objectName: "comboPin" + index
                            palette.windowText: Theme.text
                            text: page.pinNames[index]
                            enabled: page.pinEnabled[index] === true
                            checked: bits.charAt(index) === "1"
                            onToggled: page.toggleBit(comboRow.row, index)
                        }
                    }
                    FunctionChoice {
                        namePrefix: "combo"
                        func: model.func
                        prog: model.prog
                        prog2: model.prog2
                        onFuncChosen: lmExtIOFunction.setProperty(comboRow.row, "func", v)
                        onProgChosen: lmExtIOFunction.setProperty(comboRow.row, "prog", v)
                        onProg2Chosen: lmExtIOFunction.setProperty(comboRow.row, "prog2", v)
                    }
                    ButtonItem {
                        objectName: "comboRemove"
                        text: qsTr("Delete")
                        onUserClicked: lmExtIOFunction.remove(comboRow.row)
                    }
                }
            }
            ButtonItem {
                objectName: "addCombination"
                width: Theme.menuRowWidth
                visible: page.pinNames.length > 1
                text: qsTr("AddCombination")
                onUserClicked: page.addCombination()
            }
        }
    }
}
