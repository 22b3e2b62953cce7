import QtQuick
import Veloria

// The rounded square behind a home card's icon.
Rectangle {
    property string iconName: ""
    width: 46
    height: 46
    radius: 16
    color: VeloriaThemeHelpers.bubble
    VeloriaIcon {
        anchors.centerIn: parent
        width: 24
        height: 24
        name: parent.iconName
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
}
