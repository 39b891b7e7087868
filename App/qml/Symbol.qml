import QtQuick
import Quorvane as Quorvane

// One monochrome symbol of the icon folder, `size` square, tinted `color`.
Image {
    property string name
    property real size: 13
    property color color: Quorvane.Palette.muted

    width: size
    height: size
    sourceSize: Qt.size(size * 2, size * 2)
    source: name.length > 0 ? Quorvane.Palette.symbol(name, color) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.ignored: true
}
