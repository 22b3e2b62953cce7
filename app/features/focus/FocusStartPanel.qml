import QtQuick
import QtQuick.Layouts
import Veloria

// No session yet: the intention, the reminder, the length and "Begin Word Focus".
ColumnLayout {
    id: panel
    required property WordFocusScreenState screenState
    spacing: 14

    VeloriaTextArea {
        id: intention
        objectName: "intentionField"
        Layout.fillWidth: true
        label: "What is your main focus today?"
        hint: "Optional intention for this study session"
        minLines: 1
        maxLines: 2
        maxLength: 140
        text: panel.screenState.intention
        onTextChanged: if (text !== panel.screenState.intention) panel.screenState.intention = text
        singleParagraph: true
        onAccepted: if (!panel.screenState.starting) panel.screenState.begin()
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
            delegate: Chip {
                required property int modelData
                objectName: "minutes" + modelData
                width: 104
                height: 40
                selected: panel.screenState.selectedMinutes === modelData
                iconName: selected ? "check" : ""
                text: modelData + " min"
                textColor: VeloriaThemeHelpers.veloriaTitleColor
                Accessible.role: Accessible.RadioButton
                onClicked: panel.screenState.selectedMinutes = modelData
            }
        }
    }
    FilledButton {
        objectName: "beginButton"
        Layout.fillWidth: true
        implicitHeight: 52
        text: "Begin Word Focus"
        enabled: !panel.screenState.starting
        onClicked: panel.screenState.begin()
        contentItem: IconLabel {
            iconName: "play_arrow"
            text: parent.text
            color: parent.shownText
            font: parent.font
        }
    }
}
