import QtQuick
import QtQuick.Layouts
import Veloria

// A session: the hourglass, the progress and the time left.
ColumnLayout {
    id: panel
    required property WordFocusScreenState screenState
    spacing: 14

    VeloriaIcon {
        Layout.alignment: Qt.AlignHCenter
        name: "hourglass"
        size: 32
        color: VeloriaThemeHelpers.accent
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 8
        radius: 4
        color: VeloriaThemeHelpers.inputFill
        Rectangle {
            objectName: "focusProgress"
            width: parent.width * panel.screenState.progress
            height: parent.height
            radius: 4
            color: VeloriaThemeHelpers.accent
        }
    }
    Text {
        objectName: "timeLabel"
        Layout.alignment: Qt.AlignHCenter
        text: panel.screenState.timeLabel
        font: VeloriaTheme.font("PlusJakarta", 300, 64)
        color: VeloriaThemeHelpers.veloriaTitleColor
        Accessible.role: Accessible.StaticText
        Accessible.name: panel.screenState.timeLabel + " remaining"
    }
}
