import QtQuick
import QtQuick.Controls
import Veloria

// The journal screen's dialogs as its state asks for them: a confirmation, or the notebook name.
Popup {
    id: dialog
    property var state
    readonly property var spec: state ? state.dialog : ({})
    readonly property bool naming: spec.kind === "name"

    objectName: "journalDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    modal: true
    focus: true
    padding: 24
    visible: spec.kind !== undefined
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (state && spec.kind !== undefined) state.closeDialog(naming ? undefined : false)
    onOpened: {
        if (naming) {
            nameField.text = spec.name
            nameField.forceActiveFocus()
        }
    }

    background: Rectangle {
        radius: 28
        color: VeloriaThemeHelpers.veloriaSoftCard
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }

    contentItem: Column {
        spacing: 18
        Text {
            objectName: "journalDialogTitle"
            width: parent.width
            text: dialog.spec.title || ""
            font: VeloriaTheme.font("Cormorant", 700, 26)
            color: VeloriaThemeHelpers.veloriaTitleColor
            wrapMode: Text.WordWrap
        }
        Text {
            visible: !dialog.naming
            width: parent.width
            text: dialog.spec.text || ""
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaBodyText
            wrapMode: Text.WordWrap
        }
        VeloriaTextField {
            id: nameField
            objectName: "notebookNameField"
            visible: dialog.naming
            width: parent.width
            label: "Notebook name"
            characterLimit: 60
            onAccepted: dialog.state.submitNotebookName(text)
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            TextButton {
                text: "Cancel"
                onClicked: dialog.state.closeDialog(dialog.naming ? undefined : false)
            }
            FilledButton {
                objectName: "journalDialogConfirm"
                text: dialog.naming ? "Save" : "Delete"
                onClicked: dialog.naming ? dialog.state.submitNotebookName(nameField.text)
                                         : dialog.state.closeDialog(true)
            }
        }
    }
}
