import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// A controller's alias, the name the list shows for it.
ShellPopup {
    id: root
    caption: qsTr("Alias")
    property string num: ""
    signal problem(string text)

    function openWith(number, name) { num = number; field.text = name || ""; open() }
    onAccepted: {
        var p = Logic.aliasProblem(field.text)
        if (p !== "") { problem(p === "inputAlias" ? qsTr("inputAlias") : qsTr("aliasTooLong")); return }
        close()
        ledManager.setClientNum(num)
        ledManager.setClientAlias(field.text)
    }
    body: TextField { id: field; objectName: "aliasField"; width: 240 }
}
