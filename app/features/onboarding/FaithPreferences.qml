import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// The first-run journey: meet the companions, choose goals, pick a Word Focus time.
Rectangle {
    id: page
    color: VeloriaTheme.background

    FaithPreferencesState {
        id: journey
        onScrollToTop: flick.contentY = 0
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader { Layout.fillWidth: true; title: "Your Veloria journey" }

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: VeloriaScrollBar {}

            ColumnLayout {
                id: column
                width: Math.min(660, flick.width - 40)
                x: (flick.width - width) / 2
                y: 16
                spacing: 16

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: VeloriaThemeHelpers.inputFill
                    Rectangle {
                        objectName: "journeyProgress"
                        width: parent.width * (journey.step + 1) / 3
                        height: parent.height
                        radius: 3
                        color: VeloriaThemeHelpers.accent
                        Behavior on width { NumberAnimation { duration: 250 } }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "A little space. A deeper purpose."
                    font: VeloriaTheme.font("Cormorant", 600, 36)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }

                StackLayout {
                    id: steps
                    Layout.fillWidth: true
                    currentIndex: journey.step
                    Layout.preferredHeight: children[currentIndex] ? children[currentIndex].implicitHeight : 0
                    onCurrentIndexChanged: fade.restart()
                    NumberAnimation on opacity { id: fade; from: 0; to: 1; duration: 350 }

                    // Step 0: the companions.
                    ColumnLayout {
                        spacing: 16
                        Text {
                            Layout.fillWidth: true
                            text: "Meet your everyday companions."
                            wrapMode: Text.WordWrap
                            font: VeloriaTheme.font("PlusJakarta", 600, 18)
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        VeloriaCard {
                            Layout.fillWidth: true
                            implicitHeight: companionColumn.implicitHeight + 2 * padding
                            padding: 24
                            ColumnLayout {
                                id: companionColumn
                                width: parent.width
                                spacing: 10
                                opacity: 1
                                NumberAnimation on opacity { id: companionFade; from: 0; to: 1; duration: 300 }
                                Connections {
                                    target: journey
                                    property int shown: journey.companion
                                    function onChanged() {
                                        if (shown !== journey.companion) {
                                            shown = journey.companion
                                            companionFade.restart()
                                        }
                                    }
                                }
                                VeloriaIcon {
                                    name: journey.companions[journey.companion].icon
                                    size: 48
                                    color: VeloriaTheme.primary
                                }
                                Text {
                                    objectName: "companionTitle"
                                    Layout.fillWidth: true
                                    text: journey.companions[journey.companion].title
                                    wrapMode: Text.WordWrap
                                    font: VeloriaTheme.font("Cormorant", 600, 28)
                                    color: VeloriaThemeHelpers.veloriaTitleColor
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: journey.companions[journey.companion].description
                                    wrapMode: Text.WordWrap
                                    font: VeloriaTheme.bodyLarge
                                    color: VeloriaThemeHelpers.veloriaBodyText
                                }
                            }
                        }
                        Row {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: 8
                            Repeater {
                                model: journey.companions
                                delegate: IconButton {
                                    required property int index
                                    required property var modelData
                                    objectName: "companion" + index
                                    iconName: modelData.icon
                                    tooltip: modelData.title
                                    iconColor: journey.companion === index ? VeloriaTheme.primary : VeloriaThemeHelpers.veloriaMutedText
                                    checkable: true
                                    checked: journey.companion === index
                                    Accessible.checked: checked
                                    onClicked: journey.companion = index
                                    Rectangle {
                                        anchors.fill: parent
                                        z: -1
                                        radius: width / 2
                                        color: journey.companion === index ? VeloriaThemeHelpers.softTint : VeloriaThemeHelpers.inputFill
                                    }
                                }
                            }
                        }
                    }

                    // Step 1: the goals.
                    ColumnLayout {
                        spacing: 12
                        Text {
                            Layout.fillWidth: true
                            text: "What would you like to grow in?"
                            wrapMode: Text.WordWrap
                            font: VeloriaTheme.font("PlusJakarta", 600, 18)
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Choose as many as you like. This is your journey."
                            wrapMode: Text.WordWrap
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                        VeloriaCard {
                            Layout.fillWidth: true
                            implicitHeight: goalColumn.implicitHeight + 2 * padding
                            padding: 8
                            ColumnLayout {
                                id: goalColumn
                                width: parent.width
                                spacing: 0
                                Repeater {
                                    model: journey.allGoals
                                    delegate: VeloriaCheckBox {
                                        required property string modelData
                                        objectName: "goal_" + modelData
                                        Layout.fillWidth: true
                                        text: modelData
                                        font: VeloriaTheme.font("PlusJakarta", 500, 15)
                                        checked: journey.goals.indexOf(modelData) >= 0
                                        enabled: !journey.saving
                                        onToggled: journey.setGoal(modelData, checked)
                                    }
                                }
                            }
                        }
                        TextButton {
                            objectName: "chooseAll"
                            text: "A little of everything"
                            enabled: !journey.saving
                            onClicked: journey.chooseAll()
                        }
                    }

                    // Step 2: the rhythm.
                    ColumnLayout {
                        spacing: 12
                        Text {
                            Layout.fillWidth: true
                            text: "Make it a rhythm that fits you."
                            wrapMode: Text.WordWrap
                            font: VeloriaTheme.font("PlusJakarta", 600, 18)
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        Text {
                            objectName: "focusLine"
                            Layout.fillWidth: true
                            text: journey.focusLine
                            wrapMode: Text.WordWrap
                            font: VeloriaTheme.bodyLarge
                            color: VeloriaThemeHelpers.veloriaBodyText
                        }
                        VeloriaCard {
                            Layout.fillWidth: true
                            implicitHeight: 64
                            padding: 12
                            RowLayout {
                                anchors.fill: parent
                                spacing: 12
                                VeloriaIcon {
                                    name: "schedule"
                                    size: 22
                                    color: VeloriaTheme.primary
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: "Preferred Word Focus time"
                                    font: VeloriaTheme.font("PlusJakarta", 600, 15)
                                    color: VeloriaThemeHelpers.veloriaTitleColor
                                }
                                Text {
                                    objectName: "journeyTime"
                                    text: journey.timeLabel
                                    font: VeloriaTheme.font("PlusJakarta", 600, 15)
                                    color: VeloriaThemeHelpers.accent
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                enabled: !journey.saving
                                Accessible.role: Accessible.Button
                                Accessible.name: "Preferred Word Focus time " + journey.timeLabel
                                onClicked: timePicker.openAt(journey.hour, journey.minute)
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Turn reminders on whenever you’re ready in Profile → Settings → Reminders. You choose the days and times."
                            wrapMode: Text.WordWrap
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                    }
                }

                FilledButton {
                    objectName: "journeyMain"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: 52
                    text: journey.mainLabel
                    enabled: journey.canContinue
                    onClicked: journey.advance()
                        contentItem: IconLabel {
                            text: parent.text
                            color: parent.shownText
                            font: parent.font
                        }
                }
                TextButton {
                    objectName: "journeyBack"
                    Layout.alignment: Qt.AlignHCenter
                    visible: journey.step > 0
                    enabled: !journey.saving
                    text: "Back"
                    onClicked: journey.back()
                }
            }
        }
    }

    TimePickerDialog {
        id: timePicker
        onPicked: (hour, minute) => journey.setTime(hour, minute)
    }

    VeloriaSnackbar { source: journey }
}
