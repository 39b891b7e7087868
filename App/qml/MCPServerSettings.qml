import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The agent-connection sheet: the local agent server's switch, port and auto-start, its
// endpoint and the client snippets to copy, and the connection guide. Everything shown is
// the model's; every action is one of its commands. Only the close button closes it.
WindowSheet {
    id: sheet

    required property AppModel model
    // The connection guide is shown.
    property bool showGuide: false
    readonly property bool busy: model.mcpBusy
    readonly property bool running: model.mcpRunning

    objectName: "mcpServerSettings"
    target: model
    flag: "showMCPSettings"
    closesOnEscape: false
    width: 650
    padding: 32
    onAboutToShow: showGuide = false

    // The settings record with one field changed, written back whole.
    function editSettings(field, value) {
        const settings = model.mcpSettings
        settings[field] = value
        model.mcpSettings = settings
    }

    LocaleInteger {
        id: port
        value: sheet.model.mcpSettings.port
        onEdited: (number) => sheet.editSettings("port", number)
    }

    component Caption: Label {
        textFormat: Text.PlainText
        font.family: Quorvane.Palette.systemFont
        font.pixelSize: 12
        color: Quorvane.Palette.text
    }
    // 4 px between lines.
    component Note: Caption {
        id: note
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 11
        lineHeightMode: Text.FixedHeight
        lineHeight: noteMetrics.height + 4
        color: Quorvane.Palette.muted
        FontMetrics {
            id: noteMetrics
            font: note.font
        }
    }
    // One cell of the two even columns, its button centred.
    component CopyCell: Item {
        id: cell
        property alias text: cellButton.text
        property string toolTip: ""
        signal clicked()
        Layout.fillWidth: true
        Layout.preferredWidth: 10
        implicitHeight: cellButton.implicitHeight
        ArchiveButton {
            id: cellButton
            anchors.centerIn: parent
            ToolTip.text: cell.toolTip
            ToolTip.visible: hovered && cell.toolTip.length > 0
            onClicked: cell.clicked()
        }
    }

    contentItem: ColumnLayout {
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 7
                Label {
                    text: qsTr("Agent connections")
                    font.family: Quorvane.Palette.serifFont
                    font.pixelSize: 28
                    color: Quorvane.Palette.text
                }
                Caption {
                    text: qsTr("Let Codex, Claude, Hermes, and other MCP clients browse this library.")
                    color: Quorvane.Palette.muted
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "closeAgentConnections"
                Layout.alignment: Qt.AlignTop
                padding: 8
                flat: true
                Accessible.name: qsTr("Close agent connections")
                contentItem: Symbol { name: "xmark"; size: 13; color: Quorvane.Palette.text }
                background: Item {}
                onClicked: sheet.model.showMCPSettings = false
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Switch {
                id: serverSwitch
                objectName: "mcpServerSwitch"
                text: qsTr("Enable MCP server")
                // The switch shows the model's state and never flips itself.
                checkable: false
                checked: sheet.running
                enabled: !sheet.busy
                onClicked: sheet.running ? sheet.model.stopMCP() : sheet.model.startMCP()
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "mcpStatusDot"
                width: 7
                height: 7
                radius: 3.5
                color: sheet.running ? Quorvane.Palette.accent : Quorvane.Palette.muted
            }
            Caption {
                objectName: "mcpStatus"
                font.pixelSize: 11
                text: sheet.busy ? (sheet.running ? qsTr("Stopping…") : qsTr("Starting…"))
                                 : (sheet.running ? qsTr("Running") : qsTr("Stopped"))
            }
        }

        CheckBox {
            objectName: "mcpAutoStart"
            text: qsTr("Start automatically when Quorvane opens")
            font.family: Quorvane.Palette.systemFont
            font.pixelSize: 12
            Binding on checked { value: sheet.model.mcpSettings.autoStart }
            onToggled: {
                sheet.editSettings("autoStart", checked)
                sheet.model.saveMCPSettings()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Caption {
                Layout.preferredWidth: 90
                text: qsTr("Port")
            }
            TextField {
                id: portField
                objectName: "mcpPortField"
                Layout.preferredWidth: 90
                Accessible.name: qsTr("Port")
                enabled: !sheet.running && !sheet.busy
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                // Typing replaces the shown value, not the binding.
                Binding on text { value: port.text }

                // Shows the number taken, or the kept one when the text was not a number.
                function takePort() {
                    port.commit(text)
                    text = port.text
                }
                // Return is followed by editingFinished: the second commit changes nothing.
                onAccepted: {
                    takePort()
                    sheet.model.saveMCPSettings()
                }
                onEditingFinished: takePort()
            }
            Caption {
                text: qsTr("1024–65535 · change while stopped")
                font.pixelSize: 10
                color: Quorvane.Palette.muted
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Caption {
                Layout.preferredWidth: 90
                text: qsTr("Server URL")
            }
            TextEdit {
                objectName: "mcpServerURL"
                text: sheet.model.mcpSettings.url
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font.family: Quorvane.Palette.monospacedFont
                font.pixelSize: 12
                color: Quorvane.Palette.agents
                selectionColor: Quorvane.Palette.selection
            }
            Item { Layout.fillWidth: true }
            ArchiveButton {
                objectName: "copyServerURL"
                compact: true
                text: qsTr("Copy")
                onClicked: sheet.model.copyText(sheet.model.mcpSettings.url)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Quorvane.Palette.line
        }

        Note {
            text: qsTr("No app access token is required. Keep Quorvane open with the server enabled. For remote agents, forward this local endpoint through your own protected tunnel.")
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 12
            CopyCell {
                objectName: "copyCodexConfig"
                text: qsTr("Copy Codex config")
                onClicked: sheet.model.copyText(sheet.model.mcpSettings.codexConfiguration())
            }
            CopyCell {
                objectName: "copyClaudeConfig"
                text: qsTr("Copy Claude config")
                toolTip: qsTr("Claude Desktop: bundled native stdio bridge")
                onClicked: sheet.model.copyDesktopConfiguration()
            }
            CopyCell {
                objectName: "copyClaudeCodeConfig"
                text: qsTr("Copy Claude Code config")
                onClicked: sheet.model.copyText(sheet.model.mcpSettings.claudeConfiguration())
            }
            CopyCell {
                objectName: "copyHermesConfig"
                text: qsTr("Copy Hermes config")
                onClicked: sheet.model.copyText(sheet.model.mcpSettings.hermesConfiguration())
            }
        }

        Note {
            text: qsTr("Claude Desktop uses the bundled bridge. Claude Code, Codex, and Hermes can connect directly over HTTP. Merge the copied entry with your existing configuration, then restart or reload the client's connections.")
        }

        ArchiveButton {
            objectName: "openConnectionGuide"
            compact: true
            text: qsTr("Connection guide")
            onClicked: sheet.showGuide = true
        }

        Caption {
            objectName: "mcpError"
            Layout.fillWidth: true
            visible: sheet.model.mcpError !== undefined
            text: sheet.model.mcpError === undefined ? "" : sheet.model.mcpError
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Quorvane.Palette.accent
        }

        Caption {
            text: qsTr("13 tools · search and inspect footage · save shotlists · refresh your library")
            font.pixelSize: 10
            color: Quorvane.Palette.muted
        }
    }

    AgentConnectionGuide {
        z: 1
        model: sheet.model
        target: sheet
        flag: "showGuide"
    }
}
