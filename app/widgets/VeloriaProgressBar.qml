import QtQuick
import Veloria

// A thin progress bar: `value` from 0 to 1 fills it; `indeterminate` runs a segment along it while the
// amount is unknown. The track takes the border role, so it shows on the page and on cards in both themes.
Item {
    id: bar
    property real value: 0
    property bool indeterminate: false
    property color color: VeloriaThemeHelpers.accent

    implicitWidth: 200
    implicitHeight: 8
    Accessible.role: Accessible.ProgressBar
    Accessible.name: indeterminate ? "Loading" : Math.round(value * 100) + "%"

    Rectangle {
        id: track
        objectName: "progressTrack"
        anchors.fill: parent
        radius: height / 2
        color: VeloriaThemeHelpers.veloriaBorder
        clip: true

        Rectangle {
            objectName: "progressFill"
            visible: !bar.indeterminate
            width: parent.width * Math.max(0, Math.min(1, bar.value))
            height: parent.height
            radius: height / 2
            color: bar.color
        }
        Rectangle {
            id: runner
            visible: bar.indeterminate
            width: parent.width * 0.35
            height: parent.height
            radius: height / 2
            color: bar.color
            NumberAnimation on x {
                running: bar.indeterminate && bar.visible
                from: -runner.width
                to: track.width
                duration: 1200
                loops: Animation.Infinite
                easing.type: Easing.InOutQuad
            }
        }
    }
}
