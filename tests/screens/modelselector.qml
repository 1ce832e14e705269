import QtQuick 2.15
import QtQuick.Controls 2.15

// The selection assistant after "选型": four 32 × 16 modules across, two down, and the
// controller cards that can drive that screen.
ApplicationWindow {
    id: win
    width: 1280
    height: 800
    visible: true
    title: "modelselector"

    Component.onCompleted: {
        var c = Qt.createComponent("qrc:/KAVModelSelector.qml")
        var page = c.createObject(win.contentItem)
        page.open()
        page.selector.modelCountInRow = 3
        page.selector.modelCountInCol = 1
        page.select()
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
}
