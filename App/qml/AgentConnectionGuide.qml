import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The connection guide, read again each time it opens and shown as plain text (its
// Markdown is not rendered).
WindowSheet {
    id: guide

    required property AppModel model
    property string text: ""

    objectName: "agentConnectionGuide"
    width: 780
    height: 620
    padding: 28
    onAboutToShow: text = model.connectionGuide()

    contentItem: ColumnLayout {
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            Label {
                text: qsTr("Agent connection guide")
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 26
                color: Quorvane.Palette.text
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "guideDone"
                text: qsTr("Done")
                onClicked: guide.close()
            }
        }

        ScrollView {
            id: area
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            TextEdit {
                objectName: "guideText"
                width: area.availableWidth
                text: guide.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 12
                color: Quorvane.Palette.text
                selectionColor: Quorvane.Palette.selection
                selectedTextColor: Quorvane.Palette.text
            }
        }
    }
}
