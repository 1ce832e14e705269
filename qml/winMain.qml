import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    visible: true
    width: 1280
    height: 800
    title: "Sorvane"
    color: "#1f2329"

    Text {
        anchors.centerIn: parent
        text: "Sorvane"
        color: "#e8eaed"
        font.pixelSize: 36
    }
}
