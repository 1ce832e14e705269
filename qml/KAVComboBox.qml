import QtQuick 2.15
import QtQuick.Controls 2.15

// A list whose value stands in the middle of its box in every script. The style's field centres
// the value's line box, and a line box deeper than the field's room (Tibetan's, far deeper
// than its glyphs) leaves the glyphs high and is cut at the field's top padding: such a value
// is laid out without the padding (its line box stays centred) and moved by where its glyphs
// are drawn. A value whose line fits is drawn as the style draws it.
ComboBox {
    id: box

    // the padding the style gives the field, for values whose line fits
    property real fieldTopPadding: 0
    property real fieldBottomPadding: 0
    readonly property bool deepValue: inkShift.deep

    InkShift {
        id: inkShift
        text: box.displayText
        font: box.font
        lineHeight: box.contentItem ? box.contentItem.contentHeight : 0
        room: box.editable || !box.contentItem ? Number.POSITIVE_INFINITY
              : box.contentItem.height - box.fieldTopPadding - box.fieldBottomPadding
    }

    // the opened list, made when it first opens
    popup: ComboList { owner: box; width: box.width }

    Component.onCompleted: {
        var field = contentItem
        fieldTopPadding = field.topPadding
        fieldBottomPadding = field.bottomPadding
        field.topPadding = Qt.binding(function () { return box.deepValue ? 0 : box.fieldTopPadding })
        field.bottomPadding = Qt.binding(function () { return box.deepValue ? 0 : box.fieldBottomPadding })
        field.transform = [inkShift]
    }
}
