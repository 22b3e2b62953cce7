import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// One reminder: its switch, its time and its repeat days. Changes go out as signals; the page saves them.
VeloriaCard {
    id: card
    property var reminder: ({})
    signal enabledToggled(bool on)
    signal timeRequested()
    signal dayToggled(int weekday)

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * padding
    padding: 18

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        SwitchRow {
            objectName: "reminderSwitch" + card.reminder.id
            title: card.reminder.title
            subtitle: card.reminder.body
            checked: card.reminder.enabled
            onToggled: on => card.enabledToggled(on)
        }
        OutlinedButton {
            objectName: "reminderTime" + card.reminder.id
            text: card.reminder.timeLabel
            Accessible.name: "Time " + card.reminder.timeLabel
            onClicked: card.timeRequested()
            contentItem: IconLabel {
                iconName: "schedule"
                text: parent.text
                color: parent.shownText
                font: parent.font
            }
        }
        Text {
            text: "Repeat"
            font: VeloriaTheme.font("PlusJakarta", 600, 13)
            color: VeloriaThemeHelpers.veloriaMutedText
        }
        Row {
            spacing: 6
            Repeater {
                model: ["M", "T", "W", "T", "F", "S", "S"]
                delegate: Rectangle {
                    id: chip
                    required property int index
                    required property string modelData
                    readonly property bool selected: card.reminder.days ? card.reminder.days[index] : false
                    objectName: "day" + card.reminder.id + "_" + (index + 1)
                    width: 40
                    height: 36
                    radius: 18
                    color: selected ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.inputFill
                    border.width: 1
                    border.color: selected ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"][index]
                    Accessible.checked: selected
                    Text {
                        anchors.centerIn: parent
                        text: chip.modelData
                        font: VeloriaTheme.font("PlusJakarta", 600, 13)
                        color: chip.selected ? "#FFFFFF" : VeloriaThemeHelpers.veloriaBodyText
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.dayToggled(chip.index + 1)
                    }
                }
            }
        }
    }
}
