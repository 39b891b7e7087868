import QtQuick
import QtQuick.Templates as T
import Quorvane as Quorvane

// The one button style of the window: default, compact, primary or compact primary, with an
// optional leading symbol. Pressing dims only a primary fill; a disabled button keeps its
// colours and is drawn at 0.45 as a whole. No press animation.
T.Button {
    id: button

    property bool compact: false
    property bool primary: false
    // A symbol name drawn before the label, or "".
    property string symbol: ""

    readonly property color labelColour: primary ? Quorvane.Palette.primaryInk : Quorvane.Palette.text

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: compact ? 12 : 20
    rightPadding: leftPadding
    topPadding: compact ? 7 : 12
    bottomPadding: topPadding
    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.TabFocus

    font.family: Quorvane.Palette.systemFont
    font.pixelSize: compact ? 11 : 13
    font.weight: Font.Medium

    contentItem: Row {
        spacing: 6
        Image {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: button.font.pixelSize
            height: width
            sourceSize: Qt.size(width, height)
            source: visible ? Quorvane.Palette.symbol(button.symbol, button.labelColour) : ""
        }
        Text {
            objectName: "archiveButtonLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.labelColour
            textFormat: Text.PlainText
        }
    }

    background: Rectangle {
        objectName: "archiveButtonFill"
        radius: 5
        color: button.primary
               ? (button.down ? Qt.rgba(Quorvane.Palette.accent.r, Quorvane.Palette.accent.g, Quorvane.Palette.accent.b, 0.8)
                              : Quorvane.Palette.accent)
               : (button.down ? Quorvane.Palette.raised : Quorvane.Palette.surface)
        border.width: button.primary ? 0 : 1
        border.color: button.primary ? "transparent" : Quorvane.Palette.line
    }
}
