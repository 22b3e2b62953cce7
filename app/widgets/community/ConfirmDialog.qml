import QtQuick
import QtQuick.Controls
import Veloria

// A confirmation with Cancel and a destructive button; only that button continues.
Dialog {
    id: dialog
    property string text: ""
    property string confirmText: "Delete"

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)

    Label {
        width: parent.width
        wrapMode: Text.WordWrap
        text: dialog.text
        font: VeloriaTheme.bodyMedium
        color: VeloriaThemeHelpers.veloriaBodyText
    }
    footer: DialogButtonBox {
        TextButton { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        TextButton {
            text: dialog.confirmText
            textColor: VeloriaThemeHelpers.danger
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
