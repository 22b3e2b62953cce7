import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// A title and subtitle with a switch at the right; the whole row toggles it.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    signal toggled(bool on)

    Layout.fillWidth: true
    implicitHeight: Math.max(56, texts.implicitHeight + 16)

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: VeloriaTheme.font("PlusJakarta", 600, 15)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            Layout.fillWidth: true
            visible: row.subtitle.length > 0
            text: row.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
    // Clicking anywhere on the row toggles, as its label promises.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.toggled(!row.checked)
    }
    VeloriaSwitch {
        id: toggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: row.checked
        Accessible.name: row.title
        onToggled: {
            row.toggled(checked)
            checked = Qt.binding(() => row.checked)
        }
    }
}
