import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/Controls.js" as Controls

// A popup made, or a Loader started, while what holds it is still being built in the
// background, as the program's main window is at start (the window shows, and takes clicks,
// before its last parts are finished): its content stands at once, for whatever fills it and
// opens it in the same turn (the caption editor, the rich-text editor).
Item {
    id: scene
    width: 400
    height: 300

    Component {
        id: holder
        Item {
            property alias popup: lazy
            property var contentWhenMade: "not made"
            property var pageWhenStarted: "not started"
            Loader {
                id: editor
                active: false
                sourceComponent: Item { property string text: "" }
            }
            LazyPopup {
                id: lazy
                contentItem: Loader {
                    active: lazy.made
                    sourceComponent: Column {
                        property alias area: field
                        TextField { id: field; objectName: "field" }
                    }
                }
            }
            Component.onCompleted: {
                lazy.make()
                contentWhenMade = lazy.contentItem.item
                editor.active = true
                Controls.finishLoading(editor)
                pageWhenStarted = editor.item
            }
        }
    }

    SorvaneTestCase {
        name: "LazyPopup"
        when: windowShown

        function test_content_stands_when_made_while_its_holder_is_built() {
            var incubator = holder.incubateObject(scene, {}, Qt.Asynchronous)
            tryCompare(incubator, "status", Component.Ready)
            var made = incubator.object
            verify(made.contentWhenMade !== null && made.contentWhenMade !== "not made", "the content when made")
            verify(made.pageWhenStarted !== null && made.pageWhenStarted !== "not started", "the page when started")
            made.contentWhenMade.area.text = "typed"
            made.popup.open()
            tryCompare(made.popup, "opened", true)
            compare(made.popup.contentItem.item.area.text, "typed")
            made.popup.close()
            made.destroy()
        }
    }
}
