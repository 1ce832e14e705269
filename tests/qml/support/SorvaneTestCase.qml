import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15

// TestCase whose tryCompare and tryVerify wait up to eventWaitMs when no bound is given
// (Qt's own default is 5 s, too short for a slow or busy machine). They still return as
// soon as the condition holds, so only a failing check waits the whole bound, and a
// failure is reported at the test's line.
TestCase {
    readonly property int eventWaitMs: 30000

    TestUtil { id: where }

    // Polls like Qt's own: the event loop runs between polls.
    function sorvane_poll(done, timeout) {
        if (!done())
            wait(0)
        for (var waited = 0; waited < timeout && !done(); waited += 50)
            wait(50)
    }

    function sorvane_bound(timeout) {
        if (timeout !== undefined && typeof timeout !== "number") {
            qtest_results.fail("timeout should be a number", where.callerFile(1), where.callerLine(1))
            throw new Error("QtQuickTest::fail")
        }
        return timeout ? timeout : eventWaitMs
    }

    function tryCompare(obj, prop, value, timeout, msg) {
        if (typeof prop !== "string" && typeof prop !== "number") {
            qtest_results.fail("A property name as string or index is required for tryCompare",
                               where.callerFile(), where.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        if (arguments.length < 3) {
            qtest_results.fail("A value is required for tryCompare", where.callerFile(), where.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        sorvane_poll(function() { return qtest_compareInternal(obj[prop], value) }, sorvane_bound(timeout))
        var actual = obj[prop]
        if (!qtest_results.compare(qtest_compareInternal(actual, value),
                                   msg === undefined ? "property " + prop : msg,
                                   qtest_results.stringify(actual), qtest_results.stringify(value),
                                   where.callerFile(), where.callerLine()))
            throw new Error("QtQuickTest::fail")
    }

    // Waits until the window has drawn the item as it stands. Qt's own waits for the next
    // frame, and a window with nothing left to draw makes none, so the wait would last its
    // whole bound; the window is asked for a frame first.
    function waitForRendering(item, timeout) {
        if (timeout === undefined)
            timeout = 5000
        if (!qtest_verifyItem(item, "waitForRendering"))
            return
        var window = item instanceof Window ? item : item.Window.window
        if (window)
            window.update()
        return qtest_results.waitForRendering(item, timeout)
    }

    // Runs act (a click or a key that answers a popup) and waits until the popup has closed.
    // The next message in turn may open at once in the same dialog, so that its visibility
    // alone does not tell whether the one answered has gone.
    function answerAndWaitClosed(popup, act, timeout) {
        var closed = false
        function onClosed() { closed = true }
        popup.closed.connect(onClosed)
        try {
            act()
            sorvane_poll(function () { return closed }, sorvane_bound(timeout))
        } finally {
            popup.closed.disconnect(onClosed)
        }
        if (!qtest_results.verify(closed, "the popup closed", where.callerFile(), where.callerLine()))
            throw new Error("QtQuickTest::fail")
    }

    function tryVerify(expressionFunction, timeout, msg) {
        if (!(expressionFunction instanceof Function)) {
            qtest_results.fail("First argument must be a function", where.callerFile(), where.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        sorvane_poll(expressionFunction, sorvane_bound(timeout))
        if (!qtest_results.verify(expressionFunction(), msg === undefined ? "function returned false" : msg,
                                  where.callerFile(), where.callerLine()))
            throw new Error("QtQuickTest::fail")
    }

    // --- the focus as the eye sees it ----------------------------------------------------
    function luminance(c) {
        function f(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
    }
    // the contrast ratio of two colours (1 to 21)
    function ratio(a, b) {
        var la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // How the look of a stop with the keys stands out from its look without them: the strongest
    // contrast ratio that changes in its window around it (3 : 1 or more is a focus one sees).
    // The stop has the keys again afterwards, for reason (Tab's by default: the controls that
    // show the focus only for the keys show it then).
    // (A look that does not stand out at the next frame is looked at again over a few frames,
    // in case it was still on its way.)
    function focusContrast(stop, reason) {
        var whole = stop.Window.contentItem
        reason = reason === undefined ? Qt.TabFocusReason : reason
        // the field inside a spin box, the entry inside a list: the control around it shows
        // the focus
        var p = stop.parent
        for (var up = 0; up < 3 && p && p.parent && p.parent !== whole; ++up, p = p.parent)
            if (p.activeFocus && (p.activeFocusOnTab || p.focusPolicy !== undefined)
                    && String(p).indexOf("PopupItem") < 0 && String(p.parent).indexOf("Overlay") < 0)
                stop = p
        stop.focus = false
        var plain = harness.grab(whole)
        stop.forceActiveFocus(reason)
        var best = harness.strongestChange(plain, harness.grab(whole), stop, 4)
        if (best >= 3)
            return best
        stop.focus = false
        harness.grab(whole)
        plain = harness.grab(whole)
        stop.forceActiveFocus(reason)
        for (var n = 0; n < 4 && best < 3; ++n)
            best = Math.max(best, harness.strongestChange(plain, harness.grab(whole), stop, 4))
        return best
    }
}
