import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane as Quorvane
import Quorvane

// A calendar date chooser: a button with the date in the locale's short format, opening a
// month view (previous / next month, the month and year, weekday names and days in the
// current locale). Choosing a day emits it and closes; Escape closes without a change.
// Months are 1 to 12 here; the month grid counts from 0.
ArchiveButton {
    id: picker

    // The accessible name of the button and its popup.
    property string title
    property int year
    property int month
    property int day

    readonly property Popup monthView: calendar

    signal picked(int year, int month, int day)

    compact: true
    Accessible.name: title
    onClicked: calendar.open()

    Popup {
        id: calendar
        y: picker.height + 4
        padding: 12
        margins: 8
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        focus: true
        // The month shown, starting at the chosen date's each time the popup opens.
        property int shownYear
        property int shownMonth
        onAboutToShow: {
            shownYear = picker.year
            shownMonth = picker.month - 1
        }
        function step(months) {
            const index = shownYear * 12 + shownMonth + months
            shownYear = Math.floor(index / 12)
            shownMonth = index % 12
        }
        background: Rectangle {
            radius: 8
            color: Quorvane.Palette.surface
            border.width: 1
            border.color: Quorvane.Palette.line
        }

        contentItem: ColumnLayout {
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                AbstractButton {
                    objectName: "previousMonthButton"
                    implicitWidth: 24
                    implicitHeight: 24
                    contentItem: Symbol { name: "chevron.left"; size: 14; color: Quorvane.Palette.text }
                    Accessible.name: "Previous month"
                    onClicked: calendar.step(-1)
                }
                Text {
                    objectName: "monthTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: grid.title
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Quorvane.Palette.text
                }
                AbstractButton {
                    objectName: "nextMonthButton"
                    implicitWidth: 24
                    implicitHeight: 24
                    contentItem: Symbol { name: "chevron.right"; size: 14; color: Quorvane.Palette.text }
                    Accessible.name: "Next month"
                    onClicked: calendar.step(1)
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                locale: grid.locale
                delegate: Text {
                    required property string shortName
                    text: shortName
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Quorvane.Palette.systemFont
                    font.pixelSize: 10
                    color: Quorvane.Palette.muted
                }
            }
            MonthGrid {
                id: grid
                objectName: "monthGrid"
                Layout.fillWidth: true
                locale: Qt.locale()
                year: calendar.shownYear
                month: calendar.shownMonth
                delegate: AbstractButton {
                    id: cell
                    required property int day
                    required property int month
                    required property int year
                    readonly property bool chosen: year === picker.year && month === picker.month - 1 && day === picker.day
                    objectName: "day-" + year + "-" + (month + 1) + "-" + day
                    implicitWidth: 30
                    implicitHeight: 26
                    opacity: month === grid.month ? 1 : 0.4
                    text: day
                    onClicked: {
                        calendar.close()
                        picker.picked(year, month + 1, day)
                    }
                    background: Rectangle {
                        radius: 4
                        color: cell.chosen ? Quorvane.Palette.accent : cell.hovered ? Quorvane.Palette.raised : "transparent"
                    }
                    contentItem: Text {
                        text: cell.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Quorvane.Palette.systemFont
                        font.pixelSize: 11
                        color: cell.chosen ? Quorvane.Palette.primaryInk : Quorvane.Palette.text
                    }
                }
            }
        }
    }
}
