import QtQuick
import QtQuick.Templates as T
import Veloria

// One choice of a group, in the app's colours: a ring that fills with an accent dot when chosen, and a halo
// while it has keyboard focus. The page owns the choice: `checked` follows its binding and a press only
// emits clicked(), so a choice made elsewhere (a whole tile, another radio) never leaves a stale dot.
T.RadioButton {
    id: control
    checkable: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    spacing: 10
    padding: 6
    implicitWidth: implicitIndicatorWidth + (text.length > 0 ? spacing + implicitContentWidth : 0) + leftPadding
                   + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checked: checked
    Keys.onReturnPressed: control.clicked()

    indicator: Item {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 22
        implicitHeight: 22

        Rectangle {
            objectName: "radioFocusHalo"
            anchors.centerIn: parent
            width: 34
            height: 34
            radius: width / 2
            visible: control.visualFocus || control.hovered
            color: control.visualFocus ? VeloriaThemeHelpers.softTint : VeloriaThemeHelpers.inputFill
            border.width: control.visualFocus ? 2 : 0
            border.color: VeloriaThemeHelpers.accent
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: control.checked ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaMutedText
            opacity: control.enabled ? 1 : 0.5
            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                visible: control.checked
                color: VeloriaThemeHelpers.accent
            }
        }
    }
    contentItem: PlainText {
        leftPadding: control.text.length > 0 ? control.indicator.width + control.spacing : 0
        visible: control.text.length > 0
        text: control.text
        font: VeloriaTheme.bodyMedium
        color: VeloriaThemeHelpers.veloriaBodyText
        verticalAlignment: Text.AlignVCenter
    }
}
