import QtQuick
import Veloria

// The journal pages' transient message at the bottom; a new one replaces the one shown.
Rectangle {
    id: bar
    property string text: ""

    function show(message, durationMs) {
        bar.text = message
        hideTimer.interval = durationMs > 0 ? durationMs : 4000
        hideTimer.restart()
        bar.opacity = 1
    }

    objectName: "journalMessage"
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 32, Math.max(280, label.implicitWidth + 40))
    height: label.implicitHeight + 28
    radius: 14
    color: VeloriaTheme.isDark ? "#F3ECEA" : "#2A1A1A"
    opacity: 0
    visible: opacity > 0
    z: 100
    Behavior on opacity { NumberAnimation { duration: 180 } }

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent.width - 72)
        text: bar.text
        wrapMode: Text.WordWrap
        font: VeloriaTheme.bodyMedium
        color: VeloriaTheme.isDark ? "#2A1A1A" : "#FFF8F2"
    }

    Timer {
        id: hideTimer
        onTriggered: bar.opacity = 0
    }
}
