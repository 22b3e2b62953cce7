import QtQuick
import Veloria

// The greeting with the user's name and the streak badge.
Item {
    id: header
    required property HomeScreenState homeState

    height: Math.max(headerText.implicitHeight, streak.implicitHeight)

    Column {
        id: headerText
        anchors.left: parent.left
        anchors.right: streak.left
        anchors.rightMargin: 16
        spacing: 6
        PlainText {
            objectName: "headerLine"
            width: parent.width
            text: header.homeState.headerLine
            font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineLarge.pixelSize)
            lineHeight: 1.05
            color: VeloriaThemeHelpers.veloriaTitleColor
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: "Ready to focus with God today?"
            font: VeloriaTheme.bodyLarge
            color: VeloriaThemeHelpers.veloriaMutedText
            wrapMode: Text.WordWrap
        }
    }
    StreakIndicator {
        id: streak
        objectName: "streakIndicator"
        anchors.right: parent.right
        anchors.top: parent.top
        currentStreak: header.homeState.currentStreak
        bestStreak: header.homeState.bestStreak
        completedToday: header.homeState.completedToday
    }
}
