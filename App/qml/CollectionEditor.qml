import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The sheet that names a new collection or renames one. The name lives in the model and is
// written on every edit; Return in the field always saves (the catalogue refuses a blank
// name with the notice), the button only while the name is not blank. A failed save leaves
// the sheet open with the name as typed.
WindowSheet {
    id: sheet

    required property AppModel model

    objectName: "collectionEditor"
    target: model
    flag: "showCollectionEditor"
    width: 430
    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 20

        Label {
            objectName: "collectionEditorTitle"
            text: sheet.model.editingCollectionID !== undefined ? qsTr("Rename collection") : qsTr("New collection")
            font.family: Quorvane.Palette.serifFont
            font.pixelSize: 28
            color: Quorvane.Palette.text
        }
        Label {
            text: qsTr("Group footage from any connected folder.")
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 12
            color: Quorvane.Palette.muted
        }
        TextField {
            id: field
            objectName: "collectionNameField"
            Layout.fillWidth: true
            placeholderText: qsTr("Collection name")
            onTextEdited: sheet.model.collectionName = text
            onAccepted: sheet.model.saveCollection()
            // Typing replaces the binding's value, not the binding: it follows the model again.
            Binding on text { value: sheet.model.collectionName }
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "collectionCancel"
                text: qsTr("Cancel")
                onClicked: sheet.close()
            }
            Item { Layout.fillWidth: true }
            ArchiveButton {
                objectName: "saveCollection"
                primary: true
                text: qsTr("Save collection")
                enabled: !sheet.model.collectionNameBlank
                onClicked: sheet.model.saveCollection()
            }
        }
    }
}
