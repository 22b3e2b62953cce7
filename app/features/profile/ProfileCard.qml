import QtQuick
import QtQuick.Controls
import Veloria

// The user's card: avatar (opens the editor), name, e-mail, bio, favourite verse and "Edit Profile".
SoftCard {
    id: card
    required property ProfileScreenState profileState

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
                source: card.profileState.avatarUrl
                letter: card.profileState.avatarLetter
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
                onClicked: card.profileState.editProfile()
            }
        }
        PlainText {
            objectName: "profileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.profileState.displayName
            font: VeloriaTheme.font("Cormorant", 600, 30)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        PlainText {
            objectName: "profileEmail"
            visible: card.profileState.email.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.profileState.email
            font: VeloriaTheme.bodySmall
            color: VeloriaThemeHelpers.veloriaMutedText
        }
        PlainText {
            objectName: "profileBio"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.profileState.bio
            font: VeloriaTheme.bodyLarge
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        PlainText {
            objectName: "profileVerse"
            visible: card.profileState.favouriteVerse.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.profileState.favouriteVerse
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
            onClicked: card.profileState.editProfile()
        }
    }
}
