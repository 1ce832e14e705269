import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The screen parameter page in a host window with a page stack, driven by clicks, against
// the real LEDManager.
Item {
    id: root
    width: 1024
    height: 768

    // narrowed by a test for a small window
    property int pageWidth: width
    StackView { id: stack; width: root.pageWidth; height: parent.height }

    SignalSpy { id: messages; target: ledManager; signalName: "showMsgCalled" }
    SignalSpy { id: backs; target: ledManager; signalName: "backPressed" }
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }
    SignalSpy { id: cardLists; target: ledManager; signalName: "allCardChanged" }

    SorvaneTestCase {
        id: test
        name: "SettingPage"
        when: windowShown

        property var page: null

        function tr(key) { return qsTranslate("Setting", key) }

        // A screen of the colour class with the card and the scan (by scan number) asked for.
        function prepare(colorType, cardName, scanNumber) {
            ledManager.screenSettingLock = false
            ledManager.colorType = colorType
            compare(ledManager.colorType, colorType)
            ledManager.screenRotate = 0
            var card = cardName === "" ? 0 : ledManager.allCard.indexOf(cardName)
            verify(card >= 0, cardName)
            ledManager.screenCard = card
            if (scanNumber > 0) {
                verify(ledManager.allScanNums.indexOf(String(scanNumber)) >= 0, "scan " + scanNumber)
                ledManager.screenScan = scanNumber
            }
        }
        function open() {
            page = stack.push("qrc:/Setting.qml")
            verify(page)
            harness.drawn(page)
            messages.clear()
            backs.clear()
            return page
        }
        function cleanup() {
            stack.clear(StackView.Immediate)
            page = null
            wait(0)
        }
        function child(name) {
            var c = findChild(page, name)
            verify(c, name)
            return c
        }
        function lastMessage() {
            return messages.count > 0 ? messages.signalArguments[messages.count - 1][0] : ""
        }
        function scrollTo(item) {
            var flick = child("settingFlick")
            var p = item.mapToItem(flick.contentItem, 0, 0)
            flick.contentY = Math.max(0, Math.min(p.y - 40, flick.contentHeight - flick.height))
            // A click must land where the item is drawn now, not before the scroll.
            harness.drawn(flick)
        }
        // Opens the combo box's list and clicks row i, as the operator does.
        function choose(name, i) {
            var combo = child(name)
            verify(combo.visible && combo.enabled, name + " usable")
            scrollTo(combo)
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            list.positionViewAtIndex(i, ListView.Center)
            var row = null
            tryVerify(function () { row = list.itemAtIndex(i); return row !== null })
            mouseClick(row)
            tryCompare(combo.popup, "visible", false)
        }
        function clickSwitch(name) {
            var s = child(name)
            scrollTo(s)
            mouseClick(s, 20, s.height / 2)
        }
        function clickButton(name) {
            var b = child(name)
            scrollTo(b)
            mouseClick(b)
        }
        function rows(model) {
            var out = []
            for (var i = 0; i < model.count; ++i)
                out.push(model.get(i).val)
            return out
        }

        function test_sizeListsAndRowSelection() {
            prepare(0, "", 0)
            ledManager.screenWidth = 1000
            ledManager.screenHeight = 64
            open()
            var step = ledManager.screenScanPerWidth
            var widths = rows(child("widthCombo").model)
            compare(widths[0], step)
            compare(widths[widths.length - 1], Math.floor(8192 / step) * step)
            compare(widths.length, Math.floor(8192 / step))
            var heights = rows(child("heightCombo").model)
            compare(heights[0], ledManager.screenScanPerHeight)
            verify(heights[heights.length - 1] <= 640)
            if (step === 16) {
                compare(widths.length, 512)
                compare(widths[511], 8192)
            }
            // 1000 is no row: the first row at least as wide is selected, nothing written
            compare(child("widthCombo").currentText, String(Math.ceil(1000 / step) * step))
            compare(ledManager.screenWidth, 1000)
            compare(child("heightCombo").currentText, "64")
        }

        // A number typed into a size list is taken or refused as a whole: one write of the
        // typed size, or none and a word, however many digits it has and however it ends.
        SignalSpy { id: widthWrites; target: ledManager; signalName: "screenWidthChanged" }
        function test_typedSizeTakenOrRefusedAsAWhole_data() {
            return [
                { tag: "width 1024, Enter", list: "widthCombo", typed: "1024", end: Qt.Key_Return, taken: true },
                { tag: "width 192, the list open, Enter", list: "widthCombo", typed: "192", open: true,
                  end: Qt.Key_Return, taken: true },
                { tag: "height 64, Tab", list: "heightCombo", typed: "64", end: Qt.Key_Tab, taken: true },
                { tag: "width 320, a pause", list: "widthCombo", typed: "320", end: 0, taken: true },
                { tag: "width 1001, none of the list", list: "widthCombo", typed: "1001", end: Qt.Key_Return,
                  taken: false },
                { tag: "width 2048, Escape", list: "widthCombo", typed: "2048", end: Qt.Key_Escape, taken: false },
                { tag: "height 16 typed as 169, Backspace", list: "heightCombo", typed: "169\b", end: Qt.Key_Return,
                  taken: true, value: "16" }
            ]
        }
        function test_typedSizeTakenOrRefusedAsAWhole(d) {
            prepare(0, "", 0)
            ledManager.screenWidth = 256
            ledManager.screenHeight = 32
            open()
            var combo = child(d.list)
            var value = d.value || d.typed
            var offered = rows(combo.model).indexOf(Number(value)) >= 0
            compare(offered, d.taken || d.end === Qt.Key_Escape, value + " in the list")
            var size = function () { return d.list === "widthCombo" ? ledManager.screenWidth : ledManager.screenHeight }
            var before = size()
            scrollTo(combo)
            combo.forceActiveFocus(Qt.TabFocusReason)
            if (d.open) {
                keyClick(Qt.Key_Space)
                tryCompare(combo.popup, "opened", true)
            }
            widthWrites.clear()
            var heightWrites = 0
            var counting = function () { heightWrites += 1 }
            ledManager.screenHeightChanged.connect(counting)
            for (var i = 0; i < d.typed.length; ++i) {
                if (d.typed[i] === "\b") keyClick(Qt.Key_Backspace)
                else keyClick(d.typed[i])
                compare(size(), before, "nothing applied while the number is typed")
            }
            compare(combo.displayText, d.typed.indexOf("\b") >= 0 ? d.typed.slice(0, -2) : d.typed, "the typed number shown")
            if (d.end !== 0)
                keyClick(d.end)
            if (d.taken) {
                tryCompare(ledManager, d.list === "widthCombo" ? "screenWidth" : "screenHeight", Number(value))
                compare(combo.currentText, value)
            } else {
                wait(50)
                compare(size(), before)
                compare(combo.currentText, String(before))
            }
            ledManager.screenHeightChanged.disconnect(counting)
            compare(d.list === "widthCombo" ? widthWrites.count : heightWrites, d.taken ? 1 : 0, "writes of the size")
            compare(lastMessage(), d.taken || d.end === Qt.Key_Escape ? ""
                    : qsTranslate("Setting", "WidthNotOffered").arg(d.typed))
            verify(!combo.popup.visible)
        }

        function test_stepSixteenGivesTheListsOfTheEdgeCases() {
            // a scan whose rows step by 16 both ways
            prepare(0, "", 0)
            var nums = ledManager.allScanNums
            var found = false
            for (var i = 0; i < nums.length && !found; ++i) {
                ledManager.screenScan = parseInt(nums[i], 10)
                found = ledManager.screenScanPerWidth === 16 && ledManager.screenScanPerHeight === 16
            }
            verify(found, "a scan of step 16")
            ledManager.screenWidth = 1000
            open()
            var widths = rows(child("widthCombo").model)
            var heights = rows(child("heightCombo").model)
            compare(widths.length, 512)
            compare([widths[0], widths[1], widths[511]], [16, 32, 8192])
            compare(heights.length, 40)
            compare([heights[0], heights[1], heights[39]], [16, 32, 640])
            compare(child("widthCombo").currentText, "1008")
        }

        function test_rotatedScreenShowsAndWritesItsSidesSwapped() {
            prepare(0, "", 0)
            ledManager.screenWidth = 256
            ledManager.screenHeight = 64
            ledManager.screenRotate = 1
            var w = ledManager.screenWidth, h = ledManager.screenHeight
            open()
            compare(child("widthCombo").currentText, String(h))
            compare(child("heightCombo").currentText, String(w))
            // the width row writes the screen's height
            var widths = rows(child("widthCombo").model)
            var row = widths.indexOf(128)
            verify(row >= 0)
            choose("widthCombo", row)
            compare(ledManager.screenHeight, 128)
            compare(ledManager.screenWidth, w)
            ledManager.screenRotate = 0
        }

        function test_dateAreaRefusesNarrowWidths() {
            prepare(0, "", 0)
            // a scan whose width step is below 16
            var nums = ledManager.allScanNums
            var found = false
            for (var i = 0; i < nums.length && !found; ++i) {
                ledManager.screenScan = parseInt(nums[i], 10)
                found = ledManager.screenScanPerWidth < 16
            }
            verify(found, "a scan of a step below 16")
            ledManager.screenWidth = 128
            ledManager.screenHeight = 64
            verify(ledManager.addRect(3))
            verify(ledManager.hasDateRect())
            open()
            choose("widthCombo", 0)
            compare(lastMessage(), tr("hasDateRect"))
            var shown = parseInt(child("widthCombo").currentText, 10)
            verify(shown >= 16)
            compare(ledManager.screenWidth, shown)
        }

        function test_widthAboveTheCardLimit() {
            prepare(1, "Orvask A100", 0)
            ledManager.screenWork = 0
            ledManager.screenHeight = 64
            ledManager.screenWidth = 128
            open()
            var widths = rows(child("widthCombo").model)
            // A100, first work mode: a height of 64 allows 4096
            choose("widthCombo", widths.length - 1)
            compare(lastMessage(), tr("AreaOutOfMax"))
            compare(ledManager.screenWidth, 4096)
            compare(child("widthCombo").currentText, "4096")
            // within the limit: taken without a message
            messages.clear()
            choose("widthCombo", widths.indexOf(2048))
            compare(messages.count, 0)
            compare(ledManager.screenWidth, 2048)
        }

        function test_heightAboveTheCardLimit() {
            prepare(1, "Orvask A100", 0)
            ledManager.screenWork = 0
            ledManager.screenWidth = 2048
            ledManager.screenHeight = 32
            open()
            var heights = rows(child("heightCombo").model)
            // 2048 wide allows 128 high
            choose("heightCombo", heights.length - 1)
            compare(lastMessage(), tr("AreaOutOfMax"))
            compare(ledManager.screenHeight, 128)
        }

        function test_shrinkingLimitReducesTheScreen() {
            prepare(1, "Orvask A100", 0)
            ledManager.screenWork = 0
            ledManager.screenHeight = 64
            ledManager.screenWidth = 4096
            open()
            // the last work mode allows 256 × 64 at most
            choose("workCombo", ledManager.allWorkMode.length - 1)
            compare(ledManager.screenWork, ledManager.allWorkMode.length - 1)
            compare(ledManager.screenWidth, 256)
            compare(ledManager.screenHeight, 64)
            compare(lastMessage(), tr("AreaOutOfMax"))
            compare(child("widthCombo").currentText, "256")
        }

        function test_cardZeroOfFullColourIsNotChecked() {
            prepare(1, "", 0)
            ledManager.screenHeight = 64
            open()
            var widths = rows(child("widthCombo").model)
            choose("widthCombo", widths.length - 1)
            compare(messages.count, 0)
            compare(ledManager.screenWidth, widths[widths.length - 1])
        }

        function test_lockDisablesEveryOtherControl() {
            prepare(0, "", 0)
            open()
            var names = ["colorCombo", "cardCombo", "scanCombo", "widthCombo", "heightCombo",
                         "oeCombo", "polarityCombo", "qhxyCombo", "hhxyCombo", "smspSwitch",
                         "commModeCombo", "findButton", "updateButton"]
            for (var i = 0; i < names.length; ++i)
                verify(child(names[i]).enabled, names[i] + " before")
            clickSwitch("lockSwitch")
            verify(ledManager.screenSettingLock)
            for (i = 0; i < names.length; ++i)
                verify(!child(names[i]).enabled, names[i] + " locked")
            verify(child("lockSwitch").enabled)
            clickSwitch("lockSwitch")
            verify(!ledManager.screenSettingLock)
            verify(child("cardCombo").enabled)
            // a running test scan disables them as well
            ledManager.scanStateChanged(true)
            verify(page.bScanning)
            verify(!child("widthCombo").enabled)
            verify(child("lockSwitch").enabled)
            ledManager.scanStateChanged(false)
            verify(child("widthCombo").enabled)
        }

        function test_controlsReachTheScreen() {
            prepare(0, "", 0)
            ledManager.screenWidth = 128
            ledManager.screenHeight = 64
            open()
            // a controller on its hotspot counts the scan-parameter frames it receives
            verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                         + ' "password": "40719263"}]}', "s0", ["192.168.47.2/24"]))
            ledManager.communicationMode = 0
            var frames = function () {
                return harness.fakeCardReceived("direct").filter(function (e) {
                    return e.dir === "in" && e.name === "scan parameters" && e.verdict === "ok" }).length
            }
            var sent = frames()
            var sentSince = function () {
                tryVerify(function () { return frames() > sent })
                var n = frames() - sent; sent += n; return n
            }

            choose("cardCombo", 3)
            compare(ledManager.screenCard, 3)
            verify(sentSince() > 0)

            var row = ledManager.allScanNums.length - 1
            choose("scanCombo", row)
            compare(ledManager.screenScan, row)
            verify(sentSince() > 0)

            var oe = ledManager.screenOE
            choose("oeCombo", 1 - oe)
            compare(ledManager.screenOE, 1 - oe)
            verify(sentSince() > 0)

            var polarity = ledManager.screenDataPolarity
            choose("polarityCombo", 1 - polarity)
            compare(ledManager.screenDataPolarity, 1 - polarity)
            verify(sentSince() > 0)

            choose("qhxyCombo", 3)
            compare(ledManager.screenQHXY, 3)
            choose("hhxyCombo", 5)
            compare(ledManager.screenHHXY, 5)

            var smsp = ledManager.screenSMSP
            clickSwitch("smspSwitch")
            compare(ledManager.screenSMSP, !smsp)
            clickSwitch("smspSwitch")
            compare(ledManager.screenSMSP, smsp)

            // the width row reaches the controller as well
            choose("widthCombo", child("widthCombo").currentIndex === 3 ? 4 : 3)
            verify(sentSince() > 0)
            harness.stopFakeCard()
        }

        function test_colourOrderAndCpFollowTheColourCount() {
            prepare(1, "", 0)
            open()
            compare(child("colorOrderCombo").count, 6)
            // full colour hides the advanced rows until they are opened
            verify(!child("colorOrderCombo").visible)
            page.advOpen = true
            choose("colorOrderCombo", 4)
            compare(ledManager.screenColorWay, 4)
            compare(child("cpSwitch").enabled, ledManager.colorCount < 2)
            cleanup()

            prepare(0, "", 0)
            // a dual-colour scan: two orders
            var nums = ledManager.allScanNums
            for (var i = 0; i < nums.length && ledManager.colorCount !== 1; ++i)
                ledManager.screenScan = parseInt(nums[i], 10)
            compare(ledManager.colorCount, 1)
            open()
            compare(child("colorOrderCombo").count, 2)
            verify(child("colorOrderCombo").enabled)
            choose("colorOrderCombo", 1)
            compare(ledManager.screenColorWay, 1)
            verify(child("cpSwitch").enabled)
            var cp = ledManager.cpStatus
            clickSwitch("cpSwitch")
            compare(ledManager.cpStatus, !cp)
            // single colour: no order to choose
            for (i = 0; i < nums.length && ledManager.colorCount !== 0; ++i)
                ledManager.screenScan = parseInt(nums[i], 10)
            compare(ledManager.colorCount, 0)
            verify(!child("colorOrderCombo").enabled)
        }

        function test_colourChoiceAndWorkMode() {
            prepare(0, "", 0)
            open()
            verify(child("advSwitch").visible === false)
            choose("colorCombo", 1)
            compare(ledManager.colorType, 1)
            verify(child("bothSwitch").visible)
            if (ledManager.allWorkMode.length > 1) {
                choose("workCombo", 1)
                compare(ledManager.screenWork, 1)
            }
            choose("colorCombo", 0)
            compare(ledManager.colorType, 0)
        }

        function test_scanRowWritesItsScanNumber() {
            prepare(0, "", 0)
            ledManager.screenWidth = 128
            ledManager.screenHeight = 64
            open()
            var nums = ledManager.allScanNums
            var row = Math.min(2, nums.length - 1)
            choose("scanCombo", row)
            compare(ledManager.screenScan, row)
            compare(child("scanCombo").displayText, ledManager.screenCurrentScanDesc)
            verify(ledManager.screenCurrentScanDesc.indexOf(nums[row] + ":") === 0)
            // a test-scan step the controller shows changes no row: the program keeps the scan
            // shown when the test ends
            ledManager.correctScan(0)
            compare(ledManager.screenScan, row)
        }

        function test_serviceCodes() {
            prepare(1, "", 0)
            open()
            var popup = child("serviceCodePopup")
            var input = child("serviceCodeInput")
            verify(!child("oeCombo").visible)

            var tryCode = function (code) {
                if (!popup.opened) {
                    clickSwitch("advSwitch")
                    tryCompare(popup, "opened", true)
                    verify(!child("advSwitch").checked) // on only once the code is right
                }
                verify(input.enabled)
                input.forceActiveFocus()
                input.text = ""
                if (code !== "")
                    keyClick(code.charAt(0)) // typed, as the operator does
                for (var i = 1; i < code.length; ++i)
                    keyClick(code.charAt(i))
                mouseClick(child("serviceCodeOk"))
            }

            // an empty entry does nothing
            tryCode("")
            verify(popup.opened)
            compare(messages.count, 0)
            // a wrong one says so
            tryCode("123")
            compare(lastMessage(), tr("Password error, please try again"))
            verify(!page.advOpen)
            tryCode("374")
            tryCompare(popup, "opened", false)
            verify(page.advOpen)
            verify(child("advSwitch").checked)
            verify(child("oeCombo").visible)
            // switching off closes the rows; the other code opens them too
            clickSwitch("advSwitch")
            verify(!page.advOpen)
            tryCode("739")
            verify(page.advOpen)

            // the default-server mode takes only the first code
            page.openServiceCode(1)
            tryCompare(popup, "opened", true)
            tryCode("739")
            verify(!page.userDefaultServer)
            tryCode("374")
            verify(page.userDefaultServer)

            // the codes are settings
            harness.setSetting("ServiceCodeAdvanced", "5150")
            verify(ledManager.checkServiceCode(0, "5150"))
            verify(!ledManager.checkServiceCode(0, "374"))
            verify(!ledManager.checkServiceCode(0, ""))
            verify(!ledManager.checkServiceCode(7, "374"))
            page.advOpen = false
            messages.clear()
            tryCode("374")
            compare(lastMessage(), tr("Password error, please try again"))
            tryCode("5150")
            verify(page.advOpen)
            harness.setSetting("ServiceCodeAdvanced", "374,739")
        }

        // The service code from the keys: the field has them as the popup opens, Enter tries the
        // code, Escape leaves and the focus goes back to the switch.
        function test_serviceCodeByKeys() {
            prepare(1, "", 0)
            open()
            var popup = child("serviceCodePopup")
            var input = child("serviceCodeInput")
            var advanced = child("advSwitch")
            scrollTo(advanced)
            advanced.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(popup, "opened", true)
            tryCompare(input, "activeFocus", true)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_Return)
            compare(lastMessage(), tr("Password error, please try again"))
            verify(popup.opened)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            verify(!page.advOpen)
            tryCompare(advanced, "activeFocus", true)
            messages.clear()
        }

        function test_progressOfTheConfigurationUpdate_data() {
            return [
                { tag: "busy", code: 50, text: "50%", open: true, message: "" },
                { tag: "just started", code: 0, text: "0%", open: true, message: "" },
                { tag: "done", code: 100, open: false, message: "updateSuccess", updated: true },
                { tag: "more than done", code: 150, open: false, message: "updateSuccess", updated: true },
                { tag: "no connection", code: -1, open: false, message: "noInternet" },
                { tag: "server failure", code: -2, open: false, message: "serverCrash" },
                { tag: "nothing newer", code: -3, open: false, message: "isLastVersion" },
                { tag: "no update on the server", code: -4, open: false, message: "updateNotAvailable" },
                { tag: "disk full", code: -5, open: false, message: "diskFull" },
                { tag: "anything else", code: -7, open: false, message: "parseError" }
            ]
        }
        function test_progressOfTheConfigurationUpdate(data) {
            prepare(0, "", 0)
            open()
            cardLists.clear()
            ledManager.updateProcess(data.code)
            compare(child("progressPopup").opened || child("progressPopup").visible, data.open)
            if (data.open)
                compare(child("progressText").text, data.text)
            compare(lastMessage(), data.message === "" ? "" : tr(data.message))
            compare(cardLists.count > 0, data.updated === true)
        }

        function test_buttonsReachTheirServices() {
            prepare(0, "", 0)
            open()
            clickButton("findButton")
            verify(ledManager.isSearching())
            // no download server set: the download side says so, and the page shows it
            harness.setSetting("DownloadServer", "")
            clickButton("updateButton")
            tryCompare(messages, "count", 1)
            compare(lastMessage(), tr("noInternet"))
            clickButton("backButton")
            compare(backs.count, 1)
        }

        // The configuration update against the fake download server: the offered version
        // decides whether the catalogue is fetched; a fetched one is read and shown.
        function test_configurationUpdateFromTheServer() {
            prepare(0, "", 0)
            open()
            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            var text = harness.readTextFile(":/configure/Configure.json")
            var doc = JSON.parse(text)
            var current = doc.ver
            harness.serveDownload("Configure/Index.json", JSON.stringify({ ver: String(current) }))
            var before = harness.fakeDownloadRequests().length
            clickButton("updateButton")
            tryCompare(messages, "count", 1)
            compare(lastMessage(), tr("isLastVersion"))
            compare(harness.fakeDownloadRequests().slice(before), ["Configure/Index.json"])

            doc.ver = current + 1
            harness.serveDownload("Configure/Index.json", JSON.stringify({ ver: String(current + 1) }))
            harness.serveDownload("Configure/Configure.json", JSON.stringify(doc))
            before = harness.fakeDownloadRequests().length
            cardLists.clear()
            clickButton("updateButton")
            tryCompare(messages, "count", 2)
            compare(lastMessage(), tr("updateSuccess"))
            compare(harness.fakeDownloadRequests().slice(before),
                    ["Configure/Index.json", "Configure/Configure.json"])
            verify(cardLists.count > 0)
            verify(!(child("progressPopup").opened || child("progressPopup").visible))
        }

        // A communication mode or LAN mode chosen on the page is the mode in effect at once:
        // the page never shows a mode that is not.
        function test_communicationChoicesTakeEffect() {
            prepare(0, "", 0)
            ledManager.communicationMode = 0
            open()
            var combo = child("commModeCombo")
            compare(combo.count, 4)
            compare(combo.model[0], tr("WiFi,USB"))
            choose("commModeCombo", 1)
            compare(page.curCommMode, 1)
            compare(ledManager.communicationMode, 1)
            verify(child("lanStatic").visible)
            // the LAN row shown with the mode is placed at the next frame
            harness.drawn(page)
            scrollTo(child("lanStatic"))
            mouseClick(child("lanStatic"))
            compare(page.lanMode, 1)
            compare(ledManager.lanMode, 1)
            choose("commModeCombo", 3)
            compare(page.curCommMode, 3)
            compare(ledManager.communicationMode, 3)
            verify(!child("lanStatic").visible)
            // changed elsewhere, the page follows
            ledManager.communicationMode = 0
            compare(page.curCommMode, 0)
            compare(combo.currentIndex, 0)
        }

        // In a page 800 wide a scan description is whole in its box: on two lines where one is
        // too short, inside the box; one longer still ends in "…" with the whole text in its tip.
        // (Every description of the card in this language, and long ones as other languages
        // write them.)
        function checkScanBox(combo, what) {
            var text = combo.contentItem
            // the box takes the lines' height once the form has settled
            tryVerify(function () { return text.contentHeight <= combo.height - combo.topPadding - combo.bottomPadding + 0.5 },
                      eventWaitMs, what + ": " + text.contentHeight + " high in " + combo.height)
            verify(text.contentWidth <= text.width - text.leftPadding - text.rightPadding + 0.5,
                   what + ": " + text.contentWidth + " wide in " + text.width)
            return text
        }
        function test_scanDescriptionFitsItsBox_data() {
            return [
                { tag: "German", lines: 2, cut: false,
                  text: "2:1/16-Scan, 32x16-Einheit, einfarbig, Z-förmig, 4 Zeilen, 5958-Decoder" },
                { tag: "Russian", lines: 2, cut: false,
                  text: "2:1/16 сканирование, модуль 32x16, одноцветный, Z-образная разводка, 4 строки, дешифратор 5958" },
                { tag: "longer than two lines", lines: 2, cut: true,
                  text: Array(8).join("1/16 scan, 32x16 unit, single colour, Z-shaped, ") + "end" }
            ]
        }
        function test_scanDescriptionFitsItsBox(d) {
            root.pageWidth = 800
            try {
                prepare(0, "", 0)
                open()
                var combo = child("scanCombo")
                var nums = ledManager.allScanNums
                verify(nums.length > 3)
                for (var i = 0; i < nums.length; ++i) {
                    ledManager.screenScan = parseInt(nums[i], 10)
                    compare(combo.contentItem.text, ledManager.screenCurrentScanDesc)
                    verify(!checkScanBox(combo, nums[i] + ": " + combo.displayText).truncated, combo.displayText)
                }
                combo.displayText = d.text
                var text = checkScanBox(combo, d.tag)
                compare(text.lineCount, d.lines)
                compare(text.truncated, d.cut)
                compare(combo.ToolTip.text, d.text)
            } finally {
                root.pageWidth = root.width
            }
        }

        // Every row label of the form ends with a colon ("Colour:" as "Card:").
        function test_labelsEndWithAColon() {
            prepare(0, "", 0)
            open()
            var grid = child("settingFlick").contentItem.children[0]
            var labels = 0
            for (var i = 0; i < grid.children.length; ++i) {
                var c = grid.children[i]
                if (c.label === undefined)
                    continue
                labels += 1
                verify(/[:：]\s*$/.test(c.text), c.text)
            }
            verify(labels > 10)
            var colour = false
            for (var j = 0; j < grid.children.length; ++j)
                colour = colour || grid.children[j].text === tr("ColorNum") + ":"
            verify(colour, "Colour:")
        }

        // Find searches with the mode shown on the page (in effect since it was chosen),
        // shows that it searches and then what it found.
        function test_findUsesTheShownMode() {
            prepare(0, "", 0)
            var mode = ledManager.communicationMode
            ledManager.communicationMode = 0
            open()
            choose("commModeCombo", 1)
            compare(ledManager.communicationMode, 1)
            verify(!child("findStatus").visible)
            tryCompare(child("commModeCombo").popup, "visible", false)
            harness.drawn(page)
            clickButton("findButton")
            compare(ledManager.communicationMode, 1)
            verify(ledManager.searchRunning)
            verify(child("findStatus").visible)
            verify(child("findBusy").visible)
            compare(child("findStatusText").text, tr("Searching for controllers…"))
            verify(!child("findButton").enabled)
            tryCompare(ledManager, "searchRunning", false, eventWaitMs)
            verify(!child("findBusy").visible)
            compare(child("findStatusText").text, tr("No controller found"))
            verify(child("findButton").enabled)
            // every round of a search brings every controller's reply again: each counts once
            clickButton("findButton")
            verify(ledManager.searchRunning)
            for (var round = 0; round < 4; ++round) {
                ledManager.clientSearched("A1B2C3", "Hall", "00-1A-2B-3C-4D-5E", "10.47.0.1")
                ledManager.clientSearched("A1B2C3", "Hall", "00-1A-2B-3C-4D-5E", "10.47.0.1")
                ledManager.clientSearched("C0FFEE", "Lobby", "", "10.47.0.3")
            }
            tryCompare(ledManager, "searchRunning", false, eventWaitMs)
            compare(child("findStatusText").text, tr("Controllers found: %1").arg(2))
            // a new search counts afresh
            clickButton("findButton")
            ledManager.clientSearched("C0FFEE", "Lobby", "", "10.47.0.3")
            tryCompare(ledManager, "searchRunning", false, eventWaitMs)
            compare(child("findStatusText").text, tr("Controllers found: %1").arg(1))
            ledManager.communicationMode = mode
        }

        function test_extendedInputsButtonFollowsTheLastFunctionFlag() {
            prepare(0, "", 0)
            open()
            verify(!child("extIOButton").visible)
            cleanup()
            prepare(0, "Orvask S53", 0)
            var flags = ledManager.getSupportedFunctionsPara().split(",")
            compare(flags[flags.length - 1], "1")
            open()
            verify(child("extIOButton").visible)
            results.clear()
            clickButton("extIOButton")
            compare(results.count, 1)
            compare(results.signalArguments[0][1], "openExtendedIOView")
            // a card whose last flag is 0 hides it again
            var other = ledManager.allCard.indexOf("Orvask B41")
            verify(other >= 0)
            ledManager.screenCard = other
            verify(!child("extIOButton").visible)
        }

        // Arrow keys that come faster than the screen can follow (a key held down, its repeat
        // waiting while the program works) are taken together: the last row is applied once,
        // and the list shows what was applied. A key at a time is applied at once.
        function test_keyStepsComingTogetherAreAppliedOnce_data() {
            return [
                { tag: "width", combo: "widthCombo", property: "screenWidth", start: 1024, keys: 12 },
                { tag: "height", combo: "heightCombo", property: "screenHeight", start: 64, keys: 5 }
            ]
        }
        function test_keyStepsComingTogetherAreAppliedOnce(data) {
            prepare(1, "", 0)
            ledManager.screenHeight = 64
            ledManager.screenWidth = 1024
            open()
            var combo = child(data.combo)
            scrollTo(combo)
            var list = rows(combo.model)
            var from = list.indexOf(data.start)
            verify(from >= 0 && from + data.keys < list.length, "room for the steps")
            compare(combo.currentIndex, from)
            combo.forceActiveFocus()
            verify(combo.activeFocus)
            var applied = 0
            var count = function () { ++applied }
            var signal = data.property === "screenWidth" ? ledManager.screenWidthChanged : ledManager.screenHeightChanged
            signal.connect(count)
            // the keys, waiting together as a key held down leaves them
            harness.queueKeys(Qt.Key_Down, data.keys)
            tryCompare(ledManager, data.property, list[from + data.keys])
            wait(50)
            compare(applied, 1, "the steps applied once")
            compare(combo.currentText, String(ledManager[data.property]))
            // one key alone, and back up: each is applied in its turn
            keyClick(Qt.Key_Up)
            tryCompare(ledManager, data.property, list[from + data.keys - 1])
            compare(combo.currentText, String(list[from + data.keys - 1]))
            compare(applied, 2)
            signal.disconnect(count)
        }
    }
}
