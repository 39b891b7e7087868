import QtQuick
import Quorvane as Quorvane

// The grey grip that drags `payload` as the one plain-text entry of a drag, offered for copy
// and move, to this window or any other application. The drag starts on the press itself (no
// threshold) and the press goes no further. The drag takes the button's release, so once it
// ends the grip's mouse area is reset, or it would stay pressed and never start another.
Item {
    id: handle

    property string payload

    implicitWidth: 24
    implicitHeight: 24

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Drag to reorder shot")

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
    Drag.mimeData: ({ "text/plain": handle.payload })
    Drag.imageSource: Quorvane.Palette.symbol("rectangle.stack", Quorvane.Palette.muted)


    Repeater {
        model: [8, 12, 16]
        Rectangle {
            required property int modelData
            x: 6
            y: modelData - 0.5
            width: 12
            height: 1
            color: Qt.rgba(0.6, 0.6, 0.6, 1)
        }
    }

    MouseArea {
        id: grip
        objectName: "dragGrip"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        // The drag runs to its end inside this handler and takes the release: a press left
        // accepted would keep the grip pressed for good.
        onPressed: (mouse) => {
            handle.Drag.active = true
            mouse.accepted = false
        }
    }
}
