import QtQuick
import QtQuick.Controls
import Veloria

// Tab 0 of the shell. The state loads everything; the view lays it out and forwards taps.
Item {
    id: screen
    objectName: "homeScreen"
    readonly property alias homeState: homeState

    HomeScreenState {
        id: homeState
        onShareRequested: (reference, text) => shareCard.shareVerseCard(reference, text)
    }
    ShareVerseCard { id: shareCard }

    readonly property real sideMargin: width > 900 ? 32 : 24

    PageShortcut { page: screen; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: homeState.loadUserData() }

    Rectangle {
        anchors.fill: parent
        color: VeloriaTheme.background
    }

    VeloriaLoadingScreen {
        anchors.fill: parent
        visible: homeState.loading
        message: "Loading your Veloria experience..."
    }

    Flickable {
        id: flick
        objectName: "homeFlick"
        visible: !homeState.loading
        anchors.fill: parent
        contentHeight: column.implicitHeight + 20
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: VeloriaScrollBar {}
        // Pull to refresh.
        onDragEnded: if (contentY < -70) homeState.loadUserData()

        VeloriaSpinner {
            size: 28
            strokeWidth: 2.5
            visible: flick.contentY < -20
            opacity: Math.min(1, -flick.contentY / 70)
            x: (flick.width - width) / 2
            y: -40
        }

        Column {
            id: column
            objectName: "homeColumn"
            width: Math.min(760, flick.width - 2 * screen.sideMargin)
            x: (flick.width - width) / 2
            y: 20
            spacing: 0

            HomeHeader { width: parent.width; homeState: screen.homeState }

            Item { width: 1; height: 20 }

            HomeTasksCard { width: parent.width; homeState: screen.homeState }

            Item { width: 1; height: 24 }

            Loader {
                objectName: "quickActionsTop"
                active: homeState.quickActionsFirst
                visible: active
                width: parent.width
                sourceComponent: Column {
                    spacing: 0
                    HomeQuickActions { width: column.width; homeState: screen.homeState }
                    Item { width: 1; height: 24 }
                }
            }

            FaithCheckIn {
                objectName: "checkInCard"
                width: parent.width
                checkIn: homeState.checkIn
                busy: homeState.saving
                savingMood: homeState.savingMood
                onMoodSelected: mood => homeState.saveCheckIn(mood)
                onReflect: homeState.reflectOnCheckIn()
            }

            Item { width: 1; height: 18 }

            HomeVerseCard { width: parent.width; homeState: screen.homeState }

            Item { width: 1; height: 18 }

            HomeWordFocusCard { width: parent.width; homeState: screen.homeState }

            Item { width: 1; height: 24 }

            Loader {
                objectName: "quickActionsBottom"
                active: !homeState.quickActionsFirst
                visible: active
                width: parent.width
                sourceComponent: Column {
                    spacing: 0
                    HomeQuickActions { width: column.width; homeState: screen.homeState }
                    Item { width: 1; height: 24 }
                }
            }

            HomeCommunityCard { width: parent.width; homeState: screen.homeState }

            Item { width: 1; height: 90 }
        }
    }

    VeloriaSnackbar { source: homeState }
    VeloriaSnackbar { source: shareCard.renderer }
}
