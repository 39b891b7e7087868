import QtQuick
import Quorvane as Quorvane
import Quorvane

// The window as a drop target for folders: only drags that carry file URLs light its
// outline (clip and shot drags carry plain text); a drop hands the URLs to FolderDrop.
DropArea {
    id: area

    required property AppModel model

    objectName: "folderDropArea"
    keys: ["text/uri-list"]

    FolderDrop {
        id: folderDrop
        model: area.model
    }

    onDropped: (drop) => {
        if (folderDrop.drop(drop.urls))
            drop.accept(Qt.CopyAction)
        else
            drop.accepted = false
    }

    // Drawn over everything, taking no clicks.
    Rectangle {
        objectName: "dropOutline"
        anchors.fill: parent
        anchors.margins: 8
        visible: area.containsDrag
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: Quorvane.Palette.accent
    }
}
