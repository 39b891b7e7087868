import QtQuick
import Quorvane

// The slot before a shot of the open shotlist (`before` its id), or after the last one
// (`before` null): a clip payload becomes a new shot here, a shot payload moves here.
Item {
    id: slot

    required property AppModel model
    property var before: null

    implicitWidth: 12
    implicitHeight: 35 + 185

    ShotDropZone {
        objectName: "insertionZone"
        y: 35
        width: 12
        height: 185
        accepts: function (text) { return slot.model.canReceiveShotPayload(text) }
        receive: function (text) { return slot.model.receiveShotPayload(text, slot.before, null) }
    }
}
