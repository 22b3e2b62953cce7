import QtQuick
import Veloria

// The muted line under a planner heading.
Text {
    width: parent ? parent.width : implicitWidth
    font: VeloriaTheme.bodyMedium
    color: VeloriaThemeHelpers.veloriaMutedText
    wrapMode: Text.Wrap
}
