import QtQuick
import QtQuick.Templates as T
import Veloria

// The sign-in page's rounded input: hint inside (no floating label), a leading icon, an optional trailing
// button. Enter submits (accepted).
T.TextField {
    id: field
    property string hint: ""
    property string iconName: ""
    property alias trailing: trailingSlot.data

    implicitWidth: 320
    implicitHeight: 56
    leftPadding: 18 + 24 + 12
    rightPadding: trailingSlot.children.length > 0 ? 18 + 40 : 18
    topPadding: 18
    bottomPadding: 18
    verticalAlignment: TextInput.AlignVCenter
    font: VeloriaTheme.font("PlusJakarta", 400, 15)
    color: VeloriaTheme.isDark ? "#FFF8F2" : "#2A1A1A"
    selectionColor: VeloriaThemeHelpers.accent
    selectedTextColor: "#FFFFFF"
    passwordCharacter: "•"
    Accessible.name: hint

    background: Rectangle {
        radius: 18
        color: VeloriaThemeHelpers.inputFill
        border.width: field.activeFocus ? 1.4 : 1
        border.color: field.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder

        Text {
            // Templates draw no hint of their own.
            x: field.leftPadding
            width: parent.width - field.leftPadding - field.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text.length === 0 && field.preeditText.length === 0
            text: field.hint
            elide: Text.ElideRight
            font: field.font
            color: VeloriaThemeHelpers.veloriaMutedText
        }

        VeloriaIcon {
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            color: VeloriaThemeHelpers.veloriaMutedText
            size: 22
        }
    }

    // Over the input rather than in its background: the background lies under the text input, which would
    // take every click meant for the button.
    Item {
        id: trailingSlot
        z: 1
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
    }
}
