import QtQuick
import QtQuick.Controls
import Veloria

// Community activity addressed to the user; opening the page marks everything read.
Page {
    id: page

    ActivityScreenState { id: screenState }

    background: Rectangle { color: VeloriaTheme.background }
    header: PageHeader { title: "Activity" }

    PageShortcut { page: page; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: screenState.reload() }

    VeloriaSpinner {
        objectName: "activityLoading"
        visible: screenState.loading
        anchors.centerIn: parent
        size: 32
        color: VeloriaTheme.primary
    }

    // The empty screenState.
    Column {
        objectName: "emptyActivity"
        visible: !screenState.loading && screenState.entries.length === 0
        anchors.centerIn: parent
        width: Math.min(420, page.width - 48)
        spacing: 10
        VeloriaIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "bell"
            size: 44
            color: VeloriaTheme.primary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No activity yet"
            font: VeloriaTheme.titleLarge
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Community updates, likes and comments will appear here."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }

    ListView {
        id: list
        objectName: "activityList"
        visible: !screenState.loading && screenState.entries.length > 0
        width: Math.min(780, page.width - 48)
        height: parent.height
        x: (page.width - width) / 2
        spacing: 10
        topMargin: 20
        bottomMargin: 20
        clip: true
        model: screenState.entries
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -topMargin - 80) screenState.reload()
        ScrollBar.vertical: VeloriaScrollBar {}
        delegate: Rectangle {
            id: entry
            required property var modelData
            required property int index
            width: list.width
            // Long messages wrap and the card grows with them.
            height: Math.max(76, texts.implicitHeight + 28)
            radius: 20
            color: VeloriaThemeHelpers.veloriaSoftCard
            border.width: 1
            border.color: VeloriaThemeHelpers.veloriaBorder
            MouseArea {
                anchors.fill: parent
                enabled: entry.modelData.type === "new_post"
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: screenState.open(entry.index)
            }
            Rectangle {
                id: badge
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                radius: 22
                color: VeloriaThemeHelpers.bubble
                VeloriaIcon {
                    anchors.centerIn: parent
                    name: entry.modelData.icon === "favorite" ? "heart"
                        : entry.modelData.icon === "campaign" ? "campaign" : "comment"
                    filled: entry.modelData.icon === "favorite"
                    size: 22
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }
            Column {
                id: texts
                anchors.left: badge.right
                anchors.leftMargin: 14
                anchors.right: dot.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                PlainText {
                    objectName: "activityMessage"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: entry.modelData.message
                    font: VeloriaTheme.titleSmall
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                Text {
                    text: entry.modelData.age
                    font: VeloriaTheme.bodySmall
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
            }
            Rectangle {
                id: dot
                objectName: "unreadDot"
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                visible: !entry.modelData.isRead
                color: VeloriaTheme.primary
            }
        }
    }
}
