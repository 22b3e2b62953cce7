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
    // A filled track whose chosen segment stands out as a raised pill, without the check mark: for a
    // switch between a page's views rather than a choice of setting.
    property bool filled: false
    readonly property real inset: filled ? 4 : 1
    signal chosen(var value)

    implicitWidth: 320
    implicitHeight: filled ? 46 : 44
    radius: height / 2
    color: filled ? VeloriaThemeHelpers.inputFill : "transparent"
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    Row {
        anchors.fill: parent
        anchors.margins: control.inset

        Repeater {
            model: control.options

            Rectangle {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === control.value

                objectName: control.segmentName + modelData.value
                width: (control.width - 2 * control.inset) / control.options.length
                height: parent.height
                radius: height / 2
                color: selected ? (control.filled ? VeloriaTheme.surface : VeloriaThemeHelpers.softTint)
                                : (area.containsMouse ? Qt.rgba(VeloriaThemeHelpers.accent.r, VeloriaThemeHelpers.accent.g, VeloriaThemeHelpers.accent.b, 0.06) : "transparent")
                border.width: activeFocus ? 2 : (control.filled && selected ? 1 : 0)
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
                        visible: (segment.modelData.iconName || "").length > 0 || (segment.selected && !control.filled)
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        size: 18
                        name: segment.selected && !control.filled ? "check" : (segment.modelData.iconName || "")
                        color: segment.selected ? VeloriaThemeHelpers.veloriaTitleColor : VeloriaThemeHelpers.veloriaMutedText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        font: VeloriaTheme.labelLarge
                        color: segment.selected || control.filled ? VeloriaThemeHelpers.veloriaTitleColor : VeloriaThemeHelpers.veloriaBodyText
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
