import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// The open clip's stills in adaptive columns of at least 160 px; a still plays from its
// moment when clicked, and the selected one is outlined.
Grid {
    id: sheet

    required property AppModel model
    required property var record

    objectName: "contactSheet"
    columns: Math.max(1, Math.floor((width + 10) / 170))
    columnSpacing: 10
    rowSpacing: 10
    readonly property real cellWidth: (width - 10 * (columns - 1)) / columns
    readonly property real aspect: record ? ClipDetailRules.stillAspect(record.width, record.height) : 16 / 9

    Repeater {
        model: sheet.model.frames
        Item {
            id: cell
            required property var modelData
            objectName: "contactStill"
            readonly property bool selected: sheet.model.selectedFrameID === modelData.id
            width: sheet.cellWidth
            height: still.height + timeRow.height
            Accessible.role: Accessible.Button
            Accessible.name: "Play from " + TimeText.frameTimecode(modelData.actual)

            FileThumbnail {
                id: still
                width: parent.width
                height: width / sheet.aspect
                fit: true
                url: sheet.model.storageURL + "/" + cell.modelData.path
            }
            Rectangle {
                id: timeRow
                anchors.top: still.bottom
                width: parent.width
                height: 28
                color: Quorvane.Palette.surface
                Text {
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    text: TimeText.frameTimecode(cell.modelData.actual)
                    font.family: Quorvane.Palette.monospacedFont
                    font.pixelSize: 10
                    color: cell.selected ? Quorvane.Palette.accent : Quorvane.Palette.muted
                }
                Symbol {
                    anchors.right: parent.right
                    anchors.rightMargin: 9
                    anchors.verticalCenter: parent.verticalCenter
                    name: "play.fill"
                    size: 8
                    color: cell.selected ? Quorvane.Palette.accent : Quorvane.Palette.muted
                }
            }
            RoundedCorners {
                anchors.fill: parent
                radius: 4
                outline: cell.selected ? Quorvane.Palette.accent : Quorvane.Palette.line
            }
            TapHandler { onTapped: sheet.model.play(cell.modelData) }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: stillMenu.popup()
            }
            Menu {
                id: stillMenu
                objectName: "stillMenu"
                ShotlistAddItems {
                    objectName: "stillShotlistSubmenu"
                    title: qsTr("Add to shotlist")
                    model: sheet.model
                    record: sheet.record
                    frame: cell.modelData
                    enabled: sheet.record.duration > 0
                }
            }
        }
    }
}
