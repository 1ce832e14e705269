import QtQuick 2.15
import QtQuick.Controls 2.15

// A popup whose content is made when it first opens, or earlier through make(), and then
// stays: a window holds many popups and shows none of them at start. The content is a Loader
// whose `active` follows `made`.
Popup {
    property bool made: false
    function make() { made = true }
    onAboutToShow: make()
}
