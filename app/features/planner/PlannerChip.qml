import QtQuick
import QtQuick.Controls
import Veloria

// A pill choice chip.
AbstractButton {
    id: chip
    property bool chosen: false
    implicitHeight: 34
    implicitWidth: label.implicitWidth + 28
    Accessible.name: text
    background: Rectangle {
        radius: height / 2
        color: chip.chosen ? VeloriaThemeHelpers.bubble : "transparent"
        border.color: chip.chosen ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
    }
    contentItem: Text {
        id: label
        text: (chip.chosen ? "\u2713 " : "") + chip.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: VeloriaTheme.font("PlusJakarta", 600, 13)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
}
