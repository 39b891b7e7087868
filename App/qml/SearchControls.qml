import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The archive's search bar: the field, the mode control and the filters button with its
// popup, then in visual mode the preparation row and bar, then the last search's error.
// Created with the window's search-bar slot, so the popup and Ctrl+F live only as long as
// the bar is shown.
Rectangle {
    id: bar

    required property AppModel model

    objectName: "searchControls"
    implicitHeight: column.implicitHeight + 32
    color: Quorvane.Palette.background

    VisualStatus {
        id: status
        model: bar.model
    }
    FilterEditor {
        id: filterEditor
        objectName: "filterEditor"
        model: bar.model
    }

    Shortcut {
        sequences: [StandardKey.Find]
        onActivated: field.forceActiveFocus(Qt.ShortcutFocusReason)
    }

    ColumnLayout {
        id: column
        x: 28
        y: 16
        width: parent.width - 56
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: fieldRow.implicitHeight + 22
                radius: 6
                color: Quorvane.Palette.surface

                RowLayout {
                    id: fieldRow
                    anchors.fill: parent
                    anchors.margins: 11
                    spacing: 10

                    Symbol { name: "magnifyingglass"; size: 14 }
                    TextField {
                        id: field
                        objectName: "searchField"
                        Layout.fillWidth: true
                        padding: 0
                        background: null
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 13
                        color: Quorvane.Palette.text
                        placeholderText: status.visualMode ? "Describe a scene, subject, or shot…"
                                                           : "Search filenames, folders, camera metadata…"
                        placeholderTextColor: Quorvane.Palette.muted
                        text: bar.model.searchQuery
                        Accessible.name: "Search footage"
                        onTextEdited: bar.model.searchQuery = text
                    }
                    BusyIndicator {
                        objectName: "searchSpinner"
                        visible: bar.model.searching
                        running: visible
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        padding: 0
                    }
                    Item {
                        objectName: "clearSearchButton"
                        visible: bar.model.searchQuery.length > 0
                        Layout.preferredWidth: 14
                        Layout.preferredHeight: 14
                        Symbol { anchors.centerIn: parent; name: "xmark.circle.fill"; size: 14 }
                        MouseArea {
                            id: clearPointer
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: bar.model.searchQuery = ""
                        }
                        ToolTip.visible: clearPointer.containsMouse
                        ToolTip.delay: 600
                        ToolTip.text: "Clear search"
                    }
                }
            }

            Rectangle {
                objectName: "searchModeControl"
                Layout.preferredWidth: 180
                implicitHeight: 30
                radius: 5
                color: Quorvane.Palette.surface
                border.width: 1
                border.color: Quorvane.Palette.line
                Accessible.role: Accessible.PageTabList
                Accessible.name: "Search mode"

                Row {
                    anchors.fill: parent
                    anchors.margins: 2
                    Repeater {
                        model: [{ title: "Metadata", value: "metadata" }, { title: "Visual", value: "visual" }]
                        delegate: AbstractButton {
                            required property var modelData
                            readonly property bool selected: (modelData.value === "visual") === status.visualMode
                            objectName: "searchMode" + modelData.title
                            width: parent.width / 2
                            height: parent.height
                            text: modelData.title
                            Accessible.role: Accessible.PageTab
                            Accessible.checked: selected
                            onClicked: bar.model.searchMode = modelData.value
                            background: Rectangle {
                                radius: 4
                                color: parent.selected ? Quorvane.Palette.raised : "transparent"
                            }
                            contentItem: Text {
                                text: parent.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.family: Quorvane.Palette.systemFont
                                font.pixelSize: 12
                                color: parent.selected ? Quorvane.Palette.text : Quorvane.Palette.muted
                            }
                        }
                    }
                }
            }

            ArchiveButton {
                id: filtersButton
                objectName: "filtersButton"
                compact: true
                symbol: "line.3.horizontal.decrease"
                text: filterEditor.buttonTitle
                onClicked: filters.visible ? filters.close() : filters.open()

                Popup {
                    id: filters
                    objectName: "filterPopup"
                    // Under the button, its right edge on the button's; Qt draws no arrow.
                    x: filtersButton.width - width
                    y: filtersButton.height + 6
                    width: 390
                    padding: 24
                    margins: 8
                    focus: true
                    // A press on the button is inside the popup's parent: the button's own
                    // click closes it, and the press cannot reopen it.
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                    background: Rectangle {
                        radius: 8
                        color: Quorvane.Palette.raised
                        border.width: 1
                        border.color: Quorvane.Palette.line
                    }
                    contentItem: FilterPanel { editor: filterEditor }
                }
            }
        }

        RowLayout {
            objectName: "visualStatusRow"
            visible: status.visualMode
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "visualStatusText"
                Layout.fillWidth: true
                text: status.text
                elide: Text.ElideRight
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
            ArchiveButton {
                objectName: "visualStatusButton"
                compact: true
                text: status.buttonTitle
                onClicked: status.act()
            }
        }

        ProgressBar {
            objectName: "visualProgressBar"
            visible: status.showsProgress
            Layout.fillWidth: true
            from: 0
            to: status.progressTotal
            value: status.progressValue
            palette.highlight: Quorvane.Palette.accent
        }

        Text {
            objectName: "searchErrorText"
            visible: bar.model.searchError !== undefined
            Layout.fillWidth: true
            text: visible ? bar.model.searchError : ""
            wrapMode: Text.Wrap
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.accent
        }
    }
}
