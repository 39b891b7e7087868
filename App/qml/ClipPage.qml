import QtQuick
import Quorvane

// The main column's page of the open clip. The page is rebuilt whenever another clip is
// opened, so its notes editor always holds the open clip's notes.
Loader {
    id: page

    required property AppModel model
    readonly property var openID: model.selectedClipID

    objectName: "clipPage"
    focus: true
    onOpenIDChanged: {
        active = false
        active = openID !== undefined && openID !== null
    }
    sourceComponent: ClipDetail {
        model: page.model
        record: page.model.selectedClip
    }
}
