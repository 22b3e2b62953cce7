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

    Rectangle {
        id: topBar
        width: parent.width
        height: 64
        color: VeloriaTheme.background
        z: 2
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            BackButton { iconColor: VeloriaThemeHelpers.veloriaTitleColor }
            Text {
                Layout.fillWidth: true
                text: "Veloria Calendar"
                font: VeloriaTheme.font("PlusJakarta", 700, 20)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            PlannerIconButton {
                objectName: "calendarRefresh"
                glyph: "refresh"
                tip: "Refresh"
                onClicked: calendarState.refresh()
            }
        }
    }

    Flickable {
        id: flick
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(860, flick.width - 40)
            x: (flick.width - width) / 2
            y: 20
            spacing: 14

            Row {
                objectName: "viewSelector"
                Layout.alignment: Qt.AlignHCenter
                Repeater {
                    model: ["Day", "Week", "Month"]
                    AbstractButton {
                        id: segment
                        objectName: "view" + modelData
                        readonly property bool chosen: calendarState.view === modelData
                        implicitWidth: 110
                        implicitHeight: 40
                        Accessible.name: modelData
                        onClicked: calendarState.view = modelData
                        background: Rectangle {
                            radius: 20
                            color: segment.chosen ? VeloriaThemeHelpers.bubble : "transparent"
                            border.color: VeloriaThemeHelpers.veloriaBorder
                        }
                        contentItem: Text {
                            text: (segment.chosen ? "\u2713 " : "") + modelData
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: VeloriaTheme.font("PlusJakarta", 600, 14)
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                PlannerIconButton { objectName: "calendarPrevious"; glyph: "previous"; tip: "Previous"; onClicked: calendarState.previous() }
                Text {
                    objectName: "calendarFocusLabel"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: calendarState.focusLabel
                    font: VeloriaTheme.font("PlusJakarta", 700, 17)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                PlannerIconButton { objectName: "calendarNext"; glyph: "next"; tip: "Next"; onClicked: calendarState.next() }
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
                    objectName: "connectCalendars"
                    text: "\u21C4  Connect device calendars"
                    onClicked: calendarState.connectCalendars()
                }
            }

            Flow {
                visible: calendarState.categories.length > 0
                Layout.fillWidth: true
                spacing: 8
                PlannerChip {
                    text: "All calendars"
                    chosen: calendarState.categoryFilter === ""
                    onClicked: calendarState.selectCategory("")
                }
                Repeater {
                    model: calendarState.categories
                    PlannerChip {
                        text: modelData
                        chosen: calendarState.categoryFilter === modelData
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

            ProgressBar {
                visible: calendarState.loading
                Layout.fillWidth: true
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
