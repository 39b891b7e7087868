import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane

// A bare symbol button of a cover's action row, with its tooltip.
AbstractButton {
    id: action

    property string symbol
    property color tint: Quorvane.Palette.muted
    property string tip

    implicitWidth: 16
    implicitHeight: 16
    opacity: enabled ? 1 : 0.4
    Accessible.name: tip
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.delay: 600
    ToolTip.text: tip

    contentItem: Symbol {
        name: action.symbol
        size: 11
        color: action.tint
    }
    background: null
}
