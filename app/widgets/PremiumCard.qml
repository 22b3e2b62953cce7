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
    transform: Translate { id: shift; y: card.height * 0.04 }

    // Three widening layers approximate a blur of 18 pixels, 8 pixels down.
    Repeater {
        model: VeloriaTheme.isDark ? 0 : 3
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(index + 1) * 3
            anchors.topMargin: 8 - (index + 1) * 3
            anchors.bottomMargin: -8 - (index + 1) * 3
            radius: 24 + (index + 1) * 3
            color: Qt.rgba(0, 0, 0, 0.05 / (index + 1.5))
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
        NumberAnimation { target: shift; property: "y"; to: 0; duration: 340; easing.type: Easing.OutCubic }
        NumberAnimation { target: card; property: "opacity"; to: 1; duration: 340; easing.type: Easing.InCubic }
        onFinished: finishedOnce = true
    }
    Component.onCompleted: entrance.start()
}
