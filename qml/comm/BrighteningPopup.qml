import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Brightening at power-on: the screen brightens slowly when it is switched on.
ShellPopup {
    id: root
    caption: qsTr("Brightening")
    property alias on: sw.checked

    function openWith(isOn) { sw.checked = isOn; open() }
    onAccepted: {
        close()
        ledManager.cmd_Brightening(sw.checked ? 0 : 1)
    }
    body: Switch {
        id: sw
        objectName: root.objectName + "Switch"
        text: qsTr("BrighteningOn")
    }
}
