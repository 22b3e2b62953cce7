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

    Shortcut { sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: homeState.loadUserData() }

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
        ScrollBar.vertical: ScrollBar {}
        // Pull to refresh.
        onDragEnded: if (contentY < -70) homeState.loadUserData()

        VeloriaSpinner {
            size: 28
            strokeWidth: 2.5
            color: VeloriaTheme.primary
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

            // Header: greeting and the streak badge.
            Item {
                width: parent.width
                height: Math.max(headerText.implicitHeight, streak.implicitHeight)
                Column {
                    id: headerText
                    anchors.left: parent.left
                    anchors.right: streak.left
                    anchors.rightMargin: 16
                    spacing: 6
                    Text {
                        objectName: "headerLine"
                        width: parent.width
                        text: homeState.headerLine
                        font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineLarge.pixelSize)
                        lineHeight: 1.05
                        color: VeloriaThemeHelpers.veloriaTitleColor
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        width: parent.width
                        text: "Ready to focus with God today?"
                        font: VeloriaTheme.bodyLarge
                        color: VeloriaThemeHelpers.veloriaMutedText
                        wrapMode: Text.WordWrap
                    }
                }
                StreakIndicator {
                    id: streak
                    objectName: "streakIndicator"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    currentStreak: homeState.currentStreak
                    bestStreak: homeState.bestStreak
                    completedToday: homeState.completedToday
                }
            }

            Item { width: 1; height: 20 }

            // Today's open tasks.
            Item {
                objectName: "tasksRow"
                visible: homeState.openTaskCount >= 1
                width: parent.width
                height: visible ? tasksRow.implicitHeight : 0
                PremiumCard {
                    id: tasksRow
                    width: parent.width
                    padding: 18
                    Item {
                        width: parent.width
                        height: Math.max(taskTexts.implicitHeight, 24)
                        Column {
                            id: taskTexts
                            anchors.left: parent.left
                            anchors.right: chevron.left
                            spacing: 4
                            Text {
                                width: parent.width
                                text: homeState.tasksTitle
                                font: VeloriaTheme.titleMedium
                                color: VeloriaThemeHelpers.veloriaTitleColor
                                wrapMode: Text.WordWrap
                            }
                            Text {
                                width: parent.width
                                text: "Your plan is ready when you are."
                                font: VeloriaTheme.bodyMedium
                                color: VeloriaThemeHelpers.veloriaMutedText
                                wrapMode: Text.WordWrap
                            }
                        }
                        HomeIcon {
                            id: chevron
                            name: "chevron"
                            color: VeloriaThemeHelpers.veloriaMutedText
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                MouseArea {
                    anchors.fill: tasksRow
                    cursorShape: Qt.PointingHandCursor
                    onClicked: homeState.selectTab(4)
                }
            }

            Item { width: 1; height: 24 }

            Loader {
                objectName: "quickActionsTop"
                active: homeState.quickActionsFirst
                visible: active
                width: parent.width
                sourceComponent: Column {
                    spacing: 0
                    QuickActionsBlock { width: column.width; homeState: screen.homeState }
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

            // Verse of the day.
            PremiumCard {
                objectName: "verseCard"
                width: parent.width
                padding: 24
                Column {
                    width: parent.width
                    spacing: 12
                    Text {
                        text: "Verse of the Day"
                        font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.titleLarge.pixelSize)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        objectName: "verseQuote"
                        width: parent.width
                        text: homeState.verseQuote
                        font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineMedium.pixelSize)
                        lineHeight: 1.25
                        color: VeloriaThemeHelpers.veloriaBodyText
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        visible: homeState.verseReference !== ""
                        text: homeState.verseReference
                        font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.bodyMedium.pixelSize)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        width: parent.width
                        text: "A daily scripture to help guide your focus."
                        font: VeloriaTheme.bodyMedium
                        lineHeight: 1.5
                        color: VeloriaThemeHelpers.veloriaMutedText
                        wrapMode: Text.WordWrap
                    }
                    TextButton {
                        id: shareButton
                        objectName: "shareVerse"
                        text: "Share verse card"
                        enabled: homeState.canShareVerse
                        leftPadding: 8
                        onClicked: homeState.shareVerse()
                        contentItem: Row {
                            spacing: 8
                            HomeIcon { name: "share"; size: 18; color: shareButton.shownText; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                text: shareButton.text
                                font: VeloriaTheme.labelLarge
                                color: shareButton.shownText
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 12
                        FilledButton {
                            id: reflectButton
                            objectName: "reflectOnVerse"
                            width: (parent.width - 12) / 2
                            text: "Reflect"
                            onClicked: homeState.reflectOnVerse()
                            contentItem: CentredLabel { button: reflectButton }
                        }
                        OutlinedButton {
                            id: planButton
                            width: (parent.width - 12) / 2
                            text: "Plan"
                            onClicked: homeState.selectTab(4)
                            contentItem: CentredLabel { button: planButton }
                        }
                    }
                }
            }

            Item { width: 1; height: 18 }

            // Word Focus invitation.
            Item {
                width: parent.width
                height: focusCard.implicitHeight
                PremiumCard {
                    id: focusCard
                    objectName: "wordFocusCard"
                    width: parent.width
                    padding: 22
                    backgroundColor: VeloriaThemeHelpers.softGold
                    Item {
                        width: parent.width
                        height: Math.max(focusBubble.height, focusTexts.implicitHeight)
                        IconBubble { id: focusBubble; iconName: "focus"; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            id: focusTexts
                            anchors.left: focusBubble.right
                            anchors.leftMargin: 16
                            anchors.right: focusArrow.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                width: parent.width
                                text: "Word Focus Mode"
                                font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.titleMedium.pixelSize)
                                color: VeloriaThemeHelpers.veloriaTitleColor
                                wrapMode: Text.WordWrap
                            }
                            Text {
                                width: parent.width
                                text: "Start a distraction-free Bible study session."
                                font: VeloriaTheme.bodyMedium
                                lineHeight: 1.5
                                color: VeloriaThemeHelpers.veloriaMutedText
                                wrapMode: Text.WordWrap
                            }
                        }
                        HomeIcon {
                            id: focusArrow
                            name: "arrow"
                            color: VeloriaThemeHelpers.veloriaMutedText
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Rectangle {
                    anchors.fill: focusCard
                    radius: 28
                    color: VeloriaThemeHelpers.veloriaTitleColor
                    opacity: focusArea.pressed ? 0.08 : focusArea.containsMouse ? 0.04 : 0
                }
                MouseArea {
                    id: focusArea
                    anchors.fill: focusCard
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: homeState.openWordFocus()
                }
            }

            Item { width: 1; height: 24 }

            Loader {
                objectName: "quickActionsBottom"
                active: !homeState.quickActionsFirst
                visible: active
                width: parent.width
                sourceComponent: Column {
                    spacing: 0
                    QuickActionsBlock { width: column.width; homeState: screen.homeState }
                    Item { width: 1; height: 24 }
                }
            }

            // Community invitation.
            PremiumCard {
                objectName: "communityCard"
                width: parent.width
                padding: 24
                backgroundColor: VeloriaThemeHelpers.softTint
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: "Fellowship Today"
                        font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineMedium.pixelSize)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        width: parent.width
                        text: "Join a prayer request, share encouragement, or connect with the Veloria community."
                        font: VeloriaTheme.bodyMedium
                        lineHeight: 1.5
                        color: VeloriaThemeHelpers.veloriaMutedText
                        wrapMode: Text.WordWrap
                    }
                    Item {
                        width: parent.width
                        height: openCommunity.implicitHeight
                        FilledButton {
                            id: openCommunity
                            anchors.right: parent.right
                            text: "Open Community"
                            onClicked: homeState.selectTab(3)
                        }
                    }
                }
            }

            Item { width: 1; height: 90 }
        }
    }

    VeloriaSnackbar { source: homeState }
    VeloriaSnackbar { source: shareCard.renderer }

    component CentredLabel: Text {
        property ButtonBase button
        text: button.text
        font: button.font
        color: button.shownText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    component IconBubble: Rectangle {
        property string iconName: ""
        width: 46
        height: 46
        radius: 16
        color: VeloriaThemeHelpers.bubble
        HomeIcon { anchors.centerIn: parent; name: parent.iconName; color: VeloriaThemeHelpers.veloriaTitleColor }
    }

    component QuickActionsBlock: Column {
        id: block
        property HomeScreenState homeState
        spacing: 14
        readonly property real tileWidth: width > 520 ? (width - 12) / 2 : width
        Text {
            text: "Quick Actions"
            font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineMedium.pixelSize)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Flow {
            width: block.width
            spacing: 12
            Repeater {
                model: block.homeState.quickActions
                delegate: ScaleOnTap {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "quickAction" + index
                    width: block.tileWidth
                    height: tileCard.implicitHeight
                    Accessible.name: modelData.title
                    onTapped: block.homeState.runQuickAction(index)
                    PremiumCard {
                        id: tileCard
                        width: tile.width
                        padding: 18
                        Row {
                            width: parent.width
                            spacing: 14
                            IconBubble { iconName: tile.modelData.icon; anchors.verticalCenter: parent.verticalCenter }
                            Column {
                                width: parent.width - 60
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: tile.modelData.title
                                    font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.titleMedium.pixelSize)
                                    color: VeloriaThemeHelpers.veloriaBodyText
                                    elide: Text.ElideRight
                                }
                                Text {
                                    width: parent.width
                                    text: tile.modelData.subtitle
                                    font: VeloriaTheme.bodySmall
                                    color: VeloriaThemeHelpers.veloriaMutedText
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
