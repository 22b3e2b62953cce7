import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// A timed, distraction-free Bible study: choose a length, watch it count down, complete it with a summary or
// a private photo.
Rectangle {
    id: page
    color: VeloriaTheme.background

    WordFocusScreenState {
        id: wordFocus
        onCompleted: doneDialog.open()
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                wordFocus.refresh()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader {
            Layout.fillWidth: true
            title: "Word Focus"
            IconButton {
                objectName: "archiveButton"
                iconName: "history"
                tooltip: "Study Archives"
                onClicked: Navigator.open("WordFocusHistory")
            }
            TextButton {
                objectName: "endButton"
                visible: wordFocus.phase !== "none" && !wordFocus.loading
                text: "End"
                onClicked: endDialog.open()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            VeloriaSpinner {
                anchors.centerIn: parent
                visible: wordFocus.loading
            }

            Flickable {
                id: flick
                anchors.fill: parent
                visible: !wordFocus.loading
                contentWidth: width
                contentHeight: Math.max(height, column.implicitHeight + 64)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: VeloriaScrollBar {}

                ColumnLayout {
                    id: column
                    width: Math.min(560, flick.width - 40)
                    x: (flick.width - width) / 2
                    y: Math.max(24, (flick.contentHeight - implicitHeight) / 2)
                    spacing: 16

                    VeloriaIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "menu_book"
                        size: 44
                        color: VeloriaTheme.primary
                    }
                    Text {
                        objectName: "focusHeading"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: wordFocus.heading
                        font: VeloriaTheme.font("Cormorant", 600, 34)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: wordFocus.lead
                        font: VeloriaTheme.bodyLarge
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: wordFocus.phase !== "none" && wordFocus.sessionIntention.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        text: wordFocus.sessionIntention
                        textFormat: Text.PlainText
                        // A long unbroken word wraps anywhere rather than running past the column.
                        wrapMode: Text.Wrap
                        font: VeloriaTheme.font("PlusJakarta", 600, 16, true)
                        color: VeloriaThemeHelpers.veloriaBodyText
                    }

                    FocusStartPanel {
                        Layout.fillWidth: true
                        visible: wordFocus.phase === "none"
                        screenState: wordFocus
                    }
                    FocusTimerPanel {
                        Layout.fillWidth: true
                        visible: wordFocus.phase !== "none"
                        screenState: wordFocus
                    }
                    FocusCompletionPanel {
                        Layout.fillWidth: true
                        visible: wordFocus.phase === "finished"
                        screenState: wordFocus
                        onPhotoRequested: photoDialog.open()
                    }
                }
            }
        }
    }

    ImageFileDialog {
        id: photoDialog
        title: "Choose a photo of your study"
        onPicked: (file) => wordFocus.usePhoto(file)
    }

    ConfirmDialog {
        id: endDialog
        objectName: "endDialog"
        title: "End this session?"
        text: "This session will not count as completed."
        cancelText: "Keep focusing"
        confirmText: "End session"
        danger: false
        onAccepted: wordFocus.end()
    }

    ConfirmDialog {
        id: doneDialog
        objectName: "doneDialog"
        title: "Word Focus complete"
        text: "Your study is saved privately on this device in Study Archives. You can revisit it from Word Focus or Profile."
        confirmText: "Done"
        cancelText: ""
        danger: false
        closePolicy: Popup.NoAutoClose
        onClosed: wordFocus.close()
    }

    VeloriaSnackbar { source: wordFocus }
}
