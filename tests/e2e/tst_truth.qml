import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"
// harness: first-run

// What the window shows is what the program holds and did, at the real window, driven by
// clicks and keys against two fake cards on the local network: the terms shown once at the
// first start; the settings page's search counting each controller once; a date area that
// grows with its time format, shown at its new size on the canvas and in the fields at
// once; controller rows that show no status before any operation (the scan parameters
// pushed after a change of the screen are none); commands that end with each controller's
// result in a message, and rows that show the state of the operation in hand only.
//
// SORVANE_E2E_SHOTS=<folder> keeps a picture of the window at each step, and one of the
// window as it stood when a step failed.
SorvaneTestCase {
    id: test
    name: "WhatTheWindowShows"

    property var start: null
    property var win: null
    property var chooser: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    property int shotCount: 0
    // how often the welcome with the terms opened
    property int welcomeOpenings: 0

    // two cards on the local network: the program at 10.47.0.2, the cards at .1 and .3
    readonly property string cards: JSON.stringify({ cards: [
        { address: "10.47.0.1", number: "A1B2C3", name: "Hall", networkPassword: "pw1",
          statusInterval: 0.2, walkPlayData: true, screenPara: paramBlock() },
        { address: "10.47.0.3", number: "C0FFEE", name: "Lobby", networkPassword: "pw2",
          mac: "00-1A-2B-3C-4D-60", statusInterval: 0.2, walkPlayData: true, screenPara: paramBlock() } ] })

    // A point on an area's tab that chooses it: on its name, 20 pixels in from the reading side
    // (its other end holds the tab's delete button)
    function nameSide(tab) { return Qt.application.layoutDirection === Qt.RightToLeft ? tab.width - 20 : 20 }
    function tr(context, key) { return qsTranslate(context, key) }

    // The parameter block the cards answer a parameter read with: brightness byte 255 − 4.
    function paramBlock() {
        var b = []
        for (var i = 0; i < 0x90; ++i) b.push(0)
        b[0x34] = 255 - 4
        return b.map(function (x) { return ("0" + x.toString(16).toUpperCase()).slice(-2) }).join("")
    }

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
        if (x === undefined) { x = item.width / 2; y = item.height / 2 }
        // a person clicks what stands still in the window: pages that slide in are waited for
        tryVerify(function () {
            var before = item.mapToItem(null, x, y)
            wait(40)
            var at = item.mapToItem(null, x, y)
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
    // A field: a click in it, all selected and replaced by typing, and Return.
    function enter(field, text) {
        click(field)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Delete)
        typeText(text)
        keyClick(Qt.Key_Return)
    }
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
    function panelList(name) {
        var row = child(name, child("typePanel"))
        return findChild(row, "propertyBox") || findChild(row, "fontBox") || row
    }
    // A message opened at once holding text; read and closed.
    function tells(text) {
        tryCompare(win.msgDlg, "opened", true)
        verify(dialogText().indexOf(text) >= 0, dialogText() + " / " + text)
        closeDialog()
    }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }
    function closeDialog() {
        if (win.msgDlg.showNo && questions > 0)
            questions -= 1
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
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
        verify(image.save(shots + "/truth_" + ("0" + shotCount).slice(-2) + "_" + name + ".png"), name)
    }
    function row(num) {
        var i = chooser.rowOf(num)
        return i < 0 ? null : chooser.clients.get(i)
    }
    function rowItem(num, what) {
        var i = chooser.rowOf(num)
        verify(i >= 0, num)
        return child(what + i, child("clientList", chooser.contentItem))
    }
    function received(card, name) {
        return harness.fakeCardReceived("lan").filter(function (e) {
            return e.card === card && e.dir === "in" && (e.name === name || e.command === name) })
    }
    // The message that ends an operation on the chosen controllers: one line per controller.
    function resultLines() {
        tryCompare(win.msgDlg, "opened", true, 30000)
        verify(!child("sendWatch").opened)
        return dialogText().split("\n").sort()
    }
    function settingsPage() {
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        waitForRendering(page, 300)
        return page
    }
    function back() {
        clickNamed("btnBack")
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }
    // The canvas's view of an area, in screen pixels.
    function shownGeometry(slot) {
        var canvas = child("canvas")
        var area = child("area" + slot, canvas)
        var s = canvas.scaleVal
        return [Math.round(area.x / s), Math.round(area.y / s), Math.round(area.width / s), Math.round(area.height / s)]
    }
    function fieldValues() {
        return [Number(child("field_x").text), Number(child("field_y").text),
                Number(child("field_w").text), Number(child("field_h").text)]
    }
    function areaButton(slot) {
        var b = child("areaButton" + slot)
        click(b, nameSide(b), b.height / 2)
        tryCompare(win.stack.currentItem, "curIdx", slot)
    }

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

    // --- the run ----------------------------------------------------------------------------
    Connections {
        target: test.win ? test.find("welcomePopup") : null
        ignoreUnknownSignals: true
        function onOpened() { test.welcomeOpenings += 1 }
    }

    function initTestCase() {
        // the passwords the operator gave the cards before
        harness.setSetting("ntpwdA1B2C3", "pw1")
        harness.setSetting("ntpwdC0FFEE", "pw2")
        verify(harness.startFakeCard(cards, "tt", ["10.47.0.2/24"]))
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
        chooser = child("clientChooser")
    }
    function init() {
        if (win && win.msgDlg.opened)
            closeDialog()
    }
    function cleanup() {
        if (qtest_results.failed && win)
            shot("failed")
        var left = questions
        questions = 0
        compare(left, 0, "a question no step expected")
    }
    function cleanupTestCase() {
        harness.stopFakeCard()
        if (start) start.destroy()
    }

    // The terms are shown once: agreed to, they do not come back.
    function test_1_termsOnce() {
        var welcome = child("welcomePopup")
        tryCompare(welcome, "opened", true)
        // it may have opened before the count began: from here on it must not open again
        welcomeOpenings = 0
        shot("terms")
        // a frame drawn with the welcome open: whatever the start opens with it is drawn too
        waitForRendering(welcome.contentItem)
        verify(!child("legalPopup").visible, "the terms a second time, over the welcome")
        clickNamed("welcomeAgree", welcome.contentItem)
        tryCompare(welcome, "visible", false)
        // the program goes on: the list of programs and a change of program
        clickNamed("btnPrograms")
        var drawer = child("drawer")
        tryCompare(drawer, "position", 1)
        clickNamed("programText0", drawer.contentItem)
        // (the drawer comes from the reading side's start: the click is on the other side)
        mouseClick(win.contentItem, Qt.application.layoutDirection === Qt.RightToLeft ? 20 : win.width - 20, win.height / 2)
        tryCompare(drawer, "visible", false)
        waitForRendering(win.contentItem)
        compare(welcomeOpenings, 0)
        verify(!welcome.opened)
        verify(!child("legalPopup").opened)
    }

    // The settings page's search: each controller counts once, whatever the rounds of
    // replies; the screen is made 128 × 32 for what follows.
    function test_2_findCountsControllers() {
        systemMenu(0)
        var page = settingsPage()
        chooseInCombo(child("widthCombo", page), "128")
        asksNothing("after the width")
        chooseInCombo(child("heightCombo", page), "32")
        asksNothing("after the height")
        chooseInCombo(child("commModeCombo", page), child("commModeCombo", page).textAt(1))
        asksNothing("after the mode")
        clickNamed("lanAuto", page)
        clickNamed("findButton", page)
        verify(ledManager.searchRunning)
        tryCompare(ledManager, "searchRunning", false, eventWaitMs)
        compare(child("findStatusText", page).text, tr("Setting", "Controllers found: %1").arg(2))
        shot("controllers_found")
        back()
        compare([ledManager.screenWidth, ledManager.screenHeight, ledManager.communicationMode, ledManager.lanMode],
                [128, 32, 1, 0])
    }

    // A date area that grows with its time format: the canvas and the fields show its new
    // size and place at once, and the overlap it makes is in sight as any other.
    function test_3_areaGrowsInSight() {
        ledManager.mainViewEdition = 2
        // the caption keeps the left 48 columns
        areaButton(0)
        compare(ledManager.rectType, 0)
        enter(child("field_w"), "48")
        tryCompare(ledManager, "rectWidth", 48)
        // a date beside it
        clickNamed("btnAddArea")
        var kinds = child("rectClassPopup")
        tryCompare(kinds, "opened", true)
        var kindRow = -1
        for (var i = 0; i < win.lmRectClass.count; ++i)
            if (win.lmRectClass.get(i).type === 3 && win.lmRectClass.get(i).show) { kindRow = i; break }
        click(child("rectClass" + kindRow, kinds.contentItem))
        tryCompare(ledManager, "rectCount", 2)
        // no division of the program is offered for it (an offer opens as the area is added)
        var split = find("splitPopup")
        verify(!split || !split.visible, "a division offered")
        var slot = -1
        for (var s = 0; s < ledManager.maxRectCount; ++s)
            if (s !== 0 && ledManager.hasRect(s)) slot = s
        areaButton(slot)
        compare(ledManager.rectType, 3)
        enter(child("field_x"), "48")
        enter(child("field_w"), "48")
        tryCompare(ledManager, "rectPosLeft", 48)
        var before = ledManager.rectWidth
        // the width typed is below what the content needs: said at once, with the size taken
        tells(qsTranslate("LEDManager", "areaNeedsSize").arg(ledManager.areaName()).arg(before).split("%3")[0])
        verify(before <= 80, "the date starts narrow: " + before)
        compare(shownGeometry(slot), [48, 0, before, ledManager.rectHeight])
        shot("date_narrow")

        // the long Chinese time format needs more room
        chooseInCombo(panelList("timeFormat"), "HH时mm分ss秒")
        var model = [ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight]
        verify(model[2] > before, "the area grew: " + model)
        verify(model[0] + model[2] <= 128, "inside the screen: " + model)
        // the overlap it made is said at once, with the areas it names
        tells(qsTranslate("LEDManager", "areaOverlapsArea").arg(ledManager.areaName(0)).arg(ledManager.areaName(slot)))
        // no tab switch: what the window shows now
        compare(shownGeometry(slot), model)
        compare(fieldValues(), model)
        // it overlaps the caption, in sight on the canvas as the model holds it
        var caption = shownGeometry(0)
        verify(caption[0] + caption[2] > model[0], "the overlap is shown: " + caption + " / " + model)
        shot("date_grown")
        // a shorter time format, and the date placed beside the caption again by its fields
        chooseInCombo(panelList("timeFormat"), "HH:mm")
        model = [ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight]
        compare(shownGeometry(slot), model)
        compare(fieldValues(), model)
        enter(child("field_w"), "80")
        enter(child("field_x"), "48")
        model = [ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight]
        compare(model, [48, 0, 80, 32])
        compare(shownGeometry(slot), model)
        compare(fieldValues(), model)
        shot("date_beside")
    }

    // Before any operation the rows show no status: the scan parameters that follow a change
    // of the screen reach the controller made current, and no row borrows their result.
    function test_4_noStatusBeforeAnyOperation() {
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        tryVerify(function () { var r = row("A1B2C3"); return r && r.ol === 1 }, eventWaitMs, "Hall on line")
        tryVerify(function () { var r = row("C0FFEE"); return r && r.ol === 1 }, eventWaitMs, "Lobby on line")
        chooser.finish()
        tryCompare(chooser, "visible", false)

        harness.clearFakeCard()
        // the gear makes the first ticked controller current; a new card for the screen
        systemMenu(0)
        var page = settingsPage()
        var card = child("cardCombo", page)
        chooseInCombo(card, card.textAt(card.currentIndex === 1 ? 2 : 1))
        asksNothing("after the card")
        // the first row of the list is made current (whichever card reported first)
        tryVerify(function () { return received(0, "scan parameters").length + received(1, "scan parameters").length > 0 },
                  eventWaitMs, "the scan parameters reach the current controller")
        back()
        wait(500)
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        shot("rows_before_any_operation")
        compare(row("A1B2C3").status, "")
        compare(row("C0FFEE").status, "")
        verify(!rowItem("A1B2C3", "clientText").text.match(/0-0-0-0/), rowItem("A1B2C3", "clientText").text)
        chooser.finish()
        tryCompare(chooser, "visible", false)
        verify(!win.msgDlg.opened)
    }

    // A send, then commands: each ends with every controller's result where the operator
    // reads it, and the chooser opened for a new operation shows none of the last one's.
    function test_5_commandsEndWithResults() {
        var done = tr("LEDManager", "SendSuccess")
        clickNamed("btnSend")
        tryCompare(chooser, "opened", true)
        clickNamed("clientOk", chooser.contentItem)
        compare(resultLines(), ["Hall (A1B2C3): " + done, "Lobby (C0FFEE): " + done])
        shot("send_result")
        closeDialog()

        // power on: the rows start without the send's results
        harness.clearFakeCard()
        systemMenu(1)
        tryCompare(chooser, "opened", true)
        compare(row("A1B2C3").status, "")
        compare(row("C0FFEE").status, "")
        shot("power_chooser")
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        compare(resultLines(), ["Hall (A1B2C3): " + done, "Lobby (C0FFEE): " + done])
        shot("power_result")
        closeDialog()
        // power on is the timer power frame that switches on now
        compare(received(0, "0D").length, 1)
        compare(received(1, "0D").length, 1)

        // brightness: read from the card, set in its popup, the result told
        systemMenu(4)
        tryCompare(chooser, "opened", true)
        compare(row("A1B2C3").status, "")
        click(rowItem("C0FFEE", "clientCheck"))
        clickNamed("clientOk", chooser.contentItem)
        var level = win.commands.levelPopup
        tryCompare(level, "opened", true, eventWaitMs)
        verify(!win.msgDlg.opened) // the read's answer is the popup
        compare(level.row, 4)
        var levels = child("levelPopupCombo", level.contentItem)
        chooseInCombo(levels, levels.textAt(3))
        clickNamed("levelPopupOk", level.contentItem)
        compare(resultLines(), ["Hall (A1B2C3): " + done])
        shot("brightness_result")
        closeDialog()

        // the list alone shows the last operation's results
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        compare(row("A1B2C3").status, done)
        compare(row("C0FFEE").status, "")
        click(rowItem("C0FFEE", "clientCheck"))
        chooser.finish()
        tryCompare(chooser, "visible", false)
    }
}
