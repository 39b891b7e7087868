import QtQuick

// A soft shadow under a rounded rectangle without a layer or effect: a few widening
// translucent rounded rectangles, so a grid of covers scrolls without offscreen textures.
Item {
    id: shadow

    property real radius: 8
    property real offsetY: 4
    property real cornerRadius: 5
    property real strength: 0.3

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real spread: shadow.radius * (index + 1) / 4
            x: -spread / 2
            y: shadow.offsetY - spread / 2
            width: shadow.width + spread
            height: shadow.height + spread
            radius: shadow.cornerRadius + spread / 2
            color: Qt.rgba(0, 0, 0, shadow.strength / 4)
        }
    }
}
