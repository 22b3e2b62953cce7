import QtQuick
import QtQuick.Shapes
import Veloria

// A circular progress spinner: an arc that turns and breathes, visible from its first frame. Its default
// colour stands out from the page in both themes (the dark theme's primary is too close to its background).
Item {
    id: spinner
    property color color: VeloriaTheme.isDark ? VeloriaThemeHelpers.accent : VeloriaTheme.primary
    property real size: 36
    property real strokeWidth: Math.max(2.5, size / 10)
    property bool running: visible

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation
    Accessible.name: "Loading"

    Shape {
        id: arcShape
        anchors.fill: parent
        // Multisampled where the GPU draws it (a Shape has no antialiasing of its own there); the software
        // renderer paints it smooth already, and would show a layer a frame late.
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4
        layer.smooth: true

        property real sweep: 100

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.strokeWidth) / 2
                radiusY: radiusX
                startAngle: -90
                sweepAngle: arcShape.sweep
            }
        }

        SequentialAnimation on sweep {
            running: spinner.running
            loops: Animation.Infinite
            NumberAnimation { from: 100; to: 280; duration: 700; easing.type: Easing.InOutCubic }
            NumberAnimation { from: 280; to: 100; duration: 700; easing.type: Easing.InOutCubic }
        }

        RotationAnimator on rotation {
            running: spinner.running
            from: 0
            to: 360
            duration: 1100
            loops: Animation.Infinite
        }
    }
}
