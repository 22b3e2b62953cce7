import QtQuick
import Veloria

// The surface of the app's menus and drop-down lists: rounded and themed like its dialogs, with a soft
// shadow that lifts it off the page in both themes.
Item {
    implicitWidth: 200
    implicitHeight: 48

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -3
        radius: 18
        color: Qt.rgba(0, 0, 0, VeloriaTheme.isDark ? 0.45 : 0.14)
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: VeloriaThemeHelpers.veloriaSoftCard
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }
}
