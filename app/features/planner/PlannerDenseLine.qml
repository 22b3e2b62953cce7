import QtQuick
import QtQuick.Layouts
import Veloria

// A dense list line: a leading icon, a title and a subtitle (shown as plain text: they come from users and
// calendar files).
RowLayout {
    property string iconName: ""
    property string title: ""
    property string subtitle: ""
    spacing: 12
    VeloriaIcon { name: parent.iconName; size: 20; color: VeloriaThemeHelpers.veloriaTitleColor }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        PlainText {
            Layout.fillWidth: true
            text: title
            font: VeloriaTheme.font("PlusJakarta", 600, 14)
            color: VeloriaThemeHelpers.veloriaBodyText
            elide: Text.ElideRight
        }
        PlainText {
            Layout.fillWidth: true
            text: subtitle
            font: VeloriaTheme.bodySmall
            color: VeloriaThemeHelpers.veloriaMutedText
            elide: Text.ElideRight
        }
    }
}
