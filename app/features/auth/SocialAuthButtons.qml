import QtQuick
import Veloria

// The Google sign-in block of the sign-in page.
Item {
    id: block
    property bool signupMode: false
    signal message(string text, int durationMs)

    implicitHeight: button.implicitHeight

    SocialAuthButtonsState {
        id: socialState
        signupMode: block.signupMode
        onMessage: (text, durationMs) => block.message(text, durationMs)
    }

    ProviderButton {
        id: button
        objectName: "googleButton"
        anchors.left: parent.left
        anchors.right: parent.right
        text: socialState.label
        loading: socialState.inProgress
        enabled: !socialState.inProgress
        onClicked: socialState.start()
    }
}
