import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The keyboard sweep: every page, panel and popup of the main window, walked by Tab. Every
// control a click can use (a button, a field, a list, a tile, a mouse area that does something)
// is reached by the keys, and every stop the keys reach shows them (3 : 1 or more against its
// look without them). A popup the sweep does not know fails it, so that the next one is swept
// too. One window; the popups open one after the other.
SorvaneTestCase {
    id: test
    name: "KeyboardSweep"
    when: windowShown

    property var win: null

    // Controls a click uses that the keys are known not to reach yet: each line names its
    // document and its control ({ control: /^File\.qml: path/, what: "…" }). Remove a line when
    // its control is reached; a line that matches nothing in a whole sweep fails it.
    readonly property var knownExceptions: []
    // Parts a click uses for a control or a place the keys reach another way, each where
    // that road is there (taken: the other road was taken in the walk; when: it is offered).
    readonly property var keyRoads: [
        // a field's click gives its field the keys, as Tab does
        { control: /^KAVTextInput\.qml: .*\/focusArea MouseArea$/,
          taken: function (area, stops) { return stops.indexOf(findChild(area.parent, "textInput")) >= 0 } },
        { control: /^CloudPasswordField\.qml: .*\/focusArea MouseArea$/,
          taken: function (area, stops) { return stops.indexOf(findChild(area.parent, "passwordInput")) >= 0 } },
        // the program's background: its click shows the program page, as the Program tab does
        // (in the simple edition its click does nothing)
        { control: /^AnalogScreen\.qml: .*\/programBackground MouseArea$/ },
        // the canvas of the partition edition: its areas are chosen by the area tabs and placed
        // and sized by the X, Y, W and H fields (the simple edition has neither: there the
        // areas are stops of their own)
        { control: /^LEDRecter\.qml: .*\/areaMover KAVResizeBorder$/, when: partition },
        { control: /^KAVDragRect\.qml: areaMover\/handle\w+\/dragArea MouseArea$/, when: partition },
        // the QR code's press and hold shares it on a phone; on a desktop it does nothing
        { control: /^About\.qml: .*\/qrPicture MouseArea$/ }
    ]
    function partition() { return ledManager.mainViewEdition === 2 }

    function initTestCase() {
        harness.steadyCursor()
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        ledManager.communicationMode = 0
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.screenWidth = 512
        ledManager.screenHeight = 256
        win.requestActivate()
        tryVerify(function () { return win.active })
        tryVerify(function () { return win.windowMade })
        settle()
    }
    // After a whole sweep, every known exception still names a control the keys miss.
    function cleanupTestCase() {
        win.destroy()
        if (rowsSwept < test_area_panels_data().length + test_pages_data().length + popupList.length)
            return
        var unused = knownExceptions.filter(function (e) { return !e.used }).map(function (e) { return e.what })
        compare(unused.join("; "), "", "known exceptions that match nothing: remove them")
    }

    function overlay() { return win.contentItem.parent }
    function page() { return win.stack.currentItem }
    function within(item, holder) {
        for (var p = item; p; p = p.parent)
            if (p === holder)
                return true
        return false
    }
    // the window drawn with what changed (waitForRendering waits for a frame that nothing asks for)
    function settle() { harness.grab(win.contentItem) }
    function named(name, from) {
        var c = null
        tryVerify(function () { c = findChild(from || overlay(), name); return c !== null }, eventWaitMs, name)
        return c
    }

    // --- the walk -----------------------------------------------------------------------------
    // What the sweep found, by where: controls Tab never reached, stops whose focus does not
    // show, roads the keys cannot take.
    property var findings: []
    // stops already looked at (the tool bar stays the same from panel to panel)
    property var looked: []
    function note(where, what) { findings.push(where + ": " + what) }
    function exempt(text) {
        for (var i = 0; i < knownExceptions.length; ++i)
            if (knownExceptions[i].control.test(text)) { knownExceptions[i].used = true; return true }
        return false
    }
    // a control the walk did not reach that the keys reach another way
    function otherRoad(text, control, stops) {
        for (var k = 0; k < keyRoads.length; ++k) {
            var road = keyRoads[k]
            if (road.control.test(text) && (!road.when || road.when()) && (!road.taken || road.taken(control, stops)))
                return true
        }
        return false
    }
    // The keys from the control that has them now, by Tab, until they come back: the stops in
    // order. Each stop is looked at once: it must show the keys.
    function walk(where, holder, limit) {
        var stops = []
        var f = win.activeFocusItem
        if (!f || !within(f, holder)) {
            note(where, "the keys are not inside (" + harness.describe(f) + ")")
            return stops
        }
        for (var n = 0; n < (limit || 200); ++n) {
            if (stops.indexOf(f) >= 0)
                break
            stops.push(f)
            look(where, f)
            keyClick(Qt.Key_Tab)
            f = win.activeFocusItem
            if (!f || !within(f, holder)) {
                note(where, "Tab leaves for " + harness.describe(f))
                break
            }
        }
        return stops
    }
    function look(where, stop) {
        if (looked.indexOf(stop) >= 0)
            return
        looked.push(stop)
        var reason = stop.focusReason !== undefined ? stop.focusReason : Qt.TabFocusReason
        var r = focusContrast(stop, reason)
        if (r < 3) {
            var text = harness.describe(stop)
            if (!exempt(text))
                note(where, "focus not shown on " + text + " (" + r.toFixed(2) + " : 1"
                     + (stop.focusReason !== undefined && stop.focusReason !== Qt.TabFocusReason
                        ? ", given for reason " + stop.focusReason : "") + ")")
        }
    }
    function reach(where, root, stops) {
        var missed = harness.unreached(root, stops)
        for (var i = 0; i < missed.length; ++i) {
            var text = harness.describe(missed[i])
            if (!exempt(text) && !otherRoad(text, missed[i], stops))
                note(where, "never reached: " + text)
        }
    }
    property int rowsSwept: 0
    function report() {
        rowsSwept += 1
        var all = findings
        findings = []
        for (var i = 0; i < all.length; ++i)
            console.log("SWEEP " + all[i])
        compare(all.length, 0, "what the sweep found (listed above): " + all.slice(0, 3).join("; "))
    }

    // --- pages ----------------------------------------------------------------------------------
    function showArea(type, kind) {
        while (ledManager.programCount > 1)
            ledManager.delProgram(ledManager.programCount - 1)
        ledManager.clearRect()
        verify(kind === undefined ? ledManager.addRect(type) : ledManager.addRect(type, kind))
        ledManager.setRectRect(0, 0, 512, 256)
        ledManager.setShowRectIndex(ledManager.rectCount - 1)
        compare(ledManager.rectType, type)
        var loader = named("typePanel", page())
        tryVerify(function () { return loader.item !== null && loader.status === Loader.Ready })
        settle()
        return loader.item
    }
    // Closes what opened by itself (the division offered for a new area, a message), so that
    // the page is seen as it is.
    function closePopups() {
        var list = harness.popupsUnder(win)
        var open = function () {
            var names = []
            for (var k = 0; k < list.length; ++k)
                if (list[k].visible) names.push(list[k].objectName || String(list[k]))
            return names.join(", ")
        }
        // between two states: opening or closing
        var moving = function () {
            for (var k = 0; k < list.length; ++k)
                if (list[k].visible !== list[k].opened) return true
            return false
        }
        // (a popup closed may say something on its way, the division left unchosen, and a
        // message closed shows the next one waiting), so the popups are closed until none is open
        for (var round = 0; round < 10 && open() !== ""; ++round) {
            for (var i = 0; i < list.length; ++i)
                if (list[i].opened || list[i].visible)
                    list[i].close()
            wait(0)
            tryVerify(function () { return !moving() }, 2000, "settled: " + open())
        }
        compare(open(), "", "the popups closed")
    }
    function sweepPage(where, first) {
        closePopups()
        // the editor's page moved in (program or area) stands in its place
        var pages = findChild(page(), "pages")
        if (pages)
            tryVerify(function () {
                return pages.currentItem && Math.abs(pages.currentItem.mapToItem(pages, 0, 0).x) < 1
            }, eventWaitMs, "the editor's page in its place")
        settle()
        if (win.activeFocusItem !== first)
            first.forceActiveFocus(Qt.TabFocusReason)
        var stops = walk(where, win.contentItem)
        reach(where, win.contentItem, stops)
    }
    // The popups a page made (its panel's editors and lists), each opened and walked.
    function sweepPopupsOf(where, holder) {
        var list = harness.popupsUnder(holder)
        for (var i = 0; i < list.length; ++i)
            sweepPopup(where + " › " + (list[i].objectName || String(list[i])), list[i])
    }
    // How a popup opens as its control opens it, where a bare open() would show it empty.
    function openAsUsed(p) {
        var name = p.objectName
        switch (name) {
        case "msgDlg":
            win.showQuestion("question", 41)
            win.msgDlg.chkVisible = true
            return
        case "legalPopup": p.show("terms", "text", true); return
        case "drawer": win.openDrawer(); return
        case "languagePopup": p.openWithCurrent(); return
        case "savePopup": p.openFresh(); return
        case "renamePopup": p.openWith("screen"); return
        case "openPopup": ledManager.saveToFile("swept"); ledManager.getSavedFile(); return
        case "clientChooser": win.showControllerChooser(-1); return
        case "colorPicker": p.changeSelected("#ff0000"); p.open(); return
        case "cropPopup":
            p.make()
            p.cropper.imgPath = harness.makePicture("crop.png", 64, 32, "red")
            p.open()
            return
        case "bkEditor": p.openWith(0, "gif", "0-0-0"); return
        case "picturePicker": p.openWith(""); return
        case "popScreenGroup": p.openFor("1"); return
        case "superInitWizard": p.start(); return
        case "progressPopup": if (p.start) p.start(); p.open(); return
        case "textEditorPopup": findChild(win.contentItem, "editRichTextButton").openEditor(); return
        // the division offered when a new area lies over another
        case "splitPopup": ledManager.addRect(0); return
        case "levelPopup": p.openAt("level", 0); return
        case "timerPowerPopup": case "timerBrightPopup": p.openWith(""); return
        case "textCommandPopup": p.openWith("heartbeat", ""); return
        case "brighteningPopup": p.openWith(false); return
        case "servicePopup": p.openKind(0, ""); return
        case "moduleInfoPopup": p.openWith("module"); return
        case "autoSendPopup": case "exportPopup": case "dealerPopup": case "directPasswordPopup":
        case "pwdHistoryPopup":
            p.openFresh(); return
        case "remoteControlPopup": p.openWith(1, 1); return
        case "networkSetterPopup": p.openWith("1", { ip: "", mask: "", gateway: "", dns: "", server: "", port: "", type: 0, mac: "" }); return
        case "addControllerPopup": p.openFresh([]); return
        case "networkChangePwdPopup": p.openFor("1"); return
        case "networkPwdPopup": p.openFor("1"); return
        }
        p.open()
    }
    function sweepPopup(where, p) {
        var opener = win.activeFocusItem
        openAsUsed(p)
        tryCompare(p, "opened", true)
        // a popup with nothing to press (a progress) has no focus to show
        if (harness.clickables(p.contentItem).length === 0) {
            closePopups()
            return
        }
        settle()
        var holder = p.contentItem.parent
        var stops = walk(where, holder)
        reach(where, p.contentItem, stops)
        closePopups()
        if (opener && opener.visible)
            opener.forceActiveFocus(Qt.TabFocusReason)
    }
    // A menu: the arrows go over its rows, each framed as the keys reach it, from its first.
    function sweepMenu(where, menu) {
        menu.open()
        tryCompare(menu, "opened", true)
        var rows = []
        for (var n = 0; n < 40; ++n) {
            var row = menu.rowAt(menu.currentIndex)
            if (!row || rows.indexOf(row) >= 0)
                break
            rows.push(row)
            if (!findChild(row, "rowFocus").visible)
                note(where, "focus not shown on " + harness.describe(row))
            keyClick(Qt.Key_Down)
        }
        reach(where, menu.contentItem, rows)
        closePopups()
    }

    function test_area_panels_data() {
        return [
            { tag: "caption", type: 0 }, { tag: "picture", type: 1 }, { tag: "dial", type: 2 },
            { tag: "date", type: 3 }, { tag: "video", type: 4 }, { tag: "timer", type: 5 },
            { tag: "rich text", type: 6 }, { tag: "animation", type: 7 }, { tag: "lunar", type: 8 },
            { tag: "sheet", type: 9 }, { tag: "thermo-hygrometer", type: 11, kind: 0 },
            { tag: "counter", type: 11, kind: 1 }, { tag: "stopwatch", type: 11, kind: 2 },
            { tag: "Modbus", type: 11, kind: 3 }, { tag: "eight in one", type: 11, kind: 4 },
            { tag: "Modbus slave", type: 11, kind: 5 }
        ]
    }
    function test_area_panels(d) {
        var panel = showArea(d.type, d.kind)
        sweepPage(d.tag + " panel", named("btnPrograms"))
        sweepPopupsOf(d.tag + " panel", panel)
        report()
    }

    // --- the window's popups --------------------------------------------------------------------
    // Popups that take no keys: a word that goes by itself; the send's watcher, which speaks
    // through the message dialog.
    readonly property var keyless: ["notice", "sendWatch"]
    function windowPopups() {
        var list = harness.popupsUnder(win)
        var out = []
        for (var i = 0; i < list.length; ++i)
            if (!within(list[i], win.stack) && keyless.indexOf(list[i].objectName) < 0)
                out.push(list[i])
        return out
    }
    property var popupList: []
    function test_window_popups_data() {
        win.makePopupsNow()
        // (the drawer's own menus are made with it, and the pickers' questions with them)
        var hosts = ["drawer", "bkEditor", "picturePicker", "colorPicker", "popCloudLogin", "clientChooser"]
        for (var h = 0; h < hosts.length; ++h) {
            openAsUsed(named(hosts[h]))
            tryCompare(named(hosts[h]), "opened", true)
            closePopups()
        }
        popupList = windowPopups()
        var rows = []
        for (var i = 0; i < popupList.length; ++i) {
            var host = harness.hostPopup(popupList[i])
            rows.push({ tag: (host ? host.objectName + " › " : "") + (popupList[i].objectName || String(popupList[i])),
                        index: i })
        }
        return rows
    }
    function test_window_popups(d) {
        closePopups()
        named("btnPrograms").forceActiveFocus(Qt.TabFocusReason)
        var p = popupList[d.index]
        // a popup inside another opens from there
        var host = harness.hostPopup(p)
        if (host) {
            openAsUsed(host)
            tryCompare(host, "opened", true)
        }
        if (p.menuClicked !== undefined)
            sweepMenu(d.tag, p)
        else
            sweepPopup(d.tag, p)
        report()
    }

    // --- the other pages ------------------------------------------------------------------------
    function test_pages_data() {
        return [
            { tag: "program page" }, { tag: "simple edition" }, { tag: "settings page, direct link", mode: 0 },
            { tag: "settings page, local network", mode: 1 }, { tag: "settings page, server", mode: 2 },
            { tag: "About page" }
        ]
    }
    function test_pages(d) {
        showArea(0)
        closePopups()
        named("btnPrograms").forceActiveFocus(Qt.TabFocusReason)
        if (d.tag === "program page") {
            page().showProgramPage()
        } else if (d.tag === "simple edition") {
            ledManager.mainViewEdition = 1
        } else if (d.mode !== undefined) {
            ledManager.communicationMode = d.mode
            win.systemMenuClicked(0)
            tryCompare(win.stack, "depth", 2)
        } else {
            win.systemMenuClicked(12)
            tryCompare(win.stack, "depth", 2)
        }
        tryCompare(win.stack, "busy", false)
        closePopups()
        settle()
        // the page opened takes the keys at a control that shows them
        var first = win.activeFocusItem
        if (win.stack.depth > 1)
            verify(first && first !== page() && within(first, page()),
                   d.tag + " opens with the keys on a control: " + harness.describe(first))
        sweepPage(d.tag, first && within(first, win.contentItem) ? first : named("btnPrograms"))
        // the popups of the page shown (the area panels' own were swept with them)
        if (win.stack.depth > 1)
            sweepPopupsOf(d.tag, page())
        else if (d.tag === "program page")
            sweepPopupsOf(d.tag, named("programProperty", page()))
        report()
    }
    function cleanup() {
        closePopups()
        if (win.stack.depth > 1) {
            win.stack.pop(null)
            tryCompare(win.stack, "busy", false)
        }
        ledManager.mainViewEdition = 2
        ledManager.communicationMode = 0
    }
}
