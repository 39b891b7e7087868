import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The first-run panel: what the application does and the two ways to connect footage.
Item {
    id: panel

    required property AppModel model

    objectName: "onboarding"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 80)
        spacing: 24

        ArchiveMark { size: 68 }

        ColumnLayout {
            spacing: 16
            Label {
                objectName: "onboardingHeadline"
                text: qsTr("Everything you've shot.\nA place to find it.")
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 44
                font.letterSpacing: -1
                color: Quorvane.Palette.text
            }
            Label {
                text: qsTr("Turn a footage folder into a visual library.\nBrowse the moments inside every clip, then press play.")
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 15
                lineHeightMode: Text.FixedHeight
                lineHeight: 15 * 1.2 + 6
                color: Quorvane.Palette.muted
            }
        }
        ArchiveButton {
            objectName: "onboardingConnectNAS"
            text: qsTr("Connect NAS…")
            onClicked: panel.model.connectNAS()
        }
        ArchiveButton {
            objectName: "onboardingChooseFolder"
            Layout.topMargin: 8
            primary: true
            text: qsTr("Choose Folder or Drive")
            onClicked: panel.model.chooseFolder()
        }
        RowLayout {
            Layout.topMargin: 8
            spacing: 22
            Repeater {
                model: [
                    { symbol: "checkmark.shield", text: qsTr("Originals stay in place") },
                    { symbol: "internaldrive", text: qsTr("Works locally") }
                ]
                RowLayout {
                    required property var modelData
                    spacing: 6
                    Symbol { name: modelData.symbol; size: 11 }
                    Label {
                        text: modelData.text
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 11
                        color: Quorvane.Palette.muted
                    }
                }
            }
        }
        Label {
            text: qsTr("You can also drop a folder anywhere in this window.")
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 11
            color: Quorvane.Palette.muted
            opacity: 0.7
        }
    }
}
