import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// One hit of a discovery idea: its still (or the clip's cover) with the clip's name and the
// moment. While the pointer rests on it the model's muted preview plays over the still; a
// click opens the clip at that moment. The tile's preview identifier is made once, so two
// tiles of one clip never share a preview; a tile that goes away under the pointer gets no
// exit, so its destruction ends its preview too.
AbstractButton {
    id: tile

    required property AppModel model
    required property var hit
    readonly property var values: DiscoveryViews.moment(hit, model.storageURL)
    readonly property string previewID: DiscoveryViews.newPreviewID()
    readonly property bool previewing: model.hoverPreviewID === previewID && model.hoverPreviewPlayer !== null

    objectName: "discoveryMoment"
    clip: true
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.name: values.accessibleLabel
    ToolTip.visible: pointer.hovered
    ToolTip.delay: 800
    ToolTip.text: values.tooltip

    HoverHandler {
        id: pointer
        onHoveredChanged: {
            if (hovered)
                tile.model.startHoverPreview(tile.hit, tile.previewID)
            else
                tile.model.stopHoverPreview(tile.previewID)
        }
    }
    onClicked: {
        tile.model.stopHoverPreview(null)
        tile.model.openMoment(tile.hit.clip, tile.hit.frame, true)
    }
    Component.onDestruction: tile.model.stopHoverPreview(tile.previewID)

    background: null
    contentItem: Item {
        FileThumbnail {
            anchors.fill: parent
            url: tile.values.pictureURL
        }
        Loader {
            objectName: "hoverVideoSlot"
            anchors.fill: parent
            active: tile.previewing
            sourceComponent: HoverVideoPlayer { player: tile.model.hoverPreviewPlayer }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: caption.implicitWidth + 16
            height: caption.implicitHeight + 16
            color: Qt.rgba(0, 0, 0, 0.55)

            Text {
                id: caption
                objectName: "momentCaption"
                x: 8
                y: 8
                text: tile.values.caption
                textFormat: Text.PlainText
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 9
                color: "white"
            }
        }
    }
}
