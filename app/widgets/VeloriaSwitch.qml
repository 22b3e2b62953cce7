import QtQuick
import QtQuick.Templates as T
import Veloria

// The app's on/off switch: a filled track with a large knob when on, an outlined track when off.
T.Switch {
    id: control

    implicitWidth: 52
    implicitHeight: 32
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    indicator: Rectangle {
        width: 52
        height: 32
        radius: 16
        color: control.checked ? VeloriaTheme.primary : VeloriaThemeHelpers.inputFill
        opacity: control.enabled ? 1 : 0.5
        border.width: control.visualFocus ? 2 : control.checked ? 0 : 2
        border.color: control.visualFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaMutedText

        Rectangle {
            width: control.checked || control.down ? 24 : 16
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 4 : 8
            color: control.checked ? VeloriaTheme.onPrimary : VeloriaThemeHelpers.veloriaMutedText
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            Behavior on width { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
}
