import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// Our own date picker: a month grid from Monday, days outside the range disabled.
Dialog {
    id: dialog
    signal picked(date day)
    function openAt(first, last, initial) {
        picker.firstDate = first
        picker.lastDate = last
        picker.selectedDate = initial
        open()
    }

    objectName: "datePicker"
    modal: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    anchors.centerIn: Overlay.overlay
    padding: 20
    onAccepted: picked(picker.selectedDate)

    DatePickerState { id: picker }

    background: Rectangle {
        radius: 28
        color: VeloriaTheme.surface
        border.color: VeloriaThemeHelpers.veloriaBorder
    }

    header: Column {
        topPadding: 20
        leftPadding: 24
        spacing: 4
        Text {
            text: "Select date"
            font: VeloriaTheme.font("PlusJakarta", 600, 14)
            color: VeloriaThemeHelpers.veloriaMutedText
        }
        Text {
            objectName: "datePickerSelected"
            text: picker.selectedLabel
            font: VeloriaTheme.font("Cormorant", 600, 30)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
    }

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: picker.monthLabel
                font: VeloriaTheme.font("PlusJakarta", 700, 15)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            ToolButton {
                text: "\u2039"
                font.pixelSize: 24
                enabled: picker.canGoBack
                Accessible.name: "Previous month"
                ToolTip.visible: hovered
                ToolTip.text: "Previous month"
                onClicked: picker.previousMonth()
            }
            ToolButton {
                text: "\u203A"
                font.pixelSize: 24
                enabled: picker.canGoForward
                Accessible.name: "Next month"
                ToolTip.visible: hovered
                ToolTip.text: "Next month"
                onClicked: picker.nextMonth()
            }
        }
        GridLayout {
            columns: 7
            columnSpacing: 2
            rowSpacing: 2
            Repeater {
                model: ["M", "T", "W", "T", "F", "S", "S"]
                Text {
                    Layout.preferredWidth: 40
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font: VeloriaTheme.font("PlusJakarta", 600, 12)
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
            }
            Repeater {
                model: picker.cells
                AbstractButton {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    enabled: modelData.enabled
                    opacity: modelData.inMonth ? 1 : 0.35
                    Accessible.name: modelData.day
                    onClicked: picker.select(modelData.date)
                    background: Rectangle {
                        radius: 20
                        color: modelData.selected ? VeloriaTheme.filledButton : "transparent"
                        border.width: modelData.today && !modelData.selected ? 1 : 0
                        border.color: VeloriaThemeHelpers.accent
                    }
                    contentItem: Text {
                        text: modelData.day
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: VeloriaTheme.font("PlusJakarta", modelData.selected ? 700 : 400, 14)
                        color: modelData.selected ? VeloriaTheme.onFilledButton
                                                  : (parent.enabled ? VeloriaThemeHelpers.veloriaBodyText
                                                                    : VeloriaThemeHelpers.veloriaMutedText)
                    }
                }
            }
        }
    }

    footer: Item {
        implicitHeight: 68
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 20
            anchors.bottomMargin: 12
            Item { Layout.fillWidth: true }
            TextButton { text: "Cancel"; onClicked: dialog.reject() }
            TextButton {
                objectName: "datePickerOk"
                text: "OK"
                onClicked: dialog.accept()
            }
        }
    }
}
