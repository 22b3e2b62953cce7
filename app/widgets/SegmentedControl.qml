import QtQuick
import Veloria

// A single-choice row of segments. options: [{value, label, iconName}] (iconName optional); the chosen
// segment's value is `value`; choosing one emits `chosen(value)`.
Rectangle {
    id: control
    property var options: []
    property var value
    // Segments are named segmentName + value, for tests to find them.
    property string segmentName: "segment_"
    signal chosen(var value)

    implicitWidth: 320
    implicitHeight: 44
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    Row {
        anchors.fill: parent
        anchors.margins: 1

        Repeater {
            model: control.options

            Rectangle {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === control.value

                objectName: control.segmentName + modelData.value
                width: (control.width - 2) / control.options.length
                height: parent.height
                radius: height / 2
                color: selected ? VeloriaThemeHelpers.softTint : (area.containsMouse ? Qt.rgba(VeloriaThemeHelpers.accent.r, VeloriaThemeHelpers.accent.g, VeloriaThemeHelpers.accent.b, 0.06) : "transparent")
                border.width: activeFocus ? 2 : 0
                border.color: VeloriaThemeHelpers.accent
                activeFocusOnTab: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checked: selected
                Keys.onSpacePressed: control.chosen(modelData.value)
                Keys.onReturnPressed: control.chosen(modelData.value)

                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    VeloriaIcon {
                        visible: (segment.modelData.iconName || "").length > 0 || segment.selected
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        size: 18
                        name: segment.selected ? "check" : (segment.modelData.iconName || "")
                        color: segment.selected ? VeloriaThemeHelpers.veloriaTitleColor : VeloriaThemeHelpers.veloriaMutedText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        font: VeloriaTheme.labelLarge
                        color: segment.selected ? VeloriaThemeHelpers.veloriaTitleColor : VeloriaThemeHelpers.veloriaBodyText
                    }
                }

                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: control.chosen(segment.modelData.value)
                }
            }
        }
    }
}
