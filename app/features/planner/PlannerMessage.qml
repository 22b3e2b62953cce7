import QtQuick
import Veloria

// The transient message at the bottom of a planner page.
Rectangle {
    id: bar
    function show(text, durationMs) {
        label.text = text
        timer.interval = durationMs > 0 ? durationMs : 4000
        timer.restart()
        visible = true
    }

    objectName: "plannerMessage"
    property alias text: label.text
    visible: false
    z: 100
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(560, parent.width - 48)
    height: label.implicitHeight + 28
    radius: 14
    color: VeloriaThemeHelpers.isDark ? "#F2EAE6" : "#2A1A1A"

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 14
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        font: VeloriaTheme.bodyMedium
        color: VeloriaThemeHelpers.isDark ? "#2A1A1A" : "#FFF8F2"
    }

    Timer {
        id: timer
        onTriggered: bar.visible = false
    }
}
