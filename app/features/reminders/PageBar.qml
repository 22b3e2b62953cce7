import QtQuick
import QtQuick.Layouts
import Veloria

// A pushed page's title bar: back, the title, and optional actions on the right.
Item {
    id: bar
    property string title: ""
    default property alias actions: actionRow.data

    implicitHeight: 64
    Layout.fillWidth: true

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 4

        BackButton {}
        Text {
            Layout.fillWidth: true
            text: bar.title
            elide: Text.ElideRight
            font: VeloriaTheme.font("PlusJakarta", 600, 20)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Row {
            id: actionRow
            spacing: 4
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
