import QtQuick
import Veloria

// The profile's panel: full width, 28 px corners, a border, and a soft shadow in the light theme only.
Item {
    id: card
    default property alias content: inner.data
    property real padding: 20
    property color fill: VeloriaTheme.surface

    implicitHeight: inner.childrenRect.height + 2 * padding

    Rectangle {
        // black at 4 %, 12 px down, about 24 px of blur, drawn as a few widening layers
        visible: !VeloriaTheme.isDark
        anchors.fill: panel
        anchors.topMargin: 12
        anchors.bottomMargin: -12
        radius: panel.radius
        color: Qt.rgba(0, 0, 0, 0.02)
        Rectangle {
            anchors.fill: parent
            anchors.margins: -6
            radius: parent.radius + 6
            color: Qt.rgba(0, 0, 0, 0.012)
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -12
            radius: parent.radius + 12
            color: Qt.rgba(0, 0, 0, 0.008)
        }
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
