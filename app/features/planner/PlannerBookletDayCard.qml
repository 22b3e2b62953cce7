import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// One saved day of the booklet: its date and a preview of its notes; opens the day read-only.
AbstractButton {
    id: dayButton
    property string title: ""
    property string preview: ""
    property color cardColor

    objectName: "bookletDay"
    padding: 16
    Accessible.name: title

    background: Rectangle {
        radius: 22
        color: dayButton.cardColor
        border.color: VeloriaThemeHelpers.veloriaBorder
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: VeloriaThemeHelpers.veloriaTitleColor
            opacity: dayButton.hovered ? 0.04 : 0
        }
    }
    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            implicitWidth: 48
            implicitHeight: 48
            radius: 14
            color: VeloriaThemeHelpers.isDark ? "#261D1E" : Qt.rgba(0xB9 / 255, 0x86 / 255, 0x8D / 255, 0.14)
            VeloriaIcon { anchors.centerIn: parent; name: "menu_book"; size: 26; color: VeloriaThemeHelpers.veloriaTitleColor }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            PlainText {
                objectName: "bookletDayTitle"
                Layout.fillWidth: true
                text: dayButton.title
                font: VeloriaTheme.font("PlusJakarta", 800, 16)
                color: VeloriaThemeHelpers.veloriaTitleColor
                elide: Text.ElideRight
            }
            PlainText {
                objectName: "bookletDayPreview"
                Layout.fillWidth: true
                text: dayButton.preview
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaMutedText
                lineHeight: 1.4
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
        VeloriaIcon { name: "chevron_right"; size: 20; color: VeloriaThemeHelpers.veloriaMutedText }
    }
}
