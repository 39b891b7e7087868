import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// One idea of the Discover page: its tiles in the card's layout (0 lead and grid, 1 strip,
// 2 grid and lead), then its title (which previews the idea as a sequence), description and
// size beside its actions. The card reads the idea and never edits it.
Column {
    id: card

    required property AppModel model
    required property var idea
    required property int layout
    readonly property var hits: idea.hits
    readonly property bool saved: idea.savedShotlistID !== undefined && idea.savedShotlistID !== null

    objectName: "discoveryComposition"
    spacing: 18

    // The platform's plain button: its label alone.
    component PlainTextButton: AbstractButton {
        id: plain
        padding: 0
        opacity: enabled ? 1 : 0.45
        background: null
        contentItem: Text {
            text: plain.text
            textFormat: Text.PlainText
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.muted
        }
    }

    Item {
        id: picture

        readonly property var rects: DiscoveryViews.tileRects(card.layout, card.hits.length, width)

        objectName: "discoveryPicture"
        width: card.width
        height: DiscoveryViews.pictureHeight(card.layout, card.hits.length)
        visible: height > 0

        Repeater {
            model: card.hits
            DiscoveryMoment {
                required property var modelData
                required property int index
                readonly property rect frame: picture.rects[index]

                model: card.model
                hit: modelData
                x: frame.x
                y: frame.y
                width: frame.width
                height: frame.height
            }
        }
    }

    RowLayout {
        width: card.width
        spacing: 20

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 8

            AbstractButton {
                id: titleButton
                objectName: "ideaTitleButton"
                padding: 0
                hoverEnabled: true
                Accessible.name: card.idea.title
                ToolTip.visible: hovered
                ToolTip.delay: 800
                ToolTip.text: "Preview " + card.idea.title
                onClicked: card.model.playIdea(card.idea)
                background: null
                contentItem: Row {
                    spacing: 10
                    Text {
                        objectName: "ideaTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.idea.title
                        textFormat: Text.PlainText
                        font.family: Quorvane.Palette.serifFont
                        font.pixelSize: 28
                        color: Quorvane.Palette.text
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "play.circle"
                        size: 17
                        color: Quorvane.Palette.discovery
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: card.idea.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                color: Quorvane.Palette.muted
            }
            Text {
                objectName: "ideaSize"
                text: DiscoveryViews.sizeLine(card.idea)
                textFormat: Text.PlainText
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 10
                color: Quorvane.Palette.discovery
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            spacing: 12

            ArchiveButton {
                objectName: "openAsShotlistButton"
                Layout.alignment: Qt.AlignRight
                compact: true
                text: "Open as shotlist →"
                onClicked: card.model.saveIdea(card.idea, true)
            }
            Row {
                Layout.alignment: Qt.AlignRight
                spacing: 18

                PlainTextButton {
                    objectName: "saveIdeaButton"
                    text: card.saved ? "Saved" : "Save idea"
                    enabled: !card.saved
                    onClicked: card.model.saveIdea(card.idea, false)
                }
                PlainTextButton {
                    objectName: "dismissIdeaButton"
                    text: "Dismiss"
                    onClicked: card.model.dismissIdea(card.idea)
                }
            }
        }
    }
}
