import QtQuick 2.15
import QtQuick.Controls 2.15
import "Shell.js" as Shell

ApplicationWindow {
    id: mainWindow
    objectName: "AppTopWindow"
    width: windowWidth()
    height: windowHeight()
    title: exeName()
    color: "#1f2329"

    function windowWidth() { return 1024 }
    function windowHeight() { return 768 }
    function exeName() { return Shell.exeName(Qt.application.arguments[0], qsTr("Sorvane")) }

    // Shown once loaded; the splash goes away at the same moment. Then the program's
    // state is announced and the stored communication settings applied.
    Component.onCompleted: {
        show()
        ledManager.refreshScreenName()
        ledManager.setShowProgramIndex(0)
        ledManager.emitExtendedState()
        ledManager.emitClientList()
    }

    // Leaving goes through the program so that the project is saved.
    onClosing: {
        close.accepted = false
        ledManager.exitApplication()
    }

    // Right-to-left languages (Arabic, Uyghur) mirror every page.
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true

        Label {
            anchors.centerIn: parent
            text: qsTr("Sorvane")
            color: "#e8eaed"
            font.pixelSize: 32
        }
    }
}
