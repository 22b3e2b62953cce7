import QtQuick
import Veloria

// The verse of the day with its share, reflect and plan actions.
PremiumCard {
    id: card
    required property HomeScreenState homeState

    objectName: "verseCard"
    padding: 24
    Column {
        width: parent.width
        spacing: 12
        Text {
            text: "Verse of the Day"
            font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.titleLarge.pixelSize)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        PlainText {
            objectName: "verseQuote"
            width: parent.width
            text: card.homeState.verseQuote
            font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineMedium.pixelSize)
            lineHeight: 1.25
            color: VeloriaThemeHelpers.veloriaBodyText
            wrapMode: Text.Wrap
        }
        PlainText {
            objectName: "verseReference"
            visible: card.homeState.verseReference !== ""
            text: card.homeState.verseReference
            font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.bodyMedium.pixelSize)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            width: parent.width
            text: "A daily scripture to help guide your focus."
            font: VeloriaTheme.bodyMedium
            lineHeight: 1.5
            color: VeloriaThemeHelpers.veloriaMutedText
            wrapMode: Text.WordWrap
        }
        TextButton {
            id: shareButton
            objectName: "shareVerse"
            text: "Share verse card"
            enabled: card.homeState.canShareVerse
            leftPadding: 8
            onClicked: card.homeState.shareVerse()
            contentItem: IconLabel {
                iconName: "share"
                text: shareButton.text
                font: shareButton.font
                color: shareButton.shownText
            }
        }
        Row {
            width: parent.width
            spacing: 12
            FilledButton {
                id: reflectButton
                objectName: "reflectOnVerse"
                width: (parent.width - 12) / 2
                text: "Reflect"
                onClicked: card.homeState.reflectOnVerse()
                contentItem: IconLabel { text: reflectButton.text; font: reflectButton.font; color: reflectButton.shownText }
            }
            OutlinedButton {
                id: planButton
                objectName: "planFromVerse"
                width: (parent.width - 12) / 2
                text: "Plan"
                onClicked: card.homeState.selectTab(4)
                contentItem: IconLabel { text: planButton.text; font: planButton.font; color: planButton.shownText }
            }
        }
    }
}
