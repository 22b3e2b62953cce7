import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// A small modal question in the app's style: a title, a text, an optional quiet answer and a filled one.
// Esc and a click outside answer with the quiet one (rejected).
Dialog {
    id: dialog
    property string text: ""
    property string acceptText: "OK"
    property string rejectText: ""

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 24
    background: Rectangle {
        radius: 28
        color: VeloriaThemeHelpers.veloriaSoftCard
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }
    header: Text {
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        text: dialog.title
        wrapMode: Text.WordWrap
        font: VeloriaTheme.font("Cormorant", 600, 26)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    contentItem: Text {
        text: dialog.text
        wrapMode: Text.WordWrap
        font: VeloriaTheme.bodyLarge
        color: VeloriaThemeHelpers.veloriaBodyText
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "dialogReject"
            visible: dialog.rejectText.length > 0
            text: dialog.rejectText
            Layout.bottomMargin: 20
            onClicked: dialog.reject()
        }
        FilledButton {
            objectName: "dialogAccept"
            text: dialog.acceptText
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: dialog.accept()
        }
    }
}
