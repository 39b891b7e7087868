import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// One collection of the archive home: the covers of its first members (or the stack
// placeholder), its name and member count. A click shows the collection; a clip dropped on
// it joins it.
Item {
    id: card

    required property AppModel appModel
    // One entry of AppModel.collectionCards: collection and covers.
    required property var entry
    readonly property var collection: entry.collection

    objectName: "collectionCard"
    implicitHeight: layout.height
    Accessible.role: Accessible.Button
    Accessible.name: collection.name

    Column {
        id: layout
        width: parent.width
        spacing: 12

        Item {
            width: parent.width
            height: 125

            Row {
                spacing: 3
                Repeater {
                    model: card.entry.covers
                    FileThumbnail {
                        required property var modelData
                        objectName: "memberCover"
                        width: (card.width - 3 * (card.entry.covers.length - 1)) / card.entry.covers.length
                        height: 125
                        url: modelData
                    }
                }
            }
            Rectangle {
                objectName: "memberPlaceholder"
                visible: card.entry.covers.length === 0
                anchors.fill: parent
                color: Quorvane.Palette.surface
                Symbol {
                    anchors.centerIn: parent
                    name: "square.stack.ultralight"
                    size: 28
                    color: Quorvane.Palette.muted
                }
            }
            RoundedCorners {
                anchors.fill: parent
                radius: 3
            }
        }
        Text {
            objectName: "collectionName"
            width: parent.width
            text: card.collection.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Quorvane.Palette.serifFont
            font.pixelSize: 22
            color: Quorvane.Palette.text
        }
        Text {
            objectName: "collectionCount"
            text: qsTr("%1 clips").arg(card.collection.clipCount)
            textFormat: Text.PlainText
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.muted
        }
    }

    TapHandler {
        onTapped: card.appModel.selectCollection(card.collection.id, false)
    }
    DropArea {
        objectName: "collectionDrop"
        anchors.fill: parent
        keys: ["text/plain"]
        onDropped: (drop) => {
            if (card.appModel.dropClipOnCollection(drop.hasText ? drop.text : undefined, card.collection.id))
                drop.accept(Qt.CopyAction)
            else
                drop.accepted = false
        }
    }
}
