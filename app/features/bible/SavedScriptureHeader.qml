import QtQuick
import Veloria

// "Saved Scripture & Bible Notes": the filters over the saved verses, and what shows when there are none.
Column {
    id: header
    required property BibleSearchScreenState searchState

    width: parent ? parent.width : implicitWidth
    spacing: 12
    Text {
        text: "Saved Scripture & Bible Notes"
        font: VeloriaTheme.headlineSmall
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    Row {
        spacing: 8
        Repeater {
            model: [{ label: "All", filter: "all" }, { label: "Highlights", filter: "highlights" },
                    { label: "Bible Notes", filter: "notes" }]
            Chip {
                required property var modelData
                objectName: "filter_" + modelData.filter
                text: modelData.label
                selected: header.searchState.savedFilter === modelData.filter
                onClicked: header.searchState.savedFilter = modelData.filter
            }
        }
    }
    BibleCard {
        objectName: "emptySaved"
        visible: header.searchState.savedCount === 0
        Column {
            width: parent.width
            spacing: 8
            VeloriaIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 32
                name: "bookmark"
                color: VeloriaTheme.icon
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No saved scriptures yet"
                font: VeloriaTheme.titleMedium
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Search a verse and save it here for later reflection."
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaMutedText
            }
        }
    }
}
