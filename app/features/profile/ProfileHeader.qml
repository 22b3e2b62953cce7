import QtQuick
import QtQuick.Controls
import Veloria

// The Profile page's title, its line, and the Settings button.
Item {
    id: header
    signal settingsRequested()

    height: Math.max(titles.implicitHeight, 48)
    Column {
        id: titles
        anchors.left: parent.left
        anchors.right: gear.left
        spacing: 2
        Text {
            text: "Profile"
            font: VeloriaTheme.font("Cormorant", 700, 40)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            text: "Your Veloria space."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
    IconButton {
        id: gear
        objectName: "settingsButton"
        anchors.right: parent.right
        anchors.top: parent.top
        width: 48
        height: 48
        iconName: "settings"
        iconColor: VeloriaThemeHelpers.veloriaTitleColor
        tooltip: "Settings"
        background: Rectangle {
            radius: width / 2
            color: VeloriaThemeHelpers.softTint
            border.width: gear.visualFocus ? 2 : 0
            border.color: VeloriaThemeHelpers.accent
        }
        onClicked: header.settingsRequested()
    }
}
