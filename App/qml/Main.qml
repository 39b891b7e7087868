import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// The one window: the library view under a menu bar, always dark, and the update sheet.
// Closing it quits.
ApplicationWindow {
    id: window

    required property AppModel model
    required property UpdateManager updates

    objectName: "mainWindow"
    title: qsTr("Quorvane")
    width: 1280
    height: 850 + menuBar.implicitHeight
    minimumWidth: 980
    minimumHeight: 640 + menuBar.implicitHeight
    visible: true
    color: Quorvane.Palette.background

    // Fusion's controls take their colours from the window's palette.
    palette.window: Quorvane.Palette.background
    palette.windowText: Quorvane.Palette.text
    palette.base: Quorvane.Palette.surface
    palette.alternateBase: Quorvane.Palette.raised
    palette.text: Quorvane.Palette.text
    palette.button: Quorvane.Palette.surface
    palette.buttonText: Quorvane.Palette.text
    palette.light: Quorvane.Palette.raised
    palette.midlight: Quorvane.Palette.raised
    palette.mid: Quorvane.Palette.line
    palette.highlight: Quorvane.Palette.accent
    palette.highlightedText: Quorvane.Palette.primaryInk
    palette.placeholderText: Quorvane.Palette.muted
    palette.toolTipBase: Quorvane.Palette.raised
    palette.toolTipText: Quorvane.Palette.text

    // Calls `method` on the focused text item when it has one.
    function editFocused(method) {
        const item = window.activeFocusItem
        if (item && typeof item[method] === "function")
            item[method]()
    }

    menuBar: MenuBar {
        objectName: "menuBar"

        Menu {
            title: qsTr("File")
            Action { objectName: "addFolderAction"; text: qsTr("Add Folder…"); shortcut: "Ctrl+O"; onTriggered: window.model.chooseFolder() }
            MenuSeparator {}
            Action { objectName: "quitAction"; text: qsTr("Quit"); shortcut: "Ctrl+Q"; onTriggered: Qt.quit() }
        }
        Menu {
            title: qsTr("Edit")
            Action { text: qsTr("Cut"); shortcut: StandardKey.Cut; onTriggered: window.editFocused("cut") }
            Action { text: qsTr("Copy"); shortcut: StandardKey.Copy; onTriggered: window.editFocused("copy") }
            Action { text: qsTr("Paste"); shortcut: StandardKey.Paste; onTriggered: window.editFocused("paste") }
            Action { text: qsTr("Select All"); shortcut: StandardKey.SelectAll; onTriggered: window.editFocused("selectAll") }
            MenuSeparator {}
            Action { objectName: "mcpServerAction"; text: qsTr("MCP Server…"); shortcut: "Ctrl+,"; onTriggered: window.model.showMCPSettings = true }
        }
        Menu {
            title: qsTr("Library")
            Action { objectName: "prepareAction"; text: qsTr("Prepare / Rescan"); shortcut: "Ctrl+R"; onTriggered: window.model.startIndexing(true) }
            Action { objectName: "prepareVisualAction"; text: qsTr("Prepare Visual Search"); onTriggered: window.model.prepareVisualSearch() }
            Action { objectName: "pauseAction"; text: qsTr("Pause Preparation"); shortcut: "Ctrl+P"; onTriggered: window.model.pause() }
            Action { objectName: "backAction"; text: qsTr("Back to Library"); shortcut: "Ctrl+["; onTriggered: window.model.closeClip() }
        }
        Menu {
            title: qsTr("Help")
            Action { objectName: "checkForUpdatesAction"; text: qsTr("Check for Updates…"); onTriggered: window.updates.check() }
        }
    }

    LibraryView {
        anchors.fill: parent
        model: window.model
        searchBar: Component { SearchControls { model: window.model } }
        grid: Component {
            ShelfView {
                model: window.model
                editorialSections: Component { ArchiveEditorialSections { model: window.model } }
            }
        }
        clipPage: Component { ClipPage { model: window.model } }
        discoverPage: Component { DiscoverView { model: window.model } }
        shotlistsPage: Component { ShotlistsView { model: window.model } }
    }

    FolderChooser { model: window.model }
    UpdateSettings { manager: window.updates }
}
