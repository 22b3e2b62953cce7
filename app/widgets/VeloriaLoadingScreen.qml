import QtQuick
import Veloria

// The full-page loading view: logo, spinner and a message on deep burgundy.
Rectangle {
    id: screen
    property string message: "Loading your Veloria experience..."

    color: "#380E0E"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 24

        Image {
            objectName: "loadingLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            fillMode: Image.PreserveAspectFit
            source: "../assets/images/logo.png"
            sourceSize.width: 440
            smooth: true
        }

        VeloriaSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 28
            color: "#B9868D"
        }

        Text {
            objectName: "loadingMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: screen.message
            color: Qt.rgba(1, 1, 1, 0.95)
            font: VeloriaTheme.font("PlusJakarta", 400, 15)
        }
    }
}
