import QtQuick
import QtQuick.Controls
import Veloria

// What scrolls above the journal cards: the heading, the notebook bar and its actions, the search.
Item {
    id: header
    property real columnX: 0
    property real columnWidth: width
    property JournalScreenState screenState

    implicitHeight: content.height + 32 + 18

    Column {
        id: content
        x: header.columnX
        y: 32
        width: header.columnWidth
        spacing: 18

        Column {
            width: parent.width
            spacing: 6
            Text {
                text: "Journal"
                font: VeloriaTheme.font("Cormorant", 600, 40)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                width: parent.width
                text: "Capture your thoughts, prayers and reflections."
                font: VeloriaTheme.bodyLarge
                color: VeloriaThemeHelpers.veloriaMutedText
                wrapMode: Text.WordWrap
            }
        }

        Flow {
            objectName: "notebookBar"
            width: parent.width
            spacing: 8
            Chip {
                objectName: "allNotebooksChip"
                text: "All notebooks"
                selected: !header.screenState.notebookSelected
                onClicked: header.screenState.clearNotebook()
            }
            Repeater {
                model: header.screenState.notebooks
                Chip {
                    required property string modelData
                    objectName: "notebookChip_" + modelData
                    text: modelData
                    iconName: "folder"
                    selected: header.screenState.notebookSelected && header.screenState.selectedNotebook === modelData
                    onClicked: header.screenState.selectNotebook(modelData)
                }
            }
            Chip {
                objectName: "newNotebookChip"
                text: "New notebook"
                iconName: "plus"
                enabled: !header.screenState.notebookBusy
                onClicked: header.screenState.editNotebook()
            }
            VeloriaSpinner {
                objectName: "notebookBusySpinner"
                visible: header.screenState.notebookBusy
                size: 28
                color: VeloriaThemeHelpers.accent
            }
        }

        Row {
            visible: header.screenState.notebookSelected
            spacing: 8
            TextButton {
                objectName: "renameNotebookButton"
                text: "Rename notebook"
                enabled: !header.screenState.notebookBusy
                onClicked: header.screenState.editNotebook(header.screenState.selectedNotebook)
            }
            TextButton {
                objectName: "deleteNotebookButton"
                text: "Delete empty notebook"
                enabled: !header.screenState.notebookBusy
                onClicked: header.screenState.deleteNotebook(header.screenState.selectedNotebook)
            }
        }

        JournalSearchBar {
            width: parent.width
            onChanged: text => header.screenState.query = text
        }

        Text {
            text: "Recent Entries"
            font: VeloriaTheme.font("Cormorant", 600, 28)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
    }
}
