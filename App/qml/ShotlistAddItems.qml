import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// The items of a clip's shotlist menu, rebuilt from the model whenever the menu opens: one
// per shotlist, appending the clip's moment (at `frame`, when given) as its last shot, then
// "New shotlist with this moment". Opened by ShotlistAddMenu, or nested as a submenu.
Menu {
    id: menu

    required property AppModel model
    required property var record
    // The still the new shot starts at, or undefined.
    property var frame: undefined
    // The shotlists as the menu opened.
    property var entries: []

    objectName: "shotlistAddItems"

    onAboutToShow: entries = menu.model.shotlists

    Instantiator {
        model: menu.entries
        delegate: ListedMenuItem {
            required property var modelData
            objectName: "shotlistItem"
            label: modelData.title
            onTriggered: menu.model.addToShotlist(menu.record, modelData.id, menu.frame, undefined, undefined)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
    MenuSeparator {}
    ListedMenuItem {
        objectName: "newShotlistItem"
        label: qsTr("New shotlist with this moment")
        onTriggered: menu.model.newShotlist(menu.record, menu.frame)
    }
}
