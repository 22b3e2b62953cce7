import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// The app's one dialog: rounded and themed, the page behind dimmed dark in both themes, Esc or a click
// outside closes it (not while `busy`). Put the content inside; the footer shows the answers that have a
// text: a quiet `rejectText` and a filled `acceptText` (danger-coloured when `danger`). With
// `acceptCloses: false` the accept button only emits `acceptPressed()`, for dialogs that stay open while
// their write runs and close themselves when it is done.
Dialog {
    id: dialog
    property string acceptText: ""
    property string rejectText: ""
    property bool acceptEnabled: true
    property bool acceptCloses: true
    property bool danger: false
    property bool busy: false
    // Names of the footer buttons, for tests to find them (dialogs that are closed stay in the window).
    property string acceptName: "dialogAccept"
    property string rejectName: "dialogReject"
    signal acceptPressed()

    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 24
    topPadding: 12
    closePolicy: busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, VeloriaTheme.isDark ? 0.6 : 0.32) }

    background: Rectangle {
        radius: 28
        color: VeloriaThemeHelpers.veloriaSoftCard
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }
    header: PlainText {
        objectName: "dialogTitle"
        visible: dialog.title.length > 0
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        text: dialog.title
        wrapMode: Text.Wrap
        font: VeloriaTheme.font("Cormorant", 600, 26)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    footer: RowLayout {
        visible: dialog.acceptText.length > 0 || dialog.rejectText.length > 0
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: dialog.rejectName
            visible: dialog.rejectText.length > 0
            enabled: !dialog.busy
            text: dialog.rejectText
            Layout.bottomMargin: 20
            Layout.rightMargin: dialog.acceptText.length > 0 ? 0 : 24
            onClicked: dialog.reject()
        }
        FilledButton {
            objectName: dialog.acceptName
            visible: dialog.acceptText.length > 0
            enabled: dialog.acceptEnabled
            busy: dialog.busy
            text: dialog.acceptText
            fillColor: dialog.danger ? VeloriaThemeHelpers.danger : VeloriaTheme.filledButton
            textColor: dialog.danger ? "white" : VeloriaTheme.onFilledButton
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: {
                if (dialog.acceptCloses)
                    dialog.accept()
                else
                    dialog.acceptPressed()
            }
        }
    }
}
