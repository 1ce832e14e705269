import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/comm"

// The settings page's communication part: the controllers' address settings and the test
// scan, driven by clicks against the real LEDManager and a fake card on its hotspot.
Item {
    id: root
    width: 1024
    height: 768

    StackView { id: stack; anchors.fill: parent }
    ClientIPListPopup { id: list }
    SignalSpy { id: problems; target: list; signalName: "problem" }
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }
    SignalSpy { id: messages; target: ledManager; signalName: "showMsgCalled" }
    SignalSpy { id: scans; target: ledManager; signalName: "correctScan" }

    SorvaneTestCase {
        name: "ClientIP"
        when: windowShown

        function tr(context, key) { return qsTranslate(context, key) }
        function init() {
            ledManager.communicationMode = 0
            ledManager.autoSend = false
            problems.clear(); results.clear(); messages.clear(); scans.clear()
        }
        function cleanup() {
            list.setter.close(); list.staticIP.close(); list.aliasEditor.close(); list.failure.close(); list.close()
            stack.clear(StackView.Immediate)
            ledManager.cmd_stopTestScan()
            wait(0)
        }
        function cleanupTestCase() { harness.stopFakeCard(); harness.setSetting("CloudDefaultServer", "") }

        function child(popup, name) {
            var c = findChild(popup.contentItem, name)
            verify(c, name)
            return c
        }
        function openedPopup(popup) { tryCompare(popup, "opened", true); waitForRendering(popup.contentItem) }
        function typeInto(field, text) {
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i) keyClick(text.charAt(i))
            compare(field.text, text)
        }
        function lastProblem() { return problems.count > 0 ? problems.signalArguments[problems.count - 1][0] : "" }
        function bytes(address) {
            var out = ""
            var p = address.split(".")
            for (var i = 0; i < 4; ++i) out += ("0" + Number(p[i]).toString(16).toUpperCase()).slice(-2)
            return out
        }
        function ff(n) { var s = ""; for (var i = 0; i < n; ++i) s += "FF"; return s }
        // The network-settings frame a controller must receive for these values (direct mode).
        function expectedFrame(type, ip, mask, gate, dns, server, port) {
            var s = "AA55AA5502330111" + (type === 0 ? "FF" : "00")
            s += type === 1 ? bytes(mask) + bytes(gate) + bytes(ip) + (dns === "" ? "00000000" : bytes(dns)) : ff(16)
            s += "0206" + (server === "" ? ff(6) : bytes(server) + ("000" + port.toString(16).toUpperCase()).slice(-4))
            s += "7024" + ff(36) + "7124" + ff(36) + "04"
            return s
        }
        function fillSetter(d) {
            list.setter.openWith("", null)
            openedPopup(list.setter)
            if (d.type === 1) {
                var mode = child(list.setter, "clientIPMode")
                mouseClick(mode)
                tryCompare(mode.popup, "opened", true)
                var row = null
                tryVerify(function () { row = mode.popup.contentItem.itemAtIndex(1); return row !== null })
                mouseClick(row)
                tryCompare(mode, "currentIndex", 1)
                typeInto(child(list.setter, "clientIPAddress"), d.ip)
                typeInto(child(list.setter, "clientIPMask"), d.mask)
                typeInto(child(list.setter, "clientIPGateway"), d.gate)
                if (d.dns !== "") typeInto(child(list.setter, "clientIPDns"), d.dns)
            }
            if (d.server !== undefined) {
                mouseClick(child(list.setter, "clientIPUseServer"))
                if (d.server === "default") list.setter.useDefault = true // the service code's answer
                else typeInto(child(list.setter, "clientIPServer"), d.server)
            }
            mouseClick(child(list.setter, "clientIPSetterOk"))
        }

        function test_clientIPReachesTheCard_data() {
            return [
                { tag: "static with a server and port", type: 1, ip: "192.168.1.50", mask: "255.255.255.0",
                  gate: "192.168.1.1", dns: "8.8.8.8", server: "10.0.0.9:9000", host: "10.0.0.9", port: 9000 },
                { tag: "static without DNS, server alone", type: 1, ip: "10.1.1.20", mask: "255.0.0.0",
                  gate: "10.1.1.1", dns: "", server: "10.0.0.9", host: "10.0.0.9", port: 36998 },
                { tag: "DHCP without a server", type: 0, host: "", port: 0 },
                { tag: "DHCP with the default server", type: 0, server: "default", host: "10.1.2.3", port: 36998 }
            ]
        }
        function test_clientIPReachesTheCard(d) {
            harness.stopFakeCard()
            verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                         + ' "password": "40719263"}]}', "i0", ["192.168.47.2/24"]))
            harness.setSetting("CloudDefaultServer", "10.1.2.3:5000")
            fillSetter(d)
            verify(!list.setter.opened, lastProblem())
            tryCompare(results, "count", 1)
            compare(results.signalArguments[0][1], tr("LEDManager", "SendSuccess"))
            var f = harness.fakeCardReceived("direct").filter(function (e) { return e.dir === "in" && e.stored !== undefined })
            compare(f.length, 1)
            compare(f[0].verdict, "ok")
            compare(f[0].hex, expectedFrame(d.type, d.ip, d.mask, d.gate, d.dns || "", d.host, d.port))
        }

        function test_clientIPRefuses_data() {
            var good = { type: 1, ip: "192.168.1.50", mask: "255.255.255.0", gate: "192.168.1.1", dns: "" }
            function changed(k, v) { var o = JSON.parse(JSON.stringify(good)); o[k] = v; return o }
            return [
                { tag: "address 300", d: changed("ip", "192.168.1.300"), key: "ipAddressError" },
                { tag: "address of three parts", d: changed("ip", "192.168.1"), key: "ipAddressError" },
                { tag: "mask with a letter", d: changed("mask", "255.255.x.0"), key: "maskError" },
                { tag: "gateway empty part", d: changed("gate", "192..1.1"), key: "gatewayError" },
                { tag: "DNS 256", d: changed("dns", "8.8.8.256"), key: "dnsError" },
                { tag: "server port 128", d: changed("server", "10.0.0.9:128"), key: "serverPortError" },
                { tag: "server port 65536", d: changed("server", "10.0.0.9:65536"), key: "serverPortError" },
                { tag: "server as a name", d: changed("server", "cloud.example"), key: "serverAddressError" },
                { tag: "no default server configured", d: changed("server", "default"), key: "noDefaultServer" }
            ]
        }
        function test_clientIPRefuses(d) {
            harness.stopFakeCard()
            harness.setSetting("CloudDefaultServer", "")
            fillSetter(d.d)
            compare(lastProblem(), tr("ClientIPSetterPopup", d.key))
            verify(list.setter.opened)
            wait(50)
            compare(results.count, 0)
        }

        // A setting read back fills the setter as it was read.
        function test_setterFilledFromARow() {
            list.setter.openWith("A1", { type: 1, ip: "10.0.0.5", mask: "255.255.255.0", gateway: "10.0.0.1",
                                         dns: "", server: "10.0.0.9", port: "9000" })
            openedPopup(list.setter)
            compare(child(list.setter, "clientIPMode").currentIndex, 1)
            compare(child(list.setter, "clientIPAddress").text, "10.0.0.5")
            compare(child(list.setter, "clientIPServer").text, "10.0.0.9:9000")
            verify(child(list.setter, "clientIPUseServer").checked)
        }

        // --- the list -------------------------------------------------------------------------

        function test_listRowsAndFailure() {
            harness.stopFakeCard()
            verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0"}]}',
                                         "i1", ["192.168.47.2/24"]))
            list.searchPause = 300
            list.open()
            openedPopup(list.popup)
            mouseClick(list.searchButton)
            verify(!list.searchButton.enabled)
            tryCompare(list.searchButton, "enabled", true, eventWaitMs)
            // the card on the network answers the search
            tryVerify(function () { return list.rowOf("A1B2C3") === 0 }, eventWaitMs)
            compare([list.rows.get(0).name, list.rows.get(0).ip, list.rows.get(0).type], ["Fake card", "192.168.47.1", -1])
            // a second answer of a number updates its row
            ledManager.clientSearched("A1", "Hall", "00-1A-2B-3C-4D-5E", "192.168.47.9")
            ledManager.clientSearched("B2", "Yard", "00-1A-2B-3C-4D-5F", "192.168.47.8")
            ledManager.clientSearched("A1", "Hall 2", "00-1A-2B-3C-4D-5E", "192.168.47.7")
            compare(list.rows.count, 3)
            compare([list.rows.get(1).name, list.rows.get(1).ip], ["Hall 2", "192.168.47.7"])
            ledManager.clientIPSettingGot("A1", "Alias", 1, "192.168.47.7", "255.255.255.0", "192.168.47.1", "",
                                          "10.0.0.9", "9000", "")
            compare([list.rows.get(1).name, list.rows.get(1).type, list.rows.get(1).server, list.rows.get(1).mac],
                    ["Alias", 1, "10.0.0.9", "00-1A-2B-3C-4D-5E"])
            // a controller that cannot be reached: Reset resets it by its MAC and drops its row
            ledManager.getClientIPSettingFailed("00-1A-2B-3C-4D-5F", "192.168.47.8")
            openedPopup(list.failure)
            compare(child(list.failure, "clientIPFailureIp").text, "192.168.47.8")
            compare(child(list.failure, "clientIPFailureCancel").text, tr("ClientIPListPopup", "Return"))
            mouseClick(child(list.failure, "clientIPFailureOk"))
            verify(!list.failure.opened)
            compare(list.rows.count, 2)
            compare(list.rowOf("B2"), -1)
            tryVerify(function () {
                return harness.fakeCardReceived("udp").some(function (e) {
                    return e.dir === "in" && String(e.hex).indexOf("AA55AA550225001A2B3C4D5F04") >= 0 })
            }, eventWaitMs)
            // without a MAC nothing opens
            ledManager.getClientIPSettingFailed("", "192.168.47.8")
            wait(50)
            verify(!list.failure.opened)
        }

        function test_failureLoggedWhileAutoSending() {
            list.open()
            ledManager.autoSend = true
            ledManager.getClientIPSettingFailed("00-1A-2B-3C-4D-5F", "192.168.47.8")
            wait(50)
            verify(!list.failure.opened)
            var log = harness.readTextFile(ledManager.localSavedPath() + "/AutoSend.log")
            verify(log.indexOf("192.168.47.8") > 0, log)
            ledManager.autoSend = false
        }

        function test_staticIPRefuses_data() {
            return [
                { tag: "address", v: ["1.2.3", "255.255.255.0", "1.2.3.1", "8.8.8.8"], key: "ipAddressError" },
                { tag: "mask", v: ["1.2.3.4", "", "1.2.3.1", "8.8.8.8"], key: "maskError" },
                { tag: "gateway", v: ["1.2.3.4", "255.255.255.0", "1.2.3.999", "8.8.8.8"], key: "gatewayError" },
                { tag: "DNS is needed here", v: ["1.2.3.4", "255.255.255.0", "1.2.3.1", ""], key: "dnsError" }
            ]
        }
        function test_staticIPRefuses(d) {
            list.staticIP.openWith("A1", "", "", "", "")
            openedPopup(list.staticIP)
            var names = ["staticIPAddress", "staticIPMask", "staticIPGateway", "staticIPDns"]
            for (var i = 0; i < 4; ++i) if (d.v[i] !== "") typeInto(child(list.staticIP, names[i]), d.v[i])
            mouseClick(child(list.staticIP, "staticIPPopupOk"))
            compare(lastProblem(), tr("StaticIPPopup", d.key))
            verify(list.staticIP.opened)
        }

        function test_alias() {
            list.aliasEditor.openWith("A1", "")
            openedPopup(list.aliasEditor)
            mouseClick(child(list.aliasEditor, "aliasPopupOk"))
            compare(lastProblem(), tr("AliasPopup", "inputAlias"))
            typeInto(child(list.aliasEditor, "aliasField"), new Array(51).join("x"))
            mouseClick(child(list.aliasEditor, "aliasPopupOk"))
            compare(lastProblem(), tr("AliasPopup", "aliasTooLong"))
            verify(list.aliasEditor.opened)
        }

        // --- the test scan --------------------------------------------------------------------

        function test_testScanFromTheSettingPage() {
            ledManager.screenSettingLock = false
            ledManager.colorType = 1
            // a card whose scan types make the scan-type row (and its icon) show
            var card = -1
            for (var c = 0; c < ledManager.allCard.length && card < 0; ++c) {
                ledManager.screenCard = c
                if (ledManager.allScanType.length > 2) card = c
            }
            verify(card >= 0, "a card with scan types")
            ledManager.communicationMode = 1 // outside direct mode the view opens at once
            var page = stack.push("qrc:/Setting.qml")
            waitForRendering(page)
            var icon = findChild(page, "testModeIcon")
            verify(icon && icon.visible)
            var flick = findChild(page, "settingFlick")
            flick.contentY = Math.max(0, icon.mapToItem(flick.contentItem, 0, 0).y - 40)
            waitForRendering(flick)
            mouseClick(icon)
            var popup = findChild(page, "testScanPopup")
            openedPopup(popup)
            var prev = child(popup, "testScanPrev"), next = child(popup, "testScanNext")
            verify(prev.enabled && next.enabled)
            mouseClick(next)
            tryCompare(scans, "count", 1) // the step went out (to nobody: no controller is chosen)
            mouseClick(child(popup, "testScanPopupOk"))
            tryCompare(page, "bScanning", true)
            verify(!prev.enabled && !next.enabled)
            compare(child(popup, "testScanPopupOk").text, tr("TestScanPopup", "Stop"))
            mouseClick(child(popup, "testScanPopupOk"))
            tryCompare(page, "bScanning", false)
            verify(prev.enabled && next.enabled)
            // the start sent a step at once
            verify(scans.count >= 2)
        }
    }
}
