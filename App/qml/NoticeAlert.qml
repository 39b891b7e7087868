import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// "Library notice": shown whenever the model's message is set (the same text set again
// shows it again), above any open sheet. However it is dismissed, the message becomes none.
Dialog {
    id: alert

    required property AppModel model

    objectName: "noticeAlert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 420, 420)
    z: 100
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    title: qsTr("Library notice")
    padding: 20

    background: Rectangle {
        color: Quorvane.Palette.raised
        radius: 10
        border.width: 1
        border.color: Quorvane.Palette.line
    }

    header: Label {
        text: alert.title
        padding: 20
        bottomPadding: 0
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Quorvane.Palette.text
    }

    Label {
        objectName: "noticeText"
        width: alert.availableWidth
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Quorvane.Palette.text
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 12
        text: alert.model.message !== undefined ? alert.model.message : ""
    }

    footer: DialogButtonBox {
        background: null
        padding: 16
        Button {
            objectName: "noticeOK"
            text: qsTr("OK")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    Connections {
        target: alert.model
        function onMessageChanged() {
            if (alert.model.message !== undefined)
                alert.open()
            else
                alert.close()
        }
    }

    Component.onCompleted: if (model.message !== undefined) open()
    onClosed: if (model.message !== undefined) model.message = undefined
}
