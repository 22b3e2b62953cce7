import QtQuick
import Veloria

// Text that came from a user, the backend or a file: always shown literally. Text's default format would
// render anything that looks like HTML (and fetch its <img> sources), so such text never goes into a plain
// Text or Label.
Text {
    textFormat: Text.PlainText
    font: VeloriaTheme.bodyMedium
    color: VeloriaThemeHelpers.veloriaBodyText
}
