import QtQuick
import QtQuick.Controls
import Quorvane as Quorvane
import Quorvane

// The archive's clip grid: one list of shelf rows with the heading, the offline notice, the
// editorial sections of the archive home and "All footage" above them, and the count,
// "Show more" or the empty state below. Rows come from ShelfRows, which keeps them (and
// the scroll position) across reloads that extend or update the result.
Item {
    id: shelf

    required property AppModel model
    // The archive home's editorial sections, made over `shelf.model` by their own view.
    property Component editorialSections: null
    readonly property bool archiveHome: model.archiveHome === true

    objectName: "shelfView"

    ShelfRows {
        id: rows
        model: shelf.model
        width: shelf.width
    }

    ListView {
        id: list
        objectName: "shelfList"
        anchors.fill: parent
        // Scrolled rows must not draw over the toolbar and search bar above the list.
        clip: true
        model: rows
        spacing: 25
        reuseItems: true
        cacheBuffer: 800
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        header: Column {
            x: 32
            width: list.width - 64

            ShelfHeading {
                width: parent.width
                model: shelf.model
            }
            OfflineNotice {
                width: parent.width
                model: shelf.model
            }
            Loader {
                objectName: "editorialSlot"
                width: parent.width
                active: shelf.archiveHome && shelf.editorialSections !== null
                // An unloaded slot keeps no height of its last sections.
                height: item ? item.implicitHeight : 0
                sourceComponent: shelf.editorialSections
            }
            Text {
                objectName: "allFootage"
                visible: shelf.archiveHome && rows.clipCount > 0
                bottomPadding: 22
                text: "All footage"
                font.family: Quorvane.Palette.serifFont
                font.pixelSize: 25
                color: Quorvane.Palette.text
            }
        }

        delegate: Column {
            id: shelfRow
            required property var covers
            x: 32
            width: list.width - 64

            Row {
                spacing: 24
                bottomPadding: 20
                // By count, so that a row the list reuses keeps its cards and only their
                // values change. A card beyond a shorter row's end shows the row's last
                // cover until the repeater removes it.
                Repeater {
                    model: shelfRow.covers.length
                    ClipCover {
                        required property int index
                        width: rows.cardWidth
                        model: shelf.model
                        cover: shelfRow.covers[Math.min(index, shelfRow.covers.length - 1)]
                    }
                }
            }
            Rectangle {
                objectName: "shelfEdge"
                width: parent.width
                height: 1
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(Quorvane.Palette.accent.r, Quorvane.Palette.accent.g, Quorvane.Palette.accent.b, 0.2) }
                    GradientStop { position: 1; color: Qt.rgba(Quorvane.Palette.accent.r, Quorvane.Palette.accent.g, Quorvane.Palette.accent.b, 0.045) }
                }
            }
            Rectangle {
                width: parent.width
                height: 7
                color: Qt.rgba(0, 0, 0, 0.16)
            }
        }

        footer: Item {
            x: 32
            width: list.width - 64
            height: rows.clipCount > 0 ? footerRow.height + 50 : empty.height

            ShelfFooter {
                id: footerRow
                visible: rows.clipCount > 0
                y: 26
                width: parent.width
                model: shelf.model
                shown: rows.clipCount
            }
            EmptyShelf {
                id: empty
                visible: rows.clipCount === 0
                width: parent.width
                model: shelf.model
            }
        }
    }
}
