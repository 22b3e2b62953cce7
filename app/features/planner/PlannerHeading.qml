import QtQuick
import Veloria

// A section heading of the planner pages.
Text {
    font: VeloriaTheme.font("Cormorant", 600, 26)
    color: VeloriaThemeHelpers.veloriaTitleColor
    wrapMode: Text.Wrap
}
