import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// How to reach footage on a network share: mount it through the file manager, then choose
// its folder.
WindowSheet {
    id: sheet

    required property AppModel model

    objectName: "networkShareSheet"
    target: model
    flag: "showNASConnection"
    width: 500

    contentItem: ColumnLayout {
        spacing: 18

        Label {
            text: qsTr("Connect a NAS")
            font.family: Quorvane.Palette.serifFont
            font.pixelSize: 17
            color: Quorvane.Palette.text
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Connect your SMB share in the file manager, then choose its footage folder. This system handles your NAS login; previews and the catalogue stay on this computer.")
            wrapMode: Text.Wrap
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 13
            color: Quorvane.Palette.muted
        }
        TextField {
            id: address
            objectName: "nasAddressField"
            Layout.fillWidth: true
            placeholderText: "smb://server/share"
            onTextEdited: sheet.model.nasAddress = text
            // Typing replaces the binding's value, not the binding: it follows the model again.
            Binding on text { value: sheet.model.nasAddress }
        }
        RowLayout {
            ArchiveButton {
                objectName: "openInFileManager"
                text: qsTr("Open in File Manager")
                onClicked: sheet.model.mountNAS()
            }
            ArchiveButton {
                objectName: "chooseMountedFolder"
                text: qsTr("Choose mounted folder…")
                onClicked: {
                    sheet.model.showNASConnection = false
                    sheet.model.chooseFolder()
                }
            }
        }
        Label {
            text: qsTr("Mounted SMB support is awaiting validation on a real NAS.")
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 10
            color: Quorvane.Palette.muted
        }
        Button {
            objectName: "nasDone"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Done")
            onClicked: sheet.close()
        }
    }
}
