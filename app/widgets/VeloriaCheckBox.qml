import QtQuick
import QtQuick.Templates as T
import Veloria

// The app's check box: a rounded box filled with the primary colour and a tick when checked; its label
// (when it has text) in the body font beside it.
T.CheckBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    horizontalPadding: 6
    verticalPadding: 10
    spacing: 10
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: VeloriaTheme.bodyMedium

    indicator: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 5
        opacity: control.enabled ? 1 : 0.5
        color: control.checked ? VeloriaTheme.primary
                               : control.hovered ? VeloriaThemeHelpers.inputFill : "transparent"
        border.width: control.visualFocus ? 2 : control.checked ? 0 : 1.5
        border.color: control.visualFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaMutedText

        VeloriaIcon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 16
            color: VeloriaTheme.onPrimary
        }
    }

    contentItem: Text {
        leftPadding: control.text.length > 0 ? control.indicator.width + control.spacing : control.indicator.width
        text: control.text
        font: control.font
        color: VeloriaThemeHelpers.veloriaBodyText
        opacity: control.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
