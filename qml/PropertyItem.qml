import QtQuick 2.15
import QtQuick.Controls 2.15
import "Controls.js" as Controls

// A caption and a list to choose from. The caption yields room to the list when both do
// not fit. selected() follows the operator's pick only; the list then shows currentIndex
// again, so an owner that binds currentIndex to the edited value shows the value the item
// holds (a refused pick does not stay chosen), and one that keeps the pick sets
// currentIndex in its onSelected.
Rectangle {
    id: root
    property string text
    property var model: []
    property int currentIndex: 0
    property string currentText: box.currentText
    property int alignH: Qt.AlignRight
    property int showFrame: 1
    property int calcType: 0
    property int margin: 5
    property bool showUnderline: false
    property int lanIndex: 12
    signal selected(int selectedIndex, string selectedText)

    property real captionWidth: 0
    property real listWidth: Theme.minListWidth

    height: Theme.propertyRowHeight
    implicitWidth: 300
    color: "transparent"

    // calcType 0: a list of texts; 1: a list model whose entries carry "val"
    function entryText(i) {
        if (calcType === 1) {
            var e = model.get ? model.get(i) : model[i]
            return e ? String(e.val) : ""
        }
        return String(model[i])
    }

    function entryCount() {
        if (!model)
            return 0
        return model.count !== undefined ? model.count : (model.length || 0)
    }

    // A list given as an array is measured once: a row sets its width, text and caption
    // several times while it is made, and long lists (sizes, pauses) would be measured
    // entry by entry each time. A list model can change in place, so it is measured every
    // time. The memo is not a notifying property, so a binding may call widestEntry().
    readonly property var measured: ({ list: null, calcType: 0, widest: 0 })
    function widestEntry() {
        var kept = Array.isArray(model)
        if (kept && measured.list === model && measured.calcType === calcType)
            return measured.widest
        var widest = 0
        for (var i = 0; i < entryCount(); ++i)
            widest = Math.max(widest, measure.advanceWidth(entryText(i)))
        if (kept) {
            measured.list = model
            measured.calcType = calcType
            measured.widest = widest
        }
        return widest
    }

    function calcWidths() {
        if (width <= 0)
            return
        var widths = [widestEntry()]
        // the laid-out caption can be a little wider than measured (fonts standing in for a script)
        var w = Controls.propertyItemWidths(widths, Math.max(captionMeasure.advanceWidth(text), caption.implicitWidth),
                                            width, margin)
        captionWidth = w.caption
        listWidth = w.list
    }

    Component.onCompleted: calcWidths()
    onTextChanged: calcWidths()
    onWidthChanged: calcWidths()
    onModelChanged: calcWidths()
    onCalcTypeChanged: calcWidths()

    FontMetrics { id: measure; font.pixelSize: Theme.measureFontSize; onFontChanged: { root.measured.list = null; root.calcWidths() } }
    FontMetrics { id: captionMeasure; font: caption.font }

    Text {
        id: caption
        objectName: "caption"
        anchors.left: parent.left
        anchors.leftMargin: root.margin
        anchors.verticalCenter: parent.verticalCenter
        width: root.captionWidth
        text: root.text
        font.pixelSize: Theme.inputFontSize
        color: root.enabled ? Theme.controlText : Theme.controlDisabledText
        wrapMode: Controls.captionWraps(root.lanIndex) ? Text.WrapAnywhere : Text.NoWrap
        elide: Controls.captionWraps(root.lanIndex) ? Text.ElideNone : Text.ElideRight
        maximumLineCount: 2
        onImplicitWidthChanged: root.calcWidths()
    }

    ComboBox {
        id: box
        objectName: "propertyBox"
        anchors.left: caption.right
        anchors.leftMargin: Theme.innerMargin
        anchors.right: parent.right
        anchors.rightMargin: root.margin
        anchors.verticalCenter: parent.verticalCenter
        height: Theme.inputHeight
        model: root.model
        textRole: root.calcType === 1 ? "val" : ""
        currentIndex: root.currentIndex
        font.pixelSize: Theme.inputFontSize
        onActivated: {
            // currentIndex is the owner's: assigning it here would cut the owner's binding
            root.selected(index, textAt(index))
            box.currentIndex = Qt.binding(function() { return root.currentIndex })
        }
        // a new list puts the box on its first entry: the owner's value holds again
        onModelChanged: box.currentIndex = Qt.binding(function() { return root.currentIndex })

        background: Rectangle {
            radius: Theme.controlFrameRadius
            border.width: box.visualFocus ? Theme.focusRingWidth : root.showFrame
            border.color: box.visualFocus ? Theme.focusRing : Theme.controlFrame
            color: box.down ? Theme.controlPressed : Theme.controlBackground

            Rectangle {
                visible: root.showUnderline
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.underline
            }
        }

        contentItem: Text {
            id: valueText
            // A value whose line box is deeper than the box (Tibetan's, far deeper than its
            // glyphs) is centred by where its glyphs are drawn; other values stay as drawn.
            transform: InkShift {
                text: valueText.text
                font: valueText.font
                pixelSize: valueText.fontInfo.pixelSize
                lineHeight: valueText.contentHeight
                room: valueText.height
            }
            leftPadding: Theme.innerMargin
            rightPadding: Theme.innerMargin   // the list already keeps its arrow clear
            text: box.displayText
            font: box.font
            color: box.enabled ? Theme.controlText : Theme.controlDisabledText
            horizontalAlignment: root.alignH
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        // the opened list, made when it first opens
        popup: ComboList {
            owner: box
            // a list wider than the box grows towards the reading side's end
            x: box.mirrored ? box.width - width : 0
            width: Controls.propertyItemPopupWidth(box.width, root.listWidth, root.width)
        }
    }
}
