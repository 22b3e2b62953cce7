import QtQuick
import QtQuick.Templates as T
import Veloria

// The two views of the section, Scripture and Faith Progress; one is always selected.
Rectangle {
    id: viewSwitch
    required property BibleSearchScreenState searchState

    width: parent ? parent.width : implicitWidth
    height: 46
    radius: 23
    color: VeloriaThemeHelpers.inputFill
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    Row {
        anchors.fill: parent
        anchors.margins: 4
        Repeater {
            model: ["Scripture", "Faith Progress"]
            T.AbstractButton {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: viewSwitch.searchState.view === index
                objectName: "segment" + index
                width: parent.width / 2
                height: parent.height
                text: modelData
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData
                Accessible.checked: selected
                onClicked: viewSwitch.searchState.view = index
                background: Rectangle {
                    radius: height / 2
                    color: segment.selected ? VeloriaTheme.surface : "transparent"
                    border.width: segment.selected || segment.visualFocus ? 1 : 0
                    border.color: VeloriaThemeHelpers.accent
                }
                contentItem: Text {
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: VeloriaTheme.labelLarge
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }
        }
    }
}
