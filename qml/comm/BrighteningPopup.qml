import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Brightening at power-on: the screen brightens slowly when it is switched on.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item sw: null
    caption: qsTr("Brightening")
    readonly property bool on: root.sw !== null && root.sw.checked

    function openWith(isOn) { make(); root.sw.checked = isOn; open() }
    onAccepted: {
        close()
        ledManager.cmd_Brightening(root.sw.checked ? 0 : 1)
    }
    body: Switch {
        Component.onCompleted: root.sw = sw
        id: sw
        objectName: root.objectName + "Switch"
        text: qsTr("BrighteningOn")
    }
}
