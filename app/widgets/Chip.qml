import QtQuick
import QtQuick.Templates as T
import Veloria

// A pill chip with an optional icon; a selected chip fills with the soft tint and takes the accent border.
// Its text is shown literally: chips often carry names users gave (notebooks, calendars).
T.AbstractButton {
    id: chip
    property string iconName: ""
    property bool selected: false
    property color textColor: VeloriaThemeHelpers.veloriaBodyText

    implicitHeight: 38
    implicitWidth: chipRow.implicitWidth + 28
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checked: selected

    contentItem: Item {
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            VeloriaIcon {
                visible: chip.iconName.length > 0
                width: 18
                height: 18
                size: 18
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                color: VeloriaTheme.icon
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font: VeloriaTheme.labelLarge
                color: chip.textColor
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: chip.selected ? VeloriaThemeHelpers.softTint
                             : (chip.hovered ? VeloriaThemeHelpers.inputFill : "transparent")
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.selected || chip.visualFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
    }
}
