import QtQuick
import Quorvane as Quorvane
import Quorvane

// Shown while the source chosen in the sidebar is offline; takes no space otherwise.
Item {
    id: notice

    required property AppModel model
    readonly property var root: model.selectedRoot
    readonly property bool shown: root !== undefined && root !== null && !root.available

    objectName: "offlineNotice"
    visible: shown
    implicitHeight: shown ? box.height + 24 : 0

    Rectangle {
        id: box
        width: parent.width
        height: 14 + Math.max(label.height, reconnect.height) + 14
        radius: 6
        color: Quorvane.Palette.surface

        Symbol {
            id: symbol
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "externaldrive.badge.exclamationmark"
            size: 14
            color: Quorvane.Palette.text
        }
        Text {
            id: label
            anchors.left: symbol.right
            anchors.leftMargin: 8
            anchors.right: reconnect.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: notice.shown ? "Reconnect " + notice.root.name + " to play originals. Cached previews are still here." : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 12
            color: Quorvane.Palette.text
        }
        ArchiveButton {
            id: reconnect
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            text: "Reconnect"
            onClicked: notice.model.reconnectRoot()
        }
    }
}
