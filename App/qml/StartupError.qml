import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shown when the application cannot start; closing it ends the application.
ApplicationWindow {
    id: window
    required property string text

    width: 480
    height: 160
    visible: true
    title: "Quorvane"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: window.text
        }
        Item { Layout.fillHeight: true }
        Button {
            Layout.alignment: Qt.AlignRight
            text: "OK"
            onClicked: window.close()
        }
    }
}
