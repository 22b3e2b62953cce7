import QtQuick
import QtQuick.Controls
import Veloria

// Every shared control once, for the screenshots.
Rectangle {
    color: VeloriaTheme.background

    Column {
        anchors.centerIn: parent
        spacing: 24

        Text {
            text: "Good evening, Friend"
            font: VeloriaTheme.headlineLarge
            color: VeloriaThemeHelpers.veloriaTitleColor
        }

        Row {
            spacing: 16
            FilledButton { objectName: "filled"; text: "Save entry" }
            RaisedButton { text: "Start Veloria" }
            OutlinedButton { text: "Word Focus" }
            TextButton { text: "Begin Word Focus →" }
            FilledButton { text: "Disabled"; enabled: false }
        }

        Row {
            spacing: 16
            VeloriaTextField { objectName: "emptyField"; width: 300; label: "Email" }
            VeloriaTextField { width: 300; label: "Display name"; text: "Grace" }
        }

        Row {
            spacing: 24
            // Held still, so its arc starts at the top where the test looks.
            VeloriaSpinner { objectName: "gallerySpinner"; running: false }
            VeloriaProgressBar { objectName: "galleryProgress"; width: 300; value: 0.3; anchors.verticalCenter: parent.verticalCenter }
        }

        VeloriaCard {
            width: 640
            Column {
                spacing: 8
                Text { text: "A little time set apart."; font: VeloriaTheme.titleMedium; color: VeloriaThemeHelpers.veloriaTitleColor }
                Text { text: "Pause the noise. Open the Word."; font: VeloriaTheme.bodyMedium; color: VeloriaThemeHelpers.veloriaMutedText }
                Text { text: "John 3:16 — For God so loved the world"; font: VeloriaTheme.font("Cormorant", 500, 22, true); color: VeloriaThemeHelpers.veloriaBodyText }
            }
        }
    }

    VeloriaSnackbar {
        id: snackbar
        objectName: "gallerySnackbar"
        Component.onCompleted: show("Your journal entry was saved.", 60000)
    }
}
