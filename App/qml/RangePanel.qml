import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// "Look closer": 24 stills of a chosen range of the open clip.
Rectangle {
    id: panel

    required property AppModel model
    required property var record
    readonly property bool valid: record ? ClipDetailRules.rangeValid(model.rangeStart, model.rangeEnd, record.duration) : false

    objectName: "rangePanel"
    implicitHeight: column.height + 36
    radius: 6
    color: Qt.rgba(Quorvane.Palette.surface.r, Quorvane.Palette.surface.g, Quorvane.Palette.surface.b, 0.7)

    LocaleDecimal {
        id: start
        value: panel.model.rangeStart
        onEdited: (number) => panel.model.rangeStart = number
    }
    LocaleDecimal {
        id: end
        value: panel.model.rangeEnd
        onEdited: (number) => panel.model.rangeEnd = number
    }

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 14

        Item {
            width: parent.width
            height: heading.height
            Row {
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "viewfinder"
                    size: 14
                    color: Quorvane.Palette.accent
                }
                Text {
                    id: heading
                    text: "Look closer"
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Quorvane.Palette.text
                }
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "24 frames in a selected range"
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
        }

        Row {
            width: parent.width
            spacing: 14
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "From"
                font.pixelSize: 11
                color: Quorvane.Palette.muted
            }
            TextField {
                objectName: "rangeStartField"
                anchors.verticalCenter: parent.verticalCenter
                width: 65
                placeholderText: "Start"
                text: start.text
                Accessible.name: "Range start in seconds"
                onEditingFinished: start.commit(text)
            }
            Slider {
                objectName: "rangeSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 65 * 2 - inspect.width - 30 * 2 - 14 * 5
                from: 0
                to: panel.record ? Math.max(panel.record.duration, 0.01) : 0.01
                value: panel.model.rangeStart
                onMoved: panel.model.rangeStart = value
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "To"
                font.pixelSize: 11
                color: Quorvane.Palette.muted
            }
            TextField {
                objectName: "rangeEndField"
                anchors.verticalCenter: parent.verticalCenter
                width: 65
                placeholderText: "End"
                text: end.text
                Accessible.name: "Range end in seconds"
                onEditingFinished: end.commit(text)
            }
            ArchiveButton {
                id: inspect
                objectName: "inspectRange"
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                text: panel.model.preparingRange ? "Preparing…" : "Inspect Range"
                enabled: panel.valid && !panel.model.preparingRange
                onClicked: panel.model.inspectRange()
            }
        }

        Text {
            objectName: "rangeMessage"
            visible: !panel.valid
            text: "Choose a range within this clip, with the end after the start."
            font.pixelSize: 10
            color: Quorvane.Palette.accent
        }
    }
}
