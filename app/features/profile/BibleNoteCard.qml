import QtQuick
import Veloria

// A note on a saved verse: the reference as its title, the note below.
SoftCard {
    id: card
    required property var verse

    Column {
        width: parent.width
        spacing: 4
        PlainText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.verse.reference
            font: VeloriaTheme.font("PlusJakarta", 700, 15)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        PlainText {
            objectName: "bibleNote"
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.verse.note
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
}
