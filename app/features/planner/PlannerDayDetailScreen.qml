import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// One saved planner day, read-only.
Page {
    id: page
    objectName: "plannerDayDetailScreen"
    property var day: ({})

    background: Rectangle { color: VeloriaTheme.background }

    PlannerDayDetailState {
        id: detail
        day: page.day
    }

    header: PageHeader { title: "Saved Day" }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: VeloriaScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(760, flick.width - 48)
            x: (flick.width - width) / 2
            y: 24
            spacing: 14

            Text {
                objectName: "dayDetailHeading"
                Layout.fillWidth: true
                text: detail.heading
                wrapMode: Text.Wrap
                font: VeloriaTheme.font("Cormorant", 600, 34)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }

            Repeater {
                model: detail.sections
                Rectangle {
                    objectName: "dayDetailSection"
                    Layout.fillWidth: true
                    implicitHeight: sectionColumn.implicitHeight + 40
                    radius: 22
                    color: VeloriaThemeHelpers.isDark ? "#1B1818" : "#FFFFFF"
                    border.color: VeloriaThemeHelpers.veloriaBorder
                    ColumnLayout {
                        id: sectionColumn
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 8
                        Text {
                            Layout.fillWidth: true
                            text: modelData.heading
                            font: VeloriaTheme.font("PlusJakarta", 800, 16)
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: modelData.text
                            wrapMode: Text.Wrap
                            lineHeight: 1.6
                            font: VeloriaTheme.bodyLarge
                            color: VeloriaThemeHelpers.isDark ? "#EDE6E2" : "#2A1A1A"
                        }
                    }
                }
            }
        }
    }
}
