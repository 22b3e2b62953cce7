import QtQuick
import Veloria

// "Reflect on Scripture": the way from the Bible to the journal.
BibleCard {
    id: card
    required property BibleSearchScreenState searchState

    fill: VeloriaThemeHelpers.softTint
    Item {
        width: parent.width
        height: Math.max(reflection.implicitHeight, 44)
        Column {
            id: reflection
            width: parent.width - openJournal.width - 16
            spacing: 6
            Text {
                text: "Reflect on Scripture"
                font: VeloriaTheme.headlineSmall
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "How is God speaking to you today? Write your thoughts in your journal."
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaBodyText
            }
        }
        FilledButton {
            id: openJournal
            objectName: "openJournalButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Open Journal"
            leftPadding: 46
            onClicked: card.searchState.journal()
            VeloriaIcon {
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                name: "note"
                color: openJournal.shownText
            }
        }
    }
}
