import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane

// A modal in-window sheet bound two-way to the model's flag `target[flag]`: it opens while
// the flag is true and closes when it turns false, by its own button, or by Escape (unless
// `closesOnEscape` is off). However it closes, the flag ends false and `dismissed` fires once.
Popup {
    id: sheet

    required property QtObject target
    required property string flag
    readonly property bool wanted: target[flag]
    property bool closesOnEscape: true

    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: closesOnEscape ? Popup.CloseOnEscape : Popup.NoAutoClose
    padding: 28

    background: Rectangle {
        color: Quorvane.Palette.background
        radius: 10
        border.width: 1
        border.color: Quorvane.Palette.line
    }

    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    onClosed: {
        if (target[flag])
            target[flag] = false
        dismissed()
    }
}
