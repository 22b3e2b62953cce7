import QtQuick
import QtQuick.Controls
import Veloria

// Bold, Italic, Underline, Highlight and Colour; wraps onto further lines when narrow.
// format(action) gets the action's number in the order bold, italic, underline, highlight.
Flow {
    id: toolbar
    signal format(int action)
    signal colour(color value)

    readonly property var swatches: [
        { name: "Red", value: "#F44336" }, { name: "Orange", value: "#FF9800" },
        { name: "Yellow", value: "#FBC02D" }, { name: "Green", value: "#4CAF50" },
        { name: "Blue", value: "#2196F3" }, { name: "Purple", value: "#9C27B0" }
    ]

    spacing: 8

    component Tile: AbstractButton {
        id: tile
        property string iconName
        property string tip: text
        implicitHeight: 40
        implicitWidth: tileRow.implicitWidth + 24
        hoverEnabled: true
        focusPolicy: Qt.NoFocus // keeps the body's selection while formatting
        Accessible.role: Accessible.Button
        Accessible.name: tip
        ToolTip.visible: hovered
        ToolTip.text: tip
        ToolTip.delay: 500
        contentItem: Item {
            Row {
                id: tileRow
                anchors.centerIn: parent
                spacing: 6
                VeloriaIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: tile.iconName
                    size: 18
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.text
                    font: VeloriaTheme.font("PlusJakarta", 600, 13)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }
        }
        background: Rectangle {
            radius: 14
            color: tile.down ? VeloriaThemeHelpers.softTint : VeloriaTheme.pick("#1B1818", "#FFFFFF")
            border.width: 1
            border.color: VeloriaTheme.pick("#393232", "#E8DAD5")
        }
    }

    component Swatch: VeloriaMenuItem {
        id: swatch
        property int index
        readonly property var entry: toolbar.swatches[index]
        objectName: "swatch" + entry.name
        text: entry.name
        onTriggered: toolbar.colour(entry.value)
        lead: Rectangle {
            width: 16
            height: 16
            radius: 8
            color: swatch.entry.value
        }
    }

    Tile { objectName: "boldTool"; text: "Bold"; iconName: "bold"; onClicked: toolbar.format(0) }
    Tile { objectName: "italicTool"; text: "Italic"; iconName: "italic"; onClicked: toolbar.format(1) }
    Tile { objectName: "underlineTool"; text: "Underline"; iconName: "underline"; onClicked: toolbar.format(2) }
    Tile { objectName: "highlightTool"; text: "Highlight"; iconName: "marker"; onClicked: toolbar.format(3) }
    Tile {
        id: colourTile
        objectName: "colourTool"
        text: "Colour"
        tip: "Text colour"
        iconName: "palette"
        onClicked: colourMenu.open()
        VeloriaMenu {
            id: colourMenu
            y: colourTile.height
            Swatch { index: 0 }
            Swatch { index: 1 }
            Swatch { index: 2 }
            Swatch { index: 3 }
            Swatch { index: 4 }
            Swatch { index: 5 }
        }
    }
}
