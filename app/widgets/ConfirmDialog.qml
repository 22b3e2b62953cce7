import QtQuick
import Veloria

// A question before an action: a title, a text, Cancel and the confirming button (danger-coloured for
// what cannot be undone). Only the confirming button continues (accepted).
VeloriaDialog {
    id: dialog
    property string text: ""
    property string confirmText: "Delete"
    property string cancelText: "Cancel"

    danger: true
    acceptText: confirmText
    rejectText: cancelText

    PlainText {
        objectName: "dialogText"
        width: parent ? parent.width : implicitWidth
        text: dialog.text
        wrapMode: Text.Wrap
        font: VeloriaTheme.bodyLarge
        color: VeloriaThemeHelpers.veloriaBodyText
    }
}
