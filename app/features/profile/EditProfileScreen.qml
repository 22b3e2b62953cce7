import QtQuick
import QtQuick.Controls
import Veloria

// Name, bio, favourite verse and avatar; closes with true after a successful save.
Page {
    id: page
    property alias profile: editState.profile
    readonly property alias state: editState

    EditProfileScreenState {
        id: editState
        onPhotoPickerRequested: photoDialog.open()
    }

    background: Rectangle { color: VeloriaTheme.background }
    header: PageHeader { title: "Edit profile" }

    PageShortcut {
        page: page
        sequence: StandardKey.Save
        onActivated: editState.save()
    }

    ImageFileDialog {
        id: photoDialog
        title: "Choose a profile photo"
        onPicked: (file) => editState.usePhoto(file)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: VeloriaScrollBar {}

        // A click outside the fields drops the keyboard focus: this area takes it (inside the Flickable,
        // which takes the presses on its empty space; the page itself would hand it back to the field).
        MouseArea {
            id: focusDrop
            objectName: "editProfileBackground"
            width: page.width
            height: Math.max(page.height, column.implicitHeight + 48)
            onClicked: focusDrop.forceActiveFocus()
        }

        Column {
            id: column
            width: Math.min(660, page.width - 48)
            x: (page.width - width) / 2
            y: 24
            spacing: 16

            AvatarImage {
                objectName: "editAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                radius: 52
                source: editState.previewSource
            }
            TextButton {
                id: photoButton
                objectName: "changePhotoButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Change profile photo"
                enabled: !editState.saving
                contentItem: IconLabel { iconName: "photo_camera"; text: photoButton.text; color: photoButton.shownText; font: photoButton.font }
                onClicked: editState.pickPhoto()
            }
            VeloriaTextField {
                objectName: "usernameInput"
                width: parent.width
                label: "Username"
                characterLimit: 40
                enabled: !editState.saving
                text: editState.username
                onTextEdited: editState.username = text
                onAccepted: editState.save()
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 12
                topPadding: -12
                text: TextLimit.count(editState.username) + "/40"
                font: VeloriaTheme.bodySmall
                color: VeloriaThemeHelpers.veloriaMutedText
            }
            VeloriaTextArea {
                objectName: "bioInput"
                width: parent.width
                label: "About you"
                minLines: 3
                maxLines: 5
                maxLength: 300
                enabled: !editState.saving
                text: editState.bio
                onTextChanged: editState.bio = text
            }
            VeloriaTextArea {
                objectName: "verseInput"
                width: parent.width
                label: "Favourite verse"
                minLines: 1
                maxLines: 4
                maxLength: 300
                enabled: !editState.saving
                text: editState.verse
                onTextChanged: editState.verse = text
            }
            ActionRow {
                objectName: "goalsRow"
                width: parent.width
                iconName: "tune"
                title: "My goals and rhythm"
                subtitle: "Adjust what Veloria helps you with"
                enabled: !editState.saving
                onActivated: editState.openGoals()
            }
            FilledButton {
                id: saveButton
                objectName: "saveProfileButton"
                width: parent.width
                height: 48
                text: editState.saving ? "Saving…" : "Save changes"
                enabled: !editState.saving
                contentItem: IconLabel { text: saveButton.text; color: saveButton.shownText; font: saveButton.font }
                onClicked: editState.save()
            }
        }
    }

    VeloriaSnackbar { source: editState }
}
