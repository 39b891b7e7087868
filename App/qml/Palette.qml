pragma Singleton
import QtQuick

// The named colours of the window (always dark). QtQuick has a type of the same name, which
// wins over this one when both are imported unqualified: views reach this one through a
// qualified import (`import Quorvane as Quorvane`, then `Quorvane.Palette.muted`).
QtObject {
    readonly property color muted: "#A6A4A2"
}
