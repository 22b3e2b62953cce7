import QtQuick
import Veloria

// The planner's section card: radius 28, padding 24, an optional fill, the border role and, in the light
// theme, a faint shadow below.
Item {
    id: card
    default property alias content: inner.data
    property color fill: VeloriaThemeHelpers.veloriaSoftCard
    property real padding: 24

    implicitHeight: inner.childrenRect.height + 2 * padding

    SoftShadow {
        visible: !VeloriaThemeHelpers.isDark
        anchors.fill: parent
        radius: 28
        color: Qt.rgba(0, 0, 0, 0.04)
        offsetY: 12
        blur: 24
    }

    Rectangle {
        anchors.fill: parent
        radius: 28
        color: card.fill
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }

    Column {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12
    }
}
