import QtQuick
import Veloria

// One settings row: icon, bold title, optional muted subtitle and a forward arrow; the whole row is tappable.
Rectangle {
    id: tile
    property string iconName: ""
    property string title: ""
    property string subtitle: ""
    property bool destructive: false
    signal activated()

    readonly property color iconColor: destructive ? VeloriaThemeHelpers.danger
                                                   : (VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.accent
                                                                                 : VeloriaThemeHelpers.burgundy)

    width: parent ? parent.width : 320
    height: Math.max(64, texts.implicitHeight + 28)
    radius: 22
    color: VeloriaTheme.surface
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: tile.activated()
    Keys.onSpacePressed: tile.activated()

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: tile.iconColor
        opacity: area.pressed ? 0.10 : area.containsMouse ? 0.05 : 0
    }

    VeloriaIcon {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        name: tile.iconName
        color: tile.iconColor
    }

    Column {
        id: texts
        anchors.left: leading.right
        anchors.leftMargin: 18
        anchors.right: arrow.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: tile.title
            font: VeloriaTheme.font("PlusJakarta", 700, 14)
            color: tile.destructive ? VeloriaThemeHelpers.danger : VeloriaTheme.onSurface
        }
        Text {
            visible: tile.subtitle.length > 0
            width: parent.width
            wrapMode: Text.WordWrap
            text: tile.subtitle
            font: VeloriaTheme.bodySmall
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }

    VeloriaIcon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        size: 16
        name: "arrow_forward"
        color: VeloriaThemeHelpers.veloriaMutedText
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.activated()
    }
}
