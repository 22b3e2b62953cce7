import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// The day's tasks: the new-task field with its add button, then one tile per task (newest first).
PlannerSoftCard {
    id: tasksCard
    required property PlannerScreenState plannerState
    PlannerHeading { text: "Tasks" }
    RowLayout {
        width: parent.width
        spacing: 12
        VeloriaTextField {
            id: newTaskField
            objectName: "newTaskField"
            Layout.fillWidth: true
            hint: "Add a task..."
            text: tasksCard.plannerState.newTaskText
            onTextChanged: tasksCard.plannerState.newTaskText = text
            onAccepted: tasksCard.plannerState.submitTask()
        }
        RoundButton {
            objectName: "addTaskButton"
            implicitWidth: 52
            implicitHeight: 52
            Accessible.name: "Add task"
            ToolTip.visible: hovered
            ToolTip.text: "Add task"
            enabled: !tasksCard.plannerState.addingTask
            onClicked: tasksCard.plannerState.submitTask()
            background: Rectangle { radius: 26; color: VeloriaTheme.filledButton }
            contentItem: Item {
                VeloriaIcon {
                    visible: !tasksCard.plannerState.addingTask
                    anchors.centerIn: parent
                    name: "plus"
                    size: 26
                    color: VeloriaTheme.onFilledButton
                }
                VeloriaSpinner {
                    objectName: "addTaskSpinner"
                    visible: tasksCard.plannerState.addingTask
                    anchors.centerIn: parent
                    size: 24
                    color: VeloriaTheme.onFilledButton
                }
            }
        }
    }
    VeloriaSpinner {
        visible: tasksCard.plannerState.loadingTasks
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Rectangle {
        objectName: "noTasksBox"
        visible: !tasksCard.plannerState.loadingTasks && tasksCard.plannerState.tasks.length === 0
        width: parent.width
        height: visible ? 56 : 0
        radius: 18
        color: VeloriaThemeHelpers.inputFill
        border.color: VeloriaThemeHelpers.veloriaBorder
        Text {
            anchors.centerIn: parent
            text: "No tasks yet. Add a task for this day."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
    Repeater {
        model: tasksCard.plannerState.loadingTasks ? [] : tasksCard.plannerState.tasks
        PlannerTaskTile {
            width: parent.width
            task: modelData
            onToggled: tasksCard.plannerState.toggle(index)
            onRemoved: tasksCard.plannerState.remove(index)
            onTapped: tasksCard.plannerState.scheduleTask(index)
        }
    }
}
