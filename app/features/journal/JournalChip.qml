import QtQuick
import QtQuick.Templates as T
import Veloria

// A pill chip of the notebook bar: a choice (selected or not) or an action.
T.AbstractButton {
    id: chip
    property string iconName: ""
    property bool selected: false

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 38
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checked: selected

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            JournalIcon {
                visible: chip.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 16
                color: chip.selected ? "#FFFFFF" : VeloriaThemeHelpers.veloriaTitleColor
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font: VeloriaTheme.font("PlusJakarta", 600, 13)
                color: chip.selected ? "#FFFFFF" : VeloriaThemeHelpers.veloriaTitleColor
            }
        }
    }

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? VeloriaThemeHelpers.accent
                             : chip.hovered ? VeloriaThemeHelpers.softTint : VeloriaThemeHelpers.veloriaSoftCard
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.visualFocus || chip.selected ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
    }
}
