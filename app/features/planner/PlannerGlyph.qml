import QtQuick
import Veloria

// A small symbol drawn from the system font, or an open book drawn by hand.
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

    Text {
        visible: glyph.name !== "book"
        anchors.centerIn: parent
        text: glyph.symbols[glyph.name] || ""
        font.family: "DejaVu Sans"
        font.pixelSize: glyph.name === "previous" || glyph.name === "next" || glyph.name === "chevron"
                        ? glyph.size * 1.4 : glyph.size * 0.9
        color: glyph.color
    }

    Canvas {
        visible: glyph.name === "book"
        anchors.fill: parent
        onPaint: {
            const c = getContext("2d")
            c.reset()
            const w = width, h = height
            c.strokeStyle = glyph.color
            c.lineWidth = Math.max(1.5, w / 12)
            c.lineJoin = "round"
            c.beginPath()
            c.moveTo(w / 2, h * 0.28)
            c.quadraticCurveTo(w * 0.3, h * 0.16, w * 0.08, h * 0.22)
            c.lineTo(w * 0.08, h * 0.80)
            c.quadraticCurveTo(w * 0.3, h * 0.74, w / 2, h * 0.86)
            c.quadraticCurveTo(w * 0.7, h * 0.74, w * 0.92, h * 0.80)
            c.lineTo(w * 0.92, h * 0.22)
            c.quadraticCurveTo(w * 0.7, h * 0.16, w / 2, h * 0.28)
            c.lineTo(w / 2, h * 0.86)
            c.stroke()
        }
        Connections {
            target: glyph
            function onColorChanged() { parent.requestPaint() }
        }
    }
}
