import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"
// harness: first-run

// The operator's road as a new user walks it, from the first start to a screen read back
// from the card: the program's start-up document on the X server, driven only by mouse and
// keyboard at the places its items hold (lists are scrolled with the wheel). Agree; make a
// 192 x 64 full-colour screen on the local network; add a program with a caption (text,
// size, colour, effect), a date, a dial and a picture, moving between them by the area
// buttons and the canvas; save it under a name; quit and start again; open it from the
// list; send it to a fake card on the local network (the password asked for on the way);
// read it back and compare the programs read back with those saved. Then the same send and
// read-back with the card as a client of the program's server, and through the fake cloud.
//
// SORVANE_E2E_SHOTS=<folder> keeps a picture of the window at each step, and one of the
// window as it stood when a step failed.
SorvaneTestCase {
    id: test
    name: "OperatorRoad"

    property var start: null
    property var win: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    property int shotCount: 0

    // one card on the local network: the program at 10.47.0.2, the card at .1
    readonly property string cards: JSON.stringify({ cards: [
        { address: "10.47.0.1", number: "A1B2C3", name: "Hall", networkPassword: "pw1",
          statusInterval: 0.2, walkPlayData: true } ] })

    // the card of the second pass: a client of the program's server at 10.48.0.2
    readonly property string serverCards: JSON.stringify({ cards: [
        { address: "10.48.0.1", number: "5E7A11", name: "Gate", server: "10.48.0.2:36998",
          heartbeatSeconds: 1, statusInterval: 0.2, walkPlayData: true } ] })
    // the cloud account with one device
    readonly property var cloud: ({
        accounts: [{ code: "u1", password: "pw", id: 4660 }],
        devices: [{ number: 101, text1: "Roof", text2: "101", text3: "1-16-192-64", cardCode: 37,
                    version: [18, 5], online: 1, keepsUploads: true }] })

    // A point on an area's tab that chooses it: on its name, 20 pixels in from the reading side
    // (its other end holds the tab's delete button)
    function nameSide(tab) { return Qt.application.layoutDirection === Qt.RightToLeft ? tab.width - 20 : 20 }
    function tr(context, key) { return qsTranslate(context, key) }

    // --- pieces of the window ---------------------------------------------------------------
    function overlay() { return win.contentItem.parent }
    function find(name, from) {
        var c = findChild(from || overlay(), name)
        if (!c) c = findChild(win.contentItem, name)
        return c
    }
    function child(name, from) {
        var c = null
        tryVerify(function () { c = find(name, from); return c !== null }, eventWaitMs, name)
        return c
    }
    // Scrolls the flickables around item with the wheel until it is in sight.
    function reveal(item) {
        var f = item.parent
        while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
            f = f.parent
        if (!f || !f.interactive)
            return
        for (var n = 0; n < 60; ++n) {
            var y = item.mapToItem(f, 0, 0).y
            if (y >= 0 && y + item.height <= f.height)
                break
            mouseWheel(f, f.width / 2, f.height / 2, 0, y < 0 ? 120 : -120)
            wait(30)
        }
        reveal(f)
    }
    function click(item, x, y) {
        verify(item, "an item to click")
        tryVerify(function () { return item.visible && item.enabled }, eventWaitMs, item.objectName + " usable")
        reveal(item)
        // a person clicks what stands still in the window: pages that slide in are waited for
        if (x === undefined) { x = item.width / 2; y = item.height / 2 }
        var at = null
        tryVerify(function () {
            var before = item.mapToItem(null, x, y)
            wait(40)
            at = item.mapToItem(null, x, y)
            return at.x === before.x && at.y === before.y
                    && at.x >= 0 && at.y >= 0 && at.x < win.width && at.y < win.height
        }, 5000, item.objectName + " in sight")
        mouseClick(item, x, y)
        wait(0)
    }
    function clickNamed(name, from) { click(child(name, from)) }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    // A field: a click in it, all selected and replaced by typing.
    function typeInto(field, text) {
        click(field)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Delete)
        typeText(text)
    }
    // A menu's row of that type (its model a list model or a plain list).
    function menuRow(menu, type) {
        var n = menu.model.count !== undefined ? menu.model.count : menu.model.length
        for (var i = 0; i < n; ++i) {
            var e = menu.model.get ? menu.model.get(i) : menu.model[i]
            if (e.type === type && e.cap !== "")
                return child("menuRow" + i, menu.contentItem)
        }
        verify(false, "a row of type " + type + " in " + menu.objectName)
    }
    function systemMenu(type) {
        clickNamed("btnSettings")
        var menu = child("systemMenu")
        tryCompare(menu, "opened", true)
        click(menuRow(menu, type))
    }
    // A wheel turn over a list, and the wait until it stands still again.
    function wheelList(list, up) {
        mouseWheel(list, list.width / 2, list.height / 2, 0, up ? 120 : -120)
        tryCompare(list, "moving", false, eventWaitMs)
    }
    // The entry of a list's popup whose text is text, scrolled to with the wheel and clicked.
    function chooseInCombo(combo, text) {
        var index = combo.find(text)
        verify(index >= 0, text + " in " + combo.objectName)
        click(combo)
        tryCompare(combo.popup, "opened", true)
        var list = combo.popup.contentItem
        tryCompare(list, "moving", false, eventWaitMs)
        var entry = null
        for (var n = 0; n < 120; ++n) {
            entry = list.itemAtIndex(index)
            if (entry) {
                var top = entry.mapToItem(list, 0, 0).y
                if (top >= 0 && top + entry.height <= list.height)
                    break
                wheelList(list, top < 0)
            } else {
                wheelList(list, list.indexAt(1, list.contentY + 1) > index)
            }
        }
        verify(entry, "entry " + text)
        waitForRendering(entry, 300)
        mouseClick(entry)
        tryCompare(combo.popup, "visible", false)
        tryCompare(combo, "currentIndex", index)
    }
    // The loaded property panel of the current area (its popups are found from it).
    function panel() {
        var p = null
        tryVerify(function () { p = child("typePanel").item; return p !== null }, eventWaitMs, "a panel")
        return p
    }
    function panelList(name) {
        var row = child(name, child("typePanel"))
        return findChild(row, "propertyBox") || findChild(row, "fontBox") || row
    }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }
    function closeDialog() {
        if (win.msgDlg.showNo && questions > 0)
            questions -= 1
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
    }
    // A send follows each controller while it runs and ends with their results in a message:
    // the line of the controller (its number, after its name when it has one) reports status.
    function sendEnds(number, status) {
        var watch = child("sendWatch")
        // (a quick send may be over before a look)
        tryVerify(function () { return watch.opened || win.msgDlg.opened }, eventWaitMs, "the send followed")
        shot("sending_mode" + ledManager.communicationMode)
        tryCompare(win.msgDlg, "opened", true, 30000)
        verify(!watch.opened)
        verify(dialogText().split("\n").some(function (line) {
            return (line.indexOf(number + ": ") === 0 || line.indexOf("(" + number + "): ") >= 0)
                    && line.endsWith(": " + status) }), dialogText())
        shot("send_result_mode" + ledManager.communicationMode)
        closeDialog()
    }
    // The last step asks a question: it is waited for and answered Yes.
    function answerYes(what) {
        tryVerify(function () { return questions > 0 }, eventWaitMs, "the question " + what)
        tryCompare(win.msgDlg, "opened", true)
        verify(win.msgDlg.showNo, what)
        closeDialog()
    }
    // The last step asks no question (the window asks while it handles the step).
    function asksNothing(what) {
        wait(0)
        compare(questions, 0, "a question " + what + ": " + (win.msgDlg.visible ? dialogText() : ""))
    }
    function shot(name) {
        if (shots === "")
            return
        wait(150)
        var image = harness.grab(overlay())
        verify(image, "grab " + name)
        shotCount += 1
        verify(image.save(shots + "/" + ("0" + shotCount).slice(-2) + "_" + name + ".png"), name)
    }
    function startProgram() {
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        win.requestActivate()
        tryVerify(function () { return win.active }, eventWaitMs, "the window takes the keyboard")
        waitForRendering(win.contentItem)
    }
    function programsDrawer() {
        clickNamed("btnPrograms")
        var drawer = child("drawer")
        tryCompare(drawer, "position", 1)
        return drawer
    }
    function closeDrawer(drawer) {
        // a click beside the drawer closes it
        // (the drawer comes from the reading side's start: the click is on the other side)
        mouseClick(win.contentItem, Qt.application.layoutDirection === Qt.RightToLeft ? 20 : win.width - 20, win.height / 2)
        tryCompare(drawer, "position", 0)
        tryCompare(drawer, "visible", false)
    }
    function savedPath(name) {
        var folder = ledManager.localSavedPath()
        return folder + (folder.charAt(folder.length - 1) === "/" ? "" : "/") + name
    }
    // A program added from the open drawer's Add list; the count of programs before.
    function addProgram(drawer) {
        var before = win.lmProgramList.count
        clickNamed("footAdd", drawer.contentItem)
        var add = child("addMenu")
        tryCompare(add, "opened", true)
        click(menuRow(add, 0))
        tryCompare(win.lmProgramList, "count", before + 1)
        return before
    }
    function saveAs(name) {
        var drawer = programsDrawer()
        clickNamed("footSave", drawer.contentItem)
        var pop = child("savePopup")
        tryCompare(pop, "opened", true)
        typeInto(child("saveName", pop.contentItem), name)
        shot("save_" + name)
        clickNamed("savePopupOk", pop.contentItem)
        tryCompare(pop, "visible", false)
        closeDrawer(drawer)
        tryVerify(function () { return harness.readTextFile(savedPath(name + ".prjg")) !== "" }, eventWaitMs, name + " saved")
    }
    // An area of that kind from the tool bar's add button; false when the program refuses it
    // (its message and the list of kinds stay open). overlapSaid: the new area finds no free
    // place and no division is offered, so the overlap is said at once.
    function areaKind(type, overlapSaid) {
        var count = ledManager.rectCount
        clickNamed("btnAddArea")
        var pop = child("rectClassPopup")
        tryCompare(pop, "opened", true)
        var row = -1
        for (var i = 0; i < win.lmRectClass.count; ++i)
            if (win.lmRectClass.get(i).type === type && win.lmRectClass.get(i).show) { row = i; break }
        verify(row >= 0, "area kind " + type)
        click(child("rectClass" + row, pop.contentItem))
        tryVerify(function () { return ledManager.rectCount === count + 1 || win.msgDlg.opened }, eventWaitMs,
                  "the area is added or refused")
        // a refused kind leaves the list open behind its message
        if (ledManager.rectCount === count)
            return false
        tryCompare(pop, "visible", false)
        // a split of the program may be offered: the first arrangement shown is taken
        var split = findChild(win.stack.currentItem, "splitPopup")
        if (split && split.visible) {
            tryCompare(split, "opened", true)
            shot("split_offer_" + type)
            var first = win.stack.currentItem.splitOrder[0]
            var thumb = child("splitThumb" + first, split.contentItem)
            click(thumb)
            tryCompare(split, "visible", false)
        }
        if (overlapSaid) {
            tryCompare(win.msgDlg, "opened", true)
            var said = dialogText()
            verify(said.indexOf(qsTranslate("LEDManager", "RectIntersetcts").replace("[Num]", ledManager.programIndex)) >= 0, said)
            closeDialog()
        }
        return true
    }
    function slotOfType(type) {
        for (var i = 0; i < ledManager.maxRectCount; ++i) {
            var b = find("areaButton" + i)
            if (b && b.visible && ledManager.hasRect(i)) {
                click(b, nameSide(b), b.height / 2)
                if (ledManager.rectType === type) return i
            }
        }
        return -1
    }
    // The area of that type placed by typing its position and size in the tool bar's fields,
    // in the order given ([["w", 42], ["x", 0], ...]).
    // A value that makes areas overlap on the way is said at once, naming the program; it is
    // read and closed before the next field.
    function place(type, entries) {
        verify(slotOfType(type) >= 0, "an area of type " + type)
        for (var i = 0; i < entries.length; ++i) {
            typeInto(child("field_" + entries[i][0]), String(entries[i][1]))
            keyClick(Qt.Key_Return)
            if (win.msgDlg.visible) {
                var said = dialogText()
                verify(said.indexOf(qsTranslate("LEDManager", "RectIntersetcts").replace("[Num]", ledManager.programIndex)) >= 0, said)
                closeDialog()
            }
        }
    }
    function panelSource() { return String(child("typePanel").source).replace("qrc:/", "") }
    function received(command, transport) {
        return harness.fakeCardReceived(transport || "lan").filter(function (e) { return e.command === command })
    }
    // The screen of a saved project as the project-file peer reads it.
    function savedScreen(file) {
        var out = harness.runPeer("project.py", [file])
        verify(out !== "FAILED", file)
        var cur = JSON.parse(out).screens.filter(function (s) { return s.current })
        verify(cur.length >= 1, file)
        return cur[0]
    }

    // --- the road -------------------------------------------------------------------------
    // --- questions: each step says whether it asks one ---------------------------------------
    // Every question the window opens is counted as it opens, and taken when it is answered: a
    // step that asks one waits for it (answerYes), a step that asks none finds none open
    // (asksNothing), and one left over at the end of a test function fails it.
    property int questions: 0
    Connections {
        target: test.win ? test.win.msgDlg : null
        ignoreUnknownSignals: true
        function onShowNoChanged() { if (test.win.msgDlg.showNo) test.questions += 1 }
    }

    function initTestCase() {
        verify(harness.startFakeCard(cards, "rd", ["10.47.0.2/24"]))
        harness.answerFileChooser([harness.makePicture("road.png", 48, 48, "#ffaa00")])
        startProgram()
    }
    // a step that failed may leave its message open: the next one starts without it
    function init() {
        if (win && win.msgDlg.opened)
            closeDialog()
    }
    // the window as it stood when a step failed (the result object is Quick Test's own)
    function cleanup() {
        if (qtest_results.failed && win)
            shot("failed")
        var left = questions
        questions = 0
        compare(left, 0, "a question no step expected")
    }
    function cleanupTestCase() {
        harness.stopFakeCloud()
        harness.stopFakeCard()
        if (start) start.destroy()
    }

    function test_01_agree() {
        var welcome = child("welcomePopup")
        tryCompare(welcome, "opened", true)
        shot("welcome")
        clickNamed("welcomeAgree", welcome.contentItem)
        tryCompare(welcome, "visible", false)
        compare(harness.quitCount(), 0)
    }

    // The screen parameters and the communication mode on the settings page.
    function test_02_screen() {
        systemMenu(0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        waitForRendering(page, 300)
        chooseInCombo(child("colorCombo", page), tr("Setting", "AllColor"))
        asksNothing("after the colour")
        chooseInCombo(child("widthCombo", page), "192")
        asksNothing("after the width")
        chooseInCombo(child("heightCombo", page), "64")
        asksNothing("after the height")
        chooseInCombo(child("commModeCombo", page), child("commModeCombo", page).textAt(1))
        asksNothing("after the mode")
        clickNamed("lanAuto", page)
        shot("settings")
        clickNamed("btnBack")
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
        compare([ledManager.screenWidth, ledManager.screenHeight, ledManager.colorType, ledManager.communicationMode],
                [192, 64, 1, 1])
    }

    // A new program, chosen in the drawer; it starts with a caption area.
    function test_03_program() {
        var drawer = programsDrawer()
        var before = addProgram(drawer)
        clickNamed("programText" + before, drawer.contentItem)
        tryCompare(ledManager, "programIndex", before)
        shot("program_added")
        closeDrawer(drawer)
        compare(ledManager.rectCount, 1)
        compare(ledManager.rectType, 0)
    }

    // The caption: its text typed, its size, colour and effect chosen.
    function test_04_caption() {
        // the new program's caption is chosen in the canvas
        var area = child("area0", child("canvas"))
        click(area, area.width / 2, area.height / 2)
        tryCompare(win.stack.currentItem, "curIdx", 0)
        compare(panelSource(), "CaptionProperty.qml")
        clickNamed("textRow0", child("typePanel"))
        clickNamed("editText", child("typePanel"))
        var pop = child("textPopup", panel())
        tryCompare(pop, "opened", true)
        typeInto(child("editArea", pop.contentItem), "Hello road")
        shot("caption_text")
        clickNamed("saveText", pop.contentItem)
        tryCompare(pop, "visible", false)
        compare(ledManager.infoContent, "Hello road")

        chooseInCombo(panelList("fontSize"), "24")
        compare(ledManager.infoFontSize, panelList("fontSize").currentIndex)
        clickNamed("textColour", child("typePanel"))
        var picker = child("colorPicker")
        tryCompare(picker, "opened", true)
        clickNamed("swatch1", picker.contentItem)
        compare(String(ledManager.infoColor).toLowerCase(), "#00ff00")
        // the picker stays for more picks; its cross closes it
        shot("caption_colour")
        clickNamed("pickerClose", picker.contentItem)
        tryCompare(picker, "visible", false)
        chooseInCombo(panelList("effect"), tr("PanelLists", "Curtain_Left"))
        compare(ledManager.infoShowStyle, 5)
        shot("caption_done")
    }

    // A date beside the caption: the screen has room for one once the caption gives up half.
    function test_05_date() {
        if (!areaKind(3)) {
            shot("date_refused")
            var why = dialogText()
            closeDialog()
            if (child("rectClassPopup").visible) keyClick(Qt.Key_Escape)
            tryCompare(child("rectClassPopup"), "visible", false)
            fail("the date area is refused: " + why)
        }
        // a chosen division makes the first area current again: the date is chosen by its button
        verify(slotOfType(3) >= 0, "the date's button")
        compare(ledManager.rectType, 3)
        compare(panelSource(), "DateProperty.qml")
        shot("date_added")
    }

    // A dial and a picture; the area buttons and the canvas bring up each one's panel.
    function test_06_areas() {
        var before = ledManager.rectCount
        // a chosen division makes the first area current again: the new one is chosen by its button
        verify(areaKind(2, before > 1), "the dial is added")
        verify(slotOfType(2) >= 0, "the dial's button")
        compare(panelSource(), "DialProperty.qml")
        verify(areaKind(1, before > 1), "the picture area is added")
        verify(slotOfType(1) >= 0, "the picture's button")
        compare(panelSource(), "ImageProperty.qml")
        clickNamed("addPicture", panel())
        tryVerify(function () { return find("picture0", panel()) !== null }, eventWaitMs, "the picture listed")
        shot("picture_added")
        compare(ledManager.rectCount, before + 2)

        var want = { 0: "CaptionProperty.qml", 1: "ImageProperty.qml", 2: "DialProperty.qml", 3: "DateProperty.qml" }
        var types = [0, 1, 2]
        if (before > 1) {
            types.push(3)
            // with a date no division is offered for the dial and the picture (two clock-like
            // areas): the operator places them so that none overlaps, by the tool bar's fields
            place(0, [["w", 42], ["h", 32]])
            place(1, [["w", 42], ["h", 32], ["x", 0], ["y", 32]])
            place(3, [["x", 42]])
            place(2, [["x", 128]])
            var rects = []
            for (var r = 0; r < ledManager.maxRectCount; ++r) {
                if (!ledManager.hasRect(r)) continue
                ledManager.setShowRectIndex(r)
                rects.push([ledManager.rectType, ledManager.rectPosLeft, ledManager.rectPosTop,
                            ledManager.rectWidth, ledManager.rectHeight])
            }
            rects.sort()
            compare(rects, [[0, 0, 0, 42, 32], [1, 0, 32, 42, 32], [2, 128, 0, 64, 64], [3, 42, 0, 86, 64]])
            shot("areas_placed")
        }
        // the buttons
        for (var t = 0; t < types.length; ++t) {
            var slot = slotOfType(types[t])
            verify(slot >= 0, "an area of type " + types[t])
            compare(panelSource(), want[types[t]], "button of the type " + types[t] + " area")
            shot("button_" + want[types[t]].replace(".qml", ""))
        }
        // the canvas
        var canvas = child("canvas")
        for (var s = 0; s < ledManager.maxRectCount; ++s) {
            var area = find("area" + s, canvas)
            if (!area || !area.visible || !ledManager.hasRect(s)) continue
            click(area, Math.min(area.width / 2, 6), area.height / 2)
            tryCompare(win.stack.currentItem, "curIdx", s)
            compare(panelSource(), want[ledManager.rectType], "canvas area " + s)
        }
        shot("areas")
    }

    function test_07_save() {
        saveAs("road")
        // the file holds both programs; the new one with the caption as typed, a dial and a picture
        var screen = savedScreen(savedPath("road.prjg"))
        compare(screen.programs.length, 2)
        var rects = screen.programs[1].rects
        var types = rects.map(function (r) { return r.type }).sort()
        compare(types, ledManager.rectCount === 4 ? [0, 1, 2, 3] : [0, 1, 2])
        var caption = rects.filter(function (r) { return r.type === 0 })[0]
        verify(caption.items[0].indexOf("Hello road") >= 0, caption.items[0])
        for (var i = 0; i < rects.length; ++i) {
            var g = rects[i].rect
            verify(g[0] >= 0 && g[1] >= 0 && g[0] + g[2] <= 192 && g[1] + g[3] <= 64, JSON.stringify(g))
        }
    }

    // Quit through the menu, start again: the project is opened from the list it shows.
    function test_08_quitStartOpen() {
        var quits = harness.quitCount()
        systemMenu(14)
        tryCompare(win.msgDlg, "opened", true)
        closeDialog()
        compare(harness.quitCount(), quits + 1)
        start.destroy()
        start = null
        win = null
        wait(50)
        harness.restartProgram()
        startProgram()
        verify(!child("welcomePopup").opened)
        shot("started_again")

        var drawer = programsDrawer()
        clickNamed("footOpen", drawer.contentItem)
        var open = child("openPopup")
        tryCompare(open, "opened", true)
        var at = -1
        for (var i = 0; i < win.lmSavedFiles.count; ++i)
            if (win.lmSavedFiles.get(i).val === "road.prjg") at = i
        verify(at >= 0, "road.prjg listed")
        var row = child("savedFile" + at, open.contentItem)
        click(row)
        compare(open.chosen, at)
        shot("open_list")
        clickNamed("openPopupOk", open.contentItem)
        tryCompare(open, "visible", false)
        closeDrawer(drawer)
        compare([ledManager.screenWidth, ledManager.screenHeight, ledManager.colorType], [192, 64, 1])
        shot("opened")
    }

    // The send: first without the card's password (the chooser says so), then with it given
    // through the row's link (the service code first).
    function test_09_send() {
        compare(ledManager.communicationMode, 1)
        // the card reports itself after the start; the tool bar counts it
        tryVerify(function () { return /1$/.test(child("btnFind").text) }, eventWaitMs, "one controller on line")
        clickNamed("btnSend")
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true)
        var r = -1
        tryVerify(function () { r = chooser.rowOf("A1B2C3"); return r >= 0 && chooser.clients.get(r).ol === 1 }, eventWaitMs, "Hall on line")
        shot("chooser")
        harness.clearFakeCard()
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(win.msgDlg, "opened", true)
        verify(dialogText().indexOf(tr("ClientChooser", "NoClientToSend")) === 0, dialogText())
        shot("send_needs_password")
        closeDialog()
        compare(received("data").length, 0)

        // the row's link: the service code, then the card's password
        clickNamed("clientPwdLink" + r, chooser.contentItem)
        var service = win.commands.service
        tryCompare(service, "opened", true)
        typeInto(child("servicePopupField", service.contentItem), "462")
        clickNamed("servicePopupOk", service.contentItem)
        var pwd = chooser.networkPwdPopup
        tryCompare(pwd, "opened", true)
        typeInto(child("networkPwd", pwd.contentItem), "pw1")
        shot("card_password")
        clickNamed("networkPwdPopupOk", pwd.contentItem)
        tryCompare(pwd, "visible", false)
        tryVerify(function () { return !child("clientPwdLink" + r, chooser.contentItem).visible }, eventWaitMs, "the link goes")

        clickNamed("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        sendEnds("A1B2C3", tr("LEDManager", "SendSuccess"))
        tryVerify(function () { return received("data").length > 0 }, 30000, "the card takes the play data")
        compare(received("data")[0].verdict, "ok")
        compare(received("data")[0].walk, "ok", "the play-data reader reads what the card took")
        compare(received("data")[0].names[1], "A1B2C3")
        // the list, opened again, tells how it went
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        tryVerify(function () { return chooser.clients.get(chooser.rowOf("A1B2C3")).status === tr("LEDManager", "SendSuccess") },
                  30000, "the row reports the send")
        shot("sent")
        clickNamed("clientCancel", chooser.contentItem)
        tryCompare(chooser, "visible", false)
    }

    // Read back: the program asked for (Yes to the question), the card's screen replaces the
    // one in the editor (given a program more first); saved under its own name, its programs
    // are those of the project sent.
    function readBackMatches(tag) {
        // the screen in the editor differs from the card's by one more program
        var drawer = programsDrawer()
        var count = addProgram(drawer) + 1
        closeDrawer(drawer)
        compare(ledManager.programCount, count)

        clickNamed("btnReadBack")
        var popup = win.commands.readBack
        tryCompare(popup, "opened", true)
        shot("read_back_" + tag)
        clickNamed("readBackPopupExtra", popup.contentItem)
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 14)
        questions -= 1 // answered Yes here; its answer is followed below
        clickNamed("dlgFirst", win.msgDlg.contentItem)
        tryVerify(function () { return win.msgDlg.opened && win.msgDlg.msgType !== 14 }, 30000, "an answer to the read-back")
        shot("read_back_done_" + tag)
        compare(dialogText(), tr("LEDManager", "SuccessReadProgram"))
        closeDialog()
        compare([ledManager.screenWidth, ledManager.screenHeight, ledManager.colorType], [192, 64, 1])
        compare(ledManager.programCount, count - 1)

        saveAs("readback_" + tag)
        var sent = savedScreen(savedPath("road.prjg"))
        var back = savedScreen(savedPath("readback_" + tag + ".prjg"))
        compare(back.programs.length, sent.programs.length)
        for (var i = 0; i < sent.programs.length; ++i)
            compare(sentForm(back.programs[i]), sentForm(sent.programs[i]), "program " + i)
    }
    // A program as it is sent: an empty border, "0-0-0-0" in the editor, goes as "0-0-0".
    function sentForm(program) {
        var lace = function (t) { return t === "0-0-0-0" ? "0-0-0" : t }
        var p = JSON.parse(JSON.stringify(program))
        p.lace = lace(p.lace)
        for (var i = 0; i < p.rects.length; ++i)
            p.rects[i].lace = lace(p.rects[i].lace)
        return JSON.stringify(p)
    }

    function test_10_readBack() {
        readBackMatches("lan")
    }

    // --- the second pass: the same send with the card as a client of the program's server,
    // and through the cloud ---------------------------------------------------------------

    // The settings page's communication mode, and back to the editor; asks: whether the
    // window asks, as the mode is chosen, before it leaves the mode in hand (a running server
    // with controllers). The mode chosen is in effect before the page is left.
    function chooseCommunication(mode, asks, stay) {
        systemMenu(0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        waitForRendering(page, 300)
        var combo = child("commModeCombo", page)
        chooseInCombo(combo, combo.textAt(mode))
        if (asks)
            answerYes("to leave the server with its controllers")
        else
            asksNothing("on choosing the mode")
        compare(ledManager.communicationMode, mode)
        compare(combo.currentIndex, mode)
        shot("settings_mode" + mode)
        if (!stay)
            leaveSettings()
    }
    function leaveSettings() {
        clickNamed("btnBack")
        asksNothing("on leaving the settings")
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }
    // The list of the send, the row of number ticked alone; Send; the list closes.
    function sendTo(number) {
        clickNamed("btnSend")
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true, eventWaitMs)
        var r = -1
        tryVerify(function () { r = chooser.rowOf(number); return r >= 0 && chooser.clients.get(r).ol === 1 }, eventWaitMs, number + " on line")
        for (var i = 0; i < chooser.clients.count; ++i) {
            var ticked = chooser.clients.get(i).chk
            if (ticked !== (i === r)) click(child("clientCheck" + i, chooser.contentItem))
        }
        shot("chooser_mode" + ledManager.communicationMode)
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        return chooser
    }
    // The list, opened again, tells how the send went.
    function listShows(number, status) {
        clickNamed("btnFind")
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true)
        tryVerify(function () { var r = chooser.rowOf(number); return r >= 0 && chooser.clients.get(r).status === status },
                  30000, number + " reports " + status)
        shot("sent_mode" + ledManager.communicationMode)
        clickNamed("clientCancel", chooser.contentItem)
        tryCompare(chooser, "visible", false)
    }

    // Local server: the card of the gate connects to the program and takes the data there.
    function test_11_serverSend() {
        harness.stopFakeCard()
        verify(harness.startFakeCard(serverCards, "rs", ["10.48.0.2/24"]))
        chooseCommunication(2, false)
        tryVerify(function () { return child("btnFind").text.indexOf("(1/1)") >= 0 }, eventWaitMs, "the gate's card logs in")
        sendTo("5E7A11")
        sendEnds("5E7A11", tr("LEDManager", "SendSuccess"))
        tryVerify(function () { return received("data", "client").length > 0 }, 30000, "the card takes the play data")
        compare(received("data", "client")[0].verdict, "ok")
        compare(received("data", "client")[0].walk, "ok", "the play-data reader reads what the card took")
        listShows("5E7A11", tr("LEDManager", "SendSuccess"))
        readBackMatches("server")
    }

    // Cloud: the login asked as the mode is chosen shows the account's devices; the send
    // goes to the one chosen, uploaded to the cloud.
    function test_12_cloudSend() {
        if (!harness.startFakeCloud(JSON.stringify(cloud)))
            skip("no private network for the fake cloud")
        // the login opens over the settings page as Cloud is chosen
        chooseCommunication(3, true, true)
        var login = child("popCloudLogin")
        tryCompare(login, "opened", true, eventWaitMs)
        typeInto(child("textInput", child("cloudUser", login.contentItem)), "u1")
        typeInto(child("passwordInput", child("cloudPassword", login.contentItem)), "pw")
        shot("cloud_login")
        clickNamed("popCloudLoginOk", login.contentItem)
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        tryCompare(login, "visible", false)
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true, eventWaitMs)
        tryVerify(function () { return chooser.rowOf("101") >= 0 }, eventWaitMs, "the account's device listed")
        shot("cloud_devices")
        clickNamed("clientCancel", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        leaveSettings()
        compare(ledManager.communicationMode, 3)

        sendTo("101")
        sendEnds("101", tr("LEDManager", "UploadSuccess"))
        var uploads = []
        tryVerify(function () { uploads = harness.fakeCloudReceived("UploadData"); return uploads.length > 0 }, 30000, "the upload")
        compare(uploads[0].devices, [101])
        verify(uploads[0].dataLength > 0)
        compare(harness.fakeCloudProblems(), [])
        listShows("101", tr("LEDManager", "UploadSuccess"))
        readBackMatches("cloud")
    }
}
