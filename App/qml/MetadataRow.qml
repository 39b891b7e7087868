import QtQuick
import Quorvane as Quorvane

// One label and value of the metadata card; the value can be selected and copied.
Item {
    id: row

    property string label
    property string value

    implicitHeight: Math.max(labelText.height, valueText.height)

    Text {
        id: labelText
        width: 160
        text: row.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 10
        color: Quorvane.Palette.muted
    }
    TextEdit {
        id: valueText
        objectName: "metadataValue"
        x: 160 + 24
        width: row.width - x
        text: row.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        selectByKeyboard: true
        wrapMode: TextEdit.Wrap
        persistentSelection: false
        selectionColor: Quorvane.Palette.selection
        font.family: Quorvane.Palette.monospacedFont
        font.pixelSize: 11
        color: Quorvane.Palette.text
    }
}
