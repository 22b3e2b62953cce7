import QtQuick
import QtQuick.Shapes
import Veloria

// A line icon of the journal's own set, drawn in any colour (24-unit outlines, round caps).
Item {
    id: icon
    property string name: ""
    property color color: VeloriaTheme.icon
    property real size: 22

    readonly property var paths: ({
        "bold": "M7 5h6a3.5 3.5 0 0 1 0 7H7z M7 12h7a3.5 3.5 0 0 1 0 7H7z",
        "italic": "M10 5h8 M6 19h8 M14.5 5l-5 14",
        "underline": "M7 4v7a5 5 0 0 0 10 0V4 M5 20h14",
        "marker": "M4 20l1.5-5.5L15 5l4 4-9.5 9.5z M13 7l4 4 M3 21h7",
        "palette": "M12 3a9 9 0 1 0 0 18c1.1 0 2-.9 2-2 0-.5-.2-.9-.5-1.3-.3-.3-.5-.8-.5-1.2 0-1.1.9-2 2-2h2.4a4.6 4.6 0 0 0 4.6-4.6C22 6.2 17.5 3 12 3z M7.5 11.5h.01 M9.5 7.5h.01 M14.5 7.5h.01",
        "folder": "M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2h8.5A1.5 1.5 0 0 1 21 8.5v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17.5z",
        "plus": "M12 5v14 M5 12h14",
        "note": "M4 20h4L19 9l-4-4L4 16z M13.5 6.5l4 4",
        "book": "M5 4.5A1.5 1.5 0 0 1 6.5 3H19v15H6.5A1.5 1.5 0 0 0 5 19.5z M5 19.5A1.5 1.5 0 0 0 6.5 21H19v-3 M9 7.5h6",
        "search": "M4 11a7 7 0 1 0 14 0a7 7 0 1 0-14 0z M20 20l-4-4",
        "more": "M12 5h.01 M12 12h.01 M12 19h.01",
        "eye": "M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z M9 12a3 3 0 1 0 6 0a3 3 0 1 0-6 0z",
        "back": "M19 12H5 M11 6l-6 6 6 6",
        "chevron": "M6 9l6 6 6-6"
    })
    readonly property bool dotted: name === "more" || name === "palette"

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true
        ShapePath {
            scale: Qt.size(icon.size / 24, icon.size / 24)
            strokeColor: icon.color
            strokeWidth: icon.name === "more" ? 2.6 : 1.8
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.name] || "" }
        }
    }
}
