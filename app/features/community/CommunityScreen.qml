import QtQuick
import QtQuick.Controls
import Veloria

// The Community section: header with the activity bell, the guide link, the feed and the Post button.
Item {
    id: screen
    objectName: "communityScreen"

    CommunityScreenState { id: screenState }

    readonly property real sideMargin: width > 900 ? 40 : 24

    PageShortcut { page: screen; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: screenState.reload() }
    PageShortcut { page: screen; sequence: StandardKey.New; onActivated: screenState.openCreatePost() }

    // Only the cards on screen exist; the page top scrolls with them as the list's header.
    ListView {
        id: feedList
        objectName: "feedList"
        anchors.fill: parent
        readonly property real columnWidth: Math.min(820, width - 2 * screen.sideMargin)
        readonly property real columnX: (width - columnWidth) / 2
        topMargin: 28
        bottomMargin: 120
        spacing: 14
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: VeloriaScrollBar { objectName: "feedScrollBar" }
        model: screenState.postsModel
        // Pull to refresh.
        onDragEnded: if (contentY < originY - topMargin - 80) screenState.reload()
        // The next page is asked for while a screenful of cards is still below.
        readonly property real leftBelow: originY + contentHeight + bottomMargin - contentY - height
        // Later, not inside the change: the spinner the request shows changes the height this reads.
        onLeftBelowChanged: if (leftBelow < 2 * height) Qt.callLater(screenState.loadMore)

        header: Column {
            id: column
            x: feedList.columnX
            width: feedList.columnWidth
            spacing: 14
            bottomPadding: 14

            Item {
                width: parent.width
                height: 64
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        text: "Community"
                        font: VeloriaTheme.headlineMedium
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        text: "Connect. Pray. Encourage."
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                }
                IconButton {
                    id: bell
                    objectName: "activityButton"
                    anchors.right: parent.right
                    // Room for a wide badge ("99+") beside the bell.
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "bell"
                    iconSize: 22
                    iconColor: VeloriaThemeHelpers.veloriaTitleColor
                    tooltip: "Activity"
                    onClicked: screenState.openActivity()
                    Rectangle {
                        objectName: "activityBadge"
                        visible: screenState.badgeVisible
                        // Starts at the bell's upper right corner and grows away from it, so even "99+"
                        // leaves the bell in view.
                        x: parent.width / 2 + bell.iconSize / 2 - 5
                        y: parent.height / 2 - bell.iconSize / 2 - height / 2
                        height: 18
                        width: Math.max(18, badgeText.implicitWidth + 10)
                        radius: 9
                        color: VeloriaTheme.error
                        Text {
                            id: badgeText
                            objectName: "activityBadgeLabel"
                            anchors.centerIn: parent
                            text: screenState.badgeLabel
                            font: VeloriaTheme.labelSmall
                            color: VeloriaTheme.onError
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: guideButton.implicitHeight
                TextButton {
                    id: guideButton
                    objectName: "guideButton"
                    anchors.right: parent.right
                    text: "Community Guide"
                    icon.source: ""
                    leftPadding: 40
                    onClicked: screenState.openGuide()
                    VeloriaIcon {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        name: "help"
                        size: 18
                        color: VeloriaTheme.textButton
                    }
                }
            }

            Item {
                width: parent.width
                height: 40
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Community Feed"
                    font: VeloriaTheme.titleLarge
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                TextButton {
                    objectName: "refreshButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Refresh"
                    leftPadding: 40
                    onClicked: screenState.reload()
                    VeloriaIcon {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        name: "refresh"
                        size: 18
                        color: VeloriaTheme.textButton
                    }
                }
            }

            VeloriaLoadingScreen {
                objectName: "feedLoading"
                visible: screenState.loading
                width: parent.width
                height: 360
                radius: 24
                message: "Loading the community..."
            }

            VeloriaCard {
                objectName: "emptyFeed"
                visible: !screenState.loading && screenState.postsModel.count === 0
                width: parent.width
                height: emptyColumn.implicitHeight + 56
                padding: 28
                Column {
                    id: emptyColumn
                    width: parent.width
                    spacing: 12
                    VeloriaIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "forum"
                        size: 44
                        color: VeloriaThemeHelpers.accent
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "No posts yet"
                        font: VeloriaTheme.titleLarge
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Be the first to share a prayer, reflection or encouragement."
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                    FilledButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Create Post"
                        leftPadding: 44
                        onClicked: screenState.openCreatePost()
                        VeloriaIcon {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            name: "plus"
                            size: 18
                            color: VeloriaTheme.onFilledButton
                        }
                    }
                }
            }
        }

        delegate: PostCard {
            required property var entry
            x: feedList.columnX
            width: feedList.columnWidth
            post: entry
            onChanged: screenState.reload()
            onMessage: (text, durationMs) => toast.show(text, durationMs)
        }

        footer: Item {
            width: feedList.width
            height: screenState.loadingMore ? 64 : 0
            VeloriaSpinner {
                objectName: "feedLoadingMore"
                anchors.centerIn: parent
                visible: screenState.loadingMore
                size: 28
            }
        }
    }

    FilledButton {
        objectName: "postButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 28
        height: 56
        raised: true
        text: "Post"
        leftPadding: 48
        rightPadding: 28
        onClicked: screenState.openCreatePost()
        VeloriaIcon {
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            name: "plus"
            size: 20
            color: VeloriaTheme.onFilledButton
        }
    }

    VeloriaSnackbar { id: toast }
}
