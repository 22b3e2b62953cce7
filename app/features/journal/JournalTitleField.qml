import QtQuick
import QtQuick.Templates as T
import Veloria

// The entry's title: large and bold, without a border.
T.TextField {
    id: field
    objectName: "journalTitleField"
    implicitWidth: 400
    implicitHeight: Math.max(contentHeight, 52) + topPadding + bottomPadding
    padding: 0
    topPadding: 4
    bottomPadding: 4
    font: VeloriaTheme.font("PlusJakarta", 700, 38)
    color: VeloriaTheme.onSurface
    selectionColor: VeloriaThemeHelpers.accent
    selectedTextColor: "#FFFFFF"
    placeholderText: "Untitled Reflection"
    placeholderTextColor: VeloriaTheme.onSurfaceVariant.a > 0 ? VeloriaTheme.onSurfaceVariant : VeloriaTheme.onSurface
    Accessible.name: "Title"
    background: Item {}

    Text {
        // The templates draw no placeholder of their own.
        x: field.leftPadding
        y: field.topPadding
        visible: field.text.length === 0 && field.preeditText.length === 0
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
    }
}
