import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The Discover page: the header with its refresh and restore actions, the category picker,
// then by the model's discovery state the loading row, the error row, the empty state and
// one card per idea of the chosen category, each followed by its rule. Showing the page
// loads nothing (navigation does); a finished visual-search preparation loads the ideas
// again, and the page's going ends any hover preview its tiles started.
ScrollView {
    id: page

    required property AppModel model
    readonly property bool noIdeas: model.filteredDiscoveries.length === 0
    readonly property bool noIndexedFrames: model.indexedVisualFrames === 0
    // preparingVisual as last seen: only its change from true to false loads.
    property bool wasPreparing: false

    objectName: "discoverView"
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    Component.onCompleted: wasPreparing = model.preparingVisual
    Component.onDestruction: model.stopHoverPreview(null)

    Connections {
        target: page.model
        function onPreparingVisualChanged() {
            const preparing = page.model.preparingVisual
            if (page.wasPreparing && !preparing)
                page.model.loadDiscoveries()
            page.wasPreparing = preparing
        }
    }

    component Label13: Text {
        textFormat: Text.PlainText
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 13
    }

    Item {
        objectName: "discoverContent"
        width: page.availableWidth
        implicitHeight: column.implicitHeight + 64

        Rectangle {
            anchors.fill: parent
            color: Quorvane.Palette.background
        }

        ColumnLayout {
            id: column
            x: 32
            y: 32
            width: parent.width - 64
            spacing: 28

            RowLayout {
                Layout.fillWidth: true

                Column {
                    spacing: 10
                    Text {
                        text: "Discover"
                        textFormat: Text.PlainText
                        font.family: Quorvane.Palette.serifFont
                        font.pixelSize: 38
                        font.letterSpacing: -0.8
                        color: Quorvane.Palette.text
                    }
                    Label13 {
                        text: "New ways to see your footage."
                        color: Quorvane.Palette.discovery
                    }
                }
                Item { Layout.fillWidth: true }
                ArchiveButton {
                    objectName: "refreshIdeasButton"
                    compact: true
                    text: "Refresh ideas"
                    enabled: !page.model.discovering
                    onClicked: page.model.loadDiscoveries()
                }
                AbstractButton {
                    id: more
                    objectName: "discoverMenuButton"
                    padding: 4
                    Accessible.name: "More"
                    background: null
                    contentItem: Symbol {
                        name: "ellipsis"
                        size: 15
                        color: Quorvane.Palette.text
                    }
                    onClicked: menu.popup(more, 0, more.height)

                    Menu {
                        id: menu
                        objectName: "discoverMenu"
                        MenuItem {
                            objectName: "restoreIdeasItem"
                            text: "Restore dismissed ideas"
                            onTriggered: page.model.restoreIdeas()
                        }
                    }
                }
            }

            Rectangle {
                objectName: "discoverCategory"
                Layout.fillWidth: true
                Layout.maximumWidth: 440
                implicitHeight: segments.implicitHeight + 4
                radius: 6
                color: Quorvane.Palette.surface
                border.width: 1
                border.color: Quorvane.Palette.line
                Accessible.role: Accessible.PageTabList
                Accessible.name: "Discover category"

                ButtonGroup { id: categories }
                RowLayout {
                    id: segments
                    anchors.fill: parent
                    anchors.margins: 2
                    spacing: 2
                    Repeater {
                        model: ["All", "Places", "Moments", "Visual themes"]
                        AbstractButton {
                            id: segment
                            required property string modelData
                            objectName: "category " + modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            padding: 5
                            text: modelData
                            checkable: true
                            checked: page.model.discoveryCategory === modelData
                            ButtonGroup.group: categories
                            onClicked: page.model.discoveryCategory = modelData
                            background: Rectangle {
                                radius: 5
                                color: segment.checked ? Quorvane.Palette.raised : "transparent"
                            }
                            contentItem: Text {
                                text: segment.text
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                font.family: Quorvane.Palette.systemFont
                                font.pixelSize: 12
                                font.weight: segment.checked ? Font.Medium : Font.Normal
                                color: Quorvane.Palette.text
                            }
                        }
                    }
                }
            }

            RowLayout {
                objectName: "loadingRow"
                visible: page.model.discovering
                Layout.topMargin: 40
                Layout.bottomMargin: 40
                spacing: 8
                BusyIndicator {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    running: parent.visible
                }
                Label13 {
                    text: "Looking through your library…"
                    color: Quorvane.Palette.text
                }
            }

            Text {
                objectName: "discoveryErrorRow"
                Layout.fillWidth: true
                visible: page.model.discoveryError !== undefined && page.model.discoveryError !== null
                text: visible ? page.model.discoveryError : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                color: Quorvane.Palette.accent
            }

            ColumnLayout {
                objectName: "discoverEmptyState"
                visible: !page.model.discovering && page.noIdeas
                Layout.fillWidth: true
                Layout.topMargin: 50
                Layout.bottomMargin: 50
                spacing: 16

                Text {
                    text: "Potential stories\nhiding in your archive."
                    textFormat: Text.PlainText
                    font.family: Quorvane.Palette.serifFont
                    font.pixelSize: 27
                    color: Quorvane.Palette.text
                }
                Label13 {
                    objectName: "discoverEmptyMessage"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 470
                    text: page.noIndexedFrames
                          ? "Prepare visual search to find related moments among your cached frames."
                          : "No ideas in this view yet. Try another category, restore dismissed ideas, or add more footage."
                    wrapMode: Text.Wrap
                    // 13-pt lines with 5 points between them.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 20
                    color: Quorvane.Palette.muted
                }
                ArchiveButton {
                    objectName: "prepareVisualButton"
                    visible: page.noIndexedFrames
                    primary: true
                    text: page.model.preparingVisual ? "Preparing visual search…" : "Prepare visual search"
                    enabled: !page.model.preparingVisual
                    onClicked: page.model.prepareVisualSearch()
                }
            }

            Repeater {
                model: page.model.filteredDiscoveries
                Column {
                    id: ideaRow
                    required property var modelData
                    required property int index

                    Layout.fillWidth: true
                    spacing: 28

                    DiscoveryComposition {
                        width: parent.width
                        model: page.model
                        idea: ideaRow.modelData
                        layout: ideaRow.index % 3
                    }
                    Item {
                        width: parent.width
                        height: 17
                        Rectangle {
                            objectName: "ideaRule"
                            y: 8
                            width: parent.width
                            height: 1
                            color: Quorvane.Palette.line
                        }
                    }
                }
            }
        }
    }
}
