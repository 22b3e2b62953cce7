import QtQuick
import Veloria

// What a search is doing when it shows no verse: running, or the reason it found none.
Column {
    id: status
    required property BibleSearchScreenState searchState

    width: parent ? parent.width : implicitWidth
    spacing: 18

    BibleCard {
        objectName: "loadingCard"
        visible: status.searchState.loading
        Column {
            width: parent.width
            spacing: 12
            Loader {
                active: status.searchState.loading
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: VeloriaSpinner {}
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Searching the Bible..."
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaMutedText
            }
        }
    }

    BibleCard {
        objectName: "errorCard"
        visible: !status.searchState.loading && status.searchState.errorMessage.length > 0
        Text {
            objectName: "errorText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: status.searchState.errorMessage
            font: VeloriaTheme.bodyLarge
            color: VeloriaTheme.error
        }
    }
}
