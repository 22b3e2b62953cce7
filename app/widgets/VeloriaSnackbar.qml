import QtQuick
import Veloria

// The transient message at the bottom of a page. Put one in a page and point `source` at the page's screen
// state; its message(text, durationMs) signal shows the text for that long (4 s when no duration is given).
Item {
    id: bar
    property QtObject source: null
    property string text: ""

    function show(message, durationMs) {
        bar.text = message
        hideTimer.interval = durationMs > 0 ? durationMs : 4000
        hideTimer.restart()
        shown = true
    }

    property bool shown: false

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: card.height + 32
    z: 100

    Connections {
        target: bar.source
        ignoreUnknownSignals: true
        function onMessage(text, durationMs) { bar.show(text, durationMs) }
    }

    Timer {
        id: hideTimer
        onTriggered: bar.shown = false
    }

    Rectangle {
        id: card
        objectName: "snackbar"
        visible: opacity > 0
        opacity: bar.shown ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: bar.shown ? 16 : 4
        width: Math.min(parent.width - 32, Math.max(280, label.implicitWidth + 40))
        height: label.implicitHeight + 28
        radius: 14
        color: VeloriaTheme.onSurface
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        PlainText {
            id: label
            objectName: "snackbarText"
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: bar.text
            font: VeloriaTheme.bodyMedium
            color: VeloriaTheme.surface
            Accessible.role: Accessible.AlertMessage
        }
    }
}
