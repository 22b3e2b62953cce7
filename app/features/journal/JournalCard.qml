import QtQuick
import QtQuick.Controls
import Veloria

// One entry in the list: category pill, menu (Edit, Delete), title, formatted content and the local date.
Item {
    id: card
    property string title: ""
    property string category: ""
    property string content: ""
    property string dateLabel: ""
    signal edit()
    signal remove()

    implicitWidth: 380
    implicitHeight: 310

    Rectangle {
        // A soft shadow in the light theme.
        visible: !VeloriaTheme.isDark
        anchors.fill: face
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: face.radius
        color: Qt.rgba(0.22, 0.05, 0.05, 0.06)
    }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 24
        color: VeloriaThemeHelpers.veloriaSoftCard
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder

        Column {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12

            Item {
                width: parent.width
                height: 36
                Rectangle {
                    visible: card.category.trim().length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: pill.implicitWidth + 24
                    height: 28
                    radius: 14
                    color: VeloriaTheme.pick("#261D1E", "#24B9868D")
                    PlainText {
                        id: pill
                        objectName: "journalCardCategory"
                        anchors.centerIn: parent
                        text: card.category
                        font: VeloriaTheme.font("PlusJakarta", 700, 12)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                }
                IconButton {
                    id: menuButton
                    objectName: "journalCardMenu"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    iconName: "more_vert"
                    iconSize: 20
                    iconColor: VeloriaThemeHelpers.veloriaMutedText
                    tooltip: "Entry actions"
                    onClicked: {
                        menuLoader.active = true
                        menuLoader.item.open()
                    }
                    // Made on the first press: most cards never open their menu.
                    Loader {
                        id: menuLoader
                        active: false
                        sourceComponent: VeloriaMenu {
                            y: menuButton.height
                            VeloriaMenuItem { objectName: "journalCardEdit"; text: "Edit"; onTriggered: card.edit() }
                            VeloriaMenuItem {
                                objectName: "journalCardDelete"
                                text: "Delete"
                                danger: true
                                onTriggered: card.remove()
                            }
                        }
                    }
                }
            }

            PlainText {
                objectName: "journalCardTitle"
                width: parent.width
                text: card.title.trim().length > 0 ? card.title : "Untitled Entry"
                font: VeloriaTheme.font("Cormorant", 600, 26)
                color: VeloriaThemeHelpers.veloriaTitleColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                id: body
                objectName: "journalCardContent"
                readonly property bool blank: card.content.trim().length === 0
                width: parent.width
                // Five lines at most; rich text cannot elide, so the rest is clipped.
                height: Math.min(implicitHeight, Math.ceil(5 * metrics.lineSpacing * lineHeight) + 2)
                clip: true
                text: blank ? "No content written yet." : JournalText.richText(card.content, color)
                textFormat: blank ? Text.PlainText : Text.RichText
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaBodyText
                lineHeight: 1.5
                wrapMode: Text.Wrap
                FontMetrics { id: metrics; font: body.font }
            }
        }

        PlainText {
            objectName: "journalCardDate"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 20
            text: card.dateLabel
            font: VeloriaTheme.bodySmall
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
}
