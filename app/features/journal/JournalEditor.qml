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
            body.text = editorState.content
            body.cursorPosition = editorState.cursorPosition
        }
    }
    Component.onCompleted: editorState.open(entryId, title, content, category, folder)

    Shortcut { sequence: StandardKey.Save; onActivated: editorState.save() }
    Shortcut { sequence: "Ctrl+B"; onActivated: editorState.applyFormat(0) }
    Shortcut { sequence: "Ctrl+I"; onActivated: editorState.applyFormat(1) }
    Shortcut { sequence: "Ctrl+U"; onActivated: editorState.applyFormat(2) }
    Shortcut { sequence: "Esc"; onActivated: editorState.back() }

    // Top bar.
    Item {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 72
        z: 2
        Rectangle { anchors.fill: parent; color: VeloriaTheme.background }

        ToolButton {
            id: backButton
            objectName: "journalEditorBack"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            enabled: !editorState.saving
            Accessible.name: "Back"
            ToolTip.visible: hovered
            ToolTip.text: "Back"
            ToolTip.delay: 500
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                JournalIcon {
                    anchors.centerIn: parent
                    name: "back"
                    color: VeloriaThemeHelpers.veloriaTitleColor
                    opacity: backButton.enabled ? 1 : 0.38
                }
            }
            onClicked: editorState.back()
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
            enabled: !editorState.saving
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
        ScrollBar.vertical: ScrollBar {}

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

            // Category and notebook, folded away at first.
            VeloriaCard {
                id: details
                property bool expanded: false
                width: parent.width
                padding: 0
                implicitHeight: detailsColumn.implicitHeight
                height: implicitHeight
                radius: 20

                Column {
                    id: detailsColumn
                    width: parent.width

                    AbstractButton {
                        id: detailsHeader
                        objectName: "journalDetailsHeader"
                        width: parent.width
                        height: 52
                        Accessible.name: editorState.sectionHeading
                        onClicked: details.expanded = !details.expanded
                        contentItem: Item {
                            Text {
                                objectName: "journalDetailsHeading"
                                anchors.left: parent.left
                                anchors.leftMargin: 20
                                anchors.verticalCenter: parent.verticalCenter
                                text: editorState.sectionHeading
                                font: VeloriaTheme.font("PlusJakarta", 600, 14)
                                color: VeloriaThemeHelpers.veloriaTitleColor
                            }
                            JournalIcon {
                                anchors.right: parent.right
                                anchors.rightMargin: 20
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron"
                                size: 20
                                rotation: details.expanded ? 180 : 0
                                color: VeloriaThemeHelpers.veloriaMutedText
                            }
                        }
                    }

                    Column {
                        visible: details.expanded
                        width: parent.width
                        padding: 20
                        topPadding: 0
                        spacing: 12

                        Flow {
                            objectName: "journalCategory"
                            width: parent.width - 40
                            spacing: 8
                            Repeater {
                                model: editorState.categories
                                JournalChip {
                                    required property string modelData
                                    text: modelData
                                    selected: modelData === editorState.category
                                    onClicked: editorState.category = modelData
                                }
                            }
                        }

                        VeloriaTextField {
                            id: notebookField
                            objectName: "journalNotebookField"
                            width: parent.width - 40
                            label: "Notebook (choose or create)"
                            maximumLength: 60
                            text: editorState.notebook
                            onTextEdited: editorState.notebook = text
                        }

                        Flow {
                            width: parent.width - 40
                            spacing: 8
                            Repeater {
                                model: notebookField.activeFocus ? editorState.notebookChoices : []
                                JournalChip {
                                    required property string modelData
                                    text: modelData
                                    iconName: "folder"
                                    selected: modelData === editorState.notebook
                                    onClicked: editorState.notebook = modelData
                                }
                            }
                        }
                    }
                }
            }

            // The writing card.
            VeloriaCard {
                width: parent.width
                implicitHeight: writing.implicitHeight + 2 * padding
                height: implicitHeight
                padding: 24

                Column {
                    id: writing
                    width: parent.width
                    spacing: 12

                    JournalTitleField {
                        width: parent.width
                        text: editorState.title
                        onTextEdited: editorState.title = text
                    }
                    Rectangle { width: parent.width; height: 1; color: VeloriaThemeHelpers.veloriaBorder }

                    T.TextArea {
                        id: body
                        objectName: "journalBody"
                        width: parent.width
                        // At least eight lines, growing with the text.
                        implicitHeight: Math.max(contentHeight, 8 * 16 * 1.7) + topPadding + bottomPadding
                        padding: 0
                        topPadding: 4
                        wrapMode: TextEdit.Wrap
                        font: VeloriaTheme.font("PlusJakarta", 400, 16)
                        color: VeloriaThemeHelpers.veloriaBodyText
                        selectionColor: VeloriaThemeHelpers.accent
                        selectedTextColor: "#FFFFFF"
                        placeholderText: "What's on your heart today?"
                        placeholderTextColor: VeloriaThemeHelpers.veloriaMutedText
                        Accessible.name: "Journal text"
                        onTextChanged: editorState.content = text
                        // Before any selection the cursor sits at the end, where an unselected format goes.
                        onSelectionStartChanged: editorState.setSelection(selectionStart, selectionEnd)
                        onSelectionEndChanged: editorState.setSelection(selectionStart, selectionEnd)
                        onCursorPositionChanged: editorState.setSelection(selectionStart, selectionEnd)
                        Text {
                            // The templates draw no placeholder of their own.
                            x: body.leftPadding
                            y: body.topPadding
                            visible: body.text.length === 0 && body.preeditText.length === 0
                            text: body.placeholderText
                            font: body.font
                            color: body.placeholderTextColor
                        }
                    }
                }
            }

            TextButton {
                objectName: "journalPreviewToggle"
                text: editorState.showPreview ? "Hide preview" : "Show preview"
                leftPadding: 40
                onClicked: editorState.showPreview = !editorState.showPreview
                JournalIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "eye"
                    size: 18
                    color: VeloriaTheme.textButton
                }
            }

            VeloriaCard {
                objectName: "journalPreview"
                visible: editorState.previewShown
                width: parent.width
                implicitHeight: previewColumn.implicitHeight + 2 * padding
                height: implicitHeight
                padding: 24
                Column {
                    id: previewColumn
                    width: parent.width
                    spacing: 10
                    Text {
                        text: "Preview"
                        font: VeloriaTheme.font("PlusJakarta", 800, 15)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        objectName: "journalPreviewText"
                        width: parent.width
                        text: JournalText.richText(editorState.content, color)
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font: VeloriaTheme.font("PlusJakarta", 400, 15)
                        lineHeight: 1.6
                        color: VeloriaTheme.pick("#EDE6E2", "#2A1A1A")
                    }
                }
            }
        }
    }

    VeloriaSnackbar { source: editorState }
}
