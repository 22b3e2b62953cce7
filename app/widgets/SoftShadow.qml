import QtQuick

// A blurred shadow under a rounded card, built from a few widening translucent layers (Qt 6.4 has no
// blur effect in Qt Quick itself). Place it before the card with the same geometry.
Item {
    id: shadow
    property real radius: 28
    property color color: Qt.rgba(0, 0, 0, 0.06)
    property real offsetY: 16
    property real blur: 30

    Repeater {
        model: 6
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / 12
            x: -spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a / 6)
        }
    }
}
