import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/comm"
import "qrc:/cloud"

// Popups and the keyboard. A popup opened again takes the keys as it did the first time:
// whatever held the focus inside it when it closed (its OK button), the open puts the focus on
// its first field and what is typed lands there. The controller-address list and the
// background downloads take the keys, keep Tab inside and give the keys back; the controller
// list's Search keeps the keys while it searches; the colour picker is used by the keys alone;
// a message dialog gives the focus back shown.
Item {
    id: scene
    width: 1000
    height: 700

    AddControllerPopup { id: addController; objectName: "addController" }
    NetworkChangePwdPopup { id: changePwd; objectName: "changePwd" }
    DirectPasswordPopup { id: directPwd; objectName: "directPwd" }
    PopCloudLogin { id: cloudLogin }
    PopCloudNewController { id: cloudNew }
    PopVerfiCode { id: register }
    ClientIPListPopup { id: ipList }
    ClientChooser { id: chooser }
    BackgroundDownload { id: downloads }
    KAVColorPicker { id: colours; objectName: "colours" }
    KAVMessageDialog { id: message; objectName: "message"; parent: Overlay.overlay }
    SignalSpy { id: chosen; target: colours; signalName: "selectedColorChanged" }
    Button { id: opener; objectName: "opener"; text: "opener" }

    SorvaneTestCase {
        name: "PopupKeys"
        when: windowShown

        function popupOf(tag) {
            return { addController: addController, changePwd: changePwd, directPwd: directPwd,
                     cloudLogin: cloudLogin, cloudNew: cloudNew, register: register }[tag]
        }
        // the text the first field holds, wherever its own input sits
        function inputOf(popup, name) {
            var f = findChild(popup.contentItem, name)
            verify(f, name)
            return findChild(f, "textInput") || findChild(f, "passwordInput") || f
        }
        function within(item, holder) {
            for (var p = item; p; p = p.parent)
                if (p === holder)
                    return true
            return false
        }
        function openIt(tag, popup) {
            opener.forceActiveFocus(Qt.TabFocusReason)
            if (popup.openFresh !== undefined && tag !== "cloudLogin")
                popup.openFresh()
            else
                popup.open()
            tryCompare(popup, "opened", true)
        }

        function test_second_open_takes_the_keys_data() {
            return [
                { tag: "addController", first: "addControllerIp" },
                { tag: "changePwd", first: "newNetworkPwd" },
                { tag: "directPwd", first: "directPassword" },
                { tag: "cloudLogin", first: "cloudUser" },
                { tag: "cloudNew", first: "cloudNumber" },
                { tag: "register", first: "registerCode" }
            ]
        }
        function test_second_open_takes_the_keys(d) {
            var popup = popupOf(d.tag)
            for (var round = 0; round < 2; ++round) {
                openIt(d.tag, popup)
                var input = inputOf(popup, d.first)
                tryVerify(function () { return within(scene.Window.activeFocusItem, findChild(popup.contentItem, d.first)) },
                          eventWaitMs, "open " + (round + 1) + ": the first field has the keys, not "
                          + (scene.Window.activeFocusItem ? scene.Window.activeFocusItem.objectName || scene.Window.activeFocusItem : "nothing"))
                input.text = ""
                keyClick(Qt.Key_9)
                keyClick(Qt.Key_8)
                compare(input.text, "98", "open " + (round + 1) + ": typed into the first field")
                // the keys left on the OK button when the popup closes
                var ok = findChild(popup.contentItem, popup.objectName + "Ok")
                verify(ok, "OK")
                ok.forceActiveFocus(Qt.TabFocusReason)
                popup.close()
                tryCompare(popup, "visible", false)
                tryVerify(function () { return scene.Window.activeFocusItem === opener }, eventWaitMs,
                          "close " + (round + 1) + ": the keys go back to the opener, not " + focusedName())
            }
        }
    
        function focusedName() {
            var f = scene.Window.activeFocusItem
            return f ? (f.objectName || String(f)) : "nothing"
        }
        function cleanup() {
            for (var p of [ipList, downloads, colours, message])
                p.close()
            if (chooser.opened)
                chooser.finish()
        }

        // The popups that keep the keys: open, Tab round their own controls, Escape, back
        // to the opener; twice.
        function test_popup_keeps_the_keys_data() {
            return [ { tag: "controller addresses" }, { tag: "background downloads" } ]
        }
        function test_popup_keeps_the_keys(d) {
            harness.setSetting("DownloadServer", "")
            var popup = d.tag === "controller addresses" ? ipList.popup : downloads
            for (var round = 0; round < 2; ++round) {
                opener.forceActiveFocus(Qt.TabFocusReason)
                popup.open()
                tryCompare(popup, "opened", true)
                tryVerify(function () { return within(scene.Window.activeFocusItem, popup.contentItem) },
                          eventWaitMs, "the popup has the keys, not " + focusedName())
                for (var n = 0; n < 8; ++n) {
                    keyClick(n % 3 === 2 ? Qt.Key_Backtab : Qt.Key_Tab)
                    verify(within(scene.Window.activeFocusItem, popup.contentItem),
                           "Tab " + n + " stays in the popup: " + focusedName())
                }
                keyClick(Qt.Key_Escape)
                tryCompare(popup, "visible", false)
                tryCompare(scene.Window, "activeFocusItem", opener)
                verify(opener.visualFocus, "the focus shows on the opener again")
            }
        }

        // The controller addresses: a row's network settings left by Escape give the keys back
        // to the row's button, shown, the second time as the first.
        function test_address_row_settings_give_the_keys_back() {
            opener.forceActiveFocus(Qt.TabFocusReason)
            ipList.open()
            tryCompare(ipList.popup, "opened", true)
            ledManager.clientSearched("A1", "Hall", "00-1A-2B-3C-4D-5E", "192.168.47.9")
            var settings = null
            tryVerify(function () { settings = findChild(ipList.popup.contentItem, "clientIPSet0"); return settings !== null })
            for (var round = 0; round < 2; ++round) {
                for (var n = 0; n < 6 && scene.Window.activeFocusItem !== settings; ++n)
                    keyClick(Qt.Key_Tab)
                compare(scene.Window.activeFocusItem, settings, "Tab reaches the row's Setting")
                keyClick(Qt.Key_Space)
                tryCompare(ipList.setter, "opened", true)
                tryVerify(function () { return within(scene.Window.activeFocusItem, ipList.setter.contentItem) },
                          eventWaitMs, "the settings have the keys, not " + focusedName())
                keyClick(Qt.Key_Escape)
                tryCompare(ipList.setter, "visible", false)
                tryVerify(function () { return scene.Window.activeFocusItem === settings }, eventWaitMs,
                          "round " + (round + 1) + ": the keys back on the row's Setting, not " + focusedName())
                verify(settings.visualFocus, "round " + (round + 1) + ": the row's Setting shows the keys")
            }
        }

        // Search, pressed by the keys, is disabled for a while: the keys wait on Close, shown,
        // and come back to Search when it can be pressed again; keys moved meanwhile stay.
        function test_address_search_keeps_the_keys_in_sight() {
            ipList.searchPause = 300
            opener.forceActiveFocus(Qt.TabFocusReason)
            ipList.open()
            tryCompare(ipList.popup, "opened", true)
            var search = ipList.searchButton
            var close = findChild(ipList.popup.contentItem, "clientIPClose")
            for (var round = 0; round < 2; ++round) {
                search.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
                verify(!search.enabled, "Search waits")
                compare(scene.Window.activeFocusItem, close, "the keys on Close, not " + focusedName())
                verify(close.visualFocus, "Close shows the keys")
                tryCompare(search, "enabled", true)
                compare(scene.Window.activeFocusItem, search, "the keys back on Search, not " + focusedName())
                verify(search.visualFocus, "Search shows the keys")
            }
            // the operator moves the keys to a row found while Search waits: they stay there
            keyClick(Qt.Key_Space)
            ledManager.clientSearched("A1", "Hall", "00-1A-2B-3C-4D-5E", "192.168.47.9")
            tryVerify(function () { return findChild(ipList.popup.contentItem, "clientIPSet0") !== null })
            keyClick(Qt.Key_Tab)
            var moved = scene.Window.activeFocusItem
            verify(moved !== close && within(moved, ipList.popup.contentItem), focusedName())
            tryCompare(search, "enabled", true)
            compare(scene.Window.activeFocusItem, moved, "the keys stay, not " + focusedName())
            ipList.searchPause = 2000
        }

        // The controller list's Search pressed by the keys keeps them, shown, while it searches:
        // Tab and Backtab go on from it, and a second press leaves them there.
        function test_controller_search_keeps_the_keys() {
            ledManager.communicationMode = 1
            ledManager.lanMode = 0
            ledManager.clientStateChanged("N1", "10.47.0.21", "One", "", 1, "", "", "", "", true)
            opener.forceActiveFocus(Qt.TabFocusReason)
            chooser.openFor(-1)
            tryCompare(chooser, "opened", true)
            var search = findChild(chooser.contentItem, "clientSearch")
            var shown = function () { return scene.Window.activeFocusItem === search && search.visualFocus }
            for (var n = 0; n < 12 && !shown(); ++n)
                keyClick(Qt.Key_Tab)
            verify(shown(), "Tab reaches Search")
            keyClick(Qt.Key_Space)
            compare(search.text, qsTranslate("ClientChooser", "Searching"))
            verify(shown(), "Search keeps the keys, not " + focusedName())
            keyClick(Qt.Key_Tab)
            verify(scene.Window.activeFocusItem !== search && within(scene.Window.activeFocusItem, chooser.contentItem),
                   "Tab goes on inside the list: " + focusedName())
            keyClick(Qt.Key_Backtab)
            verify(shown(), "Backtab comes back to Search, not " + focusedName())
            keyClick(Qt.Key_Space)
            verify(shown(), "a second press keeps the keys too, not " + focusedName())
            keyClick(Qt.Key_Escape)
            tryCompare(chooser, "visible", false)
            tryCompare(scene.Window, "activeFocusItem", opener)
            chooser.clients.clear()
        }

        // The colour picker by the keys: it opens with the focus on the colour in use, the
        // arrows move over the palette, Space takes a colour, Tab goes on to the textures.
        function test_colour_picker_by_keys() {
            ledManager.colorType = 1                    // a full-colour screen's palette
            var list = ledManager.showColors
            verify(list.length > 3, "a palette")
            opener.forceActiveFocus(Qt.TabFocusReason)
            colours.curColor = list[1]
            colours.open()
            tryCompare(colours, "opened", true)
            var palette = findChild(colours.contentItem, "palette")
            tryVerify(function () { var f = scene.Window.activeFocusItem; return f && f.entry === list[1] },
                      eventWaitMs, "the colour in use has the keys, not " + focusedName())
            verify(findChild(scene.Window.activeFocusItem, "swatchFocusRing").visible, "and shows it")
            chosen.clear()
            keyClick(Qt.Key_Right)
            compare(scene.Window.activeFocusItem.entry, list[2])
            keyClick(Qt.Key_Space)
            compare(chosen.count, 1)
            compare(colours.curColor, list[2])
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            compare(chosen.count, 2, "Enter takes the colour too")
            compare(colours.curColor, list[1])
            for (var n = 0; n < 4; ++n) {
                keyClick(Qt.Key_Tab)
                verify(within(scene.Window.activeFocusItem, colours.contentItem), "Tab stays in the picker: " + focusedName())
            }
            if (colours.showTextures) {
                var textures = findChild(colours.contentItem, "textureList")
                textures.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Right)
                keyClick(Qt.Key_Space)
                compare(colours.curColor, "JBZ1")
            }
            keyClick(Qt.Key_Escape)
            tryCompare(colours, "visible", false)
            tryCompare(scene.Window, "activeFocusItem", opener)
        }

        // "…" pressed by the keys unfolds the palette and folds it again: each time the keys stay
        // on "…", framed, and the arrows go on from there.
        function test_colour_picker_more_keeps_the_keys() {
            ledManager.colorType = 1
            opener.forceActiveFocus(Qt.TabFocusReason)
            colours.showAll = false
            colours.open()
            tryCompare(colours, "opened", true)
            var swatches = findChild(colours.contentItem, "palette").swatches
            function more() {
                for (var i = 0; i < swatches.count; ++i)
                    if (swatches.itemAt(i).entry === "more")
                        return swatches.itemAt(i)
                return null
            }
            verify(more() !== null, "the palette has \u2026")
            for (var round = 0; round < 2; ++round) {
                var shown = swatches.count
                more().forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
                verify(swatches.count !== shown, "round " + (round + 1) + ": the palette changed")
                var f = scene.Window.activeFocusItem
                verify(f && f.entry === "more", "round " + (round + 1) + ": the keys on \u2026, not " + focusedName())
                verify(findChild(f, "swatchFocusRing").visible, "round " + (round + 1) + ": \u2026 framed")
                keyClick(Qt.Key_Left)
                f = scene.Window.activeFocusItem
                verify(f && f.entry !== undefined && f.entry !== "more", "round " + (round + 1) + ": Left moves on, to " + focusedName())
            }
            keyClick(Qt.Key_Escape)
            tryCompare(colours, "visible", false)
        }

        // A message answered by the keys gives the focus back to the control the keys had
        // reached, with its focus shown.
        function test_message_gives_the_focus_back_shown() {
            opener.forceActiveFocus(Qt.TabFocusReason)
            verify(opener.visualFocus)
            message.reset()
            message.msg = "A message"
            message.open()
            tryCompare(message, "opened", true)
            verify(!opener.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(message, "visible", false)
            tryVerify(function () { return scene.Window.activeFocusItem === opener }, eventWaitMs,
                      "the keys go back to the opener, not " + focusedName())
            verify(opener.visualFocus, "the focus shows on the opener again")
        }
    }
}
