import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// What the library knows about the open clip: the general rows of its record, then its
// metadata in sections that open and close (MetadataCardState keeps which are open).
Rectangle {
    id: card

    required property AppModel model
    required property var record

    objectName: "metadataCard"
    implicitHeight: column.height + 40
    radius: 6
    color: Qt.rgba(Quorvane.Palette.surface.r, Quorvane.Palette.surface.g, Quorvane.Palette.surface.b, 0.7)

    MetadataCardState {
        id: cardState
        metadata: card.model.clipMetadata
        clip: card.record
    }
    Component.onCompleted: cardState.appear()

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 18

        Item {
            width: parent.width
            height: title.height
            Symbol {
                id: info
                anchors.verticalCenter: parent.verticalCenter
                name: "info.circle"
                size: 14
                color: Quorvane.Palette.accent
            }
            Text {
                id: title
                anchors.left: info.right
                anchors.leftMargin: 8
                text: "Clip metadata"
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 20
                color: Quorvane.Palette.text
            }
            Text {
                objectName: "fieldCount"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: cardState.fieldCount + " recorded fields"
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
        }

        Column {
            width: parent.width
            spacing: 10
            Repeater {
                model: cardState.generalRows
                MetadataRow {
                    required property var modelData
                    width: parent.width
                    label: modelData.label
                    value: modelData.value
                }
            }
        }

        Text {
            objectName: "metadataNotice"
            visible: cardState.notice.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: cardState.notice
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.muted
        }

        Repeater {
            model: cardState.groups
            Column {
                id: section
                required property var modelData
                readonly property bool open: cardState.expanded.indexOf(modelData.name) >= 0
                width: column.width
                spacing: 18

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Quorvane.Palette.line
                }
                AbstractButton {
                    objectName: "sectionToggle"
                    width: parent.width
                    height: sectionName.height
                    Accessible.name: section.modelData.name
                    onClicked: cardState.setOpen(section.modelData.name, !section.open)
                    contentItem: Row {
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.right"
                            size: 10
                            rotation: section.open ? 90 : 0
                        }
                        Text {
                            id: sectionName
                            text: section.modelData.name
                            textFormat: Text.PlainText
                            font.family: Quorvane.Palette.systemFont
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Quorvane.Palette.text
                        }
                    }
                    background: null
                }
                Column {
                    visible: section.open
                    width: parent.width
                    topPadding: 14 - 18
                    spacing: 10
                    Repeater {
                        model: section.open ? section.modelData.fields : []
                        MetadataRow {
                            required property var modelData
                            width: parent.width
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                }
            }
        }
    }
}
