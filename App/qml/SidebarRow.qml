import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane

// One sidebar row: symbol, title and count on a rounded highlight, clickable across its
// whole rectangle. A feature colour tints the symbol and title whether highlighted or not.
Item {
    id: row

    property string title
    property string icon
    // -1: no number.
    property real count: -1
    property bool selected: false
    // A Palette colour name, or "".
    property string feature: ""
    property string tooltip: ""

    readonly property color featureColour: feature.length > 0 ? Quorvane.Palette[feature] : "transparent"
    readonly property bool hasFeature: feature.length > 0

    signal clicked()
    signal contextRequested(real x, real y)

    objectName: "sidebarRow:" + title
    implicitWidth: 220
    implicitHeight: content.implicitHeight + 22

    Rectangle {
        objectName: "sidebarRowHighlight"
        anchors.fill: parent
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        radius: 6
        visible: row.selected
        color: row.hasFeature ? Qt.rgba(row.featureColour.r, row.featureColour.g, row.featureColour.b, 0.12)
                              : Quorvane.Palette.selection
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 23
        anchors.rightMargin: 23
        spacing: 10

        Item {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 13
            Symbol {
                objectName: "sidebarRowIcon"
                anchors.centerIn: parent
                name: row.icon
                size: 13
                color: row.hasFeature ? row.featureColour
                                      : (row.selected ? Quorvane.Palette.accent : Quorvane.Palette.muted)
            }
        }
        Text {
            objectName: "sidebarRowTitle"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 12
            font.weight: row.selected ? Font.Medium : Font.Normal
            color: row.hasFeature ? row.featureColour : Quorvane.Palette.text
        }
        Text {
            objectName: "sidebarRowCount"
            visible: row.count >= 0
            text: row.count >= 0 ? String(row.count) : ""
            font.family: Quorvane.Palette.monospacedFont
            font.pixelSize: 10
            color: Quorvane.Palette.muted
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => mouse.button === Qt.RightButton ? row.contextRequested(mouse.x, mouse.y) : row.clicked()
    }

    ToolTip.visible: tooltip.length > 0 && pointer.containsMouse
    ToolTip.delay: 600
    ToolTip.text: tooltip
}
