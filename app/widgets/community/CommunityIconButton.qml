import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Veloria

// A round icon button with a tooltip and an accessible name.
T.AbstractButton {
    id: button
    property string iconName: ""
    property color iconColor: VeloriaThemeHelpers.veloriaTitleColor
    property string tip: ""
    property real iconSize: 22

    implicitWidth: 42
    implicitHeight: 42
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: tip
    Accessible.role: Accessible.Button
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 500

    background: Rectangle {
        radius: width / 2
        color: button.iconColor
        opacity: button.down ? 0.14 : button.hovered ? 0.08 : 0
    }
    contentItem: Item {
        CommunityIcon {
            anchors.centerIn: parent
            name: button.iconName
            color: button.iconColor
            size: button.iconSize
        }
    }
}
