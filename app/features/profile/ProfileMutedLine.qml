import QtQuick
import Veloria

// A quiet line of the Profile page that stands in for an empty list.
Text {
    width: parent ? parent.width : 0
    wrapMode: Text.WordWrap
    font: VeloriaTheme.bodyMedium
    color: VeloriaThemeHelpers.veloriaMutedText
}
