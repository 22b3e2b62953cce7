import QtQuick
import QtQuick.Controls
import Veloria

// The app's one pop-up menu: rounded and themed like its dialogs, with VeloriaMenuItem entries.
Menu {
    id: menu
    padding: 6
    margins: 8
    implicitWidth: Math.max(180, contentWidth + leftPadding + rightPadding)
    background: Rectangle {
        implicitWidth: 180
        radius: 16
        color: VeloriaThemeHelpers.veloriaSoftCard
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }
}
