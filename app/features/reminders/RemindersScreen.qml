import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// Weekly reminders, community alerts and the check-in follow-up; every change saves at once.
Rectangle {
    id: page
    color: VeloriaTheme.background

    RemindersScreenState {
        id: reminders
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader { Layout.fillWidth: true; title: "Reminders" }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            VeloriaSpinner {
                anchors.centerIn: parent
                visible: reminders.loading
            }

            Flickable {
                id: flick
                objectName: "remindersFlick"
                anchors.fill: parent
                visible: !reminders.loading
                contentWidth: width
                contentHeight: column.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: VeloriaScrollBar {}

                ColumnLayout {
                    id: column
                    width: Math.min(680, flick.width - 40)
                    x: (flick.width - width) / 2
                    y: 16
                    spacing: 12

                    Text {
                        Layout.fillWidth: true
                        text: "Build a gentle rhythm."
                        wrapMode: Text.WordWrap
                        font: VeloriaTheme.font("Cormorant", 600, 34)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Changes save automatically. Choose a time and at least one repeat day for each reminder."
                        wrapMode: Text.WordWrap
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaTheme.onSurfaceVariant
                    }
                    NoticeCard {
                        objectName: "deliveryNote"
                        text: reminders.deliveryNote
                        actionText: reminders.canAllow ? "Allow notifications" : ""
                        busy: reminders.allowing
                        onActionClicked: reminders.allowNotifications()
                    }
                    NoticeCard {
                        objectName: "unreadableNote"
                        text: reminders.unreadableNote
                        actionText: reminders.unreadableRemovable ? "Remove" : ""
                        onActionClicked: reminders.removeUnreadable()
                    }
                    Text {
                        Layout.topMargin: 12
                        text: "Community notifications"
                        font: VeloriaTheme.font("PlusJakarta", 700, 16)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    SwitchRow {
                        objectName: "newPostsSwitch"
                        title: "New community posts"
                        subtitle: "An invitation when someone shares in the public feed"
                        checked: reminders.newPosts
                        onToggled: on => reminders.newPosts = on
                    }
                    SwitchRow {
                        objectName: "likesSwitch"
                        title: "Likes and replies"
                        subtitle: "Activity on your posts"
                        checked: reminders.likesAndReplies
                        onToggled: on => reminders.likesAndReplies = on
                    }
                    Text {
                        Layout.topMargin: 12
                        text: "Your personal rhythm"
                        font: VeloriaTheme.font("PlusJakarta", 700, 16)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    SwitchRow {
                        objectName: "followUpSwitch"
                        title: "Faith check-in encouragement"
                        subtitle: "One optional, gentle follow-up after a daily check-in."
                        checked: reminders.followUp
                        onToggled: on => reminders.followUp = on
                    }
                    Repeater {
                        model: reminders.reminders
                        delegate: ReminderCard {
                            required property int index
                            required property var modelData
                            reminder: modelData
                            onEnabledToggled: on => reminders.setEnabled(index, on)
                            onTimeRequested: {
                                timePicker.target = index
                                timePicker.openAt(modelData.hour, modelData.minute)
                            }
                            onDayToggled: weekday => reminders.toggleDay(index, weekday)
                        }
                    }
                    FilledButton {
                        objectName: "saveReminders"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: 48
                        text: reminders.saving ? "Saving…" : "Save reminders"
                        enabled: !reminders.saving
                        onClicked: reminders.saveReminders()
                        contentItem: IconLabel {
                            text: parent.text
                            color: parent.shownText
                            font: parent.font
                        }
                    }
                }
            }
        }
    }

    TimePickerDialog {
        id: timePicker
        property int target: -1
        onPicked: (hour, minute) => reminders.setTime(target, hour, minute)
    }

    VeloriaSnackbar { source: reminders }
}
