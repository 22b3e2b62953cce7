import QtQuick
import Veloria

// The invitation to a Word Focus session; a click opens it.
Item {
    id: card
    required property HomeScreenState homeState

    height: focusCard.implicitHeight

    PremiumCard {
        id: focusCard
        objectName: "wordFocusCard"
        width: parent.width
        padding: 22
        backgroundColor: VeloriaThemeHelpers.softGold
        Item {
            width: parent.width
            height: Math.max(focusBubble.height, focusTexts.implicitHeight)
            HomeIconBubble { id: focusBubble; iconName: "focus"; anchors.verticalCenter: parent.verticalCenter }
            Column {
                id: focusTexts
                anchors.left: focusBubble.right
                anchors.leftMargin: 16
                anchors.right: focusArrow.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: "Word Focus Mode"
                    font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.titleMedium.pixelSize)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                    wrapMode: Text.WordWrap
                }
                Text {
                    width: parent.width
                    text: "Start a distraction-free Bible study session."
                    font: VeloriaTheme.bodyMedium
                    lineHeight: 1.5
                    color: VeloriaThemeHelpers.veloriaMutedText
                    wrapMode: Text.WordWrap
                }
            }
            VeloriaIcon {
                id: focusArrow
                width: 24
                height: 24
                name: "arrow"
                color: VeloriaThemeHelpers.veloriaMutedText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    Rectangle {
        anchors.fill: focusCard
        radius: 28
        color: VeloriaThemeHelpers.veloriaTitleColor
        opacity: focusArea.pressed ? 0.08 : focusArea.containsMouse ? 0.04 : 0
    }
    MouseArea {
        id: focusArea
        anchors.fill: focusCard
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.homeState.openWordFocus()
    }
}
