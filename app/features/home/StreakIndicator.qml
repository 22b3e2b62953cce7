import QtQuick
import QtQuick.Controls
import Veloria

// The streak badge: a pill with a flame and the current streak; tapping explains what counts.
Item {
    id: badge
    property int currentStreak: 0
    property int bestStreak: 0
    property bool completedToday: false
    readonly property alias dialog: dialog

    implicitWidth: pill.width
    implicitHeight: pill.height
    Accessible.role: Accessible.Button
    Accessible.name: HomeWidgetTexts.streakTooltip(completedToday)
    activeFocusOnTab: true
    Keys.onReturnPressed: dialog.open()
    Keys.onSpacePressed: dialog.open()

    readonly property color primary: VeloriaTheme.primary

    Rectangle {
        id: pill
        width: row.implicitWidth + 28
        height: 40
        radius: height / 2
        color: badge.completedToday ? Qt.rgba(badge.primary.r, badge.primary.g, badge.primary.b, 0.12)
                                    : VeloriaTheme.surface
        border.width: 1
        border.color: badge.completedToday ? Qt.rgba(badge.primary.r, badge.primary.g, badge.primary.b, 0.40)
                                           : VeloriaTheme.divider

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            VeloriaIcon {
                name: "flame"
                size: 19
                width: 19
                height: 19
                filled: badge.completedToday
                color: badge.completedToday ? badge.primary : VeloriaTheme.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "streakNumber"
                text: badge.currentStreak
                font: VeloriaTheme.labelLarge
                color: VeloriaTheme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle {
            visible: badge.activeFocus
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: VeloriaThemeHelpers.accent
        }
    }

    MouseArea {
        id: area
        anchors.fill: pill
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: dialog.open()
    }
    ToolTip.visible: area.containsMouse
    ToolTip.delay: 500
    ToolTip.text: HomeWidgetTexts.streakTooltip(completedToday)

    VeloriaDialog {
        id: dialog
        objectName: "streakDialog"
        title: "Meaningful activity"
        rejectText: "Done"
        rejectName: "streakDialogDone"
        PlainText {
            objectName: "streakDialogText"
            width: parent ? parent.width : implicitWidth
            text: HomeWidgetTexts.streakDialogText(badge.currentStreak, badge.bestStreak, badge.completedToday)
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaBodyText
            wrapMode: Text.WordWrap
        }
    }
}
