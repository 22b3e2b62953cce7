import QtQuick
import QtQuick.Controls
import Veloria

// One post: author, age and privacy, the text, like and comments, and the owner's or reader's menu.
Rectangle {
    id: card
    property alias post: cardState.post
    signal changed()
    signal message(string text, int durationMs)

    implicitHeight: body.implicitHeight + 40
    radius: 24
    color: VeloriaThemeHelpers.veloriaSoftCard
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    PostCardState {
        id: cardState
        onChanged: card.changed()
        onMessage: (text, durationMs) => card.message(text, durationMs)
    }

    Column {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        Item {
            width: parent.width
            height: 44
            Rectangle {
                id: avatar
                width: 40
                height: 40
                radius: 20
                anchors.verticalCenter: parent.verticalCenter
                color: VeloriaThemeHelpers.bubble
                PlainText {
                    anchors.centerIn: parent
                    text: cardState.post.authorInitial || ""
                    font: VeloriaTheme.titleMedium
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }
            Column {
                anchors.left: avatar.right
                anchors.leftMargin: 12
                anchors.right: menuButton.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                PlainText {
                    objectName: "postAuthor"
                    width: parent.width
                    elide: Text.ElideRight
                    text: cardState.post.username || ""
                    font.family: VeloriaTheme.titleSmall.family
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                Row {
                    spacing: 6
                    Text {
                        objectName: "postAge"
                        text: cardState.post.age || ""
                        font: VeloriaTheme.bodySmall
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                    Row {
                        objectName: "privateMark"
                        visible: cardState.post.isPrivate === true
                        spacing: 3
                        VeloriaIcon {
                            name: "lock"
                            size: 13
                            color: VeloriaThemeHelpers.veloriaMutedText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: "Private"
                            font: VeloriaTheme.bodySmall
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                    }
                }
            }
            IconButton {
                id: menuButton
                objectName: "postMenuButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "more_vert"
                iconSize: 22
                iconColor: VeloriaThemeHelpers.veloriaMutedText
                tooltip: "Post options"
                onClicked: menu.popup(menuButton, menuButton.width - menu.width, menuButton.height)
            }
        }

        PlainText {
            objectName: "postContent"
            width: parent.width
            wrapMode: Text.Wrap
            text: cardState.post.content || ""
            font: VeloriaTheme.bodyLarge
            color: VeloriaThemeHelpers.veloriaBodyText
        }

        Row {
            spacing: 18
            AbstractButton {
                id: likeButton
                objectName: "likeButton"
                implicitWidth: likeRow.implicitWidth
                implicitHeight: 32
                Accessible.name: cardState.post.isLiked ? "Unlike" : "Like"
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                ToolTip.delay: 500
                hoverEnabled: true
                enabled: !cardState.busy
                onClicked: cardState.toggleLike()
                contentItem: Row {
                    id: likeRow
                    spacing: 6
                    VeloriaIcon {
                        name: "heart"
                        // Faded while the like is on its way.
                        opacity: cardState.busy ? 0.45 : 1
                        size: 22
                        filled: cardState.post.isLiked === true
                        color: cardState.post.isLiked ? "#E53935" : VeloriaThemeHelpers.veloriaMutedText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "likesCount"
                        text: cardState.post.likes_count !== undefined ? cardState.post.likes_count : 0
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaMutedText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            AbstractButton {
                objectName: "commentsButton"
                implicitWidth: commentRow.implicitWidth
                implicitHeight: 32
                Accessible.name: cardState.post.commentsLabel || ""
                ToolTip.visible: hovered
                ToolTip.text: "Comments"
                ToolTip.delay: 500
                hoverEnabled: true
                onClicked: cardState.openComments()
                contentItem: Row {
                    id: commentRow
                    spacing: 6
                    VeloriaIcon {
                        name: "comment"
                        size: 21
                        color: VeloriaThemeHelpers.veloriaMutedText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "commentsLabel"
                        text: cardState.post.commentsLabel || ""
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaMutedText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }

    VeloriaMenu {
        id: menu
        objectName: "postMenu"
        VeloriaMenuItem {
            objectName: "editPostItem"
            text: "Edit"
            iconName: "edit"
            visible: cardState.post.isOwner === true
            height: visible ? implicitHeight : 0
            onTriggered: cardState.edit()
        }
        VeloriaMenuItem {
            objectName: "deletePostItem"
            text: "Delete"
            iconName: "delete"
            danger: true
            visible: cardState.post.isOwner === true
            height: visible ? implicitHeight : 0
            onTriggered: deleteDialog.open()
        }
        VeloriaMenuItem {
            objectName: "reportPostItem"
            text: "Report"
            iconName: "flag"
            visible: cardState.post.isOwner !== true
            height: visible ? implicitHeight : 0
            onTriggered: reportDialog.open()
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deletePostDialog"
        title: "Delete post?"
        text: "This post will be removed from the community feed."
        onAccepted: cardState.remove()
    }

    ReportDialog {
        id: reportDialog
        objectName: "reportPostDialog"
        title: "Report post"
        reasons: cardState.reportReasons
        onReported: reason => cardState.report(reason)
    }
}
