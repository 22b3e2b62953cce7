import QtQuick
import Veloria

// The section's title and its line.
Column {
    spacing: 4
    Text {
        text: "Bible"
        font: VeloriaTheme.displayLarge
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    Text {
        text: "Read. Reflect. Respond."
        font: VeloriaTheme.bodyMedium
        color: VeloriaThemeHelpers.veloriaMutedText
    }
}
