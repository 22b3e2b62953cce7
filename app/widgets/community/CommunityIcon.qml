import QtQuick
import QtQuick.Shapes
import Veloria

// A line icon of the community pages, drawn from path data so it takes any colour.
Item {
    id: icon
    property string name: ""
    property color color: VeloriaThemeHelpers.veloriaMutedText
    property real size: 24
    property bool filled: false

    readonly property var paths: ({
        "heart": "M12 20s-7.2-4.4-8.9-9C2 7.8 4 4.6 7.3 4.6c2 0 3.5 1.1 4.7 2.7 1.2-1.6 2.7-2.7 4.7-2.7 3.3 0 5.3 3.2 4.2 6.4-1.7 4.6-8.9 9-8.9 9z",
        "comment": "M4.5 5.5h15v10.5h-9.5l-5.5 4z",
        "bell": "M6.5 16.5v-5a5.5 5.5 0 0 1 11 0v5l1.5 2h-14zM10 20.5a2 2 0 0 0 4 0",
        "lock": "M7 10.5h10a2 2 0 0 1 2 2v6a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2v-6a2 2 0 0 1 2-2zM8 10.5V7.5a4 4 0 0 1 8 0v3",
        "plus": "M12 5v14M5 12h14",
        "refresh": "M19.5 12a7.5 7.5 0 1 1-2.2-5.3M19.5 4.5v4.5h-4.5",
        "help": "M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM9.6 9.4a2.5 2.5 0 1 1 3.4 2.4c-.6.3-1 .8-1 1.5v.6M12 16.8v.2",
        "forum": "M3.5 4.5h11v8h-6.5l-4.5 3.5zM9.5 15.5h6.5l4 3.5v-9.5h-2.5",
        "more": "M12 5.5v.1M12 12v.1M12 18.5v.1",
        "note": "M6 3.5h8.5l4 4v13H6zM14.5 3.5v4h4M9 12h7M9 16h5",
        "shield": "M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6z",
        "campaign": "M4 9.5v5h3l6.5 4v-13L7 9.5zM16.5 9a4 4 0 0 1 0 6M7 14.5l1 5h2.5",
        "globe": "M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM3 12h18M12 3c2.4 2.5 3.5 5.5 3.5 9s-1.1 6.5-3.5 9c-2.4-2.5-3.5-5.5-3.5-9s1.1-6.5 3.5-9z",
        "send": "M4 12l16-8-6 16-3-7zM11 13l9-9",
        "edit": "M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4",
        "delete": "M5 7h14M10 7V4.5h4V7M7 7l1 13h8l1-13M10 11v5.5M14 11v5.5",
        "chat": "M4.5 5.5h15v10.5h-9.5l-5.5 4z",
        "back": "M19 12H5M11 18l-6-6 6-6"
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
            strokeWidth: icon.name === "more" ? 2.8 : 1.8
            fillColor: icon.filled ? icon.color : "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.name] || "" }
        }
    }
}
