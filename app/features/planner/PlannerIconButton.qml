import QtQuick
import QtQuick.Controls
import Veloria

// A round icon button with a tooltip and an accessible name; tonal draws a filled circle behind it.
AbstractButton {
    id: button
    property string glyph: ""
    property string tip: ""
    property bool tonal: false
    property color glyphColor: VeloriaThemeHelpers.veloriaTitleColor

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: tip
    Accessible.role: Accessible.Button
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 500

    background: Rectangle {
        radius: width / 2
        color: button.tonal ? VeloriaThemeHelpers.bubble : "transparent"
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: VeloriaThemeHelpers.veloriaTitleColor
            opacity: button.down ? 0.14 : button.hovered ? 0.08 : 0
        }
        border.width: button.visualFocus ? 2 : 0
        border.color: VeloriaThemeHelpers.accent
    }
    contentItem: Item {
        PlannerGlyph {
            anchors.centerIn: parent
            name: button.glyph
            color: button.glyphColor
            size: 20
        }
    }
}
