import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The settings page, the window's menus and the communication mode in effect agree: a mode
// chosen on the page takes effect at once (the gear menu opened from the page follows it),
// and a choice refused at the question about the running server leaves the page showing the
// mode that stays. Driven by clicks in the real window.
SorvaneTestCase {
    id: test
    name: "SettingMode"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        win.width = 1024
        win.height = 768
        verify(win)
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() {
        ledManager.stopTcpServer()
        win.destroy()
    }
    function init() {
        ledManager.screenSettingLock = false
        ledManager.stopTcpServer()
        ledManager.communicationMode = 1
        ledManager.setLanMode(0)
        win.msgDlg.close()
        while (win.stack.depth > 1) win.stack.pop(null, StackView.Immediate)
        ledManager.intoSettingView(false)
        wait(0)
    }
    function overlay() { return win.contentItem.parent }
    function child(name, from) {
        var c = findChild(from || win.contentItem, name)
        if (!c) c = findChild(overlay(), name)
        verify(c, name)
        return c
    }
    // The gear's menu, and the row of an action type in it.
    function gearMenu() {
        mouseClick(child("btnSettings"))
        var menu = child("systemMenu", overlay())
        tryCompare(menu, "opened", true)
        return menu
    }
    function rowOfType(menu, type) {
        for (var i = 0; i < menu.model.count; ++i)
            if (menu.model.get(i).type === type && menu.model.get(i).cap !== "")
                return { index: i, item: findChild(menu.contentItem, "menuRow" + i) }
        return null
    }
    function openSettings() {
        var menu = gearMenu()
        var row = rowOfType(menu, 0)
        verify(row && row.item, "the Setting row")
        wait(50)
        mouseClick(row.item)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        return win.stack.currentItem
    }
    function chooseMode(page, mode) {
        var combo = child("commModeCombo", page)
        var flick = child("settingFlick", page)
        var p = combo.mapToItem(flick.contentItem, 0, 0)
        flick.contentY = Math.max(0, Math.min(p.y - 40, flick.contentHeight - flick.height))
        waitForRendering(flick)
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        var entry = null
        tryVerify(function () { entry = combo.popup.contentItem.itemAtIndex(mode); return entry !== null })
        waitForRendering(entry, 300)
        mouseClick(entry)
        tryCompare(combo.popup, "visible", false)
        return combo
    }
    function back() {
        mouseClick(child("backButton", win.stack.currentItem))
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }
    // The rows of the gear menu that need a direct link (the password history, read version):
    // enabled as the mode in effect says, in the model and on the menu shown.
    function directRowsEnabled(menu) {
        var types = [7, 8]
        var out = []
        for (var i = 0; i < types.length; ++i) {
            var row = rowOfType(menu, types[i])
            verify(row && row.item, "row of type " + types[i])
            out.push(menu.model.get(row.index).enb && row.item.enabled)
        }
        return out
    }

    // Wi-Fi/USB chosen on the page is in effect at once: the gear menu opened from the page
    // offers the rows of a direct link; Net chosen again takes them away. Twice.
    function test_a_mode_chosen_is_in_effect_and_the_menu_follows() {
        var page = openSettings()
        for (var round = 0; round < 2; ++round) {
            var combo = chooseMode(page, 0)
            compare(ledManager.communicationMode, 0, "round " + round)
            compare(combo.currentIndex, 0)
            var menu = gearMenu()
            compare(directRowsEnabled(menu), [true, true], "round " + round)
            menu.close()
            tryCompare(menu, "visible", false)
            chooseMode(page, 1)
            compare(ledManager.communicationMode, 1)
            menu = gearMenu()
            compare(directRowsEnabled(menu), [false, false], "round " + round)
            menu.close()
            tryCompare(menu, "visible", false)
        }
        back()
        compare(ledManager.communicationMode, 1)
    }

    // With the local server running, Cloud chosen asks first. No: the server stays, and the
    // page shows it again; Yes: the server stops, the mode is Cloud, and the page stays open
    // showing it.
    function test_no_to_stopping_the_server_shows_the_mode_in_effect() {
        ledManager.communicationMode = 2
        if (!ledManager.startTcpServer())
            skip("the server's port is taken")
        verify(ledManager.canSendData)
        var page = openSettings()
        // asked on leaving with another mode shown: No stays on the page, which shows the
        // mode in effect
        page.curCommMode = 3
        mouseClick(child("backButton", page))
        tryCompare(win.msgDlg, "opened", true)
        mouseClick(findChild(win.msgDlg.contentItem, "dlgSecond"))
        tryCompare(win.msgDlg, "visible", false)
        compare(win.stack.depth, 2)
        compare(ledManager.communicationMode, 2)
        compare(page.curCommMode, 2)
        compare(child("commModeCombo", page).currentIndex, 2)
        // asked when chosen, twice
        for (var round = 0; round < 2; ++round) {
            var combo = chooseMode(page, 3)
            tryCompare(win.msgDlg, "opened", true)
            compare(findChild(win.msgDlg.contentItem, "dlgMessage").text,
                    qsTranslate("MainInterface", "ChangeCommunicationMode") + "?")
            mouseClick(findChild(win.msgDlg.contentItem, "dlgSecond"))
            tryCompare(win.msgDlg, "visible", false)
            compare(ledManager.communicationMode, 2, "round " + round)
            verify(ledManager.canSendData)
            compare(page.curCommMode, 2)
            compare(combo.currentIndex, 2)
            compare(combo.currentText, qsTranslate("Setting", "LocalServer"))
        }
        chooseMode(page, 3)
        tryCompare(win.msgDlg, "opened", true)
        mouseClick(findChild(win.msgDlg.contentItem, "dlgFirst"))
        tryCompare(win.msgDlg, "visible", false)
        compare(ledManager.communicationMode, 3)
        compare(win.stack.depth, 2)
        compare(page.curCommMode, 3)
        compare(child("commModeCombo", page).currentIndex, 3)
        // the cloud's login may open for the new mode; it is left unanswered here
        var login = findChild(overlay(), "popCloudLogin")
        if (login && login.opened) {
            login.close()
            tryCompare(login, "visible", false)
        }
        back()
        compare(ledManager.communicationMode, 3)
    }
}
