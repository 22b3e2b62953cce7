import QtQuick
import Veloria

// A press effect: the content shrinks to 97 % while pressed and returns on release or cancel; a completed
// tap (or Enter/Space with focus) emits tapped. The whole area counts, transparent parts included.
Item {
    id: root
    default property alias content: holder.data
    signal tapped()
    readonly property bool pressed: area.pressed

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Keys.onReturnPressed: tapped()
    Keys.onEnterPressed: tapped()
    Keys.onSpacePressed: tapped()

    Item {
        id: holder
        anchors.fill: parent
        scale: area.pressed ? 0.97 : 1
        Behavior on scale { NumberAnimation { duration: 80; easing.type: Easing.OutCubic } }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Rectangle {
        visible: root.activeFocus
        anchors.fill: parent
        anchors.margins: -3
        radius: 27
        color: "transparent"
        border.width: 2
        border.color: VeloriaThemeHelpers.accent
    }
}
