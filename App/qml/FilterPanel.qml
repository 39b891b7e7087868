import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The filter popup's form over the editor: the pickers, the duration bounds, favourites and
// the capture-date rows. It keeps no state: every control shows one field of the model's
// filters and writes through the editor.
ColumnLayout {
    id: panel

    required property FilterEditor editor
    readonly property real labelWidth: Math.ceil(widest.advanceWidth) + 2

    objectName: "filterPanel"
    spacing: 18

    TextMetrics {
        id: widest
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 12
        text: "Duration, seconds"
    }

    component Caption: Text {
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 12
        color: Quorvane.Palette.text
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "Filter footage"
            font.family: Quorvane.Palette.serifFont
            font.pixelSize: 20
            color: Quorvane.Palette.text
        }
        Item { Layout.fillWidth: true }
        AbstractButton {
            objectName: "filterResetButton"
            text: "Reset"
            contentItem: Text {
                text: parent.text
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                color: Quorvane.Palette.accent
            }
            onClicked: panel.editor.reset()
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14

        Repeater {
            model: panel.editor.pickers
            delegate: RowLayout {
                required property var modelData
                spacing: 20
                Caption {
                    Layout.preferredWidth: panel.labelWidth
                    text: modelData.title
                }
                ComboBox {
                    objectName: "filterPicker" + modelData.title.replace(" ", "")
                    Layout.fillWidth: true
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 12
                    model: modelData.menuTexts
                    currentIndex: modelData.currentIndex
                    displayText: modelData.displayText
                    Accessible.name: modelData.title
                    onActivated: (index) => modelData.choose(index)
                }
            }
        }

        RowLayout {
            spacing: 20
            Caption {
                Layout.preferredWidth: panel.labelWidth
                text: "Duration, seconds"
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    objectName: "filterMinimumField"
                    Layout.fillWidth: true
                    font.pixelSize: 12
                    placeholderText: "Min"
                    text: panel.editor.minimumText
                    onEditingFinished: panel.editor.commitMinimum(text)
                }
                Caption { text: "–" }
                TextField {
                    objectName: "filterMaximumField"
                    Layout.fillWidth: true
                    font.pixelSize: 12
                    placeholderText: "Max"
                    text: panel.editor.maximumText
                    onEditingFinished: panel.editor.commitMaximum(text)
                }
            }
        }
    }

    CheckBox {
        objectName: "favoritesOnlyBox"
        text: "Favorites only"
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 12
        padding: 0
        checked: panel.editor.favoritesOnly
        onToggled: panel.editor.setFavoritesOnly(checked)
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Quorvane.Palette.line
    }

    ColumnLayout {
        spacing: 4
        Caption {
            text: "Capture date"
            font.weight: Font.Medium
        }
        Text {
            text: "Uses the file's modified date when no capture date was recorded."
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 10
            color: Quorvane.Palette.muted
        }
    }

    Repeater {
        model: [panel.editor.from, panel.editor.through]
        delegate: RowLayout {
            required property var modelData
            spacing: 0
            CheckBox {
                objectName: "dateRowBox" + modelData.title
                Layout.preferredWidth: 80
                text: modelData.title
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                padding: 0
                checked: modelData.checked
                onToggled: modelData.setChecked(checked)
            }
            DatePicker {
                objectName: "datePicker" + modelData.title
                enabled: modelData.checked
                title: modelData.title
                text: modelData.dateText
                year: modelData.year
                month: modelData.month
                day: modelData.day
                onPicked: (year, month, day) => modelData.choose(year, month, day)
            }
        }
    }

    Text {
        objectName: "durationMessage"
        visible: panel.editor.durationInverted
        text: "Minimum duration must be below maximum."
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 10
        color: Quorvane.Palette.accent
    }
}
