import QtQuick
import QtQuick.Controls
import Veloria

// The daily check-in card: five mood chips and, once a mood is chosen, the verse, prayer and prompt.
// checkIn is {mood, label, verseReference, verseText, prayer, prompt}, empty when there is none today.
PremiumCard {
    id: card
    property var checkIn: ({})
    property bool busy: false
    // The mood being saved: shown as chosen at once, with a spinner, until the save ends.
    property string savingMood: ""
    readonly property bool hasCheckIn: checkIn !== undefined && checkIn !== null && checkIn.mood !== undefined
    signal moodSelected(string mood)
    signal reflect()

    padding: 20
    readonly property color primary: VeloriaTheme.primary

    Column {
        width: parent.width
        spacing: 14

        Item {
            width: parent.width
            height: question.implicitHeight
            Text {
                id: question
                anchors.left: parent.left
                anchors.right: parent.right
                text: "How are you feeling today?"
                font: VeloriaTheme.titleLarge
                color: VeloriaThemeHelpers.veloriaTitleColor
                wrapMode: Text.Wrap
            }
        }

        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: HomeWidgetTexts.moodChoices
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool selected: card.savingMood !== "" ? card.savingMood === modelData.mood
                                                                           : card.hasCheckIn && card.checkIn.mood === modelData.mood
                    objectName: "mood_" + modelData.mood
                    width: chipText.implicitWidth + 28 + (savingSpinner.visible ? savingSpinner.width + 6 : 0)
                    height: 36
                    radius: height / 2
                    color: selected ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.16)
                                    : chipArea.containsMouse ? VeloriaThemeHelpers.softTint : "transparent"
                    border.width: 1
                    border.color: selected ? card.primary : VeloriaThemeHelpers.veloriaBorder
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: modelData.text
                    Accessible.checked: selected
                    activeFocusOnTab: true
                    Keys.onReturnPressed: if (!card.busy) card.moodSelected(modelData.mood)
                    Keys.onEnterPressed: if (!card.busy) card.moodSelected(modelData.mood)
                    Keys.onSpacePressed: if (!card.busy) card.moodSelected(modelData.mood)

                    VeloriaSpinner {
                        id: savingSpinner
                        objectName: "checkInSaving"
                        visible: card.busy && chip.selected
                        size: 16
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                    }
                    PlainText {
                        id: chipText
                        anchors.verticalCenter: parent.verticalCenter
                        x: savingSpinner.visible ? savingSpinner.x + savingSpinner.width + 6 : 14
                        text: chip.modelData.text
                        font: VeloriaTheme.labelLarge
                        color: chip.selected ? card.primary : VeloriaThemeHelpers.veloriaBodyText
                    }
                    MouseArea {
                        id: chipArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: !card.busy
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.moodSelected(chip.modelData.mood)
                    }
                    Rectangle {
                        visible: chip.activeFocus
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: height / 2
                        color: "transparent"
                        border.width: 2
                        border.color: VeloriaThemeHelpers.accent
                    }
                }
            }
        }

        Rectangle {
            objectName: "checkInPanel"
            visible: card.hasCheckIn
            width: parent.width
            height: visible ? panel.implicitHeight + 32 : 0
            radius: 18
            color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.07)

            Column {
                id: panel
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                PlainText {
                    objectName: "checkInVerseReference"
                    width: parent.width
                    text: card.hasCheckIn ? card.checkIn.verseReference : ""
                    font: VeloriaTheme.labelLarge
                    color: card.primary
                    wrapMode: Text.Wrap
                }
                PlainText {
                    objectName: "checkInVerseText"
                    width: parent.width
                    text: card.hasCheckIn ? card.checkIn.verseText : ""
                    font: VeloriaTheme.bodyLarge
                    color: VeloriaThemeHelpers.veloriaBodyText
                    wrapMode: Text.Wrap
                }
                Text {
                    topPadding: 4
                    text: "Prayer"
                    font: VeloriaTheme.titleSmall
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                PlainText {
                    objectName: "checkInPrayer"
                    width: parent.width
                    text: card.hasCheckIn ? card.checkIn.prayer : ""
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaBodyText
                    wrapMode: Text.Wrap
                }
                PlainText {
                    objectName: "checkInPrompt"
                    width: parent.width
                    text: card.hasCheckIn ? card.checkIn.prompt : ""
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaMutedText
                    wrapMode: Text.Wrap
                }
                TextButton {
                    objectName: "reflectOnCheckIn"
                    text: "Reflect on this"
                    leftPadding: 8
                    icon.source: ""
                    onClicked: card.reflect()
                    contentItem: Row {
                        spacing: 8
                        VeloriaIcon { name: "edit_note"; size: 18; width: 18; height: 18; color: VeloriaTheme.textButton; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: "Reflect on this"
                            font: VeloriaTheme.labelLarge
                            color: VeloriaTheme.textButton
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
