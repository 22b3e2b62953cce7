import QtQuick
import Veloria

// The content of a button with an optional leading icon: pass it as contentItem with the button as `button`.
Row {
    property var button
    property string iconName: ""
    spacing: 8

    VeloriaIcon {
        visible: parent.iconName.length > 0
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        size: 18
        name: parent.iconName
        color: parent.button.shownText
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.button.text
        font: parent.button.font
        color: parent.button.shownText
    }
}
