import QtQuick
import QtQuick.Layouts
import Veloria

// The planner's heading: "Planner", its line, the day's date pill and the booklet button.
RowLayout {
    id: header
    required property PlannerScreenState plannerState
    spacing: 16
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: "Planner"
            font: VeloriaTheme.font("Cormorant", 600, 40)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            text: "Plan with purpose."
            font: VeloriaTheme.bodyLarge
            color: VeloriaThemeHelpers.veloriaMutedText
        }
        Rectangle {
            Layout.topMargin: 6
            implicitWidth: dateLabel.implicitWidth + 28
            implicitHeight: dateLabel.implicitHeight + 12
            radius: height / 2
            color: VeloriaThemeHelpers.isDark ? "#261D1E" : Qt.rgba(0xB9 / 255, 0x86 / 255, 0x8D / 255, 0.14)
            Text {
                id: dateLabel
                objectName: "plannerDateLabel"
                anchors.centerIn: parent
                text: header.plannerState.dateLabel
                font: VeloriaTheme.font("PlusJakarta", 700, 14)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
        }
    }
    Item { Layout.fillWidth: true }
    Rectangle {
        // A tonal circle behind the booklet button.
        Layout.alignment: Qt.AlignTop
        implicitWidth: 44
        implicitHeight: 44
        radius: width / 2
        color: VeloriaThemeHelpers.bubble
        IconButton {
            objectName: "plannerBookletButton"
            anchors.fill: parent
            iconName: "menu_book"
            iconSize: 20
            iconColor: VeloriaThemeHelpers.veloriaTitleColor
            tooltip: "Saved planner booklet"
            onClicked: header.plannerState.openBooklet()
        }
    }
}
