import QtQuick
import Veloria

// A section title of the Profile page ("Your Posts", "Saved verses", ...).
Text {
    width: parent ? parent.width : 0
    wrapMode: Text.WordWrap
    font: VeloriaTheme.font("Cormorant", 600, 24)
    color: VeloriaThemeHelpers.veloriaTitleColor
}
