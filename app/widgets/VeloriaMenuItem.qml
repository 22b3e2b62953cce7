import QtQuick
import QtQuick.Templates as T
import Veloria

// An entry of VeloriaMenu: its text (plain) with an optional icon or a `lead` item of the page's own
// (a colour swatch); `danger` colours what cannot be undone.
T.MenuItem {
    id: entry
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
        spacing: entry.spacing
        Loader {
            active: entry.lead !== null || entry.iconName.length > 0
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            sourceComponent: entry.lead !== null ? entry.lead : menuIcon
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            font: VeloriaTheme.font("PlusJakarta", 600, 14)
            color: entry.enabled ? entry.textColor : VeloriaThemeHelpers.veloriaMutedText
        }
    }
    Component {
        id: menuIcon
        VeloriaIcon { name: entry.iconName; size: 18; color: entry.textColor }
    }
    background: Rectangle {
        implicitWidth: 168
        radius: 10
        color: entry.down ? VeloriaThemeHelpers.softTint
                         : (entry.highlighted || entry.hovered ? VeloriaThemeHelpers.inputFill : "transparent")
    }
}
