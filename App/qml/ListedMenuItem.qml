import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// A menu item whose label is shown verbatim (plain text, "&" as itself), after an optional
// symbol.
MenuItem {
    id: item

    property string label
    property string symbol: ""

    text: MenuText.literal(label)
    Accessible.name: label

    contentItem: Row {
        spacing: 8
        Symbol {
            visible: item.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: item.symbol
            size: 12
            color: item.enabled ? Quorvane.Palette.text : Quorvane.Palette.muted
        }
        Text {
            objectName: "menuItemLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: item.label
            textFormat: Text.PlainText
            font: item.font
            color: item.enabled ? Quorvane.Palette.text : Quorvane.Palette.muted
        }
    }
}
