import QtQuick
import Veloria

// The title bar of the settings pages (settings, feedback, edit profile): back and the title.
Rectangle {
    id: header
    property string title: ""

    implicitHeight: 64
    color: VeloriaTheme.background

    IconButton {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        iconName: "arrow_back"
        tooltip: "Back"
        visible: Navigator.depth > 1
        onClicked: Navigator.pop()
    }
    Text {
        objectName: "pageTitle"
        anchors.left: back.visible ? back.right : parent.left
        anchors.leftMargin: back.visible ? 8 : 24
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font: VeloriaTheme.titleLarge
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: VeloriaThemeHelpers.veloriaBorder
    }
}
