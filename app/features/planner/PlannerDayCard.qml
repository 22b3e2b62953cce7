import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// One day of the calendar: its header (opens the day's planner), device events, then tasks.
Rectangle {
    id: dayCard
    property var card
    signal opened()

    objectName: "dayCard"
    implicitHeight: body.implicitHeight + 32
    radius: 22
    color: VeloriaThemeHelpers.veloriaSoftCard
    border.color: VeloriaThemeHelpers.veloriaBorder

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 4

        AbstractButton {
            objectName: "dayHeader"
            Layout.fillWidth: true
            implicitHeight: 32
            Accessible.name: dayCard.card.header
            onClicked: dayCard.opened()
            contentItem: RowLayout {
                Text {
                    Layout.fillWidth: true
                    text: dayCard.card.header
                    font: VeloriaTheme.font("PlusJakarta", 800, 16)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                VeloriaIcon { name: "event_note"; size: 18; color: VeloriaThemeHelpers.veloriaMutedText }
            }
            background: Item {}
        }

        Repeater {
            model: dayCard.card.events
            PlannerDenseLine {
                Layout.fillWidth: true
                iconName: "event"
                title: modelData.title
                subtitle: modelData.subtitle
            }
        }
        Repeater {
            model: dayCard.card.tasks
            PlannerDenseLine {
                Layout.fillWidth: true
                iconName: modelData.done ? "check_circle" : "circle"
                title: modelData.title
                subtitle: modelData.subtitle
            }
        }
        Text {
            visible: dayCard.card.events.length === 0 && dayCard.card.tasks.length === 0
            text: "Room for what matters."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
}
