import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// The first screen of a signed-out user.
Rectangle {
    id: page
    color: VeloriaTheme.background

    WelcomeScreenState {
        id: welcome
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 36
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: VeloriaScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(540, flick.width - 48)
            height: Math.max(flick.height - 36, implicitHeight)
            x: (flick.width - width) / 2
            y: 18
            spacing: 0

            RowLayout {
                spacing: 12
                Image {
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                    source: "../../assets/icon/app_icon.png"
                    sourceSize: Qt.size(68, 68)
                    smooth: true
                    // Corners of radius 10 come with the icon's own rounded square.
                }
                Text {
                    text: "Veloria"
                    font: VeloriaTheme.font("Cormorant", 600, 24)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
            }

            Item { Layout.fillHeight: true }

            RotatingWelcomePhrase {
                Layout.fillWidth: true
                Layout.topMargin: 48
                Layout.bottomMargin: 48
            }

            Item { Layout.fillHeight: true }

            AuthenticationPanel {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                inProgress: welcome.inProgress
                onGoogle: welcome.startSocialSignIn()
                onEmail: welcome.continueWithEmail()
                onCreateAccount: welcome.createAccount()
            }
        }
    }

    VeloriaSnackbar {
        source: welcome
    }
}
