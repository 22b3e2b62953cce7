import QtQuick
import Veloria

// A newly signed-in user's first step into the app.
Rectangle {
    color: VeloriaTheme.background

    OnboardingScreenState {}

    RaisedButton {
        anchors.centerIn: parent
        objectName: "startVeloriaButton"
        text: "Start Veloria"
        onClicked: Navigator.replace("MainNavigation")
    }
}
