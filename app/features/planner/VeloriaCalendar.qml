import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// The planner's calendar: a day, week or month of day cards with tasks and, once connected, device events.
Page {
    id: page
    objectName: "veloriaCalendar"
    readonly property alias screenState: calendarState

    background: Rectangle { color: VeloriaTheme.background }

    VeloriaCalendarState {
        id: calendarState
        Component.onCompleted: refresh()
    }

    PageShortcut { page: page; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: calendarState.refresh() }

    header: PageHeader {
        title: "Veloria Calendar"
        IconButton {
            objectName: "calendarRefresh"
            iconName: "refresh"
            iconColor: VeloriaThemeHelpers.veloriaTitleColor
            tooltip: "Refresh"
            onClicked: calendarState.refresh()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: VeloriaScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(860, flick.width - 40)
            x: (flick.width - width) / 2
            y: 20
            spacing: 14

            SegmentedControl {
                objectName: "viewSelector"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 330
                segmentName: "view"
                options: [{ value: "Day", label: "Day" }, { value: "Week", label: "Week" },
                          { value: "Month", label: "Month" }]
                value: calendarState.view
                onChosen: value => calendarState.view = value
            }

            RowLayout {
                Layout.fillWidth: true
                IconButton {
                    objectName: "calendarPrevious"
                    iconName: "chevron_left"
                    iconColor: VeloriaThemeHelpers.veloriaTitleColor
                    tooltip: "Previous"
                    onClicked: calendarState.previous()
                }
                Text {
                    objectName: "calendarFocusLabel"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: calendarState.focusLabel
                    font: VeloriaTheme.font("PlusJakarta", 700, 17)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                IconButton {
                    objectName: "calendarNext"
                    iconName: "chevron_right"
                    iconColor: VeloriaThemeHelpers.veloriaTitleColor
                    tooltip: "Next"
                    onClicked: calendarState.next()
                }
            }

            TextButton {
                objectName: "disconnectCalendars"
                visible: calendarState.connected
                text: "Disconnect calendars"
                onClicked: calendarState.disconnectCalendars()
            }
            ColumnLayout {
                visible: !calendarState.connected
                Layout.fillWidth: true
                spacing: 10
                Text {
                    Layout.fillWidth: true
                    text: "Show events from Apple, Google or Outlook calendars synced in your phone’s calendar settings."
                    wrapMode: Text.Wrap
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
                OutlinedButton {
                    id: connectButton
                    objectName: "connectCalendars"
                    text: "Connect device calendars"
                    onClicked: calendarState.connectCalendars()
                    contentItem: IconLabel { iconName: "sync"; text: connectButton.text; color: connectButton.shownText }
                }
            }

            Flow {
                visible: calendarState.categories.length > 0
                Layout.fillWidth: true
                spacing: 8
                Chip {
                    text: "All calendars"
                    selected: calendarState.categoryFilter === ""
                    onClicked: calendarState.selectCategory("")
                }
                Repeater {
                    model: calendarState.categories
                    Chip {
                        text: modelData
                        selected: calendarState.categoryFilter === modelData
                        onClicked: calendarState.selectCategory(modelData)
                    }
                }
            }

            Text {
                objectName: "calendarError"
                visible: calendarState.error.length > 0
                Layout.fillWidth: true
                text: calendarState.error
                wrapMode: Text.Wrap
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.danger
            }

            VeloriaProgressBar {
                objectName: "calendarLoading"
                visible: calendarState.loading
                Layout.fillWidth: true
                implicitHeight: 4
                indeterminate: true
            }

            // A plain column, not the layout itself: Qt 6.4's layouts can touch a card the Repeater has just
            // destroyed while they rearrange (a crash seen when a load finished during the first layout).
            Column {
                Layout.fillWidth: true
                spacing: column.spacing
                Repeater {
                    model: calendarState.loading ? [] : calendarState.dayCards
                    PlannerDayCard {
                        width: parent.width
                        card: modelData
                        onOpened: calendarState.openDay(index)
                    }
                }
            }
        }
    }
}
