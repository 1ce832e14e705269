import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/MainWindow.js" as Win

// The About page pushed by the system menu: the personal-information row by country, the
// links by language, the QR picture read by a reader that is not ours.
SorvaneTestCase {
    name: "MainWindowAbout"
    when: windowShown

    property var win: null
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function openAbout() {
        var menu = findChild(win.contentItem.parent, "systemMenu")
        menu.open()
        tryCompare(menu, "opened", true)
        wait(50)
        var row = findChild(menu.contentItem, "menuRow" + win.rowOfType(win.lmSystemMenu, 12))
        mouseClick(row)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        var page = win.stack.currentItem
        compare(page.viewType, 2)
        compare(page.title, "About")
        waitForRendering(page)
        return page
    }
    function cleanup() {
        harness.setBrowserPresent(true)
        while (win.stack.depth > 1) win.stack.pop(null, StackView.Immediate)
        findChild(win.contentItem.parent, "legalPopup").close()
    }
    function clickOn(page, item) {
        mouseClick(item)
        wait(0)
    }
    function closeAbout() {
        win.showBackView()
        tryCompare(win.stack, "depth", 1)
    }

    function test_personal_row_by_country_data() {
        return [{ tag: "China", code: "CN", shown: true }, { tag: "Germany", code: "DE", shown: false },
                { tag: "United States", code: "US", shown: false }]
    }
    function test_personal_row_by_country(d) {
        harness.setSystemCountry(d.code)
        compare(ledManager.needLogin(), d.shown ? 1 : 0)
        var page = openAbout()
        compare(findChild(page, "personalRow").visible, d.shown)
        verify(findChild(page, "termsLink").visible)
        verify(findChild(page, "privacyLink").visible)
        if (d.shown) {
            clickOn(page, findChild(page, "personalLink"))
            var legal = findChild(win.contentItem.parent, "legalPopup")
            tryCompare(legal, "opened", true)
            legal.close()
        }
        closeAbout()
        harness.setSystemCountry("")
    }

    // The terms and the privacy policy opened from About: Escape closes them as Close does,
    // twice, and leaves About open with the link that opened them.
    function test_legal_texts_leave_by_escape_data() {
        return [{ tag: "terms", link: "termsLink" }, { tag: "privacy", link: "privacyLink" }]
    }
    function test_legal_texts_leave_by_escape(d) {
        var page = openAbout()
        var legal = findChild(win.contentItem.parent, "legalPopup")
        for (var round = 0; round < 2; ++round) {
            clickOn(page, findChild(page, d.link))
            tryCompare(legal, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(legal, "visible", false)
            compare(win.stack.depth, 2, "About stays")
        }
        closeAbout()
    }

    function test_links_by_language_data() {
        var rows = []
        for (var i = 0; i < 14; ++i) rows.push({ tag: "language " + i, index: i, chinese: i >= 12 })
        return rows
    }
    function test_links_by_language(d) {
        var prefix = d.chinese ? "https://sorvane.example/zh/" : "https://sorvane.example/"
        compare(Win.downloadPage(d.index), prefix + "download")
        compare(Win.helpPage(d.index), prefix + "help")
    }

    function test_qr_picture_and_links() {
        var page = openAbout()
        compare(findChild(page, "qrPicture").status, Image.Ready)
        harness.clearOpenedLinks()
        clickOn(page, findChild(page, "downloadLink"))
        clickOn(page, findChild(page, "helpLink"))
        var want = ledManager.languageIndex >= 12
                ? ["https://sorvane.example/zh/download", "https://sorvane.example/zh/help"]
                : ["https://sorvane.example/download", "https://sorvane.example/help"]
        compare(harness.openedLinks(), want)
        closeAbout()
        compare(harness.runPeer("qr_read.py", ["resources/picture/ewm.png"]), "https://sorvane.example/download")
    }

    // Where no browser opens, a link says so and shows its address.
    function test_links_without_a_browser_data() {
        return [{ tag: "download page", link: "downloadLink", page: Win.downloadPage },
                { tag: "help page", link: "helpLink", page: Win.helpPage }]
    }
    function test_links_without_a_browser(d) {
        harness.setBrowserPresent(false)
        var page = openAbout()
        clickOn(page, findChild(page, d.link))
        tryCompare(win.msgDlg, "opened", true)
        compare(findChild(win.msgDlg.contentItem, "dlgMessage").text,
                qsTranslate("About", "noBrowser") + "\n" + d.page(ledManager.languageIndex))
        var shot = harness.grab(win.contentItem)
        verify(shot)
        shot.save(harness.sandboxFile("nobrowser.png"))
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
        harness.setBrowserPresent(true)
        closeAbout()
    }
}
