import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// One open clip: header, player (or why there is none), contact sheet, range inspection,
// metadata card, notes and footer. Escape closes the clip.
Flickable {
    id: detail

    required property AppModel model
    // The open clip's record (follows the snapshot).
    required property var record
    readonly property string name: record ? record.name : ""

    objectName: "clipDetail"
    contentWidth: width
    contentHeight: regions.height + 64
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    focus: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
    Keys.onEscapePressed: detail.model.closeClip()

    Column {
        id: regions
        x: 32
        y: 32
        width: detail.width - 64
        spacing: 22

        // Header
        Item {
            width: parent.width
            height: Math.max(titles.height, actions.height)
            Column {
                id: titles
                width: parent.width - actions.width - 12
                spacing: 9
                Text {
                    objectName: "clipName"
                    width: parent.width
                    text: detail.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Quorvane.Palette.serifFont
                    font.pixelSize: 30
                    color: Quorvane.Palette.text
                }
                Text {
                    objectName: "clipSummary"
                    text: detail.record ? ClipDetailRules.summary(detail.record) : ""
                    textFormat: Text.PlainText
                    font.family: Quorvane.Palette.monospacedFont
                    font.pixelSize: 11
                    color: Quorvane.Palette.muted
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                spacing: 12
                CoverAction {
                    objectName: "pageFavorite"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: detail.record && detail.record.favorite ? "heart.fill" : "heart"
                    tint: detail.record && detail.record.favorite ? Quorvane.Palette.favorites : Quorvane.Palette.muted
                    tip: "Favorite"
                    onClicked: detail.model.toggleFavorite(detail.record)
                }
                CollectionMembershipMenu {
                    anchors.verticalCenter: parent.verticalCenter
                    model: detail.model
                    record: detail.record
                }
                ShotlistAddMenu {
                    anchors.verticalCenter: parent.verticalCenter
                    model: detail.model
                    record: detail.record
                    frame: ClipDetailRules.selectedStill(detail.model.frames, detail.model.selectedFrameID)
                }
                ArchiveButton {
                    objectName: "showInFileManager"
                    compact: true
                    symbol: "folder"
                    text: "Show in File Manager"
                    enabled: detail.record && detail.model.sourceURL(detail.record) !== undefined
                    onClicked: detail.model.reveal(detail.record)
                }
            }
        }

        // Player, or its placeholder
        NativeVideoPlayer {
            objectName: "clipPlayer"
            visible: detail.model.player !== null
            width: parent.width
            height: visible ? 330 : 0
            source: detail.model.player
            Accessible.name: "Video player for " + detail.name
        }
        Rectangle {
            objectName: "playerPlaceholder"
            visible: detail.model.player === null
            width: parent.width
            height: visible ? 200 : 0
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.25)
            Column {
                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 12
                Symbol {
                    objectName: "placeholderSymbol"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: detail.record ? ClipDetailRules.placeholderSymbol(detail.record) : ""
                    size: 28
                }
                Text {
                    objectName: "placeholderText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: detail.record ? ClipDetailRules.placeholderText(detail.record) : ""
                    textFormat: Text.PlainText
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 12
                    color: Quorvane.Palette.muted
                }
                ArchiveButton {
                    objectName: "retryPreviews"
                    visible: detail.record && ClipDetailRules.offersRetry(detail.record)
                    anchors.horizontalCenter: parent.horizontalCenter
                    compact: true
                    text: "Retry previews"
                    onClicked: detail.model.retry()
                }
            }
        }

        // Contact sheet
        Item {
            width: parent.width
            height: Math.max(sheetTitle.height, overview.height)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    id: sheetTitle
                    text: "Contact sheet"
                    font.family: Quorvane.Palette.serifFont
                    font.pixelSize: 20
                    color: Quorvane.Palette.text
                }
                Text {
                    objectName: "frameCount"
                    anchors.baseline: sheetTitle.baseline
                    text: detail.model.frames.length + " frames"
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 10
                    color: Quorvane.Palette.muted
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Text {
                    objectName: "playbackPosition"
                    anchors.verticalCenter: parent.verticalCenter
                    text: TimeText.timecode(detail.model.position)
                    Accessible.name: "Playback position " + text
                    font.family: Quorvane.Palette.monospacedFont
                    font.pixelSize: 12
                    color: Quorvane.Palette.accent
                }
                ArchiveButton {
                    id: overview
                    compact: true
                    text: "Overview"
                    onClicked: detail.model.overview()
                }
            }
        }
        ContactSheet {
            visible: detail.model.frames.length > 0
            width: parent.width
            model: detail.model
            record: detail.record
        }

        RangePanel {
            visible: detail.record && detail.record.duration > 0 && detail.model.player !== null
            width: parent.width
            model: detail.model
            record: detail.record
        }

        MetadataCard {
            width: parent.width
            model: detail.model
            record: detail.record
        }

        // Notes: filled once, when the page is made; saved only by the button.
        Column {
            width: parent.width
            spacing: 12
            Text {
                text: "Notes"
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 20
                color: Quorvane.Palette.text
            }
            ScrollView {
                width: parent.width
                height: Math.min(Math.max(notes.implicitHeight, 2 * 18 + 16), 8 * 18 + 16)
                TextArea {
                    id: notes
                    objectName: "notesEditor"
                    placeholderText: "What do you remember about this footage?"
                    wrapMode: TextEdit.Wrap
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 13
                    Component.onCompleted: text = detail.record ? detail.record.notes : ""
                }
            }
            ArchiveButton {
                objectName: "saveNote"
                compact: true
                text: "Save note"
                onClicked: detail.model.saveClipNotes(detail.record, notes.text)
            }
        }

        // Footer
        Item {
            width: parent.width
            height: path.height
            TextEdit {
                id: path
                width: parent.width - size.width - 12
                text: detail.record ? detail.record.relativePath : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
            Text {
                id: size
                anchors.right: parent.right
                text: detail.record ? ClipDetailRules.fileSize(detail.record.size) : ""
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
        }
    }
}
