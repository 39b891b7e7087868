import QtQuick
import QtQuick.Dialogs
import Quorvane

// The folder panel the model asks for: a footage folder to add, or the new place of a
// source. The model keeps the request; the panel only shows it and reports the answer
// (an empty URL when cancelled).
FolderDialog {
    id: chooser

    required property AppModel model

    objectName: "folderChooser"

    onAccepted: model.folderChosen(selectedFolder)
    onRejected: model.folderChosen("")

    property Connections requests: Connections {
        target: chooser.model

        function onFolderRequested(request) {
            chooser.title = request.title
            chooser.acceptLabel = request.acceptLabel
            chooser.modality = request.modal ? Qt.ApplicationModal : Qt.NonModal
            chooser.open()
        }
    }
}
