import QtQuick
import Veloria

// One saved verse: reference, text, "Share card" and the "Highlighted" chip.
SoftCard {
    id: card
    required property var verse
    signal shareRequested(string reference, string verseText)

    Column {
        width: parent.width
        spacing: 8
        PlainText {
            objectName: "savedVerseReference"
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.verse.reference
            font: VeloriaTheme.font("Cormorant", 700, 22)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        PlainText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.verse.verseText
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        Row {
            spacing: 12
            TextButton {
                id: shareButton
                text: "Share card"
                contentItem: IconLabel { iconName: "share"; text: shareButton.text; color: shareButton.shownText; font: shareButton.font }
                onClicked: card.shareRequested(card.verse.reference, card.verse.verseText)
            }
            Rectangle {
                visible: card.verse.isHighlighted === true
                anchors.verticalCenter: parent.verticalCenter
                width: chip.implicitWidth + 24
                height: 30
                radius: 15
                color: VeloriaThemeHelpers.softGold
                Text {
                    id: chip
                    anchors.centerIn: parent
                    text: "Highlighted"
                    font: VeloriaTheme.labelMedium
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }
        }
    }
}
