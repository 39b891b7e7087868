import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The Shotlists page: the overview of every shotlist (cards, then the paper tile that starts a
// new one), or, while a shotlist is open, only its editor. The editor is made afresh for each
// shotlist opened, so it always starts from the stored details.
Item {
    id: page

    required property AppModel model

    readonly property string openID: page.model.selectedShotlist ? page.model.selectedShotlist.id : ""

    objectName: "shotlistsView"

    // The editor's shotlist is set only between the old editor's end and the new one's start.
    function showEditor() {
        editor.active = false
        editor.shotlistID = page.openID
        editor.active = page.openID.length > 0
    }
    onOpenIDChanged: showEditor()
    Component.onCompleted: showEditor()

    Loader {
        id: editor
        objectName: "shotlistEditorSlot"
        property string shotlistID: ""
        anchors.fill: parent
        active: false
        sourceComponent: ShotlistDetail {
            model: page.model
            shotlistID: editor.shotlistID
        }
    }

    GridView {
        id: grid
        objectName: "shotlistGrid"
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 8
        visible: !editor.active
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        readonly property int columns: Math.max(1, Math.floor((width - 24 + 24) / (290 + 24)))
        cellWidth: Math.floor((width - 24) / columns)
        cellHeight: 228 + 32
        // The cards, then the paper tile; none while the editor shows, so that hidden cards do
        // not follow every change of the open shotlist.
        model: editor.active ? 0 : page.model.shotlists.length + 1

        header: ColumnLayout {
            width: grid.width - 24
            spacing: 30

            Item { Layout.preferredHeight: 2 }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 10
                    Text {
                        text: qsTr("Shotlists")
                        font.family: Quorvane.Palette.serifFont
                        font.pixelSize: 38
                        font.letterSpacing: -0.8
                        color: Quorvane.Palette.text
                    }
                    Text {
                        text: qsTr("Turn your footage into stories.")
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 13
                        color: Quorvane.Palette.muted
                    }
                }
                Item { Layout.fillWidth: true }
                ArchiveButton {
                    objectName: "newShotlistButton"
                    text: qsTr("New shotlist")
                    primary: true
                    onClicked: page.model.newShotlist()
                }
            }
            Text {
                text: qsTr("My shotlists")
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Quorvane.Palette.text
            }
            Item { Layout.preferredHeight: 0 }
        }

        delegate: Item {
            id: cell
            required property int index
            readonly property var list: index < page.model.shotlists.length ? page.model.shotlists[index] : null

            width: grid.cellWidth
            height: grid.cellHeight

            Loader {
                width: grid.cellWidth - 24
                sourceComponent: cell.list ? card : paper
            }
            Component {
                id: card
                Item {
                    id: cardItem
                    objectName: "shotlistCard"
                    readonly property var shots: page.model.shotsByList[cell.list.id] || []
                    implicitHeight: cardColumn.implicitHeight

                    ColumnLayout {
                        id: cardColumn
                        width: parent.width
                        spacing: 14
                        ShotlistStrip {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 118
                            model: page.model
                            shots: cardItem.shots
                        }
                        Text {
                            objectName: "cardTitle"
                            Layout.fillWidth: true
                            text: cell.list.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Quorvane.Palette.serifFont
                            font.pixelSize: 23
                            color: Quorvane.Palette.text
                        }
                        Text {
                            objectName: "cardSummary"
                            text: ShotlistTexts.summary(cardItem.shots)
                            textFormat: Text.PlainText
                            font.family: Quorvane.Palette.monospacedFont
                            font.pixelSize: 11
                            color: Quorvane.Palette.muted
                        }
                        Text {
                            objectName: "cardCollection"
                            readonly property string name: ShotlistTexts.collectionName(cell.list.collectionID, page.model.collections)
                            visible: name.length > 0
                            text: name
                            textFormat: Text.PlainText
                            font.family: Quorvane.Palette.systemFont
                            font.pixelSize: 10
                            color: Quorvane.Palette.shotlists
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        cursorShape: Qt.PointingHandCursor
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.RightButton)
                                cardMenu.popup()
                            else
                                page.model.openShotlist(cell.list.id)
                        }
                    }
                    Menu {
                        id: cardMenu
                        objectName: "shotlistMenu"
                        MenuItem { objectName: "openShotlistItem"; text: qsTr("Open shotlist"); onTriggered: page.model.openShotlist(cell.list.id) }
                        MenuItem { objectName: "removeShotlistItem"; text: qsTr("Remove shotlist"); onTriggered: page.model.removeShotlist(cell.list.id) }
                    }
                }
            }
            Component {
                id: paper
                Rectangle {
                    objectName: "paperTile"
                    implicitHeight: Math.max(185, paperColumn.implicitHeight + 44)
                    color: Quorvane.Palette.paper
                    ColumnLayout {
                        id: paperColumn
                        x: 22
                        y: 22
                        width: parent.width - 44
                        spacing: 16
                        Symbol { name: "plus"; size: 28; color: Quorvane.Palette.paperInk }
                        Text {
                            text: qsTr("New shotlist")
                            font.family: Quorvane.Palette.serifFont
                            font.pixelSize: 24
                            color: Quorvane.Palette.paperInk
                        }
                        Text {
                            text: qsTr("Start a page for the moments\nyou want to use together.")
                            font.family: Quorvane.Palette.systemFont
                            font.pixelSize: 12
                            lineHeightMode: Text.FixedHeight
                            lineHeight: 19
                            color: Quorvane.Palette.paperInk
                        }
                    }
                    MouseArea {
                        objectName: "paperTileArea"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.model.newShotlist()
                    }
                }
            }
        }
    }
}
