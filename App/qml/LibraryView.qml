import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The window's content: the sidebar, a rule, and the main column (toolbar, search bar, rule,
// content), with the window's sheets and its notice. Views of later features fill the slots
// below; an empty slot shows the background.
Item {
    id: view

    required property AppModel model

    // The search bar under the toolbar, shown with the library controls.
    property Component searchBar: null
    // The content cases filled by other views; each is created over `view.model`.
    property Component clipPage: null
    property Component shotlistsPage: null
    property Component discoverPage: null
    property Component grid: null

    readonly property WorkspaceState workspace: WorkspaceState { model: view.model }

    objectName: "libraryView"

    Rectangle {
        anchors.fill: parent
        color: Quorvane.Palette.background
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            Layout.preferredWidth: 220
            Layout.minimumWidth: 220
            Layout.maximumWidth: 220
            Layout.fillHeight: true
            model: view.model
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Quorvane.Palette.line
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Toolbar {
                Layout.fillWidth: true
                Layout.preferredHeight: 66
                model: view.model
                workspace: view.workspace
            }
            Loader {
                objectName: "searchBarSlot"
                Layout.fillWidth: true
                active: view.workspace.showsLibraryControls && view.searchBar !== null
                visible: active
                sourceComponent: view.searchBar
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Quorvane.Palette.line
            }
            Loader {
                id: content
                objectName: "content"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: {
                    switch (view.workspace.content) {
                    case WorkspaceState.ClipPage: return view.clipPage
                    case WorkspaceState.Shotlists: return view.shotlistsPage
                    case WorkspaceState.Discover: return view.discoverPage
                    case WorkspaceState.Onboarding: return onboarding
                    default: return view.grid
                    }
                }
            }
        }
    }

    Component {
        id: onboarding
        Onboarding { model: view.model }
    }

    FolderDropArea {
        anchors.fill: parent
        model: view.model
    }
    NetworkShareSheet { model: view.model }
    MCPServerSettings { model: view.model }
    CollectionEditor { model: view.model }
    SequencePreview { model: view.model }
    NoticeAlert { model: view.model }
}
