import QtQuick
import Veloria

// The invitation into the Community tab.
PremiumCard {
    id: card
    required property HomeScreenState homeState

    objectName: "communityCard"
    padding: 24
    backgroundColor: VeloriaThemeHelpers.softTint
    Column {
        width: parent.width
        spacing: 10
        Text {
            text: "Fellowship Today"
            font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineMedium.pixelSize)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            width: parent.width
            text: "Join a prayer request, share encouragement, or connect with the Veloria community."
            font: VeloriaTheme.bodyMedium
            lineHeight: 1.5
            color: VeloriaThemeHelpers.veloriaMutedText
            wrapMode: Text.WordWrap
        }
        Item {
            width: parent.width
            height: openCommunity.implicitHeight
            FilledButton {
                id: openCommunity
                objectName: "openCommunity"
                anchors.right: parent.right
                text: "Open Community"
                onClicked: card.homeState.selectTab(3)
            }
        }
    }
}
