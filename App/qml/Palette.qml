pragma Singleton
import QtQuick

// The sixteen named colours of the window (always dark) and its three type designs. QtQuick
// has a type of the same name, which wins over this one when both are imported unqualified:
// views reach this one through a qualified import (`import Quorvane as Quorvane`, then
// `Quorvane.Palette.muted`).
QtObject {
    readonly property color background: "#1C1C1E"
    readonly property color sidebar: background
    readonly property color surface: "#252527"
    readonly property color raised: "#303033"
    readonly property color text: "#F3F0EA"
    readonly property color muted: "#A6A4A2"
    readonly property color accent: "#82E8B1"
    readonly property color primaryInk: "#143B2B"
    readonly property color selection: "#283E34"
    readonly property color line: "#3A3A3D"
    readonly property color agents: "#89BDFF"
    readonly property color discovery: "#B9A2F2"
    readonly property color shotlists: "#F2B58F"
    readonly property color favorites: "#ECA4BF"
    readonly property color paper: "#FAF6EE"
    readonly property color paperInk: "#292B30"

    readonly property string systemFont: "DejaVu Sans"
    readonly property string serifFont: "DejaVu Serif"
    readonly property string monospacedFont: "DejaVu Sans Mono"

    // "image://symbol/<name>" tinted with the colour.
    function symbol(name, colour) {
        return "image://symbol/" + name + "?color=" + colour.toString().slice(1)
    }
}
