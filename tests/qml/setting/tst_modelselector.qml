import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import tool.kav.modelSelector 1.0

// The selection assistant's page: the texts it shows are those of the selector for the
// same choices, and the catalogue update runs through the download side's signals.
Item {
    id: root
    width: 1280
    height: 900

    SignalSpy { id: messages; target: ledManager; signalName: "showMsgCalled" }

    Component { id: reference; ModelSelector {} }

    SorvaneTestCase {
        name: "ModelSelectorPage"
        when: windowShown

        property var page: null

        function tr(key) { return qsTranslate("KAVModelSelector", key) }
        function open() {
            var c = Qt.createComponent("qrc:/KAVModelSelector.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = createTemporaryObject(c, root)
            verify(page)
            page.open()
            tryCompare(page, "opened", true)
            messages.clear()
            return page
        }
        function find(name) {
            var c = findChild(page.contentItem, name)
            verify(c, name)
            return c
        }
        function choose(name, i) {
            var combo = find(name)
            verify(combo.visible && combo.enabled, name + " usable")
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            list.positionViewAtIndex(i, ListView.Center)
            var row = null
            tryVerify(function () { row = list.itemAtIndex(i); return row !== null })
            mouseClick(row)
            tryCompare(combo.popup, "visible", false)
        }
        function lastMessage() {
            return messages.count > 0 ? messages.signalArguments[messages.count - 1][0] : ""
        }
        function texts() {
            return [find("modelDesc").text, find("widthDesc").text, find("heightDesc").text,
                    find("areaDesc").text, find("scanType").text, find("scanNum").text]
        }
        function referenceTexts(s) {
            return [s.modelDesc, s.widthDesc, s.heightDesc, s.areaDesc, s.scanType, s.scanNum]
        }

        function test_thePartsExample() {
            open()
            // single colour, the first module (32 × 16 at pitch 10), 2 across, 1 down
            compare(find("colourCombo").currentIndex, 0)
            choose("acrossCombo", 1)
            compare(page.selector.modelCountInRow, 1)
            // the window is English: the program's own words are too, for one module as for two
            compare(find("widthDesc").text, "Modules: 2  0.64 m  64 px")
            compare(find("heightDesc").text, "Modules: 1\n0.16 m\n16 px")
            mouseClick(find("selectButton"))
            verify(find("screenInfo").text.indexOf("Height: 0.16 m = 16 px (modules: 1)") >= 0, find("screenInfo").text)
            compare(find("areaDesc").text, "Modules:  2\nArea:  0.1 m²\nPixels:  1024")
            verify(!/[\u4e00-\u9fff]/.test(page.selector.slCommMode[0] + find("modelDesc").text + find("heightDesc").text),
                   "no Chinese in the English window")
        }

        function test_choicesGiveTheSelectorsTexts_data() {
            return [
                { tag: "single colour", colour: 0, module: 2, across: 7, down: 3, comm: 0, work: -1 },
                { tag: "dual colour over Ethernet", colour: 1, module: 1, across: 15, down: 1, comm: 3, work: -1 },
                { tag: "full colour, work mode 5", colour: 2, module: 3, across: 3, down: 1, comm: 0, work: 5 }
            ]
        }
        function test_choicesGiveTheSelectorsTexts(data) {
            open()
            var ref = createTemporaryObject(reference, root)
            ref.localPath = ledManager.localSavedPath()

            choose("colourCombo", data.colour)
            ref.controllerColor = data.colour
            choose("moduleCombo", data.module)
            ref.setModel(data.module)
            choose("acrossCombo", data.across)
            ref.modelCountInRow = data.across
            choose("downCombo", data.down)
            ref.modelCountInCol = data.down
            choose("commCombo", data.comm)
            ref.commMode = data.comm
            if (data.work >= 0) {
                compare(find("workCombo").currentIndex, 1) // full colour starts at entry 1
                choose("workCombo", data.work)
                ref.setWorkMode(data.work)
            } else {
                verify(!find("workCombo").visible)
            }
            compare(texts(), referenceTexts(ref))

            mouseClick(find("selectButton"))
            compare(find("screenInfo").text, ref.screenInfo())
            var list = find("resultList")
            compare(list.count, ref.slController.length)
            compare(find("noMatch").visible, ref.slController.length === 0)
        }

        function test_selectionListsTheControllers() {
            open()
            choose("acrossCombo", 3)
            mouseClick(find("selectButton"))
            var list = find("resultList")
            verify(list.count > 0)
            verify(!find("noMatch").visible)
            compare(list.model, page.selector.slController)
            var first = null
            tryVerify(function () { first = list.itemAtIndex(0); return first !== null })
            compare(first.textFormat, Text.RichText)
            // the selector's entry, its colours those of the dark page (the contrast test reads them)
            var plain = function (t) { return t.replace(/<font color="[^"]*">/g, "<font>") }
            compare(plain(first.text), plain(page.selector.slController[0]))
            verify(!/color="(blue|red)"/.test(first.text), first.text)
        }

        function test_noMatchingController() {
            open()
            // 512 modules across is more than any card drives
            choose("acrossCombo", 511)
            mouseClick(find("selectButton"))
            compare(page.selector.slController.length, 0)
            compare(find("resultList").count, 0)
            verify(find("noMatch").visible)
            compare(find("noMatch").text, tr("无匹配的型号"))
            verify(find("screenInfo").text.indexOf(tr("单元板:")) === 0)
            verify(find("screenInfo").text.indexOf("Module:") === 0)
        }

        function test_updateFlow() {
            open()
            // no download server set: the download side says so, the buttons come back
            harness.setSetting("DownloadServer", "")
            mouseClick(find("updateButton"))
            tryCompare(messages, "count", 1)
            compare(lastMessage(), tr("noInternet"))
            verify(find("updateButton").enabled)

            if (!harness.startFakeDownload())
                skip("the fake download server needs the private network")
            var model = harness.readTextFile(":/configure/Model.json")
            verify(model.length > 0)
            harness.serveDownload("Model/Model.json", model)
            var current = JSON.parse(model).ver

            // nothing newer: the download stops and the page says so
            harness.serveDownload("Model/Index.json", JSON.stringify({ ver: String(current) }))
            var before = harness.fakeDownloadRequests().length
            mouseClick(find("updateButton"))
            tryCompare(messages, "count", 2)
            compare(lastMessage(), tr("已是最新版本，无需更新"))
            compare(harness.fakeDownloadRequests().slice(before), ["Model/Index.json"])
            verify(find("updateButton").enabled)

            // a newer catalogue is offered: it is fetched and read again
            choose("colourCombo", 2)
            compare(page.selector.controllerColor, 2)
            harness.serveDownload("Model/Index.json", JSON.stringify({ ver: String(current + 1) }))
            before = harness.fakeDownloadRequests().length
            mouseClick(find("updateButton"))
            tryCompare(messages, "count", 3)
            compare(lastMessage(), tr("更新成功"))
            compare(harness.fakeDownloadRequests().slice(before), ["Model/Index.json", "Model/Model.json"])
            compare(page.selector.controllerColor, 0)
            compare(find("colourCombo").currentIndex, 0)
            verify(find("updateButton").enabled)

            // offers of other kinds are not this page's
            before = harness.fakeDownloadRequests().length
            ledManager.versionFound(0, 9)
            wait(100)
            compare(harness.fakeDownloadRequests().length, before)
            compare(messages.count, 3)

            // busy while a download runs
            ledManager.updateProcess(50)
            verify(!find("updateButton").enabled)
            verify(!find("selectButton").enabled)
            ledManager.updateProcess(100)
            verify(find("updateButton").enabled)
            verify(find("selectButton").enabled)
        }

        function test_failuresOfTheDownloadSide_data() {
            return [
                { tag: "no connection", code: -1, key: "noInternet" },
                { tag: "server failure", code: -2, key: "serverCrash" },
                { tag: "nothing newer", code: -3, key: "isLastVersion" },
                { tag: "no update on the server", code: -4, key: "updateNotAvailable" },
                { tag: "disk full", code: -5, key: "diskFull" },
                { tag: "anything else", code: -9, key: "parseError" }
            ]
        }
        function test_failuresOfTheDownloadSide(data) {
            open()
            ledManager.updateProcess(20)
            verify(!find("selectButton").enabled)
            ledManager.updateProcess(data.code)
            compare(lastMessage(), tr(data.key))
            verify(find("selectButton").enabled)
            verify(find("updateButton").enabled)
        }
    }
}
