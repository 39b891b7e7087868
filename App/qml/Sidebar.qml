import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The left column: brand, pages, "Needs attention", collections, sources with their folders
// (one list view: thousands of folders are possible), agent connections, the preparation
// status and the storage line.
Rectangle {
    id: sidebar

    required property AppModel model

    objectName: "sidebar"
    color: Quorvane.Palette.sidebar

    SidebarModel {
        id: rows
        objectName: "sidebarModel"
        model: sidebar.model
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 53
            Layout.bottomMargin: 38
            spacing: 10
            ArchiveMark { size: 30 }
            Text {
                text: "QUORVANE"
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.letterSpacing: 2.2
                color: Quorvane.Palette.text
            }
        }

        SidebarRow {
            Layout.fillWidth: true
            title: qsTr("Archive")
            icon: "square.grid.2x2"
            count: rows.archiveCount
            selected: rows.archiveSelected
            onClicked: sidebar.model.navigate(LibraryPage.Archive)
        }
        SidebarRow {
            Layout.fillWidth: true
            title: qsTr("Discover")
            icon: "viewfinder"
            count: rows.discoverCount
            selected: rows.discoverSelected
            feature: "discovery"
            onClicked: sidebar.model.navigate(LibraryPage.Discover)
        }
        SidebarRow {
            Layout.fillWidth: true
            title: qsTr("Shotlists")
            icon: "rectangle.stack"
            count: rows.shotlistsCount
            selected: rows.shotlistsSelected
            feature: "shotlists"
            onClicked: sidebar.model.navigate(LibraryPage.Shotlists)
        }
        SidebarRow {
            Layout.fillWidth: true
            visible: rows.attentionCount > 0
            title: qsTr("Needs attention")
            icon: "exclamationmark.circle"
            count: rows.attentionCount
            selected: rows.attentionSelected
            onClicked: sidebar.model.selectLibrary(undefined, undefined, true)
        }
        SectionHeader {
            Layout.fillWidth: true
            title: "COLLECTIONS"
            tooltip: qsTr("New collection")
            onPlusClicked: sidebar.model.editCollection(undefined, undefined)
        }

        ListView {
            id: list
            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: rows
            ScrollBar.vertical: ScrollBar {}

            delegate: Loader {
                id: entry

                required property int index
                required property int kind
                required property string title
                required property string icon
                required property real count
                required property bool selected
                required property string feature
                required property int indent
                required property string tooltip
                required property bool offersFileManager

                width: ListView.view.width
                sourceComponent: kind === SidebarModel.Folder ? folder
                                 : kind === SidebarModel.SourcesHeader ? sources : row

                Component {
                    id: row
                    SidebarRow {
                        title: entry.title
                        icon: entry.icon
                        count: entry.count
                        selected: entry.selected
                        feature: entry.feature
                        tooltip: entry.tooltip
                        onClicked: rows.activate(entry.index)
                        onContextRequested: (x, y) => {
                            if (entry.kind === SidebarModel.Source)
                                sourceMenu.show(entry.index, entry.offersFileManager)
                            else if (entry.kind === SidebarModel.Collection)
                                collectionMenu.show(entry.index)
                        }
                    }
                }
                Component {
                    id: folder
                    FolderRow {
                        title: entry.title
                        selected: entry.selected
                        indent: entry.indent
                        tooltip: entry.tooltip
                        onClicked: rows.activate(entry.index)
                    }
                }
                Component {
                    id: sources
                    SectionHeader {
                        title: "SOURCES"
                        tooltip: qsTr("Add source folder")
                        plusSize: 13
                        topPadding: 26
                        bottomPadding: 10
                        onPlusClicked: sidebar.model.chooseFolder()
                    }
                }
            }
        }

        Item { Layout.preferredHeight: 12 }

        Item {
            objectName: "agentConnections"
            Layout.fillWidth: true
            implicitHeight: agents.implicitHeight + 16
            RowLayout {
                id: agents
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 23
                anchors.rightMargin: 23
                spacing: 6
                Symbol { name: "server.rack"; size: 11; color: Quorvane.Palette.agents }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Agent connections")
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 11
                    color: Quorvane.Palette.agents
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: sidebar.model.showMCPSettings = true
            }
        }

        PreparationStatusBlock {
            Layout.fillWidth: true
            Layout.margins: 16
            visible: rows.showsStatus
            model: sidebar.model
        }

        RowLayout {
            Layout.leftMargin: 23
            Layout.rightMargin: 23
            Layout.bottomMargin: 22
            spacing: 7
            Symbol { name: "internaldrive"; size: 10 }
            Text {
                text: qsTr("Stored on this computer")
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
        }
    }

    Menu {
        id: collectionMenu
        objectName: "collectionMenu"

        property int row: -1

        function show(index) {
            row = index
            popup()
        }

        MenuItem { objectName: "renameCollectionItem"; text: qsTr("Rename collection"); onTriggered: rows.renameCollection(collectionMenu.row) }
        MenuItem { objectName: "removeCollectionItem"; text: qsTr("Remove collection"); onTriggered: rows.removeCollection(collectionMenu.row) }
    }

    Menu {
        id: sourceMenu
        objectName: "sourceMenu"

        property int row: -1
        property bool offersFileManager: false

        function show(index, fileManager) {
            row = index
            offersFileManager = fileManager
            popup()
        }

        MenuItem { objectName: "reconnectItem"; text: qsTr("Reconnect"); onTriggered: rows.reconnect(sourceMenu.row) }
        MenuItem { objectName: "locateItem"; text: qsTr("Locate source…"); onTriggered: rows.locate(sourceMenu.row) }
        MenuItem {
            objectName: "fileManagerItem"
            text: qsTr("Connect in File Manager")
            visible: sourceMenu.offersFileManager
            height: visible ? implicitHeight : 0
            onTriggered: rows.connectInFileManager(sourceMenu.row)
        }
    }
}
