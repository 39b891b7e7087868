import QtQuick
import QtMultimedia

// The video of the model's hover-preview player, filling the tile (cropped), without
// controls. The model owns the player: this view only attaches its output to the player it
// is given and detaches it when it goes, if the player still shows it. The output is drawn
// once the player plays: loading prerolls the file's first frame before the model's seek to
// the moment lands, and the still stays in view until then.
VideoOutput {
    id: output

    // An ExactPlayer, or null.
    property var player: null
    readonly property var media: player ? player.mediaPlayer : null
    property var attached: null

    objectName: "hoverVideoPlayer"
    fillMode: VideoOutput.PreserveAspectCrop
    visible: media !== null && media.playbackState === MediaPlayer.PlayingState

    function release() {
        if (attached && attached.videoOutput === output)
            attached.videoOutput = null
    }
    function attach() {
        if (attached === media)
            return
        release()
        attached = media
        if (media)
            media.videoOutput = output
    }
    onMediaChanged: attach()
    Component.onCompleted: attach()
    Component.onDestruction: release()
}
