import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The update sheet over the one update manager: the running version, a check's progress and
// its outcome, and the publisher. Texts from the manifest, the error and the publisher are
// shown as plain text, never as markup.
WindowSheet {
    id: sheet

    required property UpdateManager manager
    readonly property var result: manager.result
    readonly property string kind: result === undefined ? "" : result.kind
    readonly property string releaseNotes: kind === "available" ? result.notes : ""

    objectName: "updateSheet"
    target: manager
    flag: "showing"
    width: 600
    padding: 32

    DocumentLineSpacing {
        document: notes.textDocument
        spacing: 4
    }

    component Line: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 13
        color: Quorvane.Palette.text
    }

    contentItem: ColumnLayout {
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            ArchiveMark { size: 48 }
            Label {
                text: qsTr("App updates")
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 30
                color: Quorvane.Palette.text
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "updateDone"
                text: qsTr("Done")
                onClicked: sheet.manager.showing = false
            }
        }
        Line {
            objectName: "updateVersion"
            text: qsTr("Quorvane %1 · build %2").arg(sheet.manager.version).arg(sheet.manager.build)
            font.family: Quorvane.Palette.monospacedFont
            font.pixelSize: 12
            color: Quorvane.Palette.muted
        }
        RowLayout {
            objectName: "updateProgress"
            visible: sheet.manager.checking
            BusyIndicator {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                running: parent.visible
            }
            Label {
                text: qsTr("Checking for updates…")
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 13
                color: Quorvane.Palette.text
            }
        }
        Line {
            objectName: "updateCurrent"
            visible: sheet.kind === "current"
            text: qsTr("You’re using the latest release.")
        }
        Line {
            objectName: "updateRequiresNewerSystem"
            visible: sheet.kind === "requiresNewerMacOS"
            text: sheet.kind === "requiresNewerMacOS"
                  ? qsTr("Version %1 requires GNU C Library %2 or later.").arg(sheet.result.version).arg(sheet.result.minimumMacOS) : ""
        }
        Line {
            objectName: "updateAvailable"
            visible: sheet.kind === "available"
            text: sheet.kind === "available" ? qsTr("Version %1 is available.").arg(sheet.result.version) : ""
        }
        ScrollView {
            id: notesArea
            objectName: "updateNotesArea"
            visible: sheet.releaseNotes.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(220, notes.implicitHeight)
            contentWidth: availableWidth
            clip: true
            ScrollBar.vertical.policy: notes.implicitHeight > 220 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

            TextEdit {
                id: notes
                objectName: "updateNotes"
                width: notesArea.availableWidth
                text: sheet.releaseNotes
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                color: Quorvane.Palette.text
                selectionColor: Quorvane.Palette.selection
                selectedTextColor: Quorvane.Palette.text
            }
        }
        Line {
            objectName: "updateInstructions"
            visible: sheet.kind === "available"
            text: qsTr("Download the signed installer, then install it in place of this version. Your catalogue stays on this computer.")
            font.pixelSize: 12
            color: Quorvane.Palette.muted
        }
        ArchiveButton {
            objectName: "downloadUpdate"
            visible: sheet.kind === "available"
            text: qsTr("Download update")
            onClicked: sheet.manager.openDownload()
        }
        Line {
            objectName: "updateError"
            visible: sheet.manager.error !== undefined
            text: sheet.manager.error === undefined ? "" : sheet.manager.error
            color: Quorvane.Palette.muted
        }
        Line {
            objectName: "updatePublisher"
            text: sheet.manager.publisher
            font.pixelSize: 11
            color: Quorvane.Palette.muted
        }
    }
}
