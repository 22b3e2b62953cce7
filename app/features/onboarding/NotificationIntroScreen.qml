import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// Explains reminders and asks for the notification permission, once per user and device.
Rectangle {
    id: page
    property string next: "AppShell"
    property var nextProperties: ({})

    color: VeloriaTheme.background

    NotificationIntroScreenState {
        id: intro
        next: page.next
        nextProperties: page.nextProperties
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(480, flick.width - 48)
            x: (flick.width - width) / 2
            y: Math.max(32, (flick.contentHeight - implicitHeight) / 2)
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 84
                height: 84
                radius: 28
                color: VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.inputFill
                                                  : Qt.rgba(VeloriaThemeHelpers.burgundy.r, VeloriaThemeHelpers.burgundy.g,
                                                            VeloriaThemeHelpers.burgundy.b, 0.08)
                VeloriaIcon {
                    anchors.centerIn: parent
                    name: "notifications"
                    color: VeloriaTheme.primary
                    size: 38
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Let Veloria keep you on track."
                font: VeloriaTheme.font("Cormorant", 600, 32)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Get gentle reminders for Bible study, your planner, and community activity. You can change this anytime in Settings."
                font: VeloriaTheme.bodyLarge
                color: VeloriaThemeHelpers.veloriaMutedText
            }
            FilledButton {
                id: allowButton
                objectName: "allowButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: 52
                text: intro.busy ? "One moment…" : "Allow notifications"
                enabled: !intro.busy
                onClicked: intro.continueWith(true)
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: allowButton.text
                    font: allowButton.font
                    color: allowButton.shownText
                }
            }
            TextButton {
                objectName: "notNowButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Not now"
                enabled: !intro.busy
                onClicked: intro.continueWith(false)
            }
        }
    }
}
