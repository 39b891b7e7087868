import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// One card of "Recently added": the clip's sample stills, each playing the clip from its
// moment, or its cover when it has none; then the name and duration. The whole card drags
// as the clip's plain-text payload; a click on a still stays a click.
Item {
    id: card

    required property AppModel appModel
    required property var record
    readonly property var values: RecentCardValues.card(record, appModel.recentFrames[record.id], appModel.storageURL)

    objectName: "recentClipCard"
    width: 262
    implicitHeight: layout.height

    Column {
        id: layout
        width: parent.width
        spacing: 9

        Item {
            width: parent.width
            height: 104

            Row {
                spacing: 2
                Repeater {
                    model: card.values.stills
                    Item {
                        id: still
                        required property var modelData
                        objectName: "recentStill"
                        width: 86
                        height: 104
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.tip
                        ToolTip.visible: stillHover.hovered && !dragHandler.active
                        ToolTip.delay: 800
                        ToolTip.text: modelData.tip

                        FileThumbnail {
                            anchors.fill: parent
                            fit: true
                            url: still.modelData.url
                        }
                        Rectangle {
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            width: time.implicitWidth + 10
                            height: time.implicitHeight + 10
                            color: Qt.rgba(0, 0, 0, 0.6)
                            Text {
                                id: time
                                objectName: "recentStillTime"
                                x: 5
                                y: 5
                                text: still.modelData.time
                                textFormat: Text.PlainText
                                font.family: Quorvane.Palette.monospacedFont
                                font.pixelSize: 8
                                color: Quorvane.Palette.text
                            }
                        }
                        HoverHandler { id: stillHover }
                        TapHandler {
                            onTapped: card.appModel.openMoment(card.record, still.modelData.frame, true)
                        }
                    }
                }
            }
            FileThumbnail {
                objectName: "recentCover"
                visible: card.values.stills.length === 0
                width: 260
                height: 104
                url: card.values.coverURL
            }
            RoundedCorners {
                anchors.fill: parent
                radius: 2
            }
        }

        Item {
            width: parent.width
            height: name.implicitHeight
            Text {
                id: name
                objectName: "recentName"
                width: parent.width - duration.implicitWidth - 8
                text: card.values.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 10
                color: Quorvane.Palette.text
            }
            Text {
                id: duration
                objectName: "recentDuration"
                anchors.right: parent.right
                text: card.values.duration
                textFormat: Text.PlainText
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
        }
    }

    // Dragging as a clip cover does: the card's picture first, then one plain-text entry.
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: ({ "text/plain": card.values.payload })

    DragHandler {
        id: dragHandler
        target: null
        onActiveChanged: {
            if (!active)
                return
            card.grabToImage(function(result) {
                card.Drag.imageSource = result.url
                card.Drag.active = dragHandler.active
            })
        }
    }
}
