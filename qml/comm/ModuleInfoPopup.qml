import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// The controller's module information, one "label:value" entry a row.
ShellPopup {
    id: root
    caption: qsTr("ModuleInformation")
    okText: qsTranslate("MainInterface", "Close")
    cancelShown: false
    ListModel { id: lines }
    property alias lines: lines

    function openWith(text) {
        lines.clear()
        var l = Logic.moduleLines(text)
        for (var i = 0; i < l.length; ++i) lines.append({ line: l[i] })
        open()
    }
    onAccepted: close()

    body: ListView {
        objectName: root.objectName + "List"
        // the popup's body takes the list's implicit size
        implicitWidth: 380
        implicitHeight: Math.min(320, Math.max(1, contentHeight))
        clip: true
        model: lines
        delegate: Text {
            width: 380
            text: line
            wrapMode: Text.WrapAnywhere
            color: Theme.controlText
            font.pixelSize: Theme.fontSize
        }
    }
}
