import QtQuick
import Veloria

// What the Profile page shows above its list: the header, the user's card, the load error, the tabs and
// the chosen tab's own top part.
Column {
    id: top
    required property ProfileScreenState profileState

    spacing: 18
    bottomPadding: 16

    ProfileHeader {
        width: parent.width
        onSettingsRequested: top.profileState.openSettings()
    }
    ProfileCard {
        width: parent.width
        profileState: top.profileState
    }
    Text {
        objectName: "profileError"
        visible: top.profileState.errorText.length > 0
        width: parent.width
        wrapMode: Text.WordWrap
        text: top.profileState.errorText
        font: VeloriaTheme.bodyMedium
        color: VeloriaThemeHelpers.danger
    }
    SegmentedControl {
        objectName: "profileTabs"
        width: parent.width
        options: [{ value: 0, label: "Activity" }, { value: 1, label: "Saved" }, { value: 2, label: "Profile" }]
        value: top.profileState.selectedTab
        onChosen: (value) => top.profileState.selectedTab = value
    }

    // Activity: the counts and the title of the posts listed below.
    Column {
        objectName: "activityTab"
        visible: top.profileState.selectedTab === 0
        width: parent.width
        spacing: 16
        ProfileStats {
            width: parent.width
            journalCount: top.profileState.journalCount
            postCount: top.profileState.posts.length
        }
        ProfileSectionTitle { text: "Your Posts" }
        SoftCard {
            objectName: "noPosts"
            visible: top.profileState.posts.length === 0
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
    }

    // Saved: the Study Archives row and the title of the verses listed below.
    Column {
        objectName: "savedTab"
        visible: top.profileState.selectedTab === 1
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
                onActivated: top.profileState.openStudyArchives()
            }
        }
        ProfileSectionTitle { text: "Saved verses"; topPadding: 8 }
        ProfileMutedLine {
            visible: top.profileState.savedVerses.length === 0
            text: "Save a verse in Bible to collect it here."
        }
    }

    // Profile
    SoftCard {
        objectName: "profileTab"
        visible: top.profileState.selectedTab === 2
        width: parent.width
        Column {
            width: parent.width
            spacing: 10
            ProfileSectionTitle { text: "Account" }
            ActionRow {
                objectName: "accountEditRow"
                width: parent.width
                iconName: "person"
                title: "Edit profile"
                subtitle: "Update your name, bio and avatar"
                onActivated: top.profileState.editProfile()
            }
        }
    }
}
