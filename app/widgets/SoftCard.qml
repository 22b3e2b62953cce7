import QtQuick
import Veloria

// A panel with 28 px corners, a border and, in the light theme only, a soft shadow below; children go
// inside the padding. The shadow defaults to black at 4 %, 12 px down, blurred by about 24 px.
Item {
    id: card
    default property alias content: inner.data
    property real padding: 20
    property color fill: VeloriaTheme.surface
    property color shadowColor: Qt.rgba(0, 0, 0, 0.04)
    property real shadowOffsetY: 12
    property real shadowBlur: 24

    implicitHeight: inner.childrenRect.height + 2 * padding

    SoftShadow {
        visible: !VeloriaTheme.isDark
        anchors.fill: parent
        radius: panel.radius
        color: card.shadowColor
        offsetY: card.shadowOffsetY
        blur: card.shadowBlur
    }
    Rectangle {
        id: panel
        anchors.fill: parent
        radius: 28
        color: card.fill
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
