import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// Study Archives: every completed Word Focus session on this device, newest first.
Rectangle {
    id: page
    color: VeloriaTheme.background

    WordFocusHistoryState { id: archive }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader { Layout.fillWidth: true; title: "Study Archives" }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            VeloriaSpinner {
                anchors.centerIn: parent
                visible: archive.loading
            }
            Text {
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 48)
                visible: !archive.loading && archive.failed
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Could not load your study archives. Please reopen this page."
                font: VeloriaTheme.bodyLarge
                color: VeloriaThemeHelpers.veloriaBodyText
            }

            Flickable {
                id: flick
                anchors.fill: parent
                visible: !archive.loading && !archive.failed
                contentWidth: width
                contentHeight: column.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: VeloriaScrollBar {}

                ColumnLayout {
                    id: column
                    width: Math.min(680, flick.width - 40)
                    x: (flick.width - width) / 2
                    y: 16
                    spacing: 12

                    Text {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: "Your photos and reflections stay private on this device."
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: archive.records.length === 0
                        wrapMode: Text.WordWrap
                        text: "Your first completed study session will appear here."
                        font: VeloriaTheme.bodyLarge
                        color: VeloriaThemeHelpers.veloriaBodyText
                    }
                    Repeater {
                        model: archive.records
                        delegate: VeloriaCard {
                            id: card
                            required property var modelData
                            required property int index
                            property bool expanded: false
                            objectName: "archiveCard" + index
                            Layout.fillWidth: true
                            implicitHeight: details.implicitHeight + 2 * padding
                            padding: 18

                            ColumnLayout {
                                id: details
                                width: parent.width
                                spacing: 10

                                Item {
                                    Layout.fillWidth: true
                                    implicitHeight: heading.implicitHeight
                                    ColumnLayout {
                                        id: heading
                                        anchors.left: parent.left
                                        anchors.right: chevron.left
                                        spacing: 2
                                        PlainText {
                                            text: card.modelData.title
                                            font: VeloriaTheme.font("PlusJakarta", 600, 16)
                                            color: VeloriaThemeHelpers.veloriaTitleColor
                                        }
                                        Text {
                                            text: card.modelData.subtitle
                                            font: VeloriaTheme.bodyMedium
                                            color: VeloriaThemeHelpers.veloriaMutedText
                                        }
                                    }
                                    Text {
                                        id: chevron
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: card.expanded ? "⌃" : "⌄"
                                        font: VeloriaTheme.font("PlusJakarta", 600, 18)
                                        color: VeloriaThemeHelpers.veloriaMutedText
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        Accessible.role: Accessible.Button
                                        Accessible.name: card.modelData.title
                                        onClicked: card.expanded = !card.expanded
                                    }
                                }
                                PlainText {
                                    Layout.fillWidth: true
                                    visible: card.expanded && card.modelData.intention.length > 0
                                    wrapMode: Text.Wrap
                                    textFormat: Text.PlainText
                                    text: "Focus: " + card.modelData.intention
                                    font: VeloriaTheme.font("PlusJakarta", 600, 14)
                                    color: VeloriaThemeHelpers.veloriaBodyText
                                }
                                TextEdit {
                                    Layout.fillWidth: true
                                    visible: card.expanded && card.modelData.reflection.length > 0
                                    readOnly: true
                                    selectByMouse: true
                                    textFormat: TextEdit.PlainText
                                    wrapMode: TextEdit.Wrap
                                    text: card.modelData.reflection
                                    font: VeloriaTheme.bodyLarge
                                    color: VeloriaThemeHelpers.veloriaBodyText
                                    selectionColor: VeloriaThemeHelpers.accent
                                }
                                Image {
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: visible ? width * Math.max(1, sourceSize.height) / Math.max(1, sourceSize.width) : 0
                                    visible: card.expanded && card.modelData.photo.length > 0
                                    source: visible ? card.modelData.photo : ""
                                    fillMode: Image.PreserveAspectFit
                                    asynchronous: true
                                }
                                Text {
                                    visible: card.expanded && card.modelData.photoBroken
                                    text: "Photo could not be loaded."
                                    font: VeloriaTheme.bodyMedium
                                    color: VeloriaThemeHelpers.veloriaMutedText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
