import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// The editor of one shotlist: back, the title and its summary, "Play All", the details panel,
// the shot row, the inspector of the selected shot, and the candidate footage below, all in
// one lazily built grid whose header holds everything above the candidates. The four detail
// fields are filled once, when the editor is made; they are saved by Return in the title,
// "Save details", and once when the editor leaves the window (destroyed, the window closing,
// or the application quitting), if they changed.
Item {
    id: detail

    required property AppModel model
    required property string shotlistID

    property string title: ""
    property string notes: ""
    property string orientation: "Original"
    property string collectionID: ""
    property bool showDetails: false
    readonly property var formats: ["Original", "Vertical (9:16)", "Landscape (16:9)", "Square (1:1)"]
    readonly property ShotlistEditing shotlistEditing: editing
    readonly property string selectedID: detail.model.selectedShot ? detail.model.selectedShot.id : ""

    objectName: "shotlistDetail"

    function save() {
        editing.save(detail.title, detail.collectionID, detail.notes, detail.orientation)
    }
    function leave() {
        editing.leave(detail.title, detail.collectionID, detail.notes, detail.orientation)
    }

    ShotlistEditing {
        id: editing
        model: detail.model
        shotlistID: detail.shotlistID
    }
    ShotRows {
        id: shotRows
        model: detail.model
    }
    ShotCandidates {
        id: candidates
        model: detail.model
    }

    Component.onCompleted: {
        const stored = editing.stored
        if (stored) {
            detail.title = stored.title
            detail.notes = stored.notes
            detail.orientation = stored.orientation
            detail.collectionID = stored.collectionID === undefined ? "" : stored.collectionID
        }
    }
    Component.onDestruction: leave()

    Connections {
        target: detail.Window.window
        function onClosing() { detail.leave() }
    }
    Connections {
        target: Qt.application
        function onAboutToQuit() { detail.leave() }
    }

    GridView {
        id: grid
        objectName: "candidateGrid"
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 14
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        readonly property int columns: Math.max(1, Math.floor((width - 18 + 18) / (145 + 18)))
        cellWidth: Math.floor((width - 18) / columns)
        cellHeight: 105 + 8 + 14 + 8 + 14 + 22
        model: candidates

        header: ColumnLayout {
            id: blocks
            width: grid.width - 18
            spacing: 26

            // The inspector's shot is set only between the old inspector's end and the new
            // one's start.
            function showInspector() {
                inspector.active = false
                inspector.shotID = detail.selectedID
                inspector.active = detail.selectedID.length > 0
            }
            Component.onCompleted: showInspector()
            Connections {
                target: detail
                function onSelectedIDChanged() { blocks.showInspector() }
            }

            Item { Layout.preferredHeight: 6 }

            // 1. Back
            Button {
                objectName: "shotlistsBackButton"
                flat: true
                padding: 0
                background: null
                contentItem: Row {
                    spacing: 5
                    Symbol { name: "chevron.left"; size: 12; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: qsTr("Shotlists")
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 12
                        color: Quorvane.Palette.muted
                    }
                }
                Accessible.name: qsTr("Shotlists")
                onClicked: editing.back()
            }

            // 2. Title row
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    TextField {
                        objectName: "titleField"
                        Layout.fillWidth: true
                        text: detail.title
                        placeholderText: qsTr("Shotlist title")
                        background: null
                        leftPadding: 0
                        font.family: Quorvane.Palette.serifFont
                        font.pixelSize: 36
                        color: Quorvane.Palette.text
                        onTextChanged: detail.title = text
                        onAccepted: detail.save()
                    }
                    Text {
                        objectName: "editorSummary"
                        text: editing.summary
                        textFormat: Text.PlainText
                        font.family: Quorvane.Palette.monospacedFont
                        font.pixelSize: 11
                        color: Quorvane.Palette.muted
                    }
                }
                ArchiveButton {
                    objectName: "playAllButton"
                    Layout.alignment: Qt.AlignTop
                    text: qsTr("Play All")
                    symbol: "play.fill"
                    primary: true
                    enabled: editing.hasShots
                    onClicked: detail.model.playShotlist(null)
                }
                Button {
                    objectName: "detailsSwitch"
                    Layout.alignment: Qt.AlignTop
                    flat: true
                    background: null
                    contentItem: Symbol { name: "slider.horizontal.3"; size: 16 }
                    Accessible.name: qsTr("Shotlist details")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Shotlist details")
                    onClicked: detail.showDetails = !detail.showDetails
                }
            }

            // 3. Details panel
            Rectangle {
                objectName: "detailsPanel"
                Layout.fillWidth: true
                visible: detail.showDetails
                implicitHeight: panel.implicitHeight + 36
                color: Quorvane.Palette.surface

                ColumnLayout {
                    id: panel
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 14

                    RowLayout {
                        spacing: 18
                        Text { text: qsTr("Intended format"); color: Quorvane.Palette.text; font.family: Quorvane.Palette.systemFont; font.pixelSize: 12 }
                        ComboBox {
                            objectName: "formatPicker"
                            Layout.maximumWidth: 280
                            Layout.preferredWidth: 200
                            model: detail.formats
                            currentIndex: count > 0 ? Math.max(0, indexOfValue(detail.orientation)) : -1
                            onActivated: detail.orientation = currentValue
                        }
                        Text { text: qsTr("Collection"); color: Quorvane.Palette.text; font.family: Quorvane.Palette.systemFont; font.pixelSize: 12 }
                        ComboBox {
                            objectName: "collectionPicker"
                            Layout.maximumWidth: 280
                            Layout.preferredWidth: 200
                            textRole: "text"
                            valueRole: "value"
                            model: [{ text: qsTr("None"), value: "" }].concat(
                                       detail.model.collections.map(collection => ({ text: collection.name, value: collection.id })))
                            // Follows the choice made when the list changes.
                            currentIndex: count > 0 ? indexOfValue(detail.collectionID) : -1
                            onActivated: detail.collectionID = currentValue
                        }
                    }
                    ScrollView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(Math.max(notesArea.implicitHeight, 2 * 18 + 16), 6 * 18 + 16)
                        TextArea {
                            id: notesArea
                            objectName: "notesField"
                            text: detail.notes
                            placeholderText: qsTr("Notes for this sequence")
                            wrapMode: TextEdit.Wrap
                            font.family: Quorvane.Palette.systemFont
                            font.pixelSize: 12
                            onTextChanged: if (text !== detail.notes) detail.notes = text
                        }
                    }
                    ArchiveButton {
                        objectName: "saveDetailsButton"
                        text: qsTr("Save details")
                        compact: true
                        onClicked: detail.save()
                    }
                }
            }

            // 4. Shot row
            ListView {
                id: shotRow
                objectName: "shotRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 290
                orientation: ListView.Horizontal
                spacing: 4
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: shotRows
                delegate: Row {
                    id: entry
                    required property var model
                    spacing: 4
                    ShotInsertionZone {
                        model: detail.model
                        before: entry.model.shotID
                    }
                    ShotPrint {
                        model: detail.model
                        rows: shotRows
                        shot: entry.model.shot
                        shotID: entry.model.shotID
                        number: entry.model.number
                        still: entry.model.still
                        caption: entry.model.caption
                        length: entry.model.length
                        reason: entry.model.reason
                        selected: entry.model.selected
                        canMoveEarlier: entry.model.canMoveEarlier
                        canMoveLater: entry.model.canMoveLater
                        payload: entry.model.payload
                    }
                }
                footer: Row {
                    spacing: 4
                    leftPadding: shotRow.count > 0 ? 4 : 0
                    ShotInsertionZone {
                        objectName: "endZone"
                        model: detail.model
                    }
                    Item {
                        width: 150
                        height: 35 + 182
                        Rectangle {
                            objectName: "spaceTile"
                            y: 35
                            width: 150
                            height: 182
                            color: Qt.rgba(Quorvane.Palette.surface.r, Quorvane.Palette.surface.g, Quorvane.Palette.surface.b, 0.5)
                            Column {
                                anchors.centerIn: parent
                                spacing: 14
                                Symbol { name: "plus"; size: 25; anchors.horizontalCenter: parent.horizontalCenter }
                                Text {
                                    text: qsTr("Leave a space")
                                    font.family: Quorvane.Palette.systemFont
                                    font.pixelSize: 11
                                    color: Quorvane.Palette.muted
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: detail.model.addGap()
                            }
                        }
                    }
                }
            }

            // 5. Empty hint
            Text {
                objectName: "emptyHint"
                Layout.fillWidth: true
                Layout.topMargin: 18
                Layout.bottomMargin: 18
                visible: !editing.hasShots
                text: qsTr("Choose a moment below. Drag clips into your sequence, or leave a space for a shot you still need.")
                wrapMode: Text.Wrap
                font.family: Quorvane.Palette.systemFont
                font.pixelSize: 13
                color: Quorvane.Palette.muted
            }

            // 6. Inspector of the selected shot, made afresh for each shot selected.
            Loader {
                id: inspector
                objectName: "inspectorSlot"
                property string shotID: ""
                Layout.fillWidth: true
                visible: active
                active: false
                sourceComponent: ShotDetailsPanel {
                    model: detail.model
                    editing: detail.shotlistEditing
                    shotID: inspector.shotID
                }
            }

            // 7. Divider
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Quorvane.Palette.line
            }

            // 8. Candidate header
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                ColumnLayout {
                    spacing: 7
                    Text {
                        objectName: "candidateHeading"
                        text: detail.selectedID.length > 0 ? qsTr("Choose a replacement") : qsTr("Candidate footage")
                        font.family: Quorvane.Palette.serifFont
                        font.pixelSize: 25
                        color: Quorvane.Palette.text
                    }
                    Text {
                        text: qsTr("All footage · click to %1").arg(detail.selectedID.length > 0 ? qsTr("replace the selected shot")
                                                                                               : qsTr("add a moment"))
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 11
                        color: Quorvane.Palette.muted
                    }
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "addNewShotsButton"
                    visible: detail.selectedID.length > 0
                    flat: true
                    background: null
                    contentItem: Text {
                        text: qsTr("Add new shots")
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 12
                        color: Quorvane.Palette.accent
                    }
                    onClicked: editing.addNewShots()
                }
                TextField {
                    objectName: "candidateFilter"
                    Layout.preferredWidth: 220
                    placeholderText: qsTr("Filter filenames or notes")
                    onTextChanged: candidates.query = text
                }
            }
        }

        delegate: Item {
            id: candidate
            required property var clip
            required property string name
            required property string length
            required property url cover
            required property string payload

            objectName: "candidateTile"
            width: grid.cellWidth - 18
            height: grid.cellHeight - 22

            ToolTip.visible: tileHover.hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Add %1 to this shotlist").arg(candidate.name)
            HoverHandler { id: tileHover }

            Column {
                width: parent.width
                spacing: 8
                FileThumbnail {
                    width: parent.width
                    height: 105
                    url: candidate.cover
                }
                Text {
                    width: parent.width
                    text: candidate.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Quorvane.Palette.monospacedFont
                    font.pixelSize: 10
                    color: Quorvane.Palette.text
                }
                Text {
                    text: candidate.length
                    textFormat: Text.PlainText
                    font.family: Quorvane.Palette.monospacedFont
                    font.pixelSize: 10
                    color: Quorvane.Palette.muted
                }
            }
            TapHandler {
                onTapped: detail.model.addToShotlist(candidate.clip, detail.shotlistID, null, null, detail.model.selectedShotID)
            }

            // The picture is grabbed first (Qt draws no default drag image), then the drag
            // carries exactly one plain-text entry.
            Drag.dragType: Drag.Automatic
            Drag.supportedActions: Qt.CopyAction
            Drag.mimeData: ({ "text/plain": candidate.payload })
            DragHandler {
                id: candidateDrag
                target: null
                onActiveChanged: {
                    if (!active)
                        return
                    candidate.grabToImage(function(result) {
                        candidate.Drag.imageSource = result.url
                        candidate.Drag.active = candidateDrag.active
                    })
                }
            }
        }
    }
}
