import QtQuick
import QtQuick.Controls
import Veloria

// The journal screen's dialogs as its state asks for them: a confirmation, or the notebook name. A dialog
// stays open, busy, while the action it confirmed runs.
Item {
    id: dialogs
    property var state
    readonly property var spec: state ? state.dialog : ({})
    readonly property bool busy: state ? state.dialogBusy : false

    ConfirmDialog {
        id: confirm
        objectName: "journalConfirmDialog"
        visible: dialogs.spec.kind === "confirm"
        title: dialogs.spec.title || ""
        text: dialogs.spec.text || ""
        acceptName: "journalDialogConfirm"
        acceptCloses: false
        busy: dialogs.busy
        onAcceptPressed: dialogs.state.closeDialog(true)
        onClosed: if (dialogs.spec.kind === "confirm") dialogs.state.closeDialog(false)
    }

    VeloriaDialog {
        id: naming
        objectName: "journalNameDialog"
        visible: dialogs.spec.kind === "name"
        title: dialogs.spec.title || ""
        acceptText: "Save"
        rejectText: "Cancel"
        acceptName: "notebookNameSave"
        acceptCloses: false
        busy: dialogs.busy
        onAcceptPressed: dialogs.state.submitNotebookName(nameField.text)
        onClosed: if (dialogs.spec.kind === "name") dialogs.state.closeDialog()
        onOpened: {
            nameField.text = dialogs.spec.name || ""
            nameField.forceActiveFocus()
        }

        VeloriaTextField {
            id: nameField
            objectName: "notebookNameField"
            width: parent ? parent.width : implicitWidth
            label: "Notebook name"
            characterLimit: 60
            readOnly: dialogs.busy
            onAccepted: if (!dialogs.busy) dialogs.state.submitNotebookName(text)
        }
    }
}
