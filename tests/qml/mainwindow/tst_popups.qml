import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/MainWindow.js" as Win

// The drawer and the popups of the main window, driven by clicks against the real
// LEDManager; the saved project is read back by the project-file peer.
SorvaneTestCase {
    id: test
    name: "MainWindowPopups"
    when: windowShown

    property var win: null
    function tr(key) { return qsTranslate("MainInterface", key) }
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        waitForRendering(win.contentItem)
        ledManager.communicationMode = 0
    }
    function cleanupTestCase() { win.destroy() }
    function overlay() { return win.contentItem.parent }
    function child(name) {
        var c = findChild(overlay(), name)
        verify(c, name)
        return c
    }
    function settle() { wait(60) }
    function click(name) {
        var c = child(name)
        settle()
        mouseClick(c)
        wait(0)
    }
    // The buttons of the open drawer are pressed through their signals: synthetic mouse
    // clicks reached them only now and then in these runs (the menus they open are clicked).
    function pressRowButton(name) {
        var c = child(name)
        verify(c.visible && c.enabled, name)
        if (c.checkable) { c.toggle(); c.toggled() } else c.clicked()
        wait(0)
    }
    function clickRow(menu, row) {
        tryCompare(menu, "opened", true, eventWaitMs, menu.objectName + " row " + row)
        settle()
        mouseClick(findChild(menu.contentItem, "menuRow" + row))
        wait(0)
    }
    // A row's menu opens at the row: right under its button, or right above it.
    function opensAtItsRow(menu, buttonName) {
        tryCompare(menu, "opened", true)
        var b = child(buttonName)
        var top = b.mapToItem(menu.parent, 0, 0).y
        verify(menu.y === top + b.height || menu.y + menu.height === top,
               buttonName + " at " + top + ", its menu at " + menu.y)
    }
    function savedPath(name) {
        var folder = ledManager.localSavedPath()
        return folder + (folder.charAt(folder.length - 1) === "/" ? "" : "/") + name
    }
    function highlighted(row) { return !Qt.colorEqual(child("programRow" + row).color, "transparent") }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }

    // Areas per program tell the programs apart in the saved file.
    function rectCounts(file) {
        var out = harness.runPeer("project.py", [file])
        verify(out !== "FAILED")
        var cur = JSON.parse(out).screens.filter(function (s) { return s.current && s.group === ledManager.currentScreenIndex })
        compare(cur.length, 1)
        return cur[0].programs.map(function (p) { return p.rects.length })
    }

    // The window shows none of its popups at start, so it makes their content only when one
    // first opens; what a caller sets before opening (a cleared name) is there once it shows.
    function test_0_popups_made_when_first_opened() {
        var inner = ["saveName", "savePopupOk", "renameField", "dealerCode", "levelPopupCombo",
                     "cloudUser", "accountPhone", "language0", "template0", "legalText", "cropper",
                     "screenCombo", "footAdd", "backgroundGrid", "workCombo", "pickerClose",
                     "welcomeAgree"]
        for (var n of inner)
            compare(findChild(overlay(), n), null, n + " made before its popup opened")
        var save = child("savePopup")
        save.openFresh()
        tryCompare(save, "opened", true)
        var name = child("saveName")
        compare(name.text, "")
        name.text = "draft"
        save.close()
        tryCompare(save, "visible", false)
        save.openFresh()
        tryCompare(save, "opened", true)
        compare(child("saveName"), name, "the content is made once")
        compare(name.text, "", "opened fresh again")
        save.close()
        tryCompare(save, "visible", false)
    }

    function test_1_drawer_programs_in_click_order() {
        ledManager.setShowProgramIndex(0)
        ledManager.mainViewEdition = 2
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        while (ledManager.programCount > 1) ledManager.delProgram(ledManager.programCount - 1)
        ledManager.setShowProgramIndex(0)
        for (var s = 0; s < 8; ++s) ledManager.delRect(s)
        ledManager.addRect(0)
        click("programButton")      // the program panel, counted below, is made when it first shows

        click("btnPrograms")
        var drawer = child("drawer")
        tryCompare(drawer, "position", 1)
        compare(win.lmProgramList.count, 1)
        // AddProgram adds a row
        pressRowButton("footAdd")
        clickRow(child("addMenu"), 0)
        compare(ledManager.programCount, 2)
        tryCompare(win.lmProgramList, "count", 2)
        // programs count from 0, as the program panel does; the new one is the current row
        compare(findChild(overlay(), "programText0").text, tr("Program") + "0:" + ledManager.getProgramContent(0))
        compare(findChild(overlay(), "programText1").text, tr("Program") + "1:" + ledManager.getProgramContent(1))
        // the focus frame drawn around a row's text leaves its first and last letters whole
        var text = findChild(overlay(), "programText0"), frame = findChild(overlay(), "programPick0")
        var inside = text.mapToItem(frame, 0, 0).x
        verify(inside >= Theme.focusRingWidth + 1 && inside + text.width <= frame.width - Theme.focusRingWidth - 1,
               "the text from " + inside + " to " + (inside + text.width) + " in a frame " + frame.width + " wide")
        compare(ledManager.programIndex, 1)
        verify(highlighted(1), "the added program is highlighted")
        verify(!highlighted(0), "the first program is no longer highlighted")
        tryCompare(child("programStep"), "text", "1/2")   // the program panel counts the same way
        // program 2 gets two areas
        ledManager.setShowProgramIndex(1)
        ledManager.addRect(0)
        ledManager.addRect(1)
        var areas2 = ledManager.rectCount
        // Copy program 1 (one area), paste it over program 2: both hold one area
        pressRowButton("programMenuButton0")
        clickRow(child("programMenu"), 0)
        verify(ledManager.programCanPaste)
        // add a third program with three areas, then move it up: order 1, 3, 2
        pressRowButton("footAdd")
        clickRow(child("addMenu"), 0)
        compare(ledManager.programCount, 3)
        tryVerify(function() { return highlighted(2) && !highlighted(1) && !highlighted(0) })
        ledManager.setShowProgramIndex(2)
        ledManager.addRect(0); ledManager.addRect(1); ledManager.addRect(0)
        var areas3 = ledManager.rectCount
        verify(areas3 >= 2)
        pressRowButton("programMenuButton2")
        opensAtItsRow(child("programMenu"), "programMenuButton2")
        clickRow(child("programMenu"), 2)
        // MenuDown on the first: order 3, 1, 2
        pressRowButton("programMenuButton0")
        opensAtItsRow(child("programMenu"), "programMenuButton0")
        clickRow(child("programMenu"), 3)
        // the check box sets the selected state
        var before = ledManager.programSelectedState(1)
        pressRowButton("programCheck1")
        compare(ledManager.programSelectedState(1), !before)
        ledManager.saveToFile("order")
        compare(rectCounts(savedPath("order.prjg")), [areas3, 1, areas2])
        // a successful save says so, briefly, and asks nothing
        var notice = child("notice")
        tryCompare(notice, "opened", true)
        compare(child("noticeText").text, qsTranslate("MainInterface", "projectSavedAs").arg("order"))
        verify(!win.msgDlg.visible)
        tryCompare(notice, "visible", false, 5000)
        // Paste over the last (two areas → one), Delete the first
        pressRowButton("programMenuButton2")
        clickRow(child("programMenu"), 1)
        pressRowButton("programMenuButton0")
        clickRow(child("programMenu"), 4)
        compare(ledManager.programCount, 2)
        ledManager.saveToFile("order")
        compare(rectCounts(savedPath("order.prjg")), [1, 1])
        drawer.close()
        tryCompare(drawer, "position", 0)
    }

    function test_2_screens_combo_rename_and_delete() {
        ledManager.addScreen()
        var n = ledManager.allScreenName.length
        verify(n >= 2)
        compare(win.lmScreenList.count, n)
        child("btnPrograms").clicked()
        var drawer = child("drawer")
        tryCompare(drawer, "position", 1)
        var combo = child("screenCombo")
        ledManager.currentScreenIndex = 0
        compare(combo.currentIndex, 0)
        combo.activated(n - 1)
        compare(ledManager.currentScreenIndex, n - 1)
        compare(combo.currentIndex, n - 1)
        // rename
        pressRowButton("screenMenuButton")
        clickRow(child("screenMenu"), 1)
        var rename = child("renamePopup")
        tryCompare(rename, "opened", true)
        var field = child("renameField")
        field.text = "Hall"
        click("renamePopupOk")
        compare(ledManager.allScreenName[n - 1], "Hall")
        verify(win.lmScreenList.get(n - 1).screenName.indexOf("Hall") === 0)
        // delete: question 18 with the index; Yes removes the screen
        pressRowButton("screenMenuButton")
        clickRow(child("screenMenu"), 2)
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 18)
        compare(win.msgDlg.para, String(n - 1))
        mouseClick(findChild(win.msgDlg.contentItem, "dlgFirst"))
        compare(ledManager.allScreenName.length, n - 1)
        tryCompare(win.lmScreenList, "count", n - 1)
        drawer.close()
        tryCompare(drawer, "position", 0)
    }

    function test_3_save_refuses_paths_and_open_lists_the_project() {
        var pop = child("savePopup")
        win.lmSavedFiles.clear()
        pop.openFresh()
        tryCompare(pop, "opened", true)
        var field = child("saveName")
        var bad = ["a/b", "x.y", "..", "a\\b", " work", "work "]
        for (var i = 0; i < bad.length; ++i) {
            field.text = bad[i]
            click("savePopupOk")
            verify(pop.opened, bad[i])
            compare(child("saveProblem").text, tr("projectNameInvalid"), bad[i])
            verify(harness.readTextFile(savedPath(bad[i] + ".prjg")) === "", bad[i])
        }
        verify(harness.readTextFile(savedPath("x.y")) === "")
        field.text = ""
        click("savePopupOk")
        verify(pop.opened)
        field.text = "work"
        click("savePopupOk")
        tryCompare(pop, "opened", false)
        verify(harness.readTextFile(savedPath("work.prjg")) !== "")

        // the open popup shows the list; the row clicked is opened; Delete asks, naming it
        ledManager.getSavedFile()
        var open = child("openPopup")
        tryCompare(open, "opened", true)
        var names = []
        for (var k = 0; k < win.lmSavedFiles.count; ++k) names.push(win.lmSavedFiles.get(k).val)
        var at = names.indexOf("work.prjg")
        verify(at >= 0, JSON.stringify(names))
        var chooseRow = function () {
            var row = null
            tryVerify(function () { row = findChild(overlay(), "savedFile" + at); return row !== null }, eventWaitMs, "row " + at)
            var list = row.parent.parent
            verify(list.width >= row.width && list.height >= row.height, "the list has room: " + list.width + "x" + list.height)
            settle()
            mouseClick(row)
            compare(open.chosen, at)
        }
        chooseRow()
        click("openPopupOk")
        tryCompare(open, "opened", false)
        ledManager.getSavedFile()
        tryCompare(open, "opened", true)
        chooseRow()
        click("openPopupExtra")
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), tr("DeleteProjectNamed").arg("work.prjg") + "?")
        verify(harness.readTextFile(savedPath("work.prjg")) !== "", "nothing deleted before the answer")
        settle()
        mouseClick(findChild(win.msgDlg.contentItem, "dlgFirst"))
        tryVerify(function () { return harness.readTextFile(savedPath("work.prjg")) === "" })
        compare(win.lmSavedFiles.count, names.length - 1)
        click("openPopupCancel")
    }

    // A file of the list that cannot be read (here cut to half its size) leaves the project
    // and the program shown as they were, and the operator reads which file it was.
    function test_3b_open_list_keeps_the_project_when_a_file_cannot_be_read() {
        ledManager.saveToFile("whole")
        var text = harness.readTextFile(savedPath("whole.prjg"))
        verify(text.length > 100)
        verify(harness.writeTextFile(savedPath("cut.prjg"), text.substring(0, text.length / 2)))
        ledManager.addProgram()
        ledManager.setShowProgramIndex(ledManager.programCount - 1)
        var programs = ledManager.programCount
        var shown = ledManager.programIndex
        verify(shown > 0)

        ledManager.getSavedFile()
        var open = child("openPopup")
        tryCompare(open, "opened", true)
        var names = []
        for (var k = 0; k < win.lmSavedFiles.count; ++k) names.push(win.lmSavedFiles.get(k).val)
        var at = names.indexOf("cut.prjg")
        verify(at >= 0, JSON.stringify(names))
        var row = null
        tryVerify(function () { row = findChild(overlay(), "savedFile" + at); return row !== null }, eventWaitMs, "row " + at)
        settle()
        mouseClick(row)
        compare(open.chosen, at)
        click("openPopupOk")
        tryCompare(open, "opened", false)
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), qsTranslate("LEDManager", "projectUnreadable").arg("cut.prjg"))
        compare(ledManager.programCount, programs)
        compare(ledManager.programIndex, shown)
        var shots = harness.environment("SORVANE_E2E_SHOTS")
        if (shots !== "")
            harness.grab(win.contentItem).save(shots + "/open_unreadable.png")
        mouseClick(findChild(win.msgDlg.contentItem, "dlgFirst"))
        tryCompare(win.msgDlg, "opened", false)
    }

    function test_4_project_name_rule_data() {
        return [
            { tag: "plain", name: "work", why: "" },
            { tag: "blank inside", name: "my work", why: "" },
            { tag: "empty", name: "", why: "emptyName" },
            { tag: "slash", name: "a/b", why: "projectNameInvalid" },
            { tag: "backslash", name: "a\\b", why: "projectNameInvalid" },
            { tag: "dot", name: "my.work", why: "projectNameInvalid" },
            { tag: "parent", name: "../x", why: "projectNameInvalid" },
            { tag: "leading blank", name: " a", why: "projectNameInvalid" },
            { tag: "trailing blank", name: "a ", why: "projectNameInvalid" }
        ]
    }
    function test_4_project_name_rule(d) { compare(Win.projectNameProblem(d.name), d.why) }

    function test_6_colour_picker_targets() {
        var picker = child("colorPicker")
        ledManager.setShowProgramIndex(0)
        for (var s = 0; s < 8; ++s) ledManager.delRect(s)
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        ledManager.addRect(3)
        ledManager.showColorPicker(5, "red")
        tryCompare(picker, "opened", true)
        compare(picker.clrType, 5)
        compare(picker.showBlackOnRandom, false)
        picker.curColor = "#00ff00"
        picker.selectedColorChanged()
        compare(String(ledManager.infoDateColor).toLowerCase(), "#00ff00")
        picker.close()
        ledManager.showColorPicker(8, "red")
        tryCompare(picker, "opened", true)
        compare(picker.showBlackOnRandom, true)
        picker.curColor = "#0000ff"
        picker.selectedColorChanged()
        picker.close()
        ledManager.addRect(0)
        ledManager.showColorPicker(8, "red")
        tryCompare(picker, "opened", true)
        picker.curColor = "#0000ff"
        picker.selectedColorChanged()
        compare(String(ledManager.infoOutlineColor).toLowerCase(), "#0000ff")
        picker.close()
    }

    function test_7_crop_popup_ok_and_close() {
        ledManager.setShowProgramIndex(0)
        for (var s = 0; s < 8; ++s) ledManager.delRect(s)
        ledManager.addRect(1)
        var path = harness.makePicture("crop.png", 400, 200, "red")
        var pop = child("cropPopup")
        ledManager.imageSelected(path, 0, 0, 400, 200)
        tryCompare(pop, "opened", true)
        compare(pop.width, win.width)
        click("cropClose")
        tryCompare(pop, "opened", false)
        ledManager.imageSelected(path, 0, 0, 400, 200)
        tryCompare(pop, "opened", true)
        click("cropOk")
        tryCompare(pop, "opened", false)
    }

    function test_8_progress_closes_on_type_30() {
        var pop = child("progressPopup")
        ledManager.progressChanged("Generating", 1, 4, false)
        tryCompare(pop, "opened", true)
        ledManager.showMsg("Done", 30, "")
        tryCompare(pop, "opened", false)
        tryCompare(win.msgDlg, "opened", true)
        win.msgDlg.close()
    }

    function test_9_legal_popups() {
        var pop = child("legalPopup")
        ledManager.showAgreementToView()
        tryCompare(pop, "opened", true)
        verify(child("legalText").text.indexOf("only to the controllers") >= 0)
        keyClick(Qt.Key_Escape)
        tryCompare(pop, "opened", false)
        ledManager.showPrivacyToView()
        tryCompare(pop, "opened", true)
        click("legalClose")
        tryCompare(pop, "opened", false)
        ledManager.showMsg("", 0xF4, "")
        tryCompare(pop, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(pop, "opened", false)
        ledManager.showMsg("", 0xF3, "")
        tryCompare(pop, "opened", true)
        click("legalClose")
        tryCompare(pop, "opened", false)
    }
}
