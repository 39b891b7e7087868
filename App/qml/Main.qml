import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The minimal window: the storage folder, the library's counts, preparation and the notice.
// The main window replaces it.
ApplicationWindow {
    id: window
    required property AppModel model

    width: 720
    height: 420
    visible: true
    title: "Quorvane"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Label { text: "Storage folder: " + window.model.storageURL.toString().replace("file://", "") }
        Label {
            text: window.model.snapshot.clipCount + " clips · " + window.model.snapshot.ready + " ready · "
                  + window.model.snapshot.pending + " pending · " + window.model.snapshot.failures + " failed · "
                  + window.model.snapshot.unavailable + " unavailable"
        }
        Label { text: window.model.snapshot.roots.length + " sources" }
        Label {
            text: window.model.progress.running
                  ? "Preparing: " + window.model.progress.ready + " of " + window.model.progress.total
                    + (window.model.progress.currentClip.length > 0 ? " · " + window.model.progress.currentClip : "")
                  : (window.model.paused ? "Preparation paused" : "Preparation idle")
        }
        Label { text: window.model.indexedVisualFrames + " frames searchable" }
        RowLayout {
            Button {
                text: window.model.progress.running ? "Pause" : "Prepare / Rescan"
                onClicked: window.model.progress.running ? window.model.pause() : window.model.startIndexing(true)
            }
            Button { text: "Prepare visual search"; onClicked: window.model.prepareVisualSearch() }
        }
        Item { Layout.fillHeight: true }
    }

    FolderChooser { model: window.model }

    Dialog {
        id: notice
        objectName: "notice"
        title: "Library notice"
        modal: true
        anchors.centerIn: parent
        width: Math.min(window.width - 48, 520)
        visible: window.model.message !== undefined
        standardButtons: Dialog.Ok
        Label {
            width: notice.availableWidth
            wrapMode: Text.Wrap
            text: window.model.message !== undefined ? window.model.message : ""
        }
        onAccepted: window.model.message = undefined
        onRejected: window.model.message = undefined
    }
}
