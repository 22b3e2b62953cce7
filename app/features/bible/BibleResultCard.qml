import QtQuick
import Veloria

// The verse found: its reference and text, a quick note, the highlight switch, Save and Journal.
BibleCard {
    id: card
    required property BibleSearchScreenState searchState

    objectName: "resultCard"
    Column {
        width: parent.width
        spacing: 14
        PlainText {
            objectName: "resultReference"
            width: parent.width
            wrapMode: Text.Wrap
            text: card.searchState.currentReference
            font: VeloriaTheme.titleLarge
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        PlainText {
            objectName: "resultText"
            width: parent.width
            wrapMode: Text.Wrap
            text: card.searchState.verseText
            font: VeloriaTheme.font("Cormorant", 600, 24)
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        VeloriaTextArea {
            objectName: "noteField"
            width: parent.width
            label: "Add a quick note"
            // Grows with its text, so every line (and the caret) stays in view.
            minLines: 1
            maxLines: 12
            text: card.searchState.noteText
            onTextChanged: if (text !== card.searchState.noteText) card.searchState.noteText = text
        }
        Item {
            width: parent.width
            height: 48
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: "Highlight this verse"
                    font: VeloriaTheme.titleSmall
                    color: VeloriaThemeHelpers.veloriaBodyText
                }
                Text {
                    text: "Keep it visible in your Bible highlights."
                    font: VeloriaTheme.bodySmall
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
            }
            VeloriaSwitch {
                id: highlightSwitch
                objectName: "highlightSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: card.searchState.highlight
                onToggled: card.searchState.highlight = checked
                Accessible.name: "Highlight this verse"
            }
        }
        Row {
            width: parent.width
            spacing: 12
            FilledButton {
                id: saveButton
                objectName: "saveButton"
                width: (parent.width - 12) / 2
                text: "Save"
                leftPadding: 46
                // Turns while the verse is stored and ignores presses meanwhile.
                busy: card.searchState.saving
                onClicked: card.searchState.save()
                VeloriaIcon {
                    visible: !saveButton.busy
                    x: 18
                    anchors.verticalCenter: parent.verticalCenter
                    size: 18
                    name: "bookmark"
                    color: saveButton.shownText
                }
            }
            OutlinedButton {
                id: journalButton
                objectName: "journalButton"
                width: (parent.width - 12) / 2
                text: "Journal"
                leftPadding: 46
                onClicked: card.searchState.journal()
                VeloriaIcon {
                    x: 18
                    anchors.verticalCenter: parent.verticalCenter
                    size: 18
                    name: "note"
                    color: journalButton.shownText
                }
            }
        }
    }
}
