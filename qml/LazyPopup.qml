import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "Controls.js" as Controls

// A popup whose content is made when it first opens, or earlier through make(), and then
// stays: a window holds many popups and shows none of them at start. The content is a Loader
// whose `active` follows `made`.
//
// From the keyboard it behaves as a dialog: it takes the focus when it opens (firstFocus, or
// else its first control), Tab and Backtab go round its own controls, Enter presses the
// focused button or else confirms (enterPressed), Escape closes it (or, where the popup
// closes only through its own buttons, reports escapePressed), and the focus goes back to
// where it was when it opened.
Popup {
    id: popup
    property bool made: false
    // (the content stands when make() returns, even while the window is still being built)
    function make() {
        made = true
        Controls.finishLoading(contentItem)
    }

    // the control that takes the focus when the popup opens (set from the content when made)
    property Item firstFocus: null
    // Enter or Return while no button has the focus
    signal enterPressed()
    // Escape, for a popup that Escape does not close by itself
    signal escapePressed()

    // where the focus was when the popup opened, and whether it showed there
    property Item focusBefore: null
    property bool focusBeforeShown: false

    focus: true
    onAboutToShow: {
        make()
        focusBefore = parent && parent.Window.window ? parent.Window.activeFocusItem : null
        focusBeforeShown = focusBefore !== null && focusBefore.visualFocus !== false
    }
    // every open starts on the first field, whatever kept the focus inside when it last closed
    onOpened: focusInside(true)
    onClosed: returnFocus()
    // a popup opened before its window had the keyboard gets it with the window, where the
    // operator has not already moved inside it
    onActiveFocusChanged: if (activeFocus && opened) focusInside(false)

    function contains(item) {
        for (var p = item; p; p = p.parent)
            if (p === popup.contentItem || p === popup.background)
                return true
        return false
    }
    function usable(item) {
        for (var p = item; p; p = p.parent)
            if (!p.visible || !p.enabled)
                return false
        return item !== null
    }
    // The first control, or the popup itself so that its keys are its own. A fresh open always
    // moves there: the control that held the focus when the popup closed (its OK button) still
    // holds it inside when the popup opens again.
    function focusInside(fresh) {
        var now = contentItem ? contentItem.Window.activeFocusItem : null
        if (!fresh && now && now !== contentItem && now.activeFocusOnTab && contains(now))
            return
        if (firstFocus && usable(firstFocus) && contains(firstFocus)) {
            showFocusOn(firstFocus)
            return
        }
        var first = contentItem ? contentItem.nextItemInFocusChain(true) : null
        if (first && contains(first))
            showFocusOn(first)
        else
            forceActiveFocus()
    }
    // The keys on item, shown: a control that took them as the popup opened (for another
    // reason, which shows nothing) keeps them and shows them.
    function showFocusOn(item) {
        item.forceActiveFocus(Qt.TabFocusReason)
        if (item.focusReason !== undefined)
            item.focusReason = Qt.TabFocusReason
        // (a window without the keys yet shows them there when it takes them)
        var window = item.Window.window
        if (window && !window.active && window.keysShownAt !== undefined)
            window.keysShownAt = item
    }
    // the popup (its item in the window's overlay) that holds item; null outside every popup
    function popupItemOf(item) {
        for (var p = item; p; p = p.parent)
            if (p.parent === Overlay.overlay)
                return p
        return null
    }
    // Back to the control that had the focus, unless another popup has taken it since. A popup
    // opened from another gives the keys back inside that one: there the window has already
    // put them (without showing them), and they are shown again.
    function returnFocus() {
        var back = focusBefore
        focusBefore = null
        if (!back || !usable(back) || !back.Window.window)
            return
        var now = back.Window.activeFocusItem
        var holder = popupItemOf(now)
        if (holder !== null && !contains(now) && holder !== popupItemOf(back))
            return
        // a control reached by the keys shows its focus again (the popup's own return of the
        // focus may have given it back already, without showing it)
        back.forceActiveFocus(focusBeforeShown ? Qt.TabFocusReason : Qt.OtherFocusReason)
        if (focusBeforeShown && back.focusReason !== undefined)
            back.focusReason = Qt.TabFocusReason
    }
    // The focused control's own press, for the buttons that take Space alone.
    function pressFocused() {
        var item = contentItem ? contentItem.Window.activeFocusItem : null
        if (!item || !contains(item) || !item.enabled)
            return false
        if (item.userClicked !== undefined) {
            item.userClicked()
            return true
        }
        if (item.clicked !== undefined && item.toggle !== undefined && !item.checkable) {
            item.clicked()
            return true
        }
        return false
    }

    // the control that has the keyboard focus (reported again as it moves)
    readonly property Item focusedItem: contentItem ? contentItem.Window.activeFocusItem : null
    // a form whose one-line fields take Enter for themselves (each field's own entry), so that
    // Enter there ends the field and not the form
    property bool fieldsTakeEnter: false
    // a text box of several lines keeps Enter for its new lines (and so does a one-line field
    // where fieldsTakeEnter); Ctrl+Enter confirms there
    readonly property bool focusTakesEnter: focusedItem !== null && !focusedItem.readOnly && contains(focusedItem)
                                            && (focusedItem.textDocument !== undefined
                                                || (fieldsTakeEnter && focusedItem.acceptableInput !== undefined))

    // kept as properties: a popup's own children would go to its content item, which the
    // popups replace

    // Keys given to the popup while its window was not active stop on the popup itself (its
    // first control may not take them then): when the window becomes active with the keys
    // there, they go to the popup's first control.
    readonly property Connections windowActivation: Connections {
        target: popup.contentItem ? popup.contentItem.Window.window : null
        ignoreUnknownSignals: true
        function onActiveChanged() {
            var window = popup.contentItem.Window.window
            var now = window && window.active ? window.activeFocusItem : null
            if (popup.opened && now !== null && (now === popup.contentItem || now === popup.contentItem.parent))
                popup.focusInside(false)
        }
    }
    readonly property Shortcut enterKey: Shortcut {
        sequences: ["Return", "Enter"]
        enabled: popup.opened && popup.activeFocus && !popup.focusTakesEnter
        onActivated: if (!popup.pressFocused()) popup.enterPressed()
    }
    readonly property Shortcut ctrlEnterKey: Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: popup.opened && popup.activeFocus
        onActivated: popup.enterPressed()
    }
    readonly property Shortcut escapeKey: Shortcut {
        sequence: "Escape"
        enabled: popup.opened && popup.activeFocus && !(popup.closePolicy & Popup.CloseOnEscape)
        onActivated: popup.escapePressed()
    }
}
