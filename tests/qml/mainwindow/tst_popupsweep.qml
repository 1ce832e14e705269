import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// Every popup of the window opens after each road of a long session, and after all of them in
// one: a change of language, a change of mode, the settings page, About, the selection
// assistant, the cloud login at the start, a project opened. Those declared inside another
// popup (the controller password, Add Controller, Register, the palette's own colour …) are
// opened on their own, their host closed, and stand in the window's overlay as every popup of
// the window does, but for the menus that open at their buttons and the popups of a page's own
// controls. A popup that finds no window to open in fails the sweep at once.
SorvaneTestCase {
    id: test
    name: "PopupSweep"
    // no "when: windowShown": a change of language re-evaluates every binding, the running case's too

    property var start: null
    property var win: null

    // The menus that open under their buttons (the tool bar's, the drawer's): their place is
    // their button's, in the item that holds it.
    readonly property var atTheirButtons: ["systemMenu", "advancedMenu", "rectClassPopup", "screenMenu",
                                           "programMenu", "addMenu", "textContextMenu"]

    // --- the window, started as the program starts it -------------------------------------------
    // cloud: the program of the last run was in cloud mode, so that it starts with the cloud's
    // link down (its server a port of this machine that nobody answers)
    property bool restarted: false
    function startWindow(cloud) {
        if (cloud) {
            harness.setSetting("CommunicationMode", 3)
            harness.setSetting("CloudServerIP", "127.0.0.1:9")
            harness.restartProgram()
            restarted = true
        }
        ledManager.languageIndex = 2
        ledManager.mainViewEdition = 2
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        tryVerify(function () { return win.windowMade && win.popupsMade }, eventWaitMs, "the popups made")
    }
    function cleanup() {
        if (start) {
            closePopups()
            start.destroy()
            start = null
            win = null
        }
        wait(0)
        if (restarted) {
            harness.setSetting("CommunicationMode", 0)
            harness.restartProgram()
            restarted = false
        }
        ledManager.communicationMode = 0
        ledManager.languageIndex = 2
    }

    // --- what the window holds ---------------------------------------------------------------------
    function within(item, holder) {
        for (var p = item; p; p = p.parent)
            if (p === holder)
                return true
        return false
    }
    function popups() { return harness.popupsUnder(win) }
    // an item of a page: of the stack's, or of the settings page made ahead
    function inPage(item) {
        return within(item, win.stack) || (win.spareSetting !== null && within(item, win.spareSetting))
    }
    function named(p) { return p.objectName || String(p) }
    function closePopups() {
        var list = popups()
        for (var round = 0; round < 10; ++round) {
            var open = list.filter(function (p) { return p.visible })
            if (open.length === 0)
                return
            open.forEach(function (p) { p.close() })
            tryVerify(function () { return list.every(function (p) { return p.visible === p.opened }) }, 5000,
                      "settled: " + open.map(named).join(", "))
        }
    }
    function noWindowFound() {
        return harness.engineWarnings().filter(function (w) { return w.indexOf("cannot find any window") >= 0 })
    }

    // Every popup, one after the other, opened on its own and closed again.
    function sweep(where) {
        closePopups()
        // every popup's content made, unopened, so that the popups declared in it are there too
        for (var count = -1; count !== popups().length;) {
            count = popups().length
            popups().forEach(function (p) { if (p.make) p.make(); else if (p.made === false) p.made = true })
            wait(0)
        }
        // those declared inside another first: their hosts have not opened yet
        var list = popups()
        list = list.filter(function (p) { return harness.hostPopup(p) !== null })
                   .concat(list.filter(function (p) { return harness.hostPopup(p) === null }))
        verify(list.length > 40, where + ": the window's popups (" + list.length + ")")
        var misplaced = []
        var unopened = []
        for (var i = 0; i < list.length; ++i) {
            var p = list[i]
            var host = harness.hostPopup(p)
            var ownPlace = atTheirButtons.indexOf(p.objectName) >= 0 || (!host && inPage(p.parent))
            if (!ownPlace && p.parent !== win.overlay)
                misplaced.push(named(p) + (host ? " (in " + named(host) + ")" : "") + ": " + p.parent)
            // a popup of a page's control, or a menu, opens where its control is shown
            if (host && atTheirButtons.indexOf(p.objectName) >= 0) {
                host.open()
                tryCompare(host, "opened", true, 5000, where + ": " + named(host))
            }
            p.open()
            tryVerify(function () { return p.opened || noWindowFound().length > 0 }, 5000)
            compare(noWindowFound(), [], where + ": " + named(p))
            if (!p.opened)
                unopened.push(named(p))
            closePopups()
        }
        compare(misplaced, [], where + ": popups outside the window's overlay")
        compare(unopened, [], where + ": popups that did not open")
    }

    // --- the roads ---------------------------------------------------------------------------------
    function language() {
        ledManager.languageIndex = 0
        tryCompare(Qt.application, "layoutDirection", Qt.RightToLeft)
        wait(0)
        ledManager.languageIndex = 1
        tryCompare(Qt.application, "layoutDirection", Qt.LeftToRight)
    }
    function modes() {
        verify(win.switchCommMode(1, 0))
        compare(ledManager.communicationMode, 1)
        ledManager.mainViewEdition = 1
        wait(0)
        ledManager.mainViewEdition = 2
        verify(win.switchCommMode(0, 0))
    }
    function settingsPage() {
        win.systemMenuClicked(0)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        win.stack.pop()
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }
    function about() {
        win.systemMenuClicked(12)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        win.stack.pop()
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }
    function assistant() {
        win.systemMenuClicked(15)
        tryCompare(win.modelSelector, "opened", true)
        win.modelSelector.close()
        tryCompare(win.modelSelector, "visible", false)
    }
    function cloudAtTheStart() {
        // the login opens at the start, the link being down
        tryCompare(win.popCloudLogin, "opened", true)
        win.popCloudLogin.close()
        tryCompare(win.popCloudLogin, "visible", false)
    }
    function projectOpened() {
        ledManager.saveToFile("swept")
        ledManager.openProjectFile("swept")
        tryCompare(win.stack, "busy", false)
    }
    readonly property var roads: [
        { tag: "language", walk: language },
        { tag: "mode", walk: modes },
        { tag: "settings", walk: settingsPage },
        { tag: "About", walk: about },
        { tag: "assistant", walk: assistant },
        { tag: "cloud", walk: cloudAtTheStart, cloud: true },
        { tag: "project", walk: projectOpened }
    ]

    function test_afterEachRoad_data() { return roads }
    function test_afterEachRoad(road) {
        startWindow(road.cloud === true)
        road.walk()
        sweep(road.tag)
    }

    // The long session's road to popups that never open again: the language changes before
    // a host has opened; then the host opens, and the popups inside it open from there.
    function test_insideTheirHostsAfterAChangeOfLanguage() {
        startWindow(false)
        language()
        var inside = popups().filter(function (p) {
            return harness.hostPopup(p) !== null && atTheirButtons.indexOf(p.objectName) < 0
        })
        verify(inside.length >= 5, "popups inside others: " + inside.map(named).join(", "))
        for (var i = 0; i < inside.length; ++i) {
            var p = inside[i]
            var host = harness.hostPopup(p)
            host.open()
            tryCompare(host, "opened", true, 5000, named(host))
            p.open()
            tryVerify(function () { return p.opened || noWindowFound().length > 0 }, 5000)
            compare(noWindowFound(), [], named(p) + " in " + named(host))
            verify(p.opened, named(p))
            compare(p.parent, win.overlay, named(p))
            closePopups()
        }
    }

    // One session: every road, then every popup, twice.
    function test_afterEveryRoadInOneSession() {
        startWindow(true)
        cloudAtTheStart()
        ledManager.communicationMode = 0
        for (var i = 0; i < roads.length; ++i)
            if (!roads[i].cloud)
                roads[i].walk()
        sweep("after every road")
        sweep("again")
    }
}
