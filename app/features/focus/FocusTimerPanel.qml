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
    VeloriaProgressBar {
        objectName: "focusProgress"
        Layout.fillWidth: true
        value: panel.screenState.progress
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
