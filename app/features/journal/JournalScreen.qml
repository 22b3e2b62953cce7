import QtQuick
import QtQuick.Controls
import Veloria

// The Journal tab: notebooks, search and the entries as cards. The whole page is one grid view, so only
// the cards on screen exist, and the heading, notebook bar and search scroll with them as its header.
Rectangle {
    id: page
    readonly property alias state: screenState
    readonly property real sideMargin: width > 900 ? 40 : 24
    readonly property real columnWidth: Math.max(0, Math.min(820, width - 2 * sideMargin))
    readonly property real columnX: (width - columnWidth) / 2
    readonly property int columns: columnWidth > 700 ? 2 : 1
    readonly property real gap: 16
    readonly property real cardWidth: (columnWidth - (columns - 1) * gap) / columns

    objectName: "journalScreen"
    color: VeloriaTheme.background

    JournalScreenState {
        id: screenState
        objectName: "journalScreenState"
    }
    Component.onCompleted: screenState.load()

    PageShortcut { page: page; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: screenState.load() }
    PageShortcut { page: page; sequence: StandardKey.New; onActivated: screenState.openEditor() }

    Connections {
        target: screenState
        property real keptY: 0
        function onEntriesAboutToReload() { keptY = grid.contentY - grid.originY }
        function onEntriesReloaded() {
            grid.contentY = grid.originY + Math.max(0, Math.min(keptY, grid.contentHeight - grid.height))
        }
    }

    GridView {
        id: grid
        objectName: "journalGrid"
        anchors.fill: parent
        cellWidth: width / page.columns
        cellHeight: 310 + page.gap
        model: screenState.entries
        // Cards leaving the screen are kept and given the rows coming in, instead of being built anew.
        reuseItems: true
        // No current card: a view gives its current item the focus, which would take it from the search.
        currentIndex: -1
        keyNavigationEnabled: false
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: VeloriaScrollBar { objectName: "journalScrollBar" }
        // Pull down past the top to refresh.
        onDragEnded: if (verticalOvershoot < -72) screenState.load()

        header: JournalListHeader {
            width: grid.width
            columnX: page.columnX
            columnWidth: page.columnWidth
            screenState: page.state
        }

        delegate: Item {
            id: cell
            required property int index
            required property string title
            required property string category
            required property string excerpt
            required property string dateLabel
            readonly property int column: index % page.columns

            width: grid.cellWidth
            height: grid.cellHeight
            JournalCard {
                // The cells split the whole width; each card sits in the page's centred column.
                x: page.columnX + cell.column * (page.cardWidth + page.gap) - cell.column * grid.cellWidth
                width: page.cardWidth
                height: 310
                title: cell.title
                category: cell.category
                content: cell.excerpt
                dateLabel: cell.dateLabel
                onEdit: screenState.editEntry(cell.index)
                onRemove: screenState.deleteEntry(cell.index)
            }
        }

        footer: Item {
            width: grid.width
            height: (screenState.loading ? loadingPart.height : emptyPart.visible ? emptyPart.height
                     : screenState.loadingMore ? morePart.height : 0) + 128
            VeloriaLoadingScreen {
                id: loadingPart
                visible: screenState.loading
                x: page.columnX
                width: page.columnWidth
                height: 320
                radius: 24
                message: "Loading your journals..."
            }
            VeloriaSpinner {
                id: morePart
                objectName: "journalLoadingMore"
                visible: screenState.loadingMore
                x: page.columnX + (page.columnWidth - width) / 2
                y: 16
                size: 32
                color: VeloriaThemeHelpers.accent
            }
            JournalEmptyState {
                id: emptyPart
                visible: !screenState.loading && !screenState.loadingMore && screenState.visibleCount === 0
                x: page.columnX
                width: page.columnWidth
                heading: screenState.emptyHeading
                text: screenState.emptyText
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
        VeloriaIcon {
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            name: "note"
            size: 20
            color: VeloriaTheme.onFilledButton
        }
    }

    JournalDialogs { state: screenState }
    VeloriaSnackbar { source: screenState }
}
