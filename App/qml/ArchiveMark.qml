import QtQuick

// The logo, fitted whole and centred in a `size` square. Decorative: never read out.
Item {
    property real size: 32

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        objectName: "archiveMarkPicture"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: parent.size * 2
        source: "image://symbol/quorvane"
        smooth: true
        mipmap: true
    }
}
