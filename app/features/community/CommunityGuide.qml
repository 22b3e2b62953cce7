import QtQuick
import QtQuick.Controls
import Veloria

// How the community works; shown once per user on the first visit and from the guide links.
Page {
    id: page
    property alias firstVisit: screenState.firstVisit

    CommunityGuideState { id: screenState }

    background: Rectangle { color: VeloriaTheme.background }
    header: PageHeader { title: screenState.title }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        ScrollBar.vertical: VeloriaScrollBar {}

        Column {
            id: column
            width: Math.min(720, page.width - 48)
            x: (page.width - width) / 2
            y: 32
            spacing: 20

            Text {
                text: "Connect. Pray. Encourage."
                font: VeloriaTheme.headlineLarge
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "The Veloria Hub is your community feed. Share a reflection, ask for prayer, celebrate progress, or encourage someone with a comment."
                font: VeloriaTheme.bodyLarge
                color: VeloriaThemeHelpers.veloriaBodyText
            }
            Repeater {
                model: [
                    { icon: "note", title: "Share something", text: "Tap Post to share a prayer, scripture reflection, or encouragement." },
                    { icon: "heart", title: "Take part", text: "Read the feed, like a post, or join the conversation in comments." },
                    { icon: "shield", title: "Care for each other", text: "Be kind and respectful. Protect privacy. Encourage without judging. Use the post or comment menu to report anything unsafe." }
                ]
                delegate: Row {
                    required property var modelData
                    width: column.width
                    spacing: 16
                    Rectangle {
                        width: 44
                        height: 44
                        radius: 22
                        color: VeloriaThemeHelpers.bubble
                        VeloriaIcon {
                            anchors.centerIn: parent
                            name: modelData.icon
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                    }
                    Column {
                        width: parent.width - 60
                        spacing: 4
                        Text {
                            text: modelData.title
                            font: VeloriaTheme.titleMedium
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: modelData.text
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                    }
                }
            }
            FilledButton {
                objectName: "guideCloseButton"
                width: parent.width
                height: 52
                Accessible.name: screenState.buttonText
                onClicked: screenState.close()
                // The shared button starts its label at the left; a full-width one centres it.
                Text {
                    objectName: "guideCloseLabel"
                    anchors.centerIn: parent
                    text: screenState.buttonText
                    font: VeloriaTheme.labelLarge
                    color: VeloriaTheme.onFilledButton
                }
            }
        }
    }
}
