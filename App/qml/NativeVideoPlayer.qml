import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtMultimedia
import Quorvane as Quorvane
import Quorvane

// The video of a model player (aspect fit on black) with inline controls along the bottom:
// play/pause, scrub bar, time and duration, mute and full screen. The output is attached
// only when the player object changes and detached when the view goes, so redraws never
// interrupt playback. Full screen moves the output into a borderless window and back.
Item {
    id: player

    // An ExactPlayer, or null.
    property var source: null
    readonly property var media: source ? source.mediaPlayer : null
    readonly property bool fullScreen: screenWindow.visible

    objectName: "nativeVideoPlayer"

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: inlineArea
        anchors.fill: parent
        VideoOutput {
            id: output
            objectName: "videoOutput"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
    }

    property var attached: null
    function attach() {
        if (attached === media)
            return
        if (attached)
            attached.videoOutput = null
        attached = media
        if (media)
            media.videoOutput = output
    }
    onMediaChanged: attach()
    Component.onCompleted: attach()
    Component.onDestruction: {
        if (attached && attached.videoOutput === output)
            attached.videoOutput = null
        screenWindow.close()
    }

    Text {
        objectName: "playerError"
        visible: player.source !== null && player.source.errorString.length > 0
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: player.source ? player.source.errorString : ""
        textFormat: Text.PlainText
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 12
        color: Quorvane.Palette.text
    }

    PlayerControls {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        media: player.media
        fullScreen: player.fullScreen
        onFullScreenToggled: player.toggleFullScreen()
    }

    function toggleFullScreen() {
        if (screenWindow.visible) {
            screenWindow.close()
        } else {
            output.parent = screenWindow.contentItem
            screenWindow.showFullScreen()
        }
    }

    Window {
        id: screenWindow
        flags: Qt.FramelessWindowHint
        color: "black"
        onVisibleChanged: if (!visible) output.parent = inlineArea

        Item {
            anchors.fill: parent
            focus: true
            Keys.onEscapePressed: screenWindow.close()
        }
        PlayerControls {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            z: 1
            media: player.media
            fullScreen: true
            onFullScreenToggled: screenWindow.close()
        }
    }
}
