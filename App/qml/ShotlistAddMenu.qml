import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// The shotlist menu button placed beside a clip: an icon that opens its shotlist items,
// disabled while the clip's duration is not known.
CoverAction {
    id: button

    required property AppModel model
    required property var record
    // The still a new shot starts at, or undefined.
    property var frame: undefined

    objectName: "shotlistAddMenu"
    symbol: "rectangle.stack.badge.plus"
    tip: qsTr("Add to shotlist")
    enabled: record.duration > 0
    // The tooltip would lie over the open menu's first items.
    ToolTip.visible: hovered && !items.visible
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Add %1 to shotlist").arg(record.name)
    onClicked: items.instance().popup(button, 0, button.height)

    MenuOnDemand {
        id: items
        owner: button
        component: ShotlistAddItems {
            model: button.model
            record: button.record
            frame: button.frame
        }
    }
}
