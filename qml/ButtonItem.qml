import QtQuick 2.15

// A framed text button; with iconSource set it shows that picture in place of the text,
// at iconSize (the icon files are drawn at twice the size shown).
Rectangle {
    id: root
    property string text
    property url iconSource
    property int iconSize: 16
    property int showFrame: 1
    property color txtClr: Theme.controlText
    signal userClicked()

    // as wide as its text needs (never narrower than the usual button); where an owner
    // fixes a narrower width, the text is set smaller instead of cut
    implicitWidth: Math.max(Theme.buttonWidth, label.implicitWidth + 2 * Theme.innerMargin + 4)
    implicitHeight: Theme.inputHeight
    radius: Theme.controlFrameRadius
    border.width: activeFocus ? Theme.focusRingWidth : showFrame
    border.color: activeFocus ? Theme.focusRing : Theme.controlFrame
    color: area.pressed ? Theme.controlPressed : Theme.controlBackground
    // Tab reaches it; Space and Enter press it
    activeFocusOnTab: enabled && visible
    Keys.onPressed: {
        if (enabled && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            root.userClicked()
            event.accepted = true
        }
    }

    InkCentredText {
        id: label
        objectName: "buttonText"
        anchors.fill: parent
        anchors.margins: Theme.innerMargin
        visible: root.iconSource == ""
        text: root.text
        color: root.enabled ? root.txtClr : Theme.controlDisabledText
        font.pixelSize: Theme.inputFontSize
        // a button of the usual height holds a line at full size, whatever its script's line
        // box (Tibetan's is far taller than its glyphs); a shorter one sets the text smaller
        fontSizeMode: root.height >= Theme.inputHeight ? Text.HorizontalFit : Text.Fit
        minimumPixelSize: Theme.minimumFontSize
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }

    Image {
        objectName: "buttonIcon"
        anchors.centerIn: parent
        visible: root.iconSource != ""
        width: root.iconSize
        height: root.iconSize
        source: root.iconSource
        fillMode: Image.PreserveAspectFit
        smooth: true
        opacity: root.enabled ? 1.0 : 0.4
    }

    MouseArea {
        id: area
        objectName: "buttonArea"
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.userClicked()
    }
}
