import QtQuick
import Veloria

// A tappable row: an icon on the bubble colour, a title with a muted line below it and a chevron.
Rectangle {
    id: row
    property string iconName: ""
    property string title: ""
    property string subtitle: ""
    signal activated()

    implicitHeight: Math.max(72, texts.implicitHeight + 28)
    radius: 22
    color: "transparent"
    border.width: activeFocus ? 2 : 0
    border.color: VeloriaThemeHelpers.accent
    opacity: enabled ? 1 : 0.5
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: if (enabled) row.activated()
    Keys.onSpacePressed: if (enabled) row.activated()

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: VeloriaThemeHelpers.accent
        opacity: area.pressed ? 0.10 : area.containsMouse ? 0.05 : 0
    }
    Rectangle {
        id: bubble
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        color: VeloriaThemeHelpers.bubble
        VeloriaIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            size: 22
            name: row.iconName
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
    }
    Column {
        id: texts
        anchors.left: bubble.right
        anchors.leftMargin: 14
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: row.title
            font: VeloriaTheme.font("PlusJakarta", 700, 15)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            visible: row.subtitle.length > 0
            text: row.subtitle
            font: VeloriaTheme.bodySmall
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
    VeloriaIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        size: 20
        name: "chevron_right"
        color: VeloriaThemeHelpers.veloriaMutedText
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: row.enabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }
}
