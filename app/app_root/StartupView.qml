import QtQuick
import Veloria

// Before the backend is ready: the name, and below it a spinner or, after a failed start, the retry.
Rectangle {
    id: view
    property bool failed: false
    signal retry()

    color: VeloriaTheme.background
    onFailedChanged: if (failed) failure.active = true

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 24

        Text {
            objectName: "startupTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Veloria"
            font: VeloriaTheme.font("Cormorant", 400, 40)
            color: VeloriaTheme.text
        }

        VeloriaSpinner {
            objectName: "startupSpinner"
            visible: !view.failed
            anchors.horizontalCenter: parent.horizontalCenter
            color: VeloriaTheme.primary
        }

        // Made at the first failed start: the first frame needs no button.
        Loader {
            id: failure
            active: false
            visible: view.failed
            width: parent.width
            sourceComponent: Column {
                objectName: "startupFailure"
                spacing: 16

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Veloria could not start. Please try again."
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaTheme.text
                }

                FilledButton {
                    objectName: "tryAgainButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Try again"
                    onClicked: view.retry()
                }
            }
        }
    }
}
