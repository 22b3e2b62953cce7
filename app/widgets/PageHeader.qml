import QtQuick
import Veloria

// The title bar of a pushed page: the back control (Esc too) when there is a page to go back to, the
// title, and room on the right for the page's own buttons (its children).
Rectangle {
    id: header
    property string title: ""
    property bool showBack: Navigator.depth > 1
    // False when the page handles `back` itself.
    property bool backPopsPage: true
    default property alias actions: actionRow.data
    signal back()

    implicitHeight: 64
    color: VeloriaTheme.background

    BackButton {
        id: backButton
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: header.showBack
        popsPage: header.backPopsPage
        onBack: header.back()
    }
    PlainText {
        objectName: "pageTitle"
        anchors.left: backButton.visible ? backButton.right : parent.left
        anchors.leftMargin: backButton.visible ? 8 : 24
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        elide: Text.ElideRight
        font: VeloriaTheme.titleLarge
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: VeloriaThemeHelpers.veloriaBorder
    }
}
