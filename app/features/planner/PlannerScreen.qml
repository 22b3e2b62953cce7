import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// One day's planner: tasks and the day's notes. Without a date it plans today (the Planner tab); with one
// it is a pushed page with a top bar.
Page {
    id: page
    objectName: "plannerScreen"
    property var date
    readonly property alias screenState: plannerState
    readonly property real sideMargin: width > 900 ? 40 : 24

    background: Rectangle { color: VeloriaTheme.background }

    PlannerScreenState {
        id: plannerState
        Component.onCompleted: start(page.date)
        onUnfocusRequested: page.forceActiveFocus()
        onTimePickerRequested: (hour, minute) => timePicker.openAt(hour, minute)
        onDatePickerRequested: (first, last, initial) => datePicker.openAt(first, last, initial)
    }

    PageShortcut { page: page; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: plannerState.refresh() }
    PageShortcut { page: page; sequence: StandardKey.Save; onActivated: plannerState.save() }

    header: PageHeader {
        objectName: "plannerTopBar"
        visible: plannerState.hasDate
        title: plannerState.topBarTitle
        TextButton {
            id: homeButton
            objectName: "plannerHomeButton"
            text: "Home"
            onClicked: plannerState.goHome()
            contentItem: IconLabel { iconName: "home"; text: homeButton.text; color: homeButton.shownText }
        }
    }

    Flickable {
        id: flick
        objectName: "plannerFlick"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: VeloriaScrollBar {}
        onDragEnded: if (contentY < -80) plannerState.refresh()

        MouseArea {
            // Clicking empty space takes the focus from the fields.
            width: flick.width
            height: Math.max(flick.height, flick.contentHeight)
            onClicked: page.forceActiveFocus()
        }

        ColumnLayout {
            id: column
            width: Math.min(820, flick.width - 2 * page.sideMargin)
            x: (flick.width - width) / 2
            y: 32
            spacing: 20

            PlannerPageHeader {
                Layout.fillWidth: true
                plannerState: page.screenState
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8
                TextButton { objectName: "plannerCalendarButton"; text: "Calendar"; onClicked: plannerState.openCalendar() }
                TextButton { objectName: "plannerChooseDayButton"; text: "Choose day"; onClicked: plannerState.chooseDay() }
                TextButton { objectName: "plannerTomorrowButton"; text: "Plan tomorrow"; onClicked: plannerState.planTomorrow() }
            }

            PlannerSoftCard {
                Layout.fillWidth: true
                fill: VeloriaThemeHelpers.isDark ? "#261D1E" : "#F3ECEA"
                PlannerHeading { text: "Daily Focus" }
                PlannerLine { text: "What is your main focus for this day?" }
                PlannerNoteArea {
                    objectName: "note_daily_focus"
                    width: parent.width
                    minLines: 1; flickable: flick
                    hint: "e.g. Finish my assignment outline"
                    text: plannerState.notes.daily_focus
                    onTextChanged: plannerState.setNote("daily_focus", text)
                }
            }

            PlannerTasksCard {
                Layout.fillWidth: true
                plannerState: page.screenState
            }

            PlannerSoftCard {
                Layout.fillWidth: true
                PlannerHeading { text: "Top 3 Priorities" }
                Repeater {
                    model: 3
                    VeloriaTextField {
                        objectName: "note_priority_" + (index + 1)
                        width: parent.width
                        hint: "Priority " + (index + 1)
                        text: plannerState.notes["priority_" + (index + 1)]
                        onTextChanged: plannerState.setNote("priority_" + (index + 1), text)
                    }
                }
            }

            PlannerSoftCard {
                Layout.fillWidth: true
                PlannerHeading { text: "Gratitude" }
                Repeater {
                    model: 3
                    VeloriaTextField {
                        objectName: "note_gratitude_" + (index + 1)
                        width: parent.width
                        hint: (index + 1) + ". I am thankful for..."
                        text: plannerState.notes["gratitude_" + (index + 1)]
                        onTextChanged: plannerState.setNote("gratitude_" + (index + 1), text)
                    }
                }
            }

            PlannerSoftCard {
                Layout.fillWidth: true
                PlannerHeading { text: "Morning Devotion" }
                PlannerLine { text: "What do I want to carry into this day?" }
                PlannerNoteArea {
                    objectName: "note_devotion"
                    width: parent.width
                    minLines: 3; flickable: flick
                    hint: "Write your devotion response..."
                    text: plannerState.notes.devotion
                    onTextChanged: plannerState.setNote("devotion", text)
                }
            }

            PlannerSoftCard {
                Layout.fillWidth: true
                PlannerHeading { text: "Reflection & Prayer Notes" }
                PlannerNoteArea {
                    objectName: "note_reflection"
                    width: parent.width
                    minLines: 4; flickable: flick
                    hint: "Write your evening reflections..."
                    text: plannerState.notes.reflection
                    onTextChanged: plannerState.setNote("reflection", text)
                }
            }

            PlannerSoftCard {
                Layout.fillWidth: true
                PlannerHeading { text: "Dreams & Vision" }
                PlannerLine { text: "Capture your long-term goals, ideas or visions." }
                PlannerNoteArea {
                    objectName: "note_dreams"
                    width: parent.width
                    minLines: 4; flickable: flick
                    hint: "Write the vision..."
                    text: plannerState.notes.dreams
                    onTextChanged: plannerState.setNote("dreams", text)
                }
            }

            FilledButton {
                objectName: "savePlannerButton"
                Layout.fillWidth: true
                implicitHeight: 52
                text: plannerState.saving ? "Saving..." : "Save Planner Notes"
                busy: plannerState.saving
                onClicked: plannerState.save()
                contentItem: IconLabel {
                    iconName: plannerState.saving ? "" : "check"
                    text: parent.text
                    font: parent.font
                    color: parent.shownText
                }
            }
        }
    }

    PlannerScheduleDialog {
        id: scheduleDialog
        plannerState: plannerState
    }

    TimePickerDialog {
        id: timePicker
        onPicked: (hour, minute) => plannerState.timePicked(hour, minute)
    }

    VeloriaDatePickerDialog {
        id: datePicker
        onPicked: day => plannerState.dayPicked(day)
    }

    VeloriaSnackbar { source: plannerState }
}
