import QtQuick
import Veloria

// A small symbol: from the app's icon set where it has one, else from the system font.
Item {
    id: glyph
    property string name: ""
    property color color: VeloriaThemeHelpers.veloriaTitleColor
    property real size: 20

    implicitWidth: size
    implicitHeight: size

    readonly property var symbols: ({
        "home": "\u2302", "clock": "\u25F7", "delete": "\u2715", "add": "+", "refresh": "\u21BB",
        "previous": "\u2039", "next": "\u203A", "edit": "\u270E", "event": "\u25A3", "done": "\u2714",
        "open": "\u25CB", "sync": "\u21C4", "save": "\u2713", "chevron": "\u203A"
    })

    // Names the app's icon set draws; the rest are symbols of the system font.
    readonly property var icons: ({ "book": "menu_book", "home": "home", "edit": "event_note" })
    readonly property string iconName: icons[name] || ""

    Text {
        visible: glyph.iconName === ""
        anchors.centerIn: parent
        text: glyph.symbols[glyph.name] || ""
        font.family: "DejaVu Sans"
        font.pixelSize: glyph.name === "previous" || glyph.name === "next" || glyph.name === "chevron"
                        ? glyph.size * 1.4 : glyph.size * 0.9
        color: glyph.color
    }

    VeloriaIcon {
        visible: glyph.iconName !== ""
        anchors.centerIn: parent
        width: glyph.size
        height: glyph.size
        size: glyph.size
        name: glyph.iconName
        color: glyph.color
    }
}
