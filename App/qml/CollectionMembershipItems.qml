import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// The items of a clip's collection menu, rebuilt from the model whenever the menu opens: one
// per collection, checked when the clip is a member, toggling the membership; the hint while
// there is no collection; "New collection…", which opens the editor for a collection that
// will hold the clip. Opened by CollectionMembershipMenu, or nested as a submenu.
Menu {
    id: menu

    required property AppModel model
    required property var record
    // The collections as the menu opened, each with whether the clip is a member.
    property var entries: []

    objectName: "collectionMembershipItems"

    onAboutToShow: {
        const held = menu.model.collectionMemberships[menu.record.id] || []
        entries = menu.model.collections.map(collection => ({ collection: collection, member: held.indexOf(collection.id) >= 0 }))
    }

    // With no collection, the one entry is the hint.
    Instantiator {
        model: menu.entries.length > 0 ? menu.entries : [{ hint: true }]
        delegate: ListedMenuItem {
            required property var modelData
            objectName: modelData.hint ? "collectionHint" : "collectionItem"
            enabled: !modelData.hint
            label: modelData.hint ? qsTr("Create a collection in the sidebar first.") : modelData.collection.name
            symbol: modelData.hint ? "" : modelData.member ? "checkmark" : "square.stack"
            onTriggered: menu.model.toggleMembership(menu.record, modelData.collection)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
    MenuSeparator {}
    ListedMenuItem {
        objectName: "newCollectionItem"
        label: qsTr("New collection…")
        onTriggered: menu.model.editCollection(undefined, menu.record)
    }
}
