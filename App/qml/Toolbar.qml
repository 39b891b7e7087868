import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The bar above the content: back from an open clip, the breadcrumb, the cover size and
// library options on the archive page, and "Add Folder".
Item {
    id: bar

    required property AppModel model
    required property WorkspaceState workspace
    readonly property ToolbarState toolbarState: ToolbarState { model: bar.model }

    objectName: "toolbar"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        spacing: 12

        Item {
            objectName: "backButton"
            visible: bar.toolbarState.showsBack
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Symbol { anchors.centerIn: parent; name: "arrow.left"; size: 16; color: Quorvane.Palette.text }
            MouseArea {
                id: back
                anchors.fill: parent
                hoverEnabled: true
                onClicked: bar.model.closeClip()
            }
            ToolTip.visible: back.containsMouse
            ToolTip.delay: 600
            ToolTip.text: qsTr("Back to collection (Ctrl+[)")
        }
        Text {
            objectName: "pageLabel"
            text: bar.toolbarState.pageLabel
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 10
            font.weight: Font.Medium
            font.letterSpacing: 1.5
            color: Quorvane.Palette.muted
        }
        Symbol { name: "chevron.right"; size: 8; opacity: 0.6 }
        Text {
            objectName: "locationTitle"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: bar.toolbarState.locationTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.text
        }

        RowLayout {
            objectName: "libraryControls"
            visible: bar.workspace.showsLibraryControls
            spacing: 12

            Symbol { name: "square.grid.2x2"; size: 11 }
            Slider {
                id: coverSize
                objectName: "coverSizeSlider"
                Layout.preferredWidth: 64
                from: 180
                to: 310
                live: true
                palette.highlight: Quorvane.Palette.accent
                onMoved: bar.model.cardSize = value
                // Dragging replaces the value, not this binding: it follows the model again.
                Binding on value { value: bar.model.cardSize }
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Adjust cover size")
            }
            Item {
                objectName: "optionsButton"
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                Symbol { anchors.centerIn: parent; name: "slider.horizontal.3"; size: 14; color: Quorvane.Palette.text }
                MouseArea {
                    id: optionsPointer
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: options.popup(0, parent.height)
                }
                ToolTip.visible: optionsPointer.containsMouse && !options.visible
                ToolTip.delay: 600
                ToolTip.text: qsTr("Library options")

                Menu {
                    id: options
                    objectName: "optionsMenu"
                    MenuItem {
                        objectName: "newestFirstItem"
                        text: qsTr("Newest first")
                        checkable: true
                        onToggled: bar.model.sortNewest = checked
                        Binding on checked { value: bar.model.sortNewest }
                    }
                    MenuItem {
                        objectName: "prepareItem"
                        text: qsTr("Prepare / Rescan")
                        onTriggered: bar.model.startIndexing(true)
                    }
                    MenuItem {
                        objectName: "retryItem"
                        text: qsTr("Retry failed clips")
                        enabled: bar.toolbarState.retryEnabled
                        onTriggered: bar.model.retry()
                    }
                }
            }
        }

        ArchiveButton {
            objectName: "addFolderButton"
            compact: true
            primary: true
            symbol: "plus"
            text: qsTr("Add Folder")
            enabled: bar.toolbarState.addFolderEnabled
            onClicked: bar.model.chooseFolder()
        }
    }
}
