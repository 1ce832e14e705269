pragma Singleton
import QtQuick 2.15

// The one place for the look of every page and control: colours, sizes, fonts, spacing.
QtObject {
    // --- colours
    readonly property color window: "#1f2329"
    readonly property color panel: "#2a2f37"
    readonly property color field: "#353b45"
    readonly property color fieldHover: "#3f4651"
    readonly property color border: "#4a515c"
    readonly property color text: "#e6e8eb"
    readonly property color textDim: "#b4bac3"
    readonly property color textDisabled: "#646b75"
    readonly property color accent: "#2f8cff"
    readonly property color accentPressed: "#1f6fd1"
    readonly property color danger: "#ff8a8d"
    readonly property color selection: "#2f8cff55"
    // the face of a chosen button (light text on it)
    readonly property color selectedFace: "#1a5fb4"
    // the frame of the control that has the keyboard focus: 3 : 1 or more against the faces
    // and panels it is drawn on (selected text takes it too, written in selectedText)
    readonly property color focusRing: "#ffb000"
    readonly property int focusRingWidth: 2
    // the gap between a thing and the focus frame drawn outside it
    readonly property int focusRingGap: 1
    readonly property color selectedText: "#1f2329"
    // the row a list's keys or pointer are on, dark text on it
    readonly property color listHighlight: "#a8cfff"

    // download progress: the fill stands out from its track (3 : 1 or more), and a finished
    // item is drawn and captioned in its own colour (4.5 : 1 on the faces it is drawn on)
    readonly property color progressTrack: window
    readonly property color progressFill: link
    readonly property color progressDone: "#3ec46d"
    readonly property int progressBarHeight: 6

    // links, and texts that stand out (titles of the dialogs)
    readonly property color link: "#6cb4ff"
    // the tool bar and what is written on it
    readonly property color toolBar: "#41b5ff"
    readonly property color toolBarText: "#0b1b2b"
    // the focus frame on the light tool bar
    readonly property color toolBarFocusRing: toolBarText

    // the framed controls: the window's own dark look, a frame light enough to be seen,
    // a lighter face while pressed; disabled texts dimmed
    readonly property color controlFrame: "#6b7480"
    readonly property int controlFrameRadius: 5
    readonly property color controlBackground: field
    readonly property color controlPressed: "#4a515c"
    readonly property color controlText: text
    readonly property color controlDisabledText: textDisabled

    // --- sizes
    readonly property int controlHeight: 32
    readonly property int smallControlHeight: 24
    readonly property int radius: 4
    readonly property int borderWidth: 1
    readonly property int spacing: 8
    readonly property int smallSpacing: 4
    readonly property int iconSize: 16

    // --- fonts
    readonly property int fontSize: 14
    readonly property int smallFontSize: 12
    readonly property int titleFontSize: 16
    // a label set smaller to fit its place goes no smaller than this
    readonly property int minimumFontSize: 10

    // --- shared controls (inputs, lists, menus)
    readonly property int inputHeight: 40
    readonly property int propertyRowHeight: 42
    readonly property int buttonWidth: 80
    readonly property int innerMargin: 5
    readonly property int inputFontSize: 16
    readonly property int measureFontSize: 16
    readonly property real pressedScale: 0.8
    readonly property color underline: border
    readonly property int switchTrackWidth: 48
    readonly property int switchTrackHeight: 26
    readonly property color switchOn: "#17a81a"
    readonly property color switchOffBorder: "#cccccc"
    readonly property int fieldSwatchSize: 40
    readonly property int sliderCaptionWidth: 60
    readonly property int comboMenuWidth: 100
    readonly property int comboMenuRowHeight: 30
    readonly property int minListWidth: 70
    readonly property string fontListFamily: "Arial"
    readonly property int fontListPixelSize: 22
    readonly property int menuPadding: 5
    readonly property int menuRowWidth: 200
    readonly property int menuRowHeight: 35
    readonly property color menuHover: fieldHover
    readonly property color menuSeparator: border
    readonly property color menuDisabledText: "#a8afb9"   // dimmer than text, still readable
    // every other row of a list on a control's face: a shade apart, the texts still readable
    readonly property color listRowAlternate: "#2c3139"
    readonly property int passwordTipMs: 5000
    readonly property int fieldIconSize: 24

    // --- shared controls (pickers, dialogs, crop and resize)
    readonly property color pickerSelected: "green"        // the chosen day
    readonly property color pickerSelectedText: "white"
    readonly property color pickerWheelCurrent: link       // the centred value of a time wheel
    readonly property color dialogTitle: link
    readonly property int dialogTitleFontSize: 24
    readonly property int dialogMessageFontSize: 16
    readonly property int dialogButtonRowHeight: 50
    readonly property int dialogMargin: 20
    readonly property int handleSize: 32                   // drag handles, crop corners
    readonly property int handleDotSize: 8
    readonly property color handleDot: "cornflowerblue"
    readonly property color handlePressed: "#406495ed"     // translucent while pressed
    readonly property color cropFrame: "green"
    readonly property real cropShade: 0.6
    readonly property int cropBarHeight: 50
    readonly property color cropBackground: "#202020"
    readonly property color cropText: "white"
    readonly property int swatchSize: 32
    readonly property int swatchSpacing: 6
    readonly property int paletteColumns: 9
    readonly property int textureHeight: 64
    readonly property int textureWidth: 128
    readonly property int tabMinWidth: 100                 // an area tab, the Program tab
}
