import QtQuick
import QtQuick.Layouts
import Veloria

// The booklet before any day was saved.
Rectangle {
    id: empty
    property color cardColor

    objectName: "bookletEmpty"
    implicitHeight: emptyColumn.implicitHeight + 48
    radius: 24
    color: cardColor
    border.color: VeloriaThemeHelpers.veloriaBorder
    ColumnLayout {
        id: emptyColumn
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        VeloriaIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "menu_book"
            size: 40
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "No saved days yet"
            font: VeloriaTheme.font("PlusJakarta", 700, 18)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Save today’s planner notes and they will appear here."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
}
