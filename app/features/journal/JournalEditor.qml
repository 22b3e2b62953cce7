import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Veloria

// Writing or editing one entry. Values from the opener, each optional: entryId (the entry to edit), title,
// content, category, folder.
Rectangle {
    id: page
    property var entryId
    property var title
    property var content
    property var category
    property var folder
    readonly property alias state: editorState

    objectName: "journalEditor"
    color: VeloriaTheme.background

    JournalEditorState {
        id: editorState
        objectName: "journalEditorState"
        onBodyReplaced: {
            writingCard.body.text = editorState.content
            writingCard.body.cursorPosition = editorState.cursorPosition
        }
    }
    Component.onCompleted: editorState.open(entryId, title, content, category, folder)

    PageShortcut { page: page; sequence: StandardKey.Save; onActivated: editorState.save() }
    PageShortcut { page: page; sequence: "Ctrl+B"; onActivated: editorState.applyFormat(0) }
    PageShortcut { page: page; sequence: "Ctrl+I"; onActivated: editorState.applyFormat(1) }
    PageShortcut { page: page; sequence: "Ctrl+U"; onActivated: editorState.applyFormat(2) }

    // Top bar.
    Item {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 72
        z: 2
        Rectangle { anchors.fill: parent; color: VeloriaTheme.background }

        BackButton {
            id: backButton
            objectName: "journalEditorBack"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            enabled: !editorState.saving
            iconColor: VeloriaThemeHelpers.veloriaTitleColor
            popsPage: false
            onBack: editorState.back()
        }
        Text {
            objectName: "journalEditorHeading"
            anchors.left: backButton.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: editorState.heading
            font: VeloriaTheme.font("Cormorant", 600, 30)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        FilledButton {
            objectName: "journalSaveButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: editorState.saving ? "Saving..." : "Save"
            busy: editorState.saving
            onClicked: editorState.save()
        }
    }

    Flickable {
        id: flick
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.height + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: VeloriaScrollBar {}

        Column {
            id: column
            x: (flick.width - width) / 2
            y: 8
            width: Math.min(page.width > 1000 ? 900 : 700, flick.width - 40)
            spacing: 16

            JournalToolbar {
                width: parent.width
                onFormat: action => editorState.applyFormat(action)
                onColour: value => editorState.applyColor(value)
            }

            JournalEditorDetails {
                width: parent.width
                editorState: page.state
            }

            JournalWritingCard {
                id: writingCard
                width: parent.width
                editorState: page.state
            }

            TextButton {
                objectName: "journalPreviewToggle"
                text: editorState.showPreview ? "Hide preview" : "Show preview"
                leftPadding: 40
                onClicked: editorState.showPreview = !editorState.showPreview
                VeloriaIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "visibility"
                    size: 18
                    color: VeloriaTheme.textButton
                }
            }

            JournalPreviewCard {
                width: parent.width
                editorState: page.state
            }
        }
    }

    VeloriaSnackbar { source: editorState }
}
