import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// One task: a check box, the title (struck through when done), its priority and time, and a delete button.
// Tapping the tile opens the schedule dialog.
Rectangle {
    id: tile
    property var task
    signal toggled()
    signal removed()
    signal tapped()

    objectName: "taskTile"
    implicitHeight: row.implicitHeight + 20
    radius: 18
    color: VeloriaThemeHelpers.inputFill
    border.color: VeloriaThemeHelpers.veloriaBorder

    MouseArea {
        anchors.fill: parent
        enabled: !tile.task.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 4

        VeloriaCheckBox {
            objectName: "taskCheck"
            // The box shows what the page holds, never its own flip: a tick that fails to store goes back.
            checked: tile.task.isDone
            nextCheckState: function() { return checkState }
            enabled: !tile.task.busy
            Accessible.name: tile.task.title
            onClicked: tile.toggled()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainText {
                objectName: "taskTitle"
                Layout.fillWidth: true
                text: tile.task.title
                font.family: VeloriaTheme.bodyLarge.family
                font.pixelSize: 16
                font.weight: Font.DemiBold
                font.strikeout: tile.task.isDone
                color: tile.task.isDone ? VeloriaThemeHelpers.veloriaMutedText : VeloriaThemeHelpers.veloriaBodyText
                elide: Text.ElideRight
            }
            Text {
                objectName: "taskSubtitle"
                Layout.fillWidth: true
                text: tile.task.subtitle
                font: VeloriaTheme.bodySmall
                color: VeloriaThemeHelpers.veloriaMutedText
                elide: Text.ElideRight
            }
        }
        VeloriaSpinner {
            objectName: "taskBusy"
            visible: tile.task.busy
            size: 20
            color: VeloriaThemeHelpers.accent
            Layout.margins: 10
        }
        IconButton {
            objectName: "taskDelete"
            visible: !tile.task.busy
            iconName: "close"
            iconSize: 20
            iconColor: VeloriaThemeHelpers.veloriaMutedText
            tooltip: "Delete task"
            onClicked: tile.removed()
        }
    }
}
