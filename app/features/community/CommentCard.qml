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
        PlainText {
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
                id: editButton
                objectName: "editCommentButton"
                height: 32
                text: "Edit"
                onClicked: editDialog.open()
                enabled: !cardState.busy
                contentItem: IconLabel { iconName: "edit"; text: editButton.text; color: editButton.shownText; font: editButton.font }
            }
            TextButton {
                id: deleteButton
                objectName: "deleteCommentButton"
                height: 32
                text: "Delete"
                onClicked: deleteDialog.open()
                enabled: !cardState.busy
                contentItem: IconLabel { iconName: "delete"; text: deleteButton.text; color: deleteButton.shownText; font: deleteButton.font }
            }
        }
    }

    IconButton {
        id: reportButton
        objectName: "commentMenuButton"
        visible: cardState.comment.isOwner !== true
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: 8
        iconName: "more_vert"
        iconSize: 22
        iconColor: VeloriaThemeHelpers.veloriaMutedText
        tooltip: "Comment options"
        onClicked: menu.popup(reportButton, reportButton.width - menu.width, reportButton.height)
    }

    VeloriaMenu {
        id: menu
        objectName: "commentMenu"
        VeloriaMenuItem {
            objectName: "reportCommentItem"
            text: "Report"
            iconName: "flag"
            onTriggered: reportDialog.open()
        }
    }

    // Stays open while the edit is on its way and closes once it is stored, so a failed edit keeps its text.
    VeloriaDialog {
        id: editDialog
        objectName: "editCommentDialog"
        width: Math.min(480, parent ? parent.width - 48 : 480)
        title: "Edit comment"
        acceptText: "Save"
        rejectText: "Cancel"
        acceptName: "saveCommentButton"
        acceptCloses: false
        busy: cardState.busy
        onAboutToShow: editArea.text = cardState.comment.content || ""
        onOpened: {
            editArea.input.forceActiveFocus()
            editArea.input.cursorPosition = editArea.input.length
        }
        onAcceptPressed: {
            if (editArea.text.trim().length === 0)
                close() // an empty edit is dropped
            else
                cardState.edit(editArea.text)
        }
        VeloriaTextArea {
            id: editArea
            objectName: "editCommentText"
            width: parent ? parent.width : implicitWidth
            minLines: 3
            maxLines: 6
            hint: "Update your comment..."
        }
        Connections {
            target: cardState
            function onChanged() { editDialog.close() }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteCommentDialog"
        title: "Delete comment?"
        text: "This comment will be removed from the conversation."
        onAccepted: cardState.remove()
    }

    ReportDialog {
        id: reportDialog
        objectName: "reportCommentDialog"
        title: "Report comment"
        reasons: cardState.reportReasons
        onReported: reason => cardState.report(reason)
    }
}
