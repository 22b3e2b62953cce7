import QtQuick
import Veloria

// "Report post" / "Report comment": a reason from the drop-down (the first one to begin with), then Report
// or Cancel. Report stays pressed while the report is on its way (`busy`).
VeloriaDialog {
    id: dialog
    property var reasons: []
    signal reported(string reason)

    acceptText: "Report"
    rejectText: "Cancel"
    acceptName: "reportAccept"
    onAboutToShow: reasonBox.currentIndex = 0
    onAccepted: reported(reasonBox.currentText)

    VeloriaComboBox {
        id: reasonBox
        objectName: "reportReason"
        width: parent ? parent.width : implicitWidth
        model: dialog.reasons
    }
}
