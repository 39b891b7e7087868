import QtQuick
import Quorvane as Quorvane
import Quorvane

// The stills of a shotlist's first five entries side by side (a "plus" for an entry without
// one), or the empty strip's line when it has no entries.
Item {
    id: strip

    required property AppModel model
    // The shotlist's entries in position order.
    property var shots: []

    readonly property var shown: strip.shots.slice(0, 5)
    readonly property string storage: strip.model.storageURL.toString()

    clip: true

    Row {
        anchors.fill: parent
        spacing: 3

        Repeater {
            model: strip.shown
            Item {
                required property var modelData
                objectName: "stripItem"
                width: (strip.width - 3 * (strip.shown.length - 1)) / strip.shown.length
                height: strip.height

                FileThumbnail {
                    anchors.fill: parent
                    visible: parent.modelData.framePath !== undefined
                    url: visible ? strip.storage + "/" + parent.modelData.framePath : ""
                    fit: true
                }
                Rectangle {
                    anchors.fill: parent
                    visible: parent.modelData.framePath === undefined
                    color: Quorvane.Palette.surface
                    Symbol {
                        objectName: "stripPlaceholder"
                        anchors.centerIn: parent
                        name: "plus"
                        size: 16
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: strip.shots.length === 0
        color: Quorvane.Palette.surface
        Text {
            anchors.centerIn: parent
            text: qsTr("A sequence starts with a moment.")
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.muted
        }
    }
}
