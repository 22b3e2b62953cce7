import QtQuick
import QtQuick.Controls
import Veloria

// Settings row: start Veloria in the background at login, so reminders appear with the window closed.
Rectangle {
    id: tile
    width: parent ? parent.width : 320
    height: Math.max(64, row.implicitHeight + 20)
    radius: 22
    color: VeloriaTheme.surface
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    BackgroundStartState {
        id: backgroundStart
    }

    VeloriaIcon {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        name: "schedule"
        color: VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.burgundy
    }

    SwitchRow {
        id: row
        objectName: "backgroundStartSwitch"
        anchors.left: leading.right
        anchors.leftMargin: 18
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        title: "Start Veloria in the background at login"
        subtitle: backgroundStart.error || "Reminders appear even while the window is closed."
        checked: backgroundStart.enabled
        onToggled: on => backgroundStart.enabled = on
    }
}
