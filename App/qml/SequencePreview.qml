import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The sheet a sequence plays in: the current shot's label, its player (every new shot's
// player is attached to the one video output, the previous one detached), or the empty state
// when nothing could play; the notes on skipped shots; "Next shot" while playing. Closing it
// by any means stops the sequence.
WindowSheet {
    id: sheet

    required property AppModel model

    objectName: "sequencePreview"
    target: model
    flag: "showSequence"
    width: 800
    onDismissed: model.stopSequence()

    contentItem: ColumnLayout {
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "sequenceLabel"
                Layout.fillWidth: true
                text: sheet.model.sequenceLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 22
                color: Quorvane.Palette.text
            }
            Button {
                objectName: "sequenceDone"
                text: qsTr("Done")
                onClicked: sheet.close()
            }
        }
        NativeVideoPlayer {
            objectName: "sequencePlayer"
            visible: sheet.model.sequencePlayer !== null
            Layout.fillWidth: true
            Layout.preferredHeight: 430
            source: sheet.model.sequencePlayer
        }
        Label {
            objectName: "sequenceEmpty"
            visible: sheet.model.sequencePlayer === null
            Layout.fillWidth: true
            Layout.minimumHeight: 180
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("No available shots to play.")
            color: Quorvane.Palette.muted
        }
        Label {
            objectName: "sequenceNotice"
            visible: sheet.model.sequenceNotice !== undefined
            Layout.fillWidth: true
            text: visible ? sheet.model.sequenceNotice : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.muted
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: qsTr("A preview of your selected moments.")
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 11
                color: Quorvane.Palette.muted
            }
            Item { Layout.fillWidth: true; implicitHeight: next.implicitHeight }
            ArchiveButton {
                id: next
                objectName: "nextShot"
                visible: sheet.model.sequencePlaying
                compact: true
                text: qsTr("Next shot")
                onClicked: sheet.model.nextShot()
            }
        }
    }
}
