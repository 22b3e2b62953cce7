import QtQuick
import Veloria

// "Explore by Topic": a chip per topic, each searching its verse.
Column {
    id: topics
    required property BibleSearchScreenState searchState

    width: parent ? parent.width : implicitWidth
    spacing: 10
    Text {
        text: "Explore by Topic"
        font: VeloriaTheme.titleMedium
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: topics.searchState.topics
            Chip {
                required property int index
                required property var modelData
                objectName: "topic" + modelData.label
                text: modelData.label
                iconName: "menu_book"
                onClicked: topics.searchState.searchTopic(index)
            }
        }
    }
}
