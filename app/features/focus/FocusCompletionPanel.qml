import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// The timer has finished: a summary or a private photo, then "Save study & complete".
ColumnLayout {
    id: panel
    required property WordFocusScreenState screenState
    signal photoRequested()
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
            id: summaryScroll
            anchors.fill: parent
            ScrollBar.vertical: VeloriaScrollBar {
                parent: summaryScroll
                x: summaryScroll.width - width
                y: summaryScroll.topPadding
                height: summaryScroll.availableHeight
            }
            anchors.topMargin: 24
            TextArea {
                id: summary
                objectName: "summaryField"
                enabled: !panel.screenState.completing
                wrapMode: TextEdit.Wrap
                placeholderText: "What did you study? What did you learn? What will you take into your day?"
                placeholderTextColor: VeloriaThemeHelpers.veloriaMutedText
                font: VeloriaTheme.bodyLarge
                color: VeloriaThemeHelpers.veloriaBodyText
                background: null
                leftPadding: 16
                rightPadding: 16
                Accessible.name: "Your study summary"
                text: panel.screenState.summary
                onTextChanged: if (text !== panel.screenState.summary) panel.screenState.summary = text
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
        text: panel.screenState.hasPhoto ? "Photo captured privately" : "Take private completion photo"
        onClicked: panel.photoRequested()
        contentItem: IconLabel {
            iconName: panel.screenState.hasPhoto ? "check" : "photo_camera"
            text: parent.text
            color: parent.shownText
            font: parent.font
        }
    }
    FilledButton {
        objectName: "completeButton"
        Layout.fillWidth: true
        implicitHeight: 52
        text: panel.screenState.completing ? "Completing…" : "Save study & complete"
        enabled: panel.screenState.canComplete
        onClicked: panel.screenState.finish()
        contentItem: IconLabel {
            text: parent.text
            color: parent.shownText
            font: parent.font
        }
    }
}
