import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane

// A folder of a source in the sidebar, indented by its depth, across the column's width.
Item {
    id: row

    property string title
    property bool selected: false
    property int indent: 34
    property string tooltip: ""

    signal clicked()

    objectName: "folderRow:" + tooltip
    implicitWidth: 220
    implicitHeight: content.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        visible: row.selected
        color: Quorvane.Palette.surface
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: row.indent
        anchors.rightMargin: 18
        spacing: 8
        Symbol {
            name: "folder"
            size: 10
            color: row.selected ? Quorvane.Palette.text : Quorvane.Palette.muted
        }
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: row.selected ? Quorvane.Palette.text : Quorvane.Palette.muted
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.clicked()
    }

    ToolTip.visible: pointer.containsMouse
    ToolTip.delay: 600
    ToolTip.text: tooltip
}
