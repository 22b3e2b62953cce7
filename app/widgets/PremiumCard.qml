import QtQuick
import Veloria

// The app's standard card: full width, rounded, bordered, a soft shadow in the light theme, and a one-time
// entrance (slides up from 4 % of its height while fading in).
Item {
    id: card
    default property alias content: inner.data
    property real padding: 20
    // Transparent means the theme's card colour.
    property color backgroundColor: "transparent"
    readonly property bool entered: entrance.finishedOnce

    implicitWidth: parent ? parent.width : inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    opacity: 0
    // No binding on the offset: a later height change (a check-in opening its panel) must not move the card.
    transform: Translate { id: shift }

    // Widening faint layers approximate black at 5 % blurred by 18 pixels, 8 pixels down.
    Repeater {
        model: VeloriaTheme.isDark ? 0 : 6
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 3 - 9
            anchors.fill: parent
            anchors.margins: -spread
            anchors.topMargin: 8 - spread
            anchors.bottomMargin: -8 - spread
            radius: 24 + Math.max(0, spread)
            color: Qt.rgba(0, 0, 0, 0.05 / 6)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: card.backgroundColor.a > 0 ? card.backgroundColor : VeloriaTheme.surface
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }

    ParallelAnimation {
        id: entrance
        property bool finishedOnce: false
        NumberAnimation { target: shift; property: "y"; from: card.height * 0.04; to: 0; duration: 340; easing.type: Easing.OutCubic }
        NumberAnimation { target: card; property: "opacity"; to: 1; duration: 340; easing.type: Easing.InCubic }
        onFinished: finishedOnce = true
    }
    Component.onCompleted: entrance.start()
}
