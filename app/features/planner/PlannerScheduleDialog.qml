import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// "Schedule task": works on the state's copy of one task's priority and time; only Save stores it, and the
// dialog stays open, busy, until it is stored.
VeloriaDialog {
    id: dialog
    property var plannerState

    objectName: "scheduleDialog"
    title: "Schedule task"
    visible: plannerState.scheduleOpen
    busy: plannerState.savingSchedule
    acceptText: "Save"
    rejectText: "Cancel"
    acceptName: "scheduleSave"
    rejectName: "scheduleCancel"
    acceptCloses: false
    closePolicy: busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    onAcceptPressed: plannerState.confirmSchedule()
    onRejected: plannerState.cancelSchedule()

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 14
        PlainText {
            objectName: "scheduleTaskTitle"
            Layout.fillWidth: true
            text: dialog.plannerState.scheduleTitle
            font: VeloriaTheme.font("PlusJakarta", 600, 16)
            color: VeloriaThemeHelpers.veloriaBodyText
            wrapMode: Text.Wrap
        }
        VeloriaComboBox {
            id: priorityBox
            objectName: "schedulePriority"
            Layout.fillWidth: true
            enabled: !dialog.busy
            model: dialog.plannerState.priorities
            currentIndex: model.indexOf(dialog.plannerState.schedulePriority)
            displayText: currentText + " priority"
            onActivated: index => dialog.plannerState.schedulePriority = model[index]
        }
        TextButton {
            id: timeButton
            objectName: "scheduleTimeButton"
            enabled: !dialog.busy
            text: dialog.plannerState.scheduleTimeLabel
            onClicked: dialog.plannerState.chooseTime()
            contentItem: IconLabel { iconName: "schedule"; text: timeButton.text; color: timeButton.shownText }
        }
        TextButton {
            objectName: "leaveUnscheduledButton"
            enabled: !dialog.busy
            text: "Leave unscheduled"
            onClicked: dialog.plannerState.leaveUnscheduled()
        }
    }
}
