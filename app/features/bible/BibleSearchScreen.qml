import QtQuick
import QtQuick.Controls
import Veloria

// The Bible section: Scripture (search, topics, result, saved verses, reflection) and Faith Progress.
// The page is one list: its top scrolls with the saved verses below it, of which only those on screen exist.
Item {
    id: screen
    objectName: "bibleScreen"
    property string sectionName: ""

    BibleSearchScreenState {
        id: screenState
        onReleaseFocus: screen.forceActiveFocus()
    }
    readonly property alias state: screenState
    readonly property real sideMargin: width > 900 ? 40 : 24
    readonly property bool showsScripture: screenState.view === 0

    PageShortcut { page: screen; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: screenState.reload() }

    ListView {
        id: list
        objectName: "bibleFlick"
        anchors.fill: parent
        readonly property real columnWidth: Math.min(820, width - 2 * screen.sideMargin)
        readonly property real columnX: (width - columnWidth) / 2
        topMargin: 28
        bottomMargin: 80
        spacing: 12
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: VeloriaScrollBar {}
        // Pull to refresh.
        onDragEnded: if (contentY < originY - topMargin - 80) screenState.reload()

        header: Column {
            x: list.columnX
            width: list.columnWidth
            spacing: 18
            bottomPadding: screen.showsScripture ? 12 : 0

            BibleTitle {}
            // The section's two views; one is always chosen.
            SegmentedControl {
                objectName: "bibleViewSwitch"
                width: parent.width
                filled: true
                segmentName: "segment"
                options: [{ value: 0, label: "Scripture" }, { value: 1, label: "Faith Progress" }]
                value: screenState.view
                onChosen: (value) => screenState.view = value
            }
            BibleCard {
                visible: !screen.showsScripture
                FaithProgress { width: parent.width }
            }
            BibleSearchCard { visible: screen.showsScripture; searchState: screenState }
            BibleTopics { visible: screen.showsScripture; searchState: screenState }
            BibleSearchStatus { visible: screen.showsScripture; searchState: screenState }
            BibleResultCard {
                visible: screen.showsScripture && !screenState.loading && screenState.verseText.length > 0
                searchState: screenState
            }
            SavedScriptureHeader { visible: screen.showsScripture; searchState: screenState }
        }

        model: screen.showsScripture ? screenState.savedModel : null
        delegate: SavedScriptureCard {
            required property var entry
            x: list.columnX
            width: list.columnWidth
            verse: entry
            onRemoveRequested: {
                removeDialog.verseId = entry.id
                removeDialog.open()
            }
        }

        footer: Item {
            width: list.width
            height: screen.showsScripture ? reflect.height + 18 : 0
            ReflectOnScriptureCard {
                id: reflect
                visible: screen.showsScripture
                x: list.columnX
                y: 18
                width: list.columnWidth
                searchState: screenState
            }
        }
    }

    ConfirmDialog {
        id: removeDialog
        objectName: "removeDialog"
        property string verseId: ""
        title: "Remove verse?"
        text: "This saved scripture will be removed from your collection."
        confirmText: "Remove"
        acceptName: "confirmRemove"
        // Stays open, its button turning, until the verse is gone.
        acceptCloses: false
        busy: screenState.removing
        onAcceptPressed: screenState.remove(verseId)
        Connections {
            target: screenState
            function onRemovingChanged() {
                if (!screenState.removing)
                    removeDialog.close()
            }
        }
    }

    VeloriaSnackbar { source: screenState }
}
