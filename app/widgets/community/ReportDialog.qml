import QtQuick
import QtQuick.Controls
import Veloria

// "Report post" / "Report comment": a reason from the list, then Report or Cancel.
Dialog {
    id: dialog
    property var reasons: []
    signal reported(string reason)

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)
    onAboutToShow: reasonBox.currentIndex = 0

    ComboBox {
        id: reasonBox
        objectName: "reportReason"
        width: parent.width
        model: dialog.reasons
    }
    footer: DialogButtonBox {
        TextButton { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        TextButton { text: "Report"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
    }
    onAccepted: reported(reasonBox.currentText)
}
