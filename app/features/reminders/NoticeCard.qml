import QtQuick
import QtQuick.Layouts
import Veloria

// A note at the top of the reminders page (reminders that will not appear, entries that could not be read),
// with an optional action.
Rectangle {
    id: notice
    property string text: ""
    property string actionText: ""
    property bool busy: false
    signal actionClicked()

    Layout.fillWidth: true
    visible: text.length > 0
    implicitHeight: content.implicitHeight + 28
    radius: 18
    color: VeloriaThemeHelpers.softTint
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        VeloriaIcon {
            Layout.alignment: Qt.AlignTop
            name: "notifications"
            size: 20
            color: VeloriaThemeHelpers.accent
        }
        Text {
            Layout.fillWidth: true
            text: notice.text
            wrapMode: Text.WordWrap
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        TextButton {
            objectName: notice.objectName + "Action"
            visible: notice.actionText.length > 0
            text: notice.busy ? "One moment…" : notice.actionText
            enabled: !notice.busy
            onClicked: notice.actionClicked()
        }
    }
}
