import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The upper part of the archive home: "Recently added" (only while there are recent clips),
// a strip of cards that a mouse drag never scrolls (the drag is the card's) but the
// horizontal wheel and touchpad do; then "Collections" with a card per collection or, with
// none yet, the invitation to create the first.
Column {
    id: sections

    required property AppModel model

    objectName: "archiveEditorialSections"
    spacing: 28
    bottomPadding: 40

    Column {
        objectName: "recentSection"
        visible: sections.model.recentClips.length > 0
        width: parent.width
        spacing: 16

        Text {
            text: qsTr("Recently added")
            font.family: Quorvane.Palette.serifFont
            font.pixelSize: 25
            color: Quorvane.Palette.text
        }
        ListView {
            id: recent
            objectName: "recentStrip"
            width: parent.width
            height: 104 + 9 + 14 + 6
            orientation: ListView.Horizontal
            spacing: 24
            interactive: false
            clip: true
            model: sections.model.recentClips
            delegate: RecentClipCard {
                required property var modelData
                appModel: sections.model
                record: modelData
            }

            WheelHandler {
                orientation: Qt.Horizontal
                onWheel: (event) => {
                    const delta = event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x / 3
                    const end = Math.max(0, recent.contentWidth - recent.width)
                    recent.contentX = Math.max(0, Math.min(end, recent.contentX - delta))
                }
            }
        }
    }

    Column {
        objectName: "collectionsSection"
        width: parent.width
        spacing: 16

        Item {
            width: parent.width
            height: Math.max(collectionsTitle.implicitHeight, newCollection.implicitHeight)
            Text {
                id: collectionsTitle
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Collections")
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 25
                color: Quorvane.Palette.text
            }
            AbstractButton {
                id: newCollection
                objectName: "newCollectionButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("New collection")
                contentItem: Text {
                    text: newCollection.text
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 11
                    color: Quorvane.Palette.accent
                }
                onClicked: sections.model.editCollection(undefined, undefined)
            }
        }

        Row {
            objectName: "collectionsEmptyState"
            visible: sections.model.collections.length === 0
            topPadding: 10
            bottomPadding: 10
            spacing: 28

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: paperText.implicitWidth + 44
                height: paperText.implicitHeight + 44
                color: Quorvane.Palette.paper
                rotation: -1
                Text {
                    id: paperText
                    x: 22
                    y: 22
                    text: qsTr("Your footage,\nready to be rediscovered.")
                    font.family: Quorvane.Palette.serifFont
                    font.pixelSize: 21
                    color: Quorvane.Palette.paperInk
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 9
                Text {
                    text: qsTr("Give your footage a place in your memory.")
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 14
                    color: Quorvane.Palette.text
                }
                Text {
                    text: qsTr("Create a collection for a place, a project, or a visual theme.")
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 12
                    color: Quorvane.Palette.muted
                }
                ArchiveButton {
                    objectName: "createFirstCollection"
                    compact: true
                    text: qsTr("Create your first collection")
                    onClicked: sections.model.editCollection(undefined, undefined)
                }
            }
        }

        Grid {
            id: grid
            objectName: "collectionGrid"
            visible: sections.model.collections.length > 0
            width: parent.width
            columns: Math.max(1, Math.floor((width + 22) / (250 + 22)))
            columnSpacing: 22
            rowSpacing: 24
            readonly property real cellWidth: (width - 22 * (columns - 1)) / columns

            Repeater {
                model: sections.model.collectionCards
                CollectionCard {
                    required property var modelData
                    width: grid.cellWidth
                    appModel: sections.model
                    entry: modelData
                }
            }
        }
    }
}
