import QtQuick
import QtQuick.Templates as T
import Veloria

// A filled, rounded text input whose label floats above the text once it has focus or content.
// Enter submits (accepted), as every single-line input does.
T.TextField {
    id: field
    property string label: ""
    property string hint: ""
    // At most this many characters (0: no limit); a cut never splits a character.
    property int characterLimit: 0

    readonly property bool floated: activeFocus || text.length > 0 || preeditText.length > 0

    implicitWidth: 280
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 16
    topPadding: label.length > 0 ? 24 : 16
    bottomPadding: label.length > 0 ? 8 : 16
    verticalAlignment: TextInput.AlignVCenter
    font: VeloriaTheme.bodyLarge
    color: VeloriaThemeHelpers.veloriaBodyText
    selectionColor: VeloriaThemeHelpers.accent
    selectedTextColor: "#FFFFFF"
    placeholderText: floated || label.length === 0 ? hint : ""
    placeholderTextColor: VeloriaThemeHelpers.veloriaMutedText
    Accessible.name: label.length > 0 ? label : hint
    onTextChanged: {
        if (characterLimit > 0 && TextLimit.count(text) > characterLimit) {
            const position = cursorPosition
            text = TextLimit.cut(text, characterLimit)
            cursorPosition = Math.min(position, text.length)
        }
    }

    background: Rectangle {
        radius: 18
        color: VeloriaThemeHelpers.inputFill
        border.width: field.activeFocus ? 1.4 : 1.0
        border.color: field.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder

        Text {
            // The template draws no placeholder of its own.
            visible: field.text.length === 0 && field.preeditText.length === 0 && field.placeholderText.length > 0
            x: field.leftPadding
            y: field.topPadding + (field.height - field.topPadding - field.bottomPadding - height) / 2
            width: field.width - field.leftPadding - field.rightPadding
            text: field.placeholderText
            font: field.font
            color: field.placeholderTextColor
            elide: Text.ElideRight
        }

        Text {
            id: floating
            visible: field.label.length > 0
            x: field.leftPadding
            y: field.floated ? 7 : (parent.height - height) / 2
            text: field.label
            font: VeloriaTheme.font("PlusJakarta", 400, field.floated ? 12 : 16)
            color: VeloriaThemeHelpers.veloriaMutedText
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }
}
