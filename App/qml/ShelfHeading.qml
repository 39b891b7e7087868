import QtQuick
import Quorvane as Quorvane
import Quorvane

// The grid's heading: title and subtitle, and the total running time when there is one.
Item {
    id: heading

    required property AppModel model

    implicitHeight: 31 + Math.max(titles.height, duration.height) + 32

    Column {
        id: titles
        y: 31
        width: parent.width - (duration.visible ? duration.width + 12 : 0)
        spacing: 12
        Text {
            objectName: "shelfTitle"
            width: parent.width
            text: heading.model.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Quorvane.Palette.serifFont
            font.pixelSize: 38
            font.letterSpacing: -0.8
            color: Quorvane.Palette.text
        }
        Text {
            objectName: "shelfSubtitle"
            width: parent.width
            text: heading.model.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 12
            color: Quorvane.Palette.muted
        }
    }
    Column {
        id: duration
        objectName: "totalDuration"
        visible: heading.model.totalDuration > 0
        anchors.right: parent.right
        anchors.bottom: titles.bottom
        spacing: 5
        Text {
            anchors.right: parent.right
            text: TimeText.timecode(heading.model.totalDuration)
            font.family: Quorvane.Palette.monospacedFont
            font.pixelSize: 20
            font.weight: Font.Light
            color: Quorvane.Palette.accent
        }
        Text {
            anchors.right: parent.right
            text: "FOOTAGE DURATION"
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 8
            font.weight: Font.Medium
            font.letterSpacing: 1.3
            color: Quorvane.Palette.muted
        }
    }
}
