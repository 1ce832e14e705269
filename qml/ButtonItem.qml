import QtQuick 2.15
import tool.kav.textink 1.0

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
    // the height a short button needs for its label at full size: a few pixels more than its
    // glyphs draw in scripts whose letters stack (Tibetan), the usual short height otherwise
    readonly property real fullLabelHeight: iconSource != "" || TextInk.casedAlphabet(text)
        ? Theme.smallControlHeight
        : Math.max(Theme.smallControlHeight,
                   Math.ceil(TextInk.inkHeight(text, Qt.font({ family: Qt.application.font.family }), Theme.inputFontSize)) + 4)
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
        // a button of the usual height holds a line at full size, whatever its script's line
        // box (Tibetan's is far taller than its glyphs); a shorter one sets the text smaller:
        // by the line box in the cased alphabets, by what the glyphs draw in other scripts
        // (Tibetan's line box would leave its letters a few pixels high)
        readonly property bool isShort: root.height < Theme.inputHeight
        readonly property bool byLineBox: isShort && TextInk.casedAlphabet(text)
        readonly property real inkAtFullSize: isShort && !byLineBox
            ? TextInk.inkHeight(text, Qt.font({ family: Qt.application.font.family }), Theme.inputFontSize) : 0
        font.pixelSize: inkAtFullSize > 0
            ? Math.max(Theme.minimumFontSize, Math.min(Theme.inputFontSize,
                  Math.floor(Theme.inputFontSize * (root.height - 4) / inkAtFullSize)))
            : Theme.inputFontSize
        fontSizeMode: byLineBox ? Text.Fit : Text.HorizontalFit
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
