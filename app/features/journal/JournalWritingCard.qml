import QtQuick
import QtQuick.Templates as T
import Veloria

// The writing card: the title, a divider and the body, at least eight lines high and growing with the text.
VeloriaCard {
    id: card
    required property JournalEditorState editorState
    readonly property alias body: body
    implicitHeight: writing.implicitHeight + 2 * padding
    height: implicitHeight
    padding: 24

    Column {
        id: writing
        width: parent.width
        spacing: 12

        JournalTitleField {
            width: parent.width
            text: card.editorState.title
            onTextEdited: card.editorState.title = text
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
            onTextChanged: card.editorState.content = text
            TextLineHeight { document: body.textDocument; factor: 1.7 }
            // Before any selection the cursor sits at the end, where an unselected format goes.
            onSelectionStartChanged: card.editorState.setSelection(selectionStart, selectionEnd)
            onSelectionEndChanged: card.editorState.setSelection(selectionStart, selectionEnd)
            onCursorPositionChanged: card.editorState.setSelection(selectionStart, selectionEnd)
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
