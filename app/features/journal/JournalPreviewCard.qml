import QtQuick
import Veloria

// The body as it will read: the journal markup rendered.
VeloriaCard {
    id: previewCard
    required property JournalEditorState editorState
    objectName: "journalPreview"
    visible: previewCard.editorState.previewShown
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
            text: JournalText.richText(previewCard.editorState.content, color)
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            font: VeloriaTheme.font("PlusJakarta", 400, 15)
            lineHeight: 1.6
            color: VeloriaTheme.pick("#EDE6E2", "#2A1A1A")
        }
    }
}
