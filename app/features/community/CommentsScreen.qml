import QtQuick
import QtQuick.Controls
import Veloria

// The comments of one post and the input bar to add one.
Page {
    id: page
    property alias postId: screenState.postId

    CommentsScreenState {
        id: screenState
        onClearFocus: page.forceActiveFocus()
        onKeepFocus: input.forceActiveFocus()
        onMessage: (text, durationMs) => toast.show(text, durationMs)
    }

    background: Rectangle { color: VeloriaTheme.background }
    header: PageHeader { title: "Comments" }

    PageShortcut { page: page; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: screenState.reload() }

    Item {
        id: frame
        width: page.width > 900 ? Math.min(780, page.width) : page.width
        height: parent.height
        x: (page.width - width) / 2

        VeloriaLoadingScreen {
            objectName: "commentsLoading"
            visible: screenState.loading
            anchors.fill: list
            message: "Loading comments..."
        }

        Column {
            objectName: "noComments"
            visible: !screenState.loading && screenState.commentsModel.count === 0
            anchors.centerIn: list
            width: Math.min(420, frame.width - 48)
            spacing: 10
            VeloriaIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "comment"
                size: 44
                color: VeloriaThemeHelpers.accent
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No comments yet"
                font: VeloriaTheme.titleLarge
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Be the first to encourage, pray or respond."
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaMutedText
            }
        }

        ListView {
            id: list
            objectName: "commentsList"
            anchors.top: parent.top
            anchors.bottom: inputBar.top
            width: parent.width
            visible: !screenState.loading
            clip: true
            spacing: 10
            topMargin: 16
            bottomMargin: 16
            model: screenState.commentsModel
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -topMargin - 80) screenState.reload()
            ScrollBar.vertical: VeloriaScrollBar {}
            delegate: CommentCard {
                required property var entry
                x: 16
                width: list.width - 32
                comment: entry
                onChanged: screenState.reload()
                onMessage: (text, durationMs) => toast.show(text, durationMs)
            }
        }

        Rectangle {
            id: inputBar
            anchors.bottom: parent.bottom
            width: parent.width
            height: Math.max(72, inputBox.height + 24)
            color: VeloriaTheme.background
            Rectangle { width: parent.width; height: 1; color: VeloriaThemeHelpers.veloriaBorder }

            Rectangle {
                id: inputBox
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - sendButton.width - 12
                // One to four lines.
                height: Math.min(Math.max(input.implicitHeight, 48), input.font.pixelSize * 1.45 * 4 + 24)
                radius: 18
                color: VeloriaThemeHelpers.inputFill
                border.width: input.activeFocus ? 1.4 : 1
                border.color: input.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
                ScrollView {
                    id: commentScroll
                    anchors.fill: parent
                    ScrollBar.vertical: VeloriaScrollBar {
                        parent: commentScroll
                        x: commentScroll.width - width
                        y: commentScroll.topPadding
                        height: commentScroll.availableHeight
                    }
                    TextArea {
                        id: input
                        objectName: "commentInput"
                        text: screenState.input
                        onTextChanged: screenState.input = text
                        // What is on its way stays as sent until it is stored.
                        readOnly: screenState.sending
                        wrapMode: TextEdit.Wrap
                        placeholderText: "Write a comment..."
                        font: VeloriaTheme.bodyLarge
                        color: VeloriaThemeHelpers.veloriaBodyText
                        placeholderTextColor: VeloriaThemeHelpers.veloriaMutedText
                        background: null
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 13
                        bottomPadding: 13
                        Accessible.name: "Write a comment"
                        Keys.onReturnPressed: event => {
                            if (event.modifiers & Qt.ShiftModifier)
                                event.accepted = false
                            else
                                screenState.sendComment()
                        }
                    }
                }
            }
            AbstractButton {
                id: sendButton
                objectName: "sendButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                Accessible.name: "Send"
                // Pressing Send leaves the keyboard in the comment field.
                focusPolicy: Qt.NoFocus
                enabled: !screenState.sending
                ToolTip.visible: hovered
                ToolTip.text: "Send"
                ToolTip.delay: 500
                hoverEnabled: true
                onClicked: screenState.sendComment()
                background: Rectangle {
                    radius: 24
                    color: VeloriaTheme.filledButton
                }
                contentItem: Item {
                    VeloriaSpinner {
                        objectName: "sendingSpinner"
                        anchors.centerIn: parent
                        visible: screenState.sending
                        size: 22
                        color: VeloriaTheme.onFilledButton
                    }
                    VeloriaIcon {
                        anchors.centerIn: parent
                        visible: !screenState.sending
                        name: "send"
                        size: 22
                        color: VeloriaTheme.onFilledButton
                    }
                }
            }
        }
    }

    VeloriaSnackbar { id: toast }
}
