import QtQuick
import QtQuick.Controls
import Veloria

// The post editor: category, who can see it, the text, and Post / Save Changes.
Page {
    id: page
    property alias postId: screenState.postId
    property alias initialContent: screenState.initialContent
    property alias initialType: screenState.initialType
    property alias initialVisibility: screenState.initialVisibility

    readonly property real sideMargin: width > 900 ? 40 : 24

    CreatePostScreenState {
        id: screenState
        onMessage: (text, durationMs) => toast.show(text, durationMs > 0 ? durationMs : 4000)
        onClearFocus: focusDrop.forceActiveFocus()
    }

    background: Rectangle { color: VeloriaTheme.background }
    header: PageHeader { title: screenState.title }

    PageShortcut { page: page; sequence: StandardKey.Save; onActivated: screenState.publishPost() }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        ScrollBar.vertical: VeloriaScrollBar {}

        // A click outside the fields drops the keyboard focus: this area takes it (inside the Flickable,
        // which takes the presses on its empty space; the page itself would hand it back to the field).
        MouseArea {
            id: focusDrop
            objectName: "editorBackground"
            width: page.width
            height: Math.max(page.height, column.implicitHeight + 64)
            onClicked: focusDrop.forceActiveFocus()
        }

        Column {
            id: column
            width: Math.min(720, page.width - 2 * page.sideMargin)
            x: (page.width - width) / 2
            y: 28
            spacing: 8

            Text {
                objectName: "editorHeading"
                text: screenState.heading
                font: VeloriaTheme.headlineSmall
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Share a prayer, reflection, encouragement or progress update."
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaMutedText
            }
            Item { width: 1; height: 12 }

            Rectangle {
                width: parent.width
                height: form.implicitHeight + 48
                radius: 28
                color: VeloriaThemeHelpers.veloriaSoftCard
                border.width: 1
                border.color: VeloriaThemeHelpers.veloriaBorder

                Column {
                    id: form
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 12

                    Text { text: "Category"; font: VeloriaTheme.titleSmall; color: VeloriaThemeHelpers.veloriaTitleColor }
                    VeloriaComboBox {
                        id: categoryBox
                        objectName: "categoryBox"
                        width: parent.width
                        model: screenState.categories
                        textRole: "label"
                        valueRole: "value"
                        currentIndex: screenState.categoryIndex
                        displayText: currentIndex < 0 ? "Choose category" : currentText
                        onActivated: index => screenState.category = screenState.categories[index].value
                    }

                    Item { width: 1; height: 4 }
                    Text { text: "Who can see this?"; font: VeloriaTheme.titleSmall; color: VeloriaThemeHelpers.veloriaTitleColor }
                    Repeater {
                        model: [
                            { value: "public", title: "Public community", subtitle: "Visible in the community feed", icon: "globe" },
                            { value: "private", title: "Private to me", subtitle: "Only you can see this post", icon: "lock" }
                        ]
                        delegate: Rectangle {
                            id: tile
                            required property var modelData
                            readonly property bool selected: screenState.visibility === modelData.value
                            objectName: "visibility_" + modelData.value
                            width: form.width
                            height: 68
                            radius: 18
                            color: selected ? VeloriaThemeHelpers.inputFill : VeloriaThemeHelpers.veloriaSoftCard
                            border.width: selected ? 1.4 : 1
                            border.color: selected ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
                            MouseArea {
                                anchors.fill: parent
                                onClicked: screenState.visibility = tile.modelData.value
                            }
                            VeloriaIcon {
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                name: tile.modelData.icon
                                color: tile.selected ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaMutedText
                            }
                            Column {
                                x: 54
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text { text: tile.modelData.title; font: VeloriaTheme.titleSmall; color: VeloriaThemeHelpers.veloriaTitleColor }
                                Text { text: tile.modelData.subtitle; font: VeloriaTheme.bodySmall; color: VeloriaThemeHelpers.veloriaMutedText }
                            }
                            VeloriaRadioButton {
                                objectName: "visibilityRadio_" + tile.modelData.value
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                checked: tile.selected
                                Accessible.name: tile.modelData.title
                                onClicked: screenState.visibility = tile.modelData.value
                            }
                        }
                    }

                    Item { width: 1; height: 4 }
                    Text { text: "Your post"; font: VeloriaTheme.titleSmall; color: VeloriaThemeHelpers.veloriaTitleColor }
                    VeloriaTextArea {
                        objectName: "postText"
                        width: parent.width
                        minLines: 8
                        maxLines: 14
                        hint: "Share what's on your heart..."
                        accessibleName: "Your post"
                        text: screenState.content
                        onTextChanged: screenState.content = text
                    }

                    Item { width: 1; height: 6 }
                    FilledButton {
                        id: publishButton
                        objectName: "publishButton"
                        width: parent.width
                        height: 54
                        busy: screenState.publishing
                        Accessible.name: screenState.buttonText
                        onClicked: screenState.publishPost()
                        // The shared button starts its label at the left; a full-width one centres it.
                        Text {
                            objectName: "publishLabel"
                            anchors.centerIn: parent
                            visible: !screenState.publishing
                            text: screenState.buttonText
                            font: VeloriaTheme.labelLarge
                            color: VeloriaTheme.onFilledButton
                        }
                    }
                }
            }
        }
    }

    VeloriaSnackbar { id: toast }
}
