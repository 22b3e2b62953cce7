import QtQuick
import Veloria

// Shown when no entry is visible: none written yet, or all hidden by the filter or search.
VeloriaCard {
    id: empty
    property string heading: "No journal entries yet"
    property string text: "Start your first reflection today ✨"
    signal write()

    objectName: "journalEmptyState"
    implicitHeight: column.implicitHeight + 2 * padding
    padding: 28

    Column {
        id: column
        width: parent.width
        spacing: 14

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 20
            color: VeloriaThemeHelpers.emptyStateBubble
            VeloriaIcon { anchors.centerIn: parent; name: "book"; size: 30; color: VeloriaThemeHelpers.accent }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            objectName: "journalEmptyHeading"
            text: empty.heading
            font: VeloriaTheme.font("Cormorant", 700, 26)
            color: VeloriaThemeHelpers.veloriaTitleColor
            wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.text
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
            wrapMode: Text.WordWrap
        }
        FilledButton {
            objectName: "writeJournalButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Write Journal"
            icon.source: ""
            onClicked: empty.write()
            VeloriaIcon {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "note"
                size: 18
                color: VeloriaTheme.onFilledButton
            }
            leftPadding: 40
        }
    }
}
