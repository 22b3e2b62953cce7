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

    Repeater {
        // A soft shadow: black at 4% spread over a few offset layers.
        model: VeloriaThemeHelpers.isDark ? 0 : 4
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 12 - index * 3
            anchors.bottomMargin: -12 - index * 3
            anchors.leftMargin: -index * 3
            anchors.rightMargin: -index * 3
            radius: 28 + index * 3
            color: Qt.rgba(0, 0, 0, 0.01)
        }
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
