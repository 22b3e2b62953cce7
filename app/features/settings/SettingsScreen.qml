import QtQuick
import QtQuick.Controls
import Veloria

// Account, appearance, the Bible translation, notifications, community and support, and the account actions.
Page {
    id: page
    readonly property alias state: settingsState

    SettingsScreenState { id: settingsState }

    background: Rectangle { color: VeloriaTheme.background }
    header: PageHeader { title: "Settings" }

    component SectionTitle: Text {
        topPadding: 12
        bottomPadding: 10
        font: VeloriaTheme.font("Cormorant", 600, 22)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: VeloriaScrollBar {}

        Column {
            id: column
            width: Math.min(720, page.width - 48)
            x: (page.width - width) / 2
            y: 16
            spacing: 12

            SectionTitle { text: "Account" }
            SettingsTile {
                objectName: "tileEditProfile"
                iconName: "edit"
                title: "Edit profile"
                subtitle: "Name, bio, favourite verse and avatar"
                onActivated: settingsState.editProfile()
            }

            SectionTitle { text: "Appearance" }
            SettingsTile {
                objectName: "tileLightMode"
                iconName: "light_mode"
                title: "Light Mode"
                subtitle: "Use Veloria’s cream and burgundy theme"
                onActivated: settingsState.changeTheme("light")
            }
            SettingsTile {
                objectName: "tileDarkMode"
                iconName: "dark_mode"
                title: "Dark Mode"
                subtitle: "Use Veloria’s darker reading mode"
                onActivated: settingsState.changeTheme("dark")
            }
            SettingsTile {
                objectName: "tileSystemMode"
                iconName: "smartphone"
                title: "System Default"
                subtitle: "Follow your device appearance"
                onActivated: settingsState.changeTheme("system")
            }

            SectionTitle { text: "Bible translation" }
            SegmentedControl {
                objectName: "bibleTranslation"
                width: parent.width
                options: [{ value: "kjv", label: "King James (KJV)" }, { value: "web", label: "World English (WEB)" }]
                value: settingsState.bibleTranslation
                onChosen: (value) => settingsState.changeBibleTranslation(value)
            }

            SectionTitle { text: "Notifications" }
            SettingsTile {
                objectName: "tileReminders"
                iconName: "notifications"
                title: "Reminders"
                subtitle: "Bible, prayer, planner and encouragement"
                onActivated: settingsState.openReminders()
            }
            BackgroundStartTile {}

            SectionTitle { text: "Community & Support" }
            SettingsTile {
                objectName: "tileCommunityGuide"
                iconName: "help"
                title: "Community Guide"
                onActivated: settingsState.openCommunityGuide()
            }
            SettingsTile {
                objectName: "tileShop"
                iconName: "favorite"
                title: "Shop Veloria Press"
                subtitle: "Journals, planners and faith-based products"
                onActivated: settingsState.openShop()
            }
            SettingsTile {
                objectName: "tileDonate"
                iconName: "favorite"
                title: "Support Veloria"
                onActivated: settingsState.openDonate()
            }
            SettingsTile {
                objectName: "tileContactSupport"
                iconName: "mail"
                title: "Contact Support"
                subtitle: settingsState.supportEmail
                onActivated: settingsState.contactSupport()
            }
            SettingsTile {
                objectName: "tileFeedback"
                iconName: "feedback"
                title: "Report a problem or suggest an improvement"
                subtitle: "Send feedback directly to the Veloria team"
                onActivated: settingsState.openFeedback()
            }
            SettingsTile {
                objectName: "tileWebsite"
                iconName: "language"
                title: "Visit Veloria Website"
                subtitle: settingsState.websiteSubtitle
                onActivated: settingsState.openWebsite()
            }

            SectionTitle { text: "Account Actions" }
            SettingsTile {
                objectName: "tileDeleteAccount"
                iconName: "delete_forever"
                title: "Delete Account"
                subtitle: "Open the account deletion page"
                destructive: true
                onActivated: settingsState.openAccountDeletion()
            }
            SettingsTile {
                objectName: "tileLogout"
                iconName: "logout"
                title: "Logout"
                subtitle: "Sign out of this device"
                destructive: true
                onActivated: settingsState.logout()
            }
        }
    }
}
