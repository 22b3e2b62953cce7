import QtQuick
import QtQuick.Controls
import Veloria

// Report a problem or suggest an improvement.
Page {
    id: page
    readonly property alias state: feedbackState

    FeedbackScreenState {
        id: feedbackState
        onSent: thanks.open()
    }

    background: Rectangle { color: VeloriaTheme.background }
    header: PageHeader { title: "Feedback" }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: VeloriaScrollBar {}

        Column {
            id: column
            width: Math.min(560, page.width - 48)
            x: (page.width - width) / 2
            y: 24
            spacing: 18

            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Help us improve Veloria."
                font: VeloriaTheme.font("Cormorant", 600, 32)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Report something that is not working or suggest an improvement for a future release."
                font: VeloriaTheme.bodyLarge
                color: VeloriaTheme.onSurfaceVariant
            }
            SegmentedControl {
                objectName: "feedbackCategory"
                width: parent.width
                enabled: !feedbackState.sending
                options: [{ value: "problem", label: "Problem", iconName: "bug_report" },
                          { value: "suggestion", label: "Suggestion", iconName: "lightbulb" }]
                value: feedbackState.category
                onChosen: (value) => feedbackState.category = value
            }
            VeloriaTextArea {
                id: messageInput
                objectName: "feedbackMessage"
                width: parent.width
                label: "Tell us what happened or what you would change"
                minLines: 7
                maxLines: 12
                maxLength: 2000
                enabled: !feedbackState.sending
                text: feedbackState.messageText
                onTextChanged: feedbackState.messageText = text
            }
            FilledButton {
                id: sendButton
                objectName: "sendFeedbackButton"
                width: parent.width
                height: 48
                text: feedbackState.sending ? "Sending…" : "Send feedback"
                busy: feedbackState.sending
                contentItem: IconLabel { iconName: "send"; text: sendButton.text; color: sendButton.shownText; font: sendButton.font }
                onClicked: feedbackState.submit()
            }
        }
    }

    ConfirmDialog {
        id: thanks
        objectName: "feedbackThanksDialog"
        title: "Thank you"
        text: "Your feedback has been sent to the Veloria team."
        confirmText: "Done"
        cancelText: ""
        danger: false
        acceptName: "feedbackDoneButton"
        closePolicy: Popup.CloseOnEscape
        onClosed: feedbackState.finish()
    }

    VeloriaSnackbar { source: feedbackState }
}
