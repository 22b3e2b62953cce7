import QtQuick
import Veloria

// A section that is not built yet: its name, plainly.
Rectangle {
    property string sectionName: ""

    color: VeloriaTheme.background

    Text {
        objectName: "sectionPlaceholderText"
        anchors.centerIn: parent
        text: parent.sectionName
        font: VeloriaTheme.headlineMedium
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
}
