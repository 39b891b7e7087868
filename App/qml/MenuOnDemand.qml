import QtQuick
import QtQuick.Controls

// A menu made the first time it is opened rather than with its owner: menus are costly to
// create, and every card of a grid row carries several.
QtObject {
    id: onDemand

    // The menu's component; its one instance is a child of `owner`.
    required property Component component
    required property Item owner
    property Menu menu: null
    readonly property bool visible: menu !== null && menu.visible

    // The menu, made now if it was not yet.
    function instance() {
        if (onDemand.menu === null)
            onDemand.menu = onDemand.component.createObject(onDemand.owner)
        return onDemand.menu
    }
}
