import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// "Schedule task": works on the state's copy of one task's priority and time; only Save stores it.
Dialog {
    id: dialog
    property var plannerState

    objectName: "scheduleDialog"
    visible: plannerState.scheduleOpen
    modal: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    closePolicy: plannerState.savingSchedule ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 24
    onRejected: plannerState.cancelSchedule()

    background: Rectangle {
        radius: 28
        color: VeloriaTheme.surface
        border.color: VeloriaThemeHelpers.veloriaBorder
    }

    header: Text {
        text: "Schedule task"
        topPadding: 24
        leftPadding: 24
        font: VeloriaTheme.font("Cormorant", 600, 28)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }

    contentItem: ColumnLayout {
        spacing: 14
        PlainText {
            objectName: "scheduleTaskTitle"
            Layout.fillWidth: true
            text: dialog.plannerState.scheduleTitle
            font: VeloriaTheme.font("PlusJakarta", 600, 16)
            color: VeloriaThemeHelpers.veloriaBodyText
            wrapMode: Text.Wrap
        }
        ComboBox {
            id: priorityBox
            objectName: "schedulePriority"
            Layout.fillWidth: true
            model: dialog.plannerState.priorities
            currentIndex: model.indexOf(dialog.plannerState.schedulePriority)
            displayText: currentText + " priority"
            onActivated: index => dialog.plannerState.schedulePriority = model[index]
            implicitHeight: 48
            background: Rectangle {
                radius: 14
                color: VeloriaThemeHelpers.inputFill
                border.color: priorityBox.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
            }
            contentItem: Text {
                leftPadding: 14
                text: priorityBox.displayText
                verticalAlignment: Text.AlignVCenter
                font: VeloriaTheme.font("PlusJakarta", 500, 15)
                color: VeloriaThemeHelpers.veloriaBodyText
            }
            delegate: ItemDelegate {
                width: priorityBox.width
                text: modelData + " priority"
                highlighted: priorityBox.highlightedIndex === index
            }
        }
        TextButton {
            objectName: "scheduleTimeButton"
            text: "\u25F7  " + dialog.plannerState.scheduleTimeLabel
            onClicked: dialog.plannerState.chooseTime()
        }
        TextButton {
            objectName: "leaveUnscheduledButton"
            text: "Leave unscheduled"
            onClicked: dialog.plannerState.leaveUnscheduled()
        }
    }

    footer: Item {
        implicitHeight: 68
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 20
            anchors.bottomMargin: 12
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "scheduleCancel"
                text: "Cancel"
                enabled: !dialog.plannerState.savingSchedule
                onClicked: dialog.plannerState.cancelSchedule()
            }
            FilledButton {
                objectName: "scheduleSave"
                text: dialog.plannerState.savingSchedule ? "Saving..." : "Save"
                enabled: !dialog.plannerState.savingSchedule
                onClicked: dialog.plannerState.confirmSchedule()
            }
        }
    }
}
