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

        PageBar {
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
                ScrollBar.vertical: ScrollBar {}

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
                        wrapMode: Text.WordWrap
                        text: wordFocus.sessionIntention
                        font: VeloriaTheme.font("PlusJakarta", 600, 16, true)
                        color: VeloriaThemeHelpers.veloriaBodyText
                    }

                    // No session: intention, reminder, length, begin.
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: wordFocus.phase === "none"
                        spacing: 14

                        VeloriaTextField {
                            objectName: "intentionField"
                            Layout.fillWidth: true
                            label: "What is your main focus today?"
                            hint: "Optional intention for this study session"
                            maximumLength: 140
                            text: wordFocus.intention
                            onTextEdited: wordFocus.intention = text
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            text: wordFocus.intention.length + "/140"
                            font: VeloriaTheme.bodySmall
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                        OutlinedButton {
                            objectName: "reminderButton"
                            Layout.alignment: Qt.AlignHCenter
                            text: "Set my Word Focus reminder"
                            onClicked: Navigator.open("RemindersScreen")
                            contentItem: IconLabel {
                                iconName: "notifications"
                                text: parent.text
                                color: parent.shownText
                                font: parent.font
                            }
                        }
                        Row {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: 8
                            Repeater {
                                model: [10, 15, 25]
                                delegate: Rectangle {
                                    id: segment
                                    required property int modelData
                                    readonly property bool selected: wordFocus.selectedMinutes === modelData
                                    objectName: "minutes" + modelData
                                    width: 104
                                    height: 40
                                    radius: 20
                                    color: selected ? VeloriaThemeHelpers.softTint : "transparent"
                                    border.width: 1
                                    border.color: selected ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: modelData + " min"
                                    Accessible.checked: selected
                                    IconLabel {
                                        anchors.centerIn: parent
                                        iconName: segment.selected ? "check" : ""
                                        text: segment.modelData + " min"
                                        color: VeloriaThemeHelpers.veloriaTitleColor
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: wordFocus.selectedMinutes = segment.modelData
                                    }
                                }
                            }
                        }
                        FilledButton {
                            objectName: "beginButton"
                            Layout.fillWidth: true
                            implicitHeight: 52
                            text: "Begin Word Focus"
                            enabled: !wordFocus.starting
                            onClicked: wordFocus.begin()
                            contentItem: IconLabel {
                                iconName: "play_arrow"
                                text: parent.text
                                color: parent.shownText
                                font: parent.font
                            }
                        }
                    }

                    // A session: hourglass, progress and the time left.
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: wordFocus.phase !== "none"
                        spacing: 14

                        VeloriaIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "hourglass"
                            size: 32
                            color: VeloriaThemeHelpers.accent
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 8
                            radius: 4
                            color: VeloriaThemeHelpers.inputFill
                            Rectangle {
                                objectName: "focusProgress"
                                width: parent.width * wordFocus.progress
                                height: parent.height
                                radius: 4
                                color: VeloriaThemeHelpers.accent
                            }
                        }
                        Text {
                            objectName: "timeLabel"
                            Layout.alignment: Qt.AlignHCenter
                            text: wordFocus.timeLabel
                            font: VeloriaTheme.font("PlusJakarta", 300, 64)
                            color: VeloriaThemeHelpers.veloriaTitleColor
                            Accessible.role: Accessible.StaticText
                            Accessible.name: wordFocus.timeLabel + " remaining"
                        }
                    }

                    // Finished: summary or photo, then complete.
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: wordFocus.phase === "finished"
                        spacing: 14

                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: Math.min(8 * 22 + 40, Math.max(4 * 22 + 40, summary.implicitHeight + 8))
                            radius: 18
                            color: VeloriaThemeHelpers.inputFill
                            border.width: summary.activeFocus ? 1.4 : 1
                            border.color: summary.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
                            Text {
                                x: 16
                                y: 8
                                text: "Your study summary"
                                font: VeloriaTheme.font("PlusJakarta", 400, 12)
                                color: summary.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaMutedText
                            }
                            ScrollView {
                                anchors.fill: parent
                                anchors.topMargin: 24
                                TextArea {
                                    id: summary
                                    objectName: "summaryField"
                                    enabled: !wordFocus.completing
                                    wrapMode: TextEdit.Wrap
                                    placeholderText: "What did you study? What did you learn? What will you take into your day?"
                                    placeholderTextColor: VeloriaThemeHelpers.veloriaMutedText
                                    font: VeloriaTheme.bodyLarge
                                    color: VeloriaThemeHelpers.veloriaBodyText
                                    background: null
                                    leftPadding: 16
                                    rightPadding: 16
                                    Accessible.name: "Your study summary"
                                    text: wordFocus.summary
                                    onTextChanged: if (text !== wordFocus.summary) wordFocus.summary = text
                                }
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Or keep a private photo of your study"
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                        OutlinedButton {
                            objectName: "photoButton"
                            Layout.fillWidth: true
                            implicitHeight: 48
                            text: wordFocus.hasPhoto ? "Photo captured privately" : "Take private completion photo"
                            onClicked: photoDialog.open()
                            contentItem: IconLabel {
                                iconName: wordFocus.hasPhoto ? "check" : "photo_camera"
                                text: parent.text
                                color: parent.shownText
                                font: parent.font
                            }
                        }
                        FilledButton {
                            objectName: "completeButton"
                            Layout.fillWidth: true
                            implicitHeight: 52
                            text: wordFocus.completing ? "Completing…" : "Save study & complete"
                            enabled: wordFocus.canComplete
                            onClicked: wordFocus.finish()
                            contentItem: IconLabel {
                                text: parent.text
                                color: parent.shownText
                                font: parent.font
                            }
                        }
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
