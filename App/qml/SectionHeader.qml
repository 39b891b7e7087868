import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane

// "COLLECTIONS" / "SOURCES": the caption and a plus button with its tooltip.
Item {
    id: header

    property string title
    property string tooltip
    property real plusSize: 10
    property real topPadding: 30
    property real bottomPadding: 12

    signal plusClicked()

    implicitWidth: 220
    implicitHeight: line.implicitHeight + topPadding + bottomPadding

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 23
        anchors.rightMargin: 23
        anchors.topMargin: header.topPadding
        anchors.bottomMargin: header.bottomPadding

        Text {
            text: header.title
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 1.8
            color: Quorvane.Palette.muted
        }
        Item { Layout.fillWidth: true }
        Symbol {
            objectName: "sectionPlus:" + header.title
            name: "plus"
            size: header.plusSize
            color: Quorvane.Palette.text

            MouseArea {
                id: plus
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                onClicked: header.plusClicked()
            }
            ToolTip.visible: plus.containsMouse
            ToolTip.delay: 600
            ToolTip.text: header.tooltip
        }
    }
}
