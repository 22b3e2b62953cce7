import QtQuick
import QtQuick.Templates as T
import Veloria

// An entry of VeloriaMenu: its text (plain) with an optional icon or a `lead` item of the page's own
// (a colour swatch); `danger` colours what cannot be undone.
T.MenuItem {
    id: item
    property string iconName: ""
    property bool danger: false
    property Component lead: null
    readonly property color textColor: danger ? VeloriaThemeHelpers.danger : VeloriaThemeHelpers.veloriaBodyText

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 42
    leftPadding: 14
    rightPadding: 18
    spacing: 12
    hoverEnabled: true
    Accessible.name: text

    contentItem: Row {
        spacing: item.spacing
        Loader {
            active: item.lead !== null || item.iconName.length > 0
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            sourceComponent: item.lead !== null ? item.lead : menuIcon
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font: VeloriaTheme.font("PlusJakarta", 600, 14)
            color: item.enabled ? item.textColor : VeloriaThemeHelpers.veloriaMutedText
        }
    }
    Component {
        id: menuIcon
        VeloriaIcon { name: item.iconName; size: 18; color: item.textColor }
    }
    background: Rectangle {
        implicitWidth: 168
        radius: 10
        color: item.down ? VeloriaThemeHelpers.softTint
                         : (item.highlighted || item.hovered ? VeloriaThemeHelpers.inputFill : "transparent")
    }
}
