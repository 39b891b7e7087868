import QtQuick
import Quorvane as Quorvane
import Quorvane

// Under the last row: "Show more" while fewer clips are shown than match, the count, and
// the reminder that originals stay in place.
Item {
    id: footer

    required property AppModel model
    required property int shown

    implicitHeight: more.visible ? more.height : count.height
    opacity: 0.7

    ArchiveButton {
        id: more
        objectName: "showMore"
        visible: text.length > 0
        anchors.verticalCenter: parent.verticalCenter
        compact: true
        text: ShelfTexts.showMore(footer.shown, footer.model.searchTotal)
        onClicked: footer.model.loadMore()
    }
    Text {
        id: count
        objectName: "clipCount"
        anchors.left: more.visible ? more.right : parent.left
        anchors.leftMargin: more.visible ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        text: ShelfTexts.clipCount(footer.shown)
        font.family: Quorvane.Palette.monospacedFont
        font.pixelSize: 9
        font.letterSpacing: 1.5
        color: Quorvane.Palette.muted
    }
    Text {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "Originals stay in place."
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 10
        color: Quorvane.Palette.muted
    }
}
