import QtQuick
import Veloria

// The title bar of a pushed community page: back and the title.
Rectangle {
    id: header
    property string title: ""

    implicitHeight: 64
    color: VeloriaTheme.background

    BackButton {
        id: back
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: Navigator.depth > 1
    }
    Text {
        objectName: "pageTitle"
        anchors.left: back.right
        anchors.leftMargin: 8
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
