import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The panel of the selected shot: its footage (or "An open space"), what can be done with the
// clip, the range and source revision it was taken at, and its role and notes. Made for one
// shot (`shotID`) and saving only for it; the two fields are filled once and saved only by
// "Save note".
Item {
    id: inspector

    required property AppModel model
    required property ShotlistEditing editing
    required property string shotID

    // The selected entry as of the latest reload, while it is this inspector's.
    readonly property var shot: inspector.model.selectedShot && inspector.model.selectedShot.id === inspector.shotID
                                ? inspector.model.selectedShot : null
    readonly property var clip: inspector.shot ? inspector.model.selectedShotClip : undefined
    readonly property bool hasClip: inspector.clip !== undefined && inspector.clip !== null

    objectName: "shotInspector"
    implicitHeight: column.implicitHeight + 40

    Component.onCompleted: {
        if (inspector.shot) {
            roleField.text = inspector.shot.role
            notesField.text = inspector.shot.notes
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(Quorvane.Palette.surface.r, Quorvane.Palette.surface.g, Quorvane.Palette.surface.b, 0.7)
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "inspectorTitle"
                Layout.fillWidth: true
                text: inspector.hasClip ? inspector.clip.name : qsTr("An open space")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 20
                color: Quorvane.Palette.text
            }
            ArchiveButton {
                objectName: "openContactSheetButton"
                visible: inspector.hasClip
                text: qsTr("Open contact sheet")
                compact: true
                onClicked: inspector.model.openShotMoment(inspector.shot)
            }
            Button {
                objectName: "revealButton"
                visible: inspector.hasClip
                flat: true
                background: null
                enabled: inspector.editing.clipRevealable
                contentItem: Text {
                    text: qsTr("Show in File Manager")
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 12
                    color: Quorvane.Palette.text
                    opacity: parent.enabled ? 1 : 0.45
                }
                onClicked: inspector.editing.revealClip()
            }
            Button {
                objectName: "favoriteButton"
                visible: inspector.hasClip
                flat: true
                background: null
                readonly property bool favorite: inspector.hasClip && inspector.clip.favorite
                contentItem: Symbol {
                    objectName: "favoriteSymbol"
                    name: parent.favorite ? "heart.fill" : "heart"
                    color: parent.favorite ? Quorvane.Palette.favorites : Quorvane.Palette.muted
                    size: 14
                }
                Accessible.name: qsTr("Favorite")
                onClicked: inspector.editing.toggleClipFavorite()
            }
            // Made only while there is a clip: the menu names the clip it files.
            Loader {
                active: inspector.hasClip
                visible: active
                sourceComponent: CollectionMembershipMenu {
                    model: inspector.model
                    record: inspector.clip
                }
            }
        }

        Text {
            objectName: "rangeLine"
            text: inspector.shot
                  ? qsTr("Selected range %1 \u2192 %2 \u00B7 source revision %3")
                        .arg(TimeText.frameTimecode(inspector.shot.start))
                        .arg(TimeText.frameTimecode(inspector.shot.start + inspector.shot.duration))
                        .arg(inspector.shot.revision === undefined ? "\u2014" : inspector.shot.revision)
                  : ""
            textFormat: Text.PlainText
            font.family: Quorvane.Palette.monospacedFont
            font.pixelSize: 10
            color: Quorvane.Palette.muted
        }

        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: roleField
                objectName: "roleField"
                Layout.preferredWidth: 240
                placeholderText: qsTr("Role, e.g. Establish or Detail")
            }
            TextField {
                id: notesField
                objectName: "shotNotesField"
                Layout.fillWidth: true
                placeholderText: qsTr("Notes for this shot")
            }
            ArchiveButton {
                objectName: "saveNoteButton"
                text: qsTr("Save note")
                compact: true
                onClicked: inspector.model.annotateShot(inspector.shotID, roleField.text, notesField.text)
            }
        }
    }
}
