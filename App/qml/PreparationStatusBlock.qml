import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// What background preparation is doing: a status line, then the run's progress with
// "Pause" / "Resume", or the library's size with "Rescan folders".
Rectangle {
    id: block

    required property AppModel model
    readonly property PreparationStatus status: PreparationStatus { model: block.model }

    objectName: "preparationStatus"
    implicitHeight: lines.implicitHeight + 24
    radius: 8
    color: Qt.rgba(Quorvane.Palette.surface.r, Quorvane.Palette.surface.g, Quorvane.Palette.surface.b, 0.6)

    ColumnLayout {
        id: lines
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 7
            Rectangle {
                objectName: "statusDot"
                width: 5
                height: 5
                radius: 2.5
                color: block.status.dotMuted ? Quorvane.Palette.muted : Quorvane.Palette.accent
            }
            Text {
                objectName: "statusTitle"
                Layout.fillWidth: true
                text: block.status.title
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Quorvane.Palette.text
            }
        }

        ProgressBar {
            objectName: "statusProgress"
            Layout.fillWidth: true
            visible: block.status.busy
            from: 0
            to: block.status.progressTotal
            value: block.status.progressValue
            palette.highlight: Quorvane.Palette.accent
        }
        StatusLine { objectName: "statusReady"; visible: block.status.busy; text: block.status.readyLine }
        StatusLine {
            objectName: "statusQueue"
            visible: block.status.busy && block.status.queueLine.length > 0
            text: block.status.queueLine
        }
        StatusLine {
            objectName: "statusCurrentItem"
            visible: block.status.busy
            text: block.status.currentItem
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
        }
        ArchiveButton {
            objectName: "statusPauseResume"
            visible: block.status.busy
            compact: true
            text: block.status.buttonTitle
            onClicked: block.status.pauseOrResume()
        }

        StatusLine { objectName: "statusLibrary"; visible: !block.status.busy; text: block.status.libraryLine }
        Text {
            objectName: "statusRescan"
            visible: !block.status.busy
            text: qsTr("Rescan folders")
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 10
            color: Quorvane.Palette.accent
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: block.model.startIndexing(true)
            }
        }
    }

    component StatusLine: Text {
        Layout.fillWidth: true
        maximumLineCount: 1
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 10
        color: Quorvane.Palette.muted
    }
}
