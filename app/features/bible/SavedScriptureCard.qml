import QtQuick
import Veloria

// One saved verse: the highlight mark, its reference, its text (four lines at most) and its note, with a
// menu to remove it (the page asks first).
BibleCard {
    id: card
    property var verse: ({})
    signal removeRequested()

    objectName: "savedVerse"
    Column {
        width: parent.width
        spacing: 8
        Item {
            width: parent.width
            height: 36
            Row {
                anchors.left: parent.left
                anchors.right: menuButton.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                VeloriaIcon {
                    visible: card.verse.isHighlighted === true
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                    name: "drop"
                    color: VeloriaTheme.primary
                }
                PlainText {
                    objectName: "savedReference"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.verse.reference || ""
                    elide: Text.ElideRight
                    font: VeloriaTheme.titleMedium
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }
            IconButton {
                id: menuButton
                objectName: "savedMenuButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "more_vert"
                tooltip: "More options"
                onClicked: menu.popup(menuButton, menuButton.width - menu.width, menuButton.height)
            }
            VeloriaMenu {
                id: menu
                objectName: "savedMenu"
                VeloriaMenuItem {
                    objectName: "removeVerseItem"
                    text: "Remove"
                    iconName: "delete"
                    danger: true
                    onTriggered: card.removeRequested()
                }
            }
        }
        PlainText {
            objectName: "savedText"
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            text: card.verse.verseText || ""
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        Rectangle {
            visible: (card.verse.note || "").length > 0
            width: parent.width
            height: noteText.implicitHeight + 20
            radius: 14
            color: VeloriaThemeHelpers.inputFill
            border.width: 1
            border.color: VeloriaThemeHelpers.veloriaBorder
            PlainText {
                id: noteText
                objectName: "savedNote"
                x: 12
                y: 10
                width: parent.width - 24
                wrapMode: Text.Wrap
                text: card.verse.note || ""
                font: VeloriaTheme.bodySmall
                color: VeloriaThemeHelpers.veloriaBodyText
            }
        }
    }
}
