import QtQuick
import Veloria

// The two counts of the Activity tab: journal entries and posts.
Row {
    id: stats
    property int journalCount: 0
    property int postCount: 0

    spacing: 16
    Repeater {
        model: [{ icon: "menu_book", value: stats.journalCount, label: "Journals", name: "journalCount" },
                { icon: "forum", value: stats.postCount, label: "Posts", name: "postCount" }]
        SoftCard {
            required property var modelData
            width: (stats.width - stats.spacing) / 2
            Column {
                width: parent.width
                spacing: 6
                VeloriaIcon {
                    width: 26
                    height: 26
                    size: 26
                    name: modelData.icon
                    color: VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.burgundy
                }
                Text {
                    objectName: modelData.name
                    text: modelData.value
                    font: VeloriaTheme.font("Cormorant", 700, 34)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                Text {
                    text: modelData.label
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
            }
        }
    }
}
