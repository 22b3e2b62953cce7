import QtQuick
import Veloria

// The faith progress panel: streak line, month calendar, the chosen day's totals and this week in faith.
Item {
    id: panel
    objectName: "faithProgress"
    implicitHeight: progressState.loading ? 120 : column.implicitHeight

    FaithProgressState { id: progressState }
    readonly property alias state: progressState

    // Made only while it shows: a spinner's animators must not outlive a hidden or closing panel.
    Loader {
        active: progressState.loading && panel.visible
        anchors.centerIn: parent
        sourceComponent: VeloriaSpinner {}
    }

    Column {
        id: column
        visible: !progressState.loading
        width: parent.width
        spacing: 12

        Text {
            objectName: "streakLine"
            text: progressState.streakLine
            font: VeloriaTheme.titleMedium
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            text: "Faith Progress Calendar"
            font: VeloriaTheme.headlineSmall
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Item {
            width: parent.width
            height: 40
            IconButton {
                objectName: "previousMonth"
                anchors.left: parent.left
                iconName: "chevron_left"
                tooltip: "Previous month"
                onClicked: progressState.previousMonth()
            }
            Text {
                objectName: "monthTitle"
                anchors.centerIn: parent
                text: progressState.monthTitle
                font: VeloriaTheme.titleMedium
                color: VeloriaThemeHelpers.veloriaBodyText
            }
            IconButton {
                objectName: "nextMonth"
                anchors.right: parent.right
                iconName: "chevron_right"
                tooltip: "Next month"
                onClicked: progressState.nextMonth()
            }
        }
        Grid {
            id: grid
            columns: 7
            spacing: 6
            readonly property real cell: (parent.width - 6 * spacing) / 7
            Repeater {
                model: ["M", "T", "W", "T", "F", "S", "S"]
                Text {
                    required property string modelData
                    width: grid.cell
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font: VeloriaTheme.labelLarge
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
            }
            Repeater {
                model: progressState.cells
                Rectangle {
                    required property var modelData
                    width: grid.cell
                    height: Math.min(grid.cell, 48)
                    radius: 10
                    visible: true
                    color: modelData.day > 0 && modelData.active ? VeloriaTheme.primaryContainer : "transparent"
                    border.width: modelData.day > 0 && modelData.selected ? 2 : 0
                    border.color: VeloriaTheme.primary
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.day > 0 ? modelData.accessibleName : ""
                    Accessible.selected: modelData.day > 0 && modelData.selected
                    Text {
                        anchors.centerIn: parent
                        visible: modelData.day > 0
                        text: modelData.day
                        font: VeloriaTheme.bodyMedium
                        color: modelData.active ? VeloriaTheme.onPrimaryContainer : VeloriaThemeHelpers.veloriaBodyText
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: modelData.day > 0
                        onClicked: progressState.selectDay(modelData.day)
                    }
                }
            }
        }
        Text {
            objectName: "selectedDay"
            text: progressState.selectedDayTitle
            font: VeloriaTheme.titleSmall
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Repeater {
            model: progressState.dayLines
            Text {
                required property string modelData
                text: modelData
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaBodyText
            }
        }
        Text {
            topPadding: 8
            text: "This week in faith"
            font: VeloriaTheme.headlineSmall
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            objectName: "weekLine"
            text: progressState.weekLine
            font: VeloriaTheme.titleSmall
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        Repeater {
            model: progressState.weekTotals
            Item {
                required property var modelData
                width: column.width
                height: 24
                Text {
                    text: modelData.label
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaBodyText
                }
                Text {
                    anchors.right: parent.right
                    text: modelData.total
                    font: VeloriaTheme.titleSmall
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Every small step matters. Make room for grace as you grow."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Activity history starts with this update. Earlier streak totals are retained."
            font: VeloriaTheme.bodySmall
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
}
