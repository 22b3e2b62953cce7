import QtQuick
import QtQuick.Controls
import Veloria

// One comment: author, age, text, the edit mark, and edit/delete for its author or report for others.
Rectangle {
    id: card
    property alias comment: cardState.comment
    signal changed()
    signal message(string text, int durationMs)

    implicitHeight: body.implicitHeight + 32
    radius: 20
    color: VeloriaThemeHelpers.veloriaSoftCard
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    CommentCardState {
        id: cardState
        onChanged: card.changed()
        onMessage: (text, durationMs) => card.message(text, durationMs)
    }

    Rectangle {
        id: avatar
        x: 16
        y: 16
        width: 36
        height: 36
        radius: 18
        color: VeloriaThemeHelpers.bubble
        Text {
            anchors.centerIn: parent
            text: cardState.comment.authorInitial || ""
            font: VeloriaTheme.titleSmall
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
    }

    Column {
        id: body
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: reportButton.visible ? reportButton.left : parent.right
        anchors.rightMargin: reportButton.visible ? 4 : 16
        y: 16
        spacing: 4

        Item {
            width: parent.width
            height: author.implicitHeight
            PlainText {
                id: author
                objectName: "commentAuthor"
                width: parent.width - age.width - 8
                elide: Text.ElideRight
                text: cardState.comment.username || ""
                font.family: VeloriaTheme.titleSmall.family
                font.pixelSize: 14
                font.weight: Font.Bold
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                id: age
                objectName: "commentAge"
                anchors.right: parent.right
                text: cardState.comment.age || ""
                font: VeloriaTheme.bodySmall
                color: VeloriaThemeHelpers.veloriaMutedText
            }
        }
        PlainText {
            objectName: "commentText"
            width: parent.width
            wrapMode: Text.Wrap
            text: cardState.comment.content || ""
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        Text {
            objectName: "editedMark"
            visible: cardState.comment.isEdited === true
            text: "Edited"
            font.family: VeloriaTheme.bodySmall.family
            font.pixelSize: VeloriaTheme.bodySmall.pixelSize
            font.italic: true
            color: VeloriaThemeHelpers.veloriaMutedText
        }
        Row {
            visible: cardState.comment.isOwner === true
            spacing: 4
            TextButton {
                objectName: "editCommentButton"
                height: 32
                text: "Edit"
                leftPadding: 34
                onClicked: editDialog.open()
                CommunityIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "edit"; size: 16; color: VeloriaTheme.textButton }
            }
            TextButton {
                objectName: "deleteCommentButton"
                height: 32
                text: "Delete"
                leftPadding: 34
                onClicked: deleteDialog.open()
                CommunityIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "delete"; size: 16; color: VeloriaTheme.textButton }
            }
        }
    }

    CommunityIconButton {
        id: reportButton
        objectName: "commentMenuButton"
        visible: cardState.comment.isOwner !== true
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: 8
        iconName: "more"
        iconColor: VeloriaThemeHelpers.veloriaMutedText
        tip: "Comment options"
        onClicked: menu.popup(reportButton, 0, reportButton.height)
    }

    Menu {
        id: menu
        MenuItem { text: "Report"; onTriggered: reportDialog.open() }
    }

    Dialog {
        id: editDialog
        objectName: "editCommentDialog"
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: Math.min(480, Overlay.overlay ? Overlay.overlay.width - 48 : 480)
        modal: true
        title: "Edit comment"
        onAboutToShow: editArea.text = cardState.comment.content || ""
        ScrollView {
            width: parent.width
            // Three to six lines.
            height: Math.min(Math.max(editArea.contentHeight, editArea.font.pixelSize * 1.45 * 3), editArea.font.pixelSize * 1.45 * 6) + 24
            TextArea {
                id: editArea
                wrapMode: TextEdit.Wrap
                placeholderText: "Update your comment..."
                font: VeloriaTheme.bodyLarge
            }
        }
        footer: DialogButtonBox {
            TextButton { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            TextButton { text: "Save"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: cardState.edit(editArea.text)
    }

    ConfirmDialog {
        id: deleteDialog
        title: "Delete comment?"
        text: "This comment will be removed from the conversation."
        onAccepted: cardState.remove()
    }

    ReportDialog {
        id: reportDialog
        parent: Overlay.overlay
        title: "Report comment"
        reasons: cardState.reportReasons
        onReported: reason => cardState.report(reason)
    }
}
