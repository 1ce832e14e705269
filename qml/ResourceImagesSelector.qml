import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Editor.js" as Editor
import tool.kav.windowoverlay 1.0

// The image picker of picture areas: the picture categories, several images at once from
// any of them, preselected from the area's pictures; OK gives the area one picture item
// per chosen image, in the order chosen.
LazyPopup {
    id: root
    objectName: "imagesSelector"
    property var refs: []             // "category-index-0" per chosen image
    property var categories: pictureCategories()
    property string category: categories.length > 0 ? categories[0] : ""

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 560, 560)
    height: Math.min(parent ? parent.height - 40 : 520, 520)
    padding: Theme.dialogMargin
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

    function pictureCategories() {
        return ledManager.resourceTypesReal().filter(function(t) { return t !== "simple" && t !== "color" })
    }
    function refOf(cat, i) { return cat + "-" + i + "-0" }
    // Opens with the pictures of para (references joined by the field separator) chosen;
    // references to images the catalogue no longer has are left out.
    function openWith(para) {
        categories = pictureCategories()
        var out = []
        var parts = String(para).split(ledManager.systemSeparator())
        for (var k = 0; k < parts.length; ++k) {
            var f = parts[k].split("-")
            if (f.length !== 3 || categories.indexOf(f[0]) < 0)
                continue
            var list = Editor.indexList(f[1], ledManager.resourceImages(f[0]).length)
            if (list === null || list.length !== 1 || ledManager.resourceImages(f[0])[list[0]] === "")
                continue
            var r = refOf(f[0], list[0])
            if (out.indexOf(r) < 0)
                out.push(r)
        }
        refs = out
        if (out.length > 0)
            category = out[0].split("-")[0]
        else if (categories.indexOf(category) < 0)
            category = categories.length > 0 ? categories[0] : ""
        open()
    }
    function chosenIn(cat) {
        var c = []
        for (var k = 0; k < refs.length; ++k) {
            var f = refs[k].split("-")
            if (f[0] === cat)
                c.push(parseInt(f[1], 10))
        }
        return c
    }
    function toggle(i) {
        var r = refOf(category, i)
        var out = refs.slice()
        var at = out.indexOf(r)
        if (at >= 0)
            out.splice(at, 1)
        else
            out.push(r)
        refs = out
    }

    Connections {
        target: ledManager
        function onResourceItemChanged(type, index, para, flag) {
            if (flag !== 2)
                return
            var at = root.refs.indexOf(root.refOf(type, index))
            if (at >= 0) {
                var out = root.refs.slice()
                out.splice(at, 1)
                root.refs = out
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.made
        sourceComponent: Column {
            spacing: Theme.spacing
            PropertyItem {
                objectName: "selectorCategory"
                width: parent.width
                text: qsTr("ImageCategory") + ":"
                model: {
                    var all = ledManager.resourceTypesReal()
                    var shown = ledManager.resourceTypes
                    return root.categories.map(function(t) { var i = all.indexOf(t); return i >= 0 && i < shown.length ? shown[i] : t })
                }
                currentIndex: Math.max(0, root.categories.indexOf(root.category))
                onSelected: {
                    root.category = root.categories[selectedIndex]
                    currentIndex = Qt.binding(function() { return Math.max(0, root.categories.indexOf(root.category)) })
                }
            }
            ResourceImageGrid {
                id: grid
                objectName: "selectorGrid"
                width: parent.width
                height: parent.height - 3 * Theme.inputHeight - 2 * Theme.spacing
                category: root.category
                chosen: root.chosenIn(root.category, root.refs)
                onToggled: root.toggle(index)
                onAddClicked: ledManager.openFileDialog(100 + ledManager.backgroundTypeIndex(root.category))
                onRemoveClicked: {
                    question.reset()
                    question.msg = qsTr("RemoveImageQuestion")
                    question.para = root.category + "-" + index
                    question.msgType = 25
                    question.showNo = true
                    question.open()
                }
            }
            Row {
                spacing: Theme.spacing
                ButtonItem {
                    objectName: "selectorOk"
                    text: qsTr("OK")
                    enabled: root.refs.length > 0
                    onUserClicked: {
                        root.close()
                        ledManager.setResSelected(2, root.refs.join(ledManager.systemSeparator()))
                    }
                }
                ButtonItem {
                    objectName: "selectorCancel"
                    text: qsTr("Cancel")
                    onUserClicked: root.close()
                }
            }

            KAVMessageDialog {
                id: question
                objectName: "removeQuestion"
                parent: WindowOverlay.overlay
                onYes: if (type === 25) ledManager.removeImportedImage(para)
            }
        }
    }
}
