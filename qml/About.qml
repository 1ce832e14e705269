import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "MainWindow.js" as Win

// The About page: the download picture, the name and version, the maker's pages and the
// legal texts. It edits nothing.
Item {
    id: page
    objectName: "aboutPage"
    property string title: "About"
    property bool isConnected: false
    property bool bShowGuid: ledManager.showGuideView
    property int viewType: 2
    // Read once: the country of the system does not change while the page is shown.
    readonly property bool showPersonalRow: ledManager.needLogin() === 1

    // A page of the maker's in the browser; without one the operator is told, and given
    // the address to open elsewhere.
    function openPage(url) {
        if (!Qt.openUrlExternally(url))
            ledManager.showMsg(qsTr("noBrowser") + "\n" + url)
    }

    Rectangle { anchors.fill: parent; color: Theme.window }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: termsRow.top; margins: 10 }
        contentHeight: top.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: top
            width: parent.width
            spacing: 10
            Text {
                objectName: "downloadText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("download")
                color: Theme.text
                font.pixelSize: Theme.fontSize
            }
            Image {
                objectName: "qrPicture"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(200, page.width - 20)
                height: width
                source: "qrc:/picture/ewm.png"
                smooth: false
                MouseArea { anchors.fill: parent; onPressAndHold: ledManager.shareEWM() }
            }
            Text {
                objectName: "nameText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Sorvane") + " " + ledManager.Version
                color: Theme.text
                font.pixelSize: Theme.titleFontSize
            }
            LinkText {
                objectName: "downloadLink"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("clickToDownloadPage")
                color: Theme.link
                font.underline: true
                font.pixelSize: 32
                onUserClicked: page.openPage(Win.downloadPage(ledManager.languageIndex))
            }
            LinkText {
                objectName: "helpLink"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("clickToHelpPage")
                color: Theme.danger
                font.underline: true
                font.pixelSize: 32
                onUserClicked: page.openPage(Win.helpPage(ledManager.languageIndex))
            }
            // The "show operation instructions" link is left out on desktop systems.
        }
    }

    Row {
        id: termsRow
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 100 }
        height: 40
        LinkText {
            objectName: "termsLink"
            width: parent.width / 2
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("TermsOfservice")
            color: Theme.link
            font.pixelSize: Theme.fontSize
            onUserClicked: ledManager.showAgreementToView()
        }
        LinkText {
            objectName: "privacyLink"
            width: parent.width / 2
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Privacy")
            color: Theme.link
            font.pixelSize: Theme.fontSize
            onUserClicked: ledManager.showPrivacyToView()
        }
    }
    // Shown where the account entries apply; on the desktop only its left entry.
    Item {
        objectName: "personalRow"
        visible: page.showPersonalRow
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 50 }
        height: 40
        Text {
            objectName: "personalLink"
            width: parent.width / 3
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("个人信息与权限")
            color: Theme.link
            font.pixelSize: Theme.fontSize
            MouseArea { anchors.fill: parent; onClicked: ledManager.showMsg("", 0xF4, "") }
        }
    }
    Text {
        objectName: "bottomLine"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 40
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // read from the right in a right-to-left interface though it begins with the
        // program's Latin name (a right-to-left mark before it)
        text: (Qt.application.layoutDirection === Qt.RightToLeft ? "\u200f" : "") + qsTr("aboutBottomLine")
        color: Theme.textDim
        font.pixelSize: Theme.smallFontSize
    }
}
