import QtQuick
import Quorvane as Quorvane

// A drop slot for plain-text payloads. `accepts(text)` says whether the payload may be
// dropped here and `receive(text)` performs the drop, answering whether it was taken; both
// refuse everything until set. The slot is filled with the accent while an accepted payload
// hovers, with the rule colour otherwise.
//
// A DropArea that refused a drag gets the entry again (not a move) on each later move, so
// asking on entry and, while accepted, on every move judges each hover event.
DropArea {
    id: zone

    property var accepts: function (text) { return false }
    property var receive: function (text) { return false }
    property bool targeted: false

    keys: ["text/plain"]

    function propose(drag) {
        zone.targeted = drag.hasText && zone.accepts(drag.text)
        if (zone.targeted)
            drag.accept(Qt.MoveAction)
        else
            drag.accepted = false
    }

    onEntered: (drag) => zone.propose(drag)
    onPositionChanged: (drag) => zone.propose(drag)
    onExited: zone.targeted = false
    onDropped: (drop) => {
        zone.targeted = false
        if (drop.hasText && zone.accepts(drop.text) && zone.receive(drop.text))
            drop.accept(Qt.MoveAction)
        else
            drop.accepted = false
    }

    Rectangle {
        objectName: "dropZoneFill"
        anchors.fill: parent
        color: zone.targeted ? Quorvane.Palette.accent : Quorvane.Palette.line
    }
}
