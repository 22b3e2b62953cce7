import QtQuick
import Veloria

// Today's open tasks; a click opens the Planner tab.
Item {
    id: card
    required property HomeScreenState homeState

    objectName: "tasksRow"
    visible: homeState.openTaskCount >= 1
    height: visible ? tasksRow.implicitHeight : 0

    PremiumCard {
        id: tasksRow
        width: parent.width
        padding: 18
        Item {
            width: parent.width
            height: Math.max(taskTexts.implicitHeight, 24)
            Column {
                id: taskTexts
                anchors.left: parent.left
                anchors.right: chevron.left
                spacing: 4
                Text {
                    width: parent.width
                    text: card.homeState.tasksTitle
                    font: VeloriaTheme.titleMedium
                    color: VeloriaThemeHelpers.veloriaTitleColor
                    wrapMode: Text.WordWrap
                }
                Text {
                    width: parent.width
                    text: "Your plan is ready when you are."
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaMutedText
                    wrapMode: Text.WordWrap
                }
            }
            VeloriaIcon {
                id: chevron
                width: 24
                height: 24
                name: "chevron_right"
                color: VeloriaThemeHelpers.veloriaMutedText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    MouseArea {
        objectName: "tasksRowArea"
        anchors.fill: tasksRow
        cursorShape: Qt.PointingHandCursor
        onClicked: card.homeState.selectTab(4)
    }
}
