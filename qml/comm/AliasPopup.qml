import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// A controller's alias, the name the list shows for it.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item field: null
    caption: qsTr("Alias")
    property string num: ""
    signal problem(string text)

    function openWith(number, name) { num = number; make(); root.field.text = name || ""; open() }
    onAccepted: {
        var p = Logic.aliasProblem(root.field.text)
        if (p !== "") { problem(p === "inputAlias" ? qsTr("inputAlias") : qsTr("aliasTooLong")); return }
        close()
        ledManager.setClientNum(num)
        ledManager.setClientAlias(root.field.text)
    }
    body: TextField {
        id: field
        objectName: "aliasField"
        width: 240
        Component.onCompleted: root.field = field
    }
}
