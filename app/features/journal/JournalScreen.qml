import QtQuick
import QtQuick.Controls
import Veloria

// The Journal tab: notebooks, search and the entries as cards.
Rectangle {
    id: page
    readonly property alias state: screenState
    readonly property real sideMargin: width > 900 ? 40 : 24
    readonly property int columns: grid.width > 700 ? 2 : 1

    objectName: "journalScreen"
    color: VeloriaTheme.background

    JournalScreenState {
        id: screenState
        objectName: "journalScreenState"
    }
    Component.onCompleted: screenState.load()

    Shortcut { sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: screenState.load() }
    Shortcut { sequence: StandardKey.New; onActivated: screenState.openEditor() }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height + 128
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        // Pull down past the top to refresh.
        onDragEnded: if (contentY < -72) screenState.load()

        Column {
            id: content
            x: (flick.width - width) / 2
            y: 32
            width: Math.min(820, flick.width - 2 * page.sideMargin)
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
                JournalChip {
                    objectName: "allNotebooksChip"
                    text: "All notebooks"
                    selected: !screenState.notebookSelected
                    onClicked: screenState.clearNotebook()
                }
                Repeater {
                    model: screenState.notebooks
                    JournalChip {
                        required property string modelData
                        text: modelData
                        iconName: "folder"
                        selected: screenState.notebookSelected && screenState.selectedNotebook === modelData
                        onClicked: screenState.selectNotebook(modelData)
                    }
                }
                JournalChip {
                    objectName: "newNotebookChip"
                    text: "New notebook"
                    iconName: "plus"
                    onClicked: screenState.editNotebook()
                }
            }

            Row {
                visible: screenState.notebookSelected
                spacing: 8
                TextButton {
                    objectName: "renameNotebookButton"
                    text: "Rename notebook"
                    onClicked: screenState.editNotebook(screenState.selectedNotebook)
                }
                TextButton {
                    objectName: "deleteNotebookButton"
                    text: "Delete empty notebook"
                    onClicked: screenState.deleteNotebook(screenState.selectedNotebook)
                }
            }

            JournalSearchBar {
                width: parent.width
                onChanged: text => screenState.query = text
            }

            Text {
                text: "Recent Entries"
                font: VeloriaTheme.font("Cormorant", 600, 28)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }

            VeloriaLoadingScreen {
                visible: screenState.loading
                width: parent.width
                height: 320
                radius: 24
                message: "Loading your journals..."
            }

            Grid {
                id: grid
                objectName: "journalGrid"
                visible: !screenState.loading && screenState.visibleJournals.length > 0
                width: parent.width
                columns: page.columns
                rowSpacing: 16
                columnSpacing: 16
                Repeater {
                    model: screenState.visibleJournals
                    JournalCard {
                        required property var modelData
                        required property int index
                        width: (grid.width - (page.columns - 1) * grid.columnSpacing) / page.columns
                        height: 310
                        title: modelData.title
                        category: modelData.category
                        content: modelData.content
                        createdAt: modelData.createdAt
                        onEdit: screenState.editEntry(index)
                        onRemove: screenState.deleteEntry(index)
                    }
                }
            }

            JournalEmptyState {
                visible: !screenState.loading && screenState.visibleJournals.length === 0
                width: parent.width
                onWrite: screenState.openEditor()
            }
        }
    }

    FilledButton {
        objectName: "writeButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        height: 52
        text: "Write"
        raised: true
        leftPadding: 46
        Accessible.name: "Write"
        onClicked: screenState.openEditor()
        JournalIcon {
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            name: "note"
            size: 20
            color: VeloriaTheme.onFilledButton
        }
    }

    JournalDialog { state: screenState }
    VeloriaSnackbar { source: screenState }
}
