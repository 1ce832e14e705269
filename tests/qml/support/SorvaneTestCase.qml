import QtQuick 2.15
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
}
