import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// The collection menu button placed beside a clip: an icon that opens its collection items.
CoverAction {
    id: button

    required property AppModel model
    required property var record

    objectName: "collectionMembershipMenu"
    symbol: "square.stack.badge.plus"
    tip: qsTr("Add to collection")
    // The tooltip would lie over the open menu's first items.
    ToolTip.visible: hovered && !items.visible
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Collections for %1").arg(record.name)
    onClicked: items.instance().popup(button, 0, button.height)

    MenuOnDemand {
        id: items
        owner: button
        component: CollectionMembershipItems {
            model: button.model
            record: button.record
        }
    }
}
