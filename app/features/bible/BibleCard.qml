import QtQuick
import Veloria

// The look of every card in the Bible section: radius 28, one-pixel border, the card colour, a faint
// shadow in the light theme only.
Item {
    id: card
    default property alias content: inner.data
    property color fill: VeloriaTheme.surface
    property real padding: 22
    width: parent ? parent.width : 0
    implicitHeight: inner.childrenRect.height + 2 * padding

    Rectangle {
        visible: !VeloriaTheme.isDark
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 28
        color: Qt.rgba(0.22, 0.05, 0.05, 0.05)
    }
    Rectangle {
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
