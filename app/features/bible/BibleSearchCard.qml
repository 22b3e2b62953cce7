import QtQuick
import Veloria

// "Search Scripture": the reference field (Enter searches) and the search button.
BibleCard {
    id: card
    required property BibleSearchScreenState searchState

    Column {
        width: parent.width
        spacing: 12
        Text {
            text: "Search Scripture"
            font: VeloriaTheme.headlineSmall
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Search by reference, such as Romans 8:28, John 3:16, or Psalm 23:1."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
        VeloriaTextField {
            objectName: "searchField"
            width: parent.width
            leftPadding: 46
            hint: "e.g. Romans 8:28"
            text: card.searchState.searchText
            onTextEdited: card.searchState.searchText = text
            onAccepted: card.searchState.runSearch()
            VeloriaIcon {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                name: "search"
                color: VeloriaThemeHelpers.veloriaMutedText
            }
        }
        FilledButton {
            id: searchButton
            objectName: "searchButton"
            width: parent.width
            text: "Search Bible"
            leftPadding: 46
            enabled: !card.searchState.loading
            onClicked: card.searchState.runSearch()
            VeloriaIcon {
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                name: "menu_book"
                color: searchButton.shownText
            }
        }
    }
}
