import QtQuick
import QtQuick.Shapes
import Veloria

// A line icon of the home screen, drawn from path data so it takes any colour.
Item {
    id: icon
    property string name: ""
    property color color: VeloriaThemeHelpers.veloriaTitleColor
    property real size: 24
    property bool filled: false

    readonly property var paths: ({
        "flame": "M12 21c-3.9 0-6.5-2.6-6.5-6.2 0-3.4 2.4-5.4 3.6-8.3.4 1.8 1.4 3 2.6 3.6-.2-2.9 1-5.4 3.3-7.1-.2 2.6.9 4.3 2.2 5.9 1.3 1.6 2.3 3.2 2.3 5.6 0 3.7-3.1 6.5-7.5 6.5z",
        "book": "M12 6.5C10.3 5.2 7.8 4.5 4 4.5v13c3.8 0 6.3.7 8 2 1.7-1.3 4.2-2 8-2v-13c-3.8 0-6.3.7-8 2zM12 6.5v13",
        "focus": "M4 8.5V5.5a1.5 1.5 0 0 1 1.5-1.5h3M15.5 4h3A1.5 1.5 0 0 1 20 5.5v3M20 15.5v3a1.5 1.5 0 0 1-1.5 1.5h-3M8.5 20h-3A1.5 1.5 0 0 1 4 18.5v-3M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z",
        "note": "M13 4.5H6a1.5 1.5 0 0 0-1.5 1.5v12A1.5 1.5 0 0 0 6 19.5h12a1.5 1.5 0 0 0 1.5-1.5v-6M8 15.5l1-3.5 8-8 2.5 2.5-8 8z",
        "calendar": "M5.5 5.5h13a1.5 1.5 0 0 1 1.5 1.5v11.5a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 18.5V7a1.5 1.5 0 0 1 1.5-1.5zM4 10h16M8.5 3.5v4M15.5 3.5v4M8 13.5h5M8 16.5h8",
        "share": "M17.5 8a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5zM6.5 14.5a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5zM17.5 21a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5zM8.7 13.3l6.6 3.9M15.3 6.8l-6.6 3.9",
        "chevron": "M9.5 5.5l6.5 6.5-6.5 6.5",
        "arrow": "M5 12h14M13 6l6 6-6 6"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeColor: icon.color
            strokeWidth: 1.8
            fillColor: icon.filled ? icon.color : "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.name] || "" }
        }
    }
}
