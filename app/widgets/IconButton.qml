import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Veloria

// A round icon button; its tooltip is also its accessible name, so every icon button says what it does.
T.AbstractButton {
    id: control
    property string iconName: ""
    property color iconColor: VeloriaTheme.icon
    required property string tooltip
    property real iconSize: 24
    property bool filled: false

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    ToolTip.visible: tooltip.length > 0 && hovered
    ToolTip.text: tooltip
    ToolTip.delay: 500

    contentItem: Item {
        VeloriaIcon {
            anchors.centerIn: parent
            width: control.iconSize
            height: control.iconSize
            name: control.iconName
            filled: control.filled
            color: control.enabled ? control.iconColor
                                   : Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b, 0.38)
            size: control.iconSize
        }
    }

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b,
                       control.down ? 0.12 : control.hovered ? 0.08 : 0)
        border.width: control.visualFocus ? 2 : 0
        border.color: VeloriaThemeHelpers.accent
    }
}
