import QtQuick
import QtQuick.Controls
import Veloria

// The Profile section: the user's card and tabs on top, then the chosen tab's list (own posts, or saved
// verses and notes), of which only the rows on screen exist.
Rectangle {
    id: screen
    property string sectionName: ""
    readonly property alias state: pageState
    readonly property real sidePadding: width > 900 ? 40 : 24

    color: VeloriaTheme.background

    ProfileScreenState { id: pageState }
    Component.onCompleted: pageState.loadProfile()

    PageShortcut {
        page: screen
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        onActivated: pageState.loadProfile()
    }

    VeloriaSnackbar { id: snackbar }
    ShareVerseCard { id: shareCard }
    VeloriaSnackbar { source: shareCard.renderer }

    VeloriaLoadingScreen {
        objectName: "profileLoading"
        anchors.fill: parent
        visible: pageState.loading && !list.everLoaded
        message: "Loading your profile..."
    }

    ListView {
        id: list
        objectName: "profileFlick"
        property bool everLoaded: false
        readonly property real columnWidth: Math.min(820, screen.width - 2 * screen.sidePadding)
        readonly property real columnX: (screen.width - columnWidth) / 2
        anchors.fill: parent
        visible: everLoaded || !pageState.loading
        topMargin: 32
        spacing: 14
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: VeloriaScrollBar {}
        onDragEnded: if (contentY < originY - topMargin - 80) pageState.loadProfile()

        Connections {
            target: pageState
            function onChanged() { if (!pageState.loading) list.everLoaded = true }
        }

        model: pageState.selectedTab === 0 ? pageState.postsModel
             : pageState.selectedTab === 1 ? pageState.savedModel : null
        header: ProfileTop {
            x: list.columnX
            width: list.columnWidth
            profileState: pageState
        }
        delegate: ProfileListRow {
            x: list.columnX
            width: list.columnWidth
            onChanged: pageState.loadProfile()
            onMessage: (text, durationMs) => snackbar.show(text, durationMs)
            onShareRequested: (reference, verseText) => shareCard.shareVerseCard(reference, verseText)
        }
        // Pullable even when the page is shorter than the window.
        flickableDirection: Flickable.VerticalFlick
        footer: Item { width: 1; height: 90 }
    }
}
