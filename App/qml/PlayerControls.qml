import QtQuick
import QtQuick.Controls
import QtMultimedia
import Quorvane as Quorvane
import Quorvane

// The inline controls of a player: play/pause, scrub bar, time and duration, mute, full
// screen.
Rectangle {
    id: controls

    property var media: null
    property bool fullScreen: false
    signal fullScreenToggled()

    readonly property bool playing: media !== null && media.playbackState === MediaPlayer.PlayingState
    readonly property bool muted: media !== null && media.audioOutput !== null && media.audioOutput.muted

    height: 34
    color: Qt.rgba(0, 0, 0, 0.55)

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10

        CoverAction {
            objectName: "playPause"
            anchors.verticalCenter: parent.verticalCenter
            symbol: controls.playing ? "pause.fill" : "play.fill"
            tint: Quorvane.Palette.text
            tip: controls.playing ? "Pause" : "Play"
            enabled: controls.media !== null
            onClicked: controls.playing ? controls.media.pause() : controls.media.play()
        }
        Slider {
            objectName: "scrubBar"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 * 3 - times.width - 10 * 5
            from: 0
            to: controls.media ? Math.max(controls.media.duration, 1) : 1
            value: controls.media ? controls.media.position : 0
            enabled: controls.media !== null && controls.media.seekable
            onMoved: controls.media.position = value
        }
        Text {
            id: times
            anchors.verticalCenter: parent.verticalCenter
            text: TimeText.timecode(controls.media ? controls.media.position / 1000 : 0) + " / "
                  + TimeText.timecode(controls.media ? controls.media.duration / 1000 : 0)
            font.family: Quorvane.Palette.monospacedFont
            font.pixelSize: 10
            color: Quorvane.Palette.text
        }
        CoverAction {
            objectName: "mute"
            anchors.verticalCenter: parent.verticalCenter
            symbol: controls.muted ? "speaker.slash.fill" : "speaker.wave.2.fill"
            tint: Quorvane.Palette.text
            tip: controls.muted ? "Unmute" : "Mute"
            enabled: controls.media !== null && controls.media.audioOutput !== null
            onClicked: controls.media.audioOutput.muted = !controls.muted
        }
        CoverAction {
            objectName: "fullScreen"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.up.left.and.arrow.down.right"
            tint: Quorvane.Palette.text
            tip: controls.fullScreen ? "Exit Full Screen" : "Full Screen"
            onClicked: controls.fullScreenToggled()
        }
    }
}
