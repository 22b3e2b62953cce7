import QtQuick
import QtQuick.Controls
import Veloria

// The editor's category and notebook, folded away at first under "<category> · <notebook>".
VeloriaCard {
    id: details
    required property JournalEditorState editorState
    property bool expanded: false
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
            Accessible.name: details.editorState.sectionHeading
            onClicked: details.expanded = !details.expanded
            contentItem: Item {
                PlainText {
                    objectName: "journalDetailsHeading"
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: details.editorState.sectionHeading
                    font: VeloriaTheme.font("PlusJakarta", 600, 14)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                VeloriaIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    name: "expand_more"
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
                    model: details.editorState.categories
                    Chip {
                        required property string modelData
                        text: modelData
                        selected: modelData === details.editorState.category
                        onClicked: details.editorState.category = modelData
                    }
                }
            }

            VeloriaTextField {
                id: notebookField
                objectName: "journalNotebookField"
                width: parent.width - 40
                label: "Notebook (choose or create)"
                characterLimit: 60
                text: details.editorState.notebook
                onTextEdited: details.editorState.notebook = text
            }

            Flow {
                objectName: "notebookSuggestions"
                width: parent.width - 40
                spacing: 8
                Repeater {
                    model: notebookField.activeFocus ? details.editorState.notebookChoices : []
                    Chip {
                        required property string modelData
                        objectName: "notebookSuggestion_" + modelData
                        // Pressing a suggestion must leave the focus in the field, or the
                        // suggestions vanish before the click lands.
                        focusPolicy: Qt.NoFocus
                        text: modelData
                        iconName: "folder"
                        selected: modelData === details.editorState.notebook
                        onClicked: details.editorState.notebook = modelData
                    }
                }
            }
        }
    }
}
