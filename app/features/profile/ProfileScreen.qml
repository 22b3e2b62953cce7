import QtQuick
import QtQuick.Controls
import Veloria

// The Profile section: the user's card, the Activity, Saved and Profile tabs, settings.
Rectangle {
    id: screen
    property string sectionName: ""
    readonly property alias state: profileState
    readonly property real sidePadding: width > 900 ? 40 : 24

    color: VeloriaTheme.background

    ProfileScreenState { id: profileState }
    Component.onCompleted: profileState.loadProfile()

    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        enabled: screen.visible
        onActivated: profileState.loadProfile()
    }

    component SectionTitle: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        font: VeloriaTheme.font("Cormorant", 600, 24)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    component MutedLine: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        font: VeloriaTheme.bodyMedium
        color: VeloriaThemeHelpers.veloriaMutedText
    }

    VeloriaSnackbar { id: snackbar }
    ShareVerseCard { id: shareCard }
    VeloriaSnackbar { source: shareCard.renderer }

    VeloriaLoadingScreen {
        objectName: "profileLoading"
        anchors.fill: parent
        visible: profileState.loading && !flick.everLoaded
        message: "Loading your profile..."
    }

    Flickable {
        id: flick
        objectName: "profileFlick"
        property bool everLoaded: false
        anchors.fill: parent
        visible: everLoaded || !profileState.loading
        contentHeight: Math.max(column.implicitHeight + 90 + 32, height + 1) // always pullable
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -80) profileState.loadProfile()

        Connections {
            target: profileState
            function onChanged() { if (!profileState.loading) flick.everLoaded = true }
        }

        Column {
            id: column
            width: Math.min(820, screen.width - 2 * screen.sidePadding)
            x: (screen.width - width) / 2
            y: 32
            spacing: 18

            // Header row
            Item {
                width: parent.width
                height: Math.max(titles.implicitHeight, 48)
                Column {
                    id: titles
                    anchors.left: parent.left
                    anchors.right: gear.left
                    spacing: 2
                    Text {
                        text: "Profile"
                        font: VeloriaTheme.font("Cormorant", 700, 40)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        text: "Your Veloria space."
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                }
                IconButton {
                    id: gear
                    objectName: "settingsButton"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 48
                    height: 48
                    iconName: "settings"
                    iconColor: VeloriaThemeHelpers.veloriaTitleColor
                    tooltip: "Settings"
                    background: Rectangle {
                        radius: width / 2
                        color: VeloriaThemeHelpers.softTint
                        border.width: gear.visualFocus ? 2 : 0
                        border.color: VeloriaThemeHelpers.accent
                    }
                    onClicked: profileState.openSettings()
                }
            }

            // Profile card
            SoftCard {
                width: parent.width
                fill: VeloriaThemeHelpers.softTint
                padding: 24
                Column {
                    width: parent.width
                    spacing: 10
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 108
                        height: 108
                        AvatarImage {
                            objectName: "profileAvatar"
                            anchors.fill: parent
                            radius: 54
                            source: profileState.avatarUrl
                            letter: profileState.avatarLetter
                        }
                        Rectangle {
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            width: 32
                            height: 32
                            radius: 16
                            color: VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.burgundy
                            border.width: 2
                            border.color: VeloriaThemeHelpers.softTint
                            VeloriaIcon {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                size: 16
                                name: "photo_camera"
                                color: "#FFFFFF"
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: profileState.editProfile()
                        }
                    }
                    Text {
                        objectName: "profileName"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: profileState.displayName
                        font: VeloriaTheme.font("Cormorant", 600, 30)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        objectName: "profileEmail"
                        visible: profileState.email.length > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: profileState.email
                        font: VeloriaTheme.bodySmall
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                    Text {
                        objectName: "profileBio"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: profileState.bio
                        font: VeloriaTheme.bodyLarge
                        color: VeloriaThemeHelpers.veloriaBodyText
                    }
                    Text {
                        objectName: "profileVerse"
                        visible: profileState.favouriteVerse.length > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: profileState.favouriteVerse
                        font: VeloriaTheme.font("PlusJakarta", 400, 15, true)
                        color: VeloriaThemeHelpers.veloriaBodyText
                    }
                    Item { width: 1; height: 4 }
                    FilledButton {
                        id: editButton
                        objectName: "editProfileButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Edit Profile"
                        contentItem: IconLabel { iconName: "edit"; text: editButton.text; color: editButton.shownText; font: editButton.font }
                        onClicked: profileState.editProfile()
                    }
                }
            }

            Text {
                objectName: "profileError"
                visible: profileState.errorText.length > 0
                width: parent.width
                wrapMode: Text.WordWrap
                text: profileState.errorText
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.danger
            }

            SegmentedControl {
                objectName: "profileTabs"
                width: parent.width
                options: [{ value: 0, label: "Activity" }, { value: 1, label: "Saved" }, { value: 2, label: "Profile" }]
                value: profileState.selectedTab
                onChosen: (value) => profileState.selectedTab = value
            }

            // Activity
            Column {
                objectName: "activityTab"
                visible: profileState.selectedTab === 0
                width: parent.width
                spacing: 16
                Row {
                    width: parent.width
                    spacing: 16
                    Repeater {
                        model: [{ icon: "menu_book", value: profileState.journalCount, label: "Journals", name: "journalCount" },
                                { icon: "forum", value: profileState.posts.length, label: "Posts", name: "postCount" }]
                        SoftCard {
                            required property var modelData
                            width: (parent.width - 16) / 2
                            Column {
                                width: parent.width
                                spacing: 6
                                VeloriaIcon {
                                    width: 26
                                    height: 26
                                    size: 26
                                    name: modelData.icon
                                    color: VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.burgundy
                                }
                                Text {
                                    objectName: modelData.name
                                    text: modelData.value
                                    font: VeloriaTheme.font("Cormorant", 700, 34)
                                    color: VeloriaThemeHelpers.veloriaTitleColor
                                }
                                Text {
                                    text: modelData.label
                                    font: VeloriaTheme.bodyMedium
                                    color: VeloriaThemeHelpers.veloriaMutedText
                                }
                            }
                        }
                    }
                }
                SectionTitle { text: "Your Posts" }
                SoftCard {
                    objectName: "noPosts"
                    visible: profileState.posts.length === 0
                    width: parent.width
                    padding: 28
                    Column {
                        width: parent.width
                        spacing: 8
                        VeloriaIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 44
                            height: 44
                            size: 44
                            name: "forum"
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "No posts yet"
                            font: VeloriaTheme.titleMedium
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "When you share in the community, your posts will appear here."
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                    }
                }
                Repeater {
                    model: profileState.posts
                    PostCard {
                        required property var modelData
                        width: parent.width
                        post: modelData
                        onChanged: profileState.loadProfile()
                        onMessage: (text, durationMs) => snackbar.show(text, durationMs)
                    }
                }
            }

            // Saved
            Column {
                objectName: "savedTab"
                visible: profileState.selectedTab === 1
                width: parent.width
                spacing: 14
                SoftCard {
                    width: parent.width
                    padding: 8
                    ActionRow {
                        objectName: "studyArchivesRow"
                        width: parent.width
                        iconName: "inventory"
                        title: "Study Archives"
                        subtitle: "Your Word Focus summaries and study photos"
                        onActivated: profileState.openStudyArchives()
                    }
                }
                SectionTitle { text: "Saved verses"; topPadding: 8 }
                MutedLine {
                    visible: profileState.savedVerses.length === 0
                    text: "Save a verse in Bible to collect it here."
                }
                Repeater {
                    model: profileState.savedVerses
                    SoftCard {
                        required property var modelData
                        width: parent.width
                        Column {
                            width: parent.width
                            spacing: 8
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: modelData.reference
                                font: VeloriaTheme.font("Cormorant", 700, 22)
                                color: VeloriaThemeHelpers.veloriaTitleColor
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: modelData.verseText
                                font: VeloriaTheme.bodyMedium
                                color: VeloriaThemeHelpers.veloriaBodyText
                            }
                            Row {
                                spacing: 12
                                TextButton {
                                    id: shareButton
                                    text: "Share card"
                                    contentItem: IconLabel { iconName: "share"; text: shareButton.text; color: shareButton.shownText; font: shareButton.font }
                                    onClicked: shareCard.shareVerseCard(modelData.reference, modelData.verseText)
                                }
                                Rectangle {
                                    visible: modelData.isHighlighted
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: chip.implicitWidth + 24
                                    height: 30
                                    radius: 15
                                    color: VeloriaThemeHelpers.softGold
                                    Text {
                                        id: chip
                                        anchors.centerIn: parent
                                        text: "Highlighted"
                                        font: VeloriaTheme.labelMedium
                                        color: VeloriaThemeHelpers.veloriaTitleColor
                                    }
                                }
                            }
                        }
                    }
                }
                SectionTitle { text: "Bible Notes"; topPadding: 8 }
                MutedLine {
                    visible: profileState.notes.length === 0
                    text: "Notes you add to saved verses appear here."
                }
                Repeater {
                    model: profileState.notes
                    SoftCard {
                        required property var modelData
                        width: parent.width
                        Column {
                            width: parent.width
                            spacing: 4
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: modelData.reference
                                font: VeloriaTheme.font("PlusJakarta", 700, 15)
                                color: VeloriaThemeHelpers.veloriaTitleColor
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: modelData.note
                                font: VeloriaTheme.bodyMedium
                                color: VeloriaThemeHelpers.veloriaMutedText
                            }
                        }
                    }
                }
            }

            // Profile
            SoftCard {
                objectName: "profileTab"
                visible: profileState.selectedTab === 2
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    SectionTitle { text: "Account" }
                    ActionRow {
                        objectName: "accountEditRow"
                        width: parent.width
                        iconName: "person"
                        title: "Edit profile"
                        subtitle: "Update your name, bio and avatar"
                        onActivated: profileState.editProfile()
                    }
                }
            }
        }
    }
}
