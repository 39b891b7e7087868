import QtQuick
import Quorvane as Quorvane
import Quorvane

// The grid without clips: why there are none, and a way out of a search.
Item {
    id: empty

    required property AppModel model

    objectName: "emptyShelf"
    implicitHeight: 100 + column.height + 100

    Column {
        id: column
        y: 100
        width: parent.width
        spacing: 12

        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "square.stack.3d.up"
            size: 34
            color: Quorvane.Palette.accent
        }
        Text {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ShelfTexts.emptyTitle(empty.model.activeSearch, empty.model.progress.running)
            font.family: Quorvane.Palette.serifFont
            font.pixelSize: 20
            color: Quorvane.Palette.text
        }
        ArchiveButton {
            objectName: "clearSearch"
            visible: empty.model.activeSearch
            anchors.horizontalCenter: parent.horizontalCenter
            compact: true
            text: "Clear search and filters"
            onClicked: empty.model.clearSearch()
        }
        Text {
            objectName: "emptyMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ShelfTexts.emptyMessage(empty.model.activeSearch, empty.model.progress.running)
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 12
            color: Quorvane.Palette.muted
        }
    }
}
