import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The tile of one shot of the open shotlist, from its row of ShotRows: number, drag handle and
// remove button; the still with caption and length, which selects the shot; the reason an
// entry with a clip cannot play. The whole tile takes a dropped plain text (a shot moves in
// front of it, a clip replaces its footage) and shows no highlight for it.
Item {
    id: tile

    required property AppModel model
    required property ShotRows rows
    required property var shot
    required property string shotID
    required property string number
    required property url still
    required property string caption
    required property string length
    required property string reason
    required property bool selected
    required property bool canMoveEarlier
    required property bool canMoveLater
    required property string payload

    objectName: "shotTile"
    implicitWidth: 180
    implicitHeight: column.implicitHeight

    DropArea {
        objectName: "tileDropArea"
        anchors.fill: parent
        keys: ["text/plain"]
        // A foreign source must not delete text the tile took and ignored: a copy.
        onDropped: (drop) => {
            if (tile.model.receiveShotDrop(drop.hasText ? drop.text : undefined, null, tile.shotID))
                drop.accept(Qt.CopyAction)
            else
                drop.accepted = false
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: tileMenu.popup()
    }

    ColumnLayout {
        id: column
        width: 180
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "shotNumber"
                text: tile.number
                textFormat: Text.PlainText
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 16
                color: Quorvane.Palette.muted
            }
            ShotDragHandle {
                objectName: "shotDragHandle"
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                payload: tile.payload
                ToolTip.visible: hoverArea.hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Drag to reorder shot")
                HoverHandler { id: hoverArea }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "removeShotButton"
                flat: true
                padding: 2
                background: null
                contentItem: Symbol { name: "xmark"; size: 9 }
                Accessible.name: qsTr("Remove shot")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Remove shot")
                onClicked: tile.model.removeShot(tile.shot)
            }
        }

        Rectangle {
            objectName: "shotBody"
            Layout.fillWidth: true
            implicitHeight: body.implicitHeight + 20
            color: tile.selected ? Qt.rgba(Quorvane.Palette.accent.r, Quorvane.Palette.accent.g, Quorvane.Palette.accent.b, 0.15)
                                 : Quorvane.Palette.surface
            border.width: 1
            border.color: tile.selected ? Quorvane.Palette.accent : Quorvane.Palette.line

            MouseArea {
                objectName: "shotBodyArea"
                anchors.fill: parent
                onClicked: tile.rows.toggleSelection(tile.shotID)
            }

            ColumnLayout {
                id: body
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 10

                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 155

                    FileThumbnail {
                        anchors.fill: parent
                        visible: tile.still.toString().length > 0
                        url: tile.still
                        fit: true
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: tile.still.toString().length === 0
                        color: Quorvane.Palette.surface
                        Symbol {
                            objectName: "shotPlaceholder"
                            anchors.centerIn: parent
                            name: "plus"
                            size: 18
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "shotCaption"
                        Layout.fillWidth: true
                        text: tile.caption
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 11
                        color: Quorvane.Palette.text
                    }
                    Text {
                        objectName: "shotLength"
                        text: tile.length
                        textFormat: Text.PlainText
                        font.family: Quorvane.Palette.monospacedFont
                        font.pixelSize: 10
                        color: Quorvane.Palette.text
                    }
                }
            }
        }

        Text {
            objectName: "shotReason"
            Layout.fillWidth: true
            visible: tile.reason.length > 0
            text: tile.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 9
            color: Quorvane.Palette.accent
        }
    }

    Menu {
        id: tileMenu
        objectName: "shotMenu"
        MenuItem { objectName: "moveEarlierItem"; text: qsTr("Move earlier"); enabled: tile.canMoveEarlier; onTriggered: tile.rows.moveEarlier(tile.shotID) }
        MenuItem { objectName: "moveLaterItem"; text: qsTr("Move later"); enabled: tile.canMoveLater; onTriggered: tile.rows.moveLater(tile.shotID) }
    }
}
