import QtQuick
import QtQuick.Controls
import Veloria

// Shown once the backend is up, until the entry flow takes this place.
Page {
    background: Rectangle { color: VeloriaTheme.background }

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Veloria"
            font: VeloriaTheme.displayLarge
            color: VeloriaThemeHelpers.veloriaTitleColor
        }

        Text {
            objectName: "backendReadyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "The backend is ready."
            font: VeloriaTheme.bodyLarge
            color: VeloriaThemeHelpers.veloriaMutedText
        }
    }
}
