import QtQuick
import Veloria

// A button's content: an optional icon before its text, centred in the button.
Item {
    id: label
    property string iconName: ""
    property string text: ""
    property color color: VeloriaTheme.primary
    property font font: VeloriaTheme.labelLarge

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        VeloriaIcon {
            visible: label.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: label.iconName
            size: 18
            color: label.color
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: label.text
            font: label.font
            color: label.color
        }
    }
}
