import QtQuick
import Quorvane as Quorvane

// Rounds the corners of whatever lies under it by painting the background colour outside a
// rounded rectangle, with a hairline outline: the cheap stand-in for clipping to a shape.
Item {
    id: corners

    property real radius: 5
    property color background: Quorvane.Palette.background
    property color outline: Qt.rgba(1, 1, 1, 0.08)

    Rectangle {
        readonly property real mask: corners.radius
        anchors.fill: parent
        anchors.margins: -mask
        radius: corners.radius + mask
        color: "transparent"
        border.width: mask
        border.color: corners.background
    }
    Rectangle {
        anchors.fill: parent
        radius: corners.radius
        color: "transparent"
        border.width: 1
        border.color: corners.outline
    }
}
