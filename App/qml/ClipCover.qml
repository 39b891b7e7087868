import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// One card of the clip grid: the square picture with its badges, the caption, and the
// action row shown while the pointer is over the card. `cover` holds the values the rows
// model made for the clip (clip, name, detail, accessibleLabel, pictureURL, playable,
// payload). The card can be dragged as the plain text of `cover.payload`.
Item {
    id: card

    required property AppModel model
    required property var cover
    readonly property var record: cover.clip
    readonly property bool hovered: hover.hovered

    objectName: "clipCover"
    implicitHeight: layout.height

    HoverHandler { id: hover }

    CoverShadow {
        x: 0
        y: 0
        width: picture.width
        height: picture.height
        radius: card.hovered ? 14 : 8
        offsetY: card.hovered ? 6 : 4
    }

    Column {
        id: layout
        width: card.width
        spacing: 12

        // The cover button: picture and caption open the clip.
        Column {
            id: opener
            objectName: "coverButton"
            width: parent.width
            spacing: 12

            Accessible.role: Accessible.Button
            Accessible.name: card.cover.accessibleLabel
            Accessible.onPressAction: card.model.openClip(card.record)
            ToolTip.visible: openerHover.hovered && !dragHandler.active
            ToolTip.delay: 800
            ToolTip.text: card.record.relativePath

            HoverHandler { id: openerHover }
            TapHandler {
                onTapped: card.model.openClip(card.record)
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: contextMenu.instance().popup()
            }

            Item {
                id: picture
                objectName: "coverPicture"
                width: parent.width
                height: width

                FileThumbnail {
                    anchors.fill: parent
                    url: card.cover.pictureURL
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.5; color: "transparent" }
                        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.55) }
                    }
                }
                Text {
                    objectName: "timeBadge"
                    visible: card.record.duration > 0
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 10
                    text: TimeText.timecode(card.record.duration)
                    textFormat: Text.PlainText
                    font.family: Quorvane.Palette.monospacedFont
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.9)
                }
                Symbol {
                    objectName: "hoverPlay"
                    visible: card.hovered && card.record.status === "ready"
                    anchors.centerIn: parent
                    name: "play.circle.fill"
                    size: 38
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
                Symbol {
                    objectName: "missingBadge"
                    visible: card.record.status === "missing"
                    x: 10
                    y: 10
                    name: "externaldrive.badge.exclamationmark"
                    size: 14
                    color: Quorvane.Palette.text
                }
                BusyIndicator {
                    objectName: "runningBadge"
                    visible: card.record.status === "running"
                    running: visible
                    x: 12
                    y: 12
                    width: 16
                    height: 16
                }
                Symbol {
                    objectName: "failedBadge"
                    visible: card.record.status === "failed"
                    x: 12
                    y: 12
                    name: "exclamationmark.circle"
                    size: 14
                    color: Quorvane.Palette.accent
                }
                RoundedCorners {
                    anchors.fill: parent
                    radius: 5
                }
            }

            Row {
                width: parent.width
                Column {
                    width: parent.width - arrow.width
                    spacing: 5
                    Text {
                        objectName: "coverName"
                        width: parent.width
                        text: card.cover.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Quorvane.Palette.text
                    }
                    Text {
                        objectName: "coverDuration"
                        text: TimeText.timecode(card.record.duration)
                        textFormat: Text.PlainText
                        font.family: Quorvane.Palette.monospacedFont
                        font.pixelSize: 10
                        color: Quorvane.Palette.muted
                    }
                }
                Symbol {
                    id: arrow
                    objectName: "coverArrow"
                    y: 2
                    name: "arrow.up.right"
                    size: 9
                    color: card.hovered ? Quorvane.Palette.accent
                                        : Qt.rgba(Quorvane.Palette.muted.r, Quorvane.Palette.muted.g, Quorvane.Palette.muted.b, 0.5)
                }
            }
        }

        // Kept in the layout while transparent, so hovering never changes the card's height.
        Row {
            objectName: "actionRow"
            spacing: 12
            opacity: card.hovered ? 1 : 0

            CoverAction {
                objectName: "playAction"
                symbol: "play.fill"
                tip: "Play " + card.cover.name
                enabled: card.cover.playable
                onClicked: card.model.openMoment(card.record, undefined, true)
            }
            CoverAction {
                objectName: "favoriteAction"
                symbol: card.record.favorite ? "heart.fill" : "heart"
                tint: card.record.favorite ? Quorvane.Palette.favorites : Quorvane.Palette.muted
                tip: card.record.favorite ? "Remove favorite" : "Favorite"
                onClicked: card.model.toggleFavorite(card.record)
            }
            CollectionMembershipMenu {
                model: card.model
                record: card.record
            }
            ShotlistAddMenu {
                model: card.model
                record: card.record
            }
        }
    }

    MenuOnDemand {
        id: contextMenu
        owner: card
        component: Menu {
            objectName: "coverContextMenu"
            MenuItem {
                text: "Open contact sheet"
                onTriggered: card.model.openClip(card.record)
            }
            MenuItem {
                objectName: "favoriteItem"
                text: card.record.favorite ? "Remove favorite" : "Favorite"
                onTriggered: card.model.toggleFavorite(card.record)
            }
            CollectionMembershipItems {
                objectName: "collectionSubmenu"
                title: qsTr("Add to collection")
                model: card.model
                record: card.record
            }
            ShotlistAddItems {
                objectName: "shotlistSubmenu"
                title: qsTr("Add to shotlist")
                model: card.model
                record: card.record
                enabled: card.record.duration > 0
            }
            MenuItem {
                objectName: "revealItem"
                text: "Show in File Manager"
                enabled: card.cover.playable
                onTriggered: card.model.reveal(card.record)
            }
        }
    }

    // Dragging: the card's picture is grabbed first (Qt draws no default drag image), then
    // the drag carries exactly one plain-text entry.
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: ({ "text/plain": card.cover.payload })

    DragHandler {
        id: dragHandler
        target: null
        onActiveChanged: {
            if (!active)
                return
            // A gesture that ended before the picture was ready starts no drag: it
            // would wait for a button release that already happened.
            card.grabToImage(function(result) {
                card.Drag.imageSource = result.url
                card.Drag.active = dragHandler.active
            })
        }
    }
}
