import QtQuick
import Quorvane as Quorvane

// One still file inside whatever rectangle the parent gives it: cropped to fill it, or
// whole with bars when `fit`, over 25 % black, with the "film" placeholder until the
// picture is ready. Pictures come decoded from the "thumbnail" provider; the Image keeps
// no cache of its own (the provider's cache already holds them).
Item {
    id: root

    property url url
    property bool fit: false

    // "image://thumbnail/<percent-encoded path>" for a file URL, "" otherwise.
    function thumbnailSource(fileURL) {
        const text = fileURL.toString()
        if (!text.startsWith("file://"))
            return ""
        try {
            return "image://thumbnail/" + encodeURIComponent(decodeURIComponent(text.slice(7)))
        } catch (malformed) {
            return ""
        }
    }

    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.25)
    }

    // Sized here rather than through fillMode: Image reloads its source whenever the fill
    // mode changes, and `fit` must only lay the same picture out again.
    Item {
        anchors.fill: parent
        clip: true

        Image {
            id: picture
            objectName: "thumbnailPicture"

            readonly property real factor: implicitWidth > 0 && implicitHeight > 0
                ? (root.fit ? Math.min(root.width / implicitWidth, root.height / implicitHeight)
                            : Math.max(root.width / implicitWidth, root.height / implicitHeight))
                : 0

            anchors.centerIn: parent
            width: implicitWidth * factor
            height: implicitHeight * factor
            source: root.thumbnailSource(root.url)
            cache: false
            smooth: true
            visible: status === Image.Ready
        }
    }

    Image {
        objectName: "thumbnailPlaceholder"
        anchors.centerIn: parent
        width: 30
        height: 30
        sourceSize: Qt.size(30, 30)
        source: "image://symbol/film?color=" + Quorvane.Palette.muted.toString().slice(1)
        visible: picture.status !== Image.Ready
    }
}
