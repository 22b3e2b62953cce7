import QtQuick
import QtQuick.Templates as T
import Veloria

// The journal's search input; changed(text) after every edit.
T.TextField {
    id: field
    signal changed(string text)

    objectName: "journalSearch"
    implicitWidth: 320
    implicitHeight: 52
    leftPadding: 48
    rightPadding: 16
    verticalAlignment: TextInput.AlignVCenter
    font: VeloriaTheme.font("PlusJakarta", 400, 15)
    color: VeloriaThemeHelpers.veloriaBodyText
    selectionColor: VeloriaThemeHelpers.accent
    selectedTextColor: "#FFFFFF"
    placeholderText: "Search journals..."
    placeholderTextColor: VeloriaThemeHelpers.veloriaMutedText
    Accessible.name: "Search journals"
    onTextEdited: field.changed(text)

    Text {
        // The templates draw no placeholder of their own.
        x: field.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length === 0 && field.preeditText.length === 0
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
    }

    background: Rectangle {
        radius: 18
        color: VeloriaThemeHelpers.inputFill
        border.width: field.activeFocus ? 1.4 : 1
        border.color: field.activeFocus ? "#B9868D" : VeloriaThemeHelpers.veloriaBorder
        VeloriaIcon {
            name: "search"
            size: 20
            color: VeloriaThemeHelpers.veloriaMutedText
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
