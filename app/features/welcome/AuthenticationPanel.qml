import QtQuick
import QtQuick.Layouts
import Veloria

// Google, e-mail sign-in and account creation, on a rounded card.
Item {
    id: panel
    property bool inProgress: false
    signal google()
    signal email()
    signal createAccount()

    implicitHeight: card.implicitHeight

    SoftShadow {
        // Light theme: a soft burgundy-tinted shadow.
        visible: !VeloriaThemeHelpers.isDark
        anchors.fill: card
        radius: 28
        color: Qt.rgba(0.22, 0.055, 0.055, 0.10)
        offsetY: 14
        blur: 30
    }

    Rectangle {
        id: card
        width: parent.width
        implicitHeight: content.implicitHeight + 48
        radius: 28
        color: VeloriaThemeHelpers.isDark ? "#1B1818" : "#FFFFFF"
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12

            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Your space to focus with faith."
                font: VeloriaTheme.bodyLarge
                color: VeloriaThemeHelpers.veloriaMutedText
            }
            ProviderButton {
                objectName: "googleButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: "Continue with Google"
                loading: panel.inProgress
                enabled: !panel.inProgress
                onClicked: panel.google()
            }
            FilledButton {
                id: emailButton
                objectName: "emailButton"
                Layout.fillWidth: true
                implicitHeight: 52
                text: "Continue with email"
                enabled: !panel.inProgress
                onClicked: panel.email()
                contentItem: Item {
                    implicitWidth: emailRow.implicitWidth
                    Row {
                        id: emailRow
                        anchors.centerIn: parent
                        spacing: 10
                        VeloriaIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "mail"
                            color: emailButton.shownText
                            size: 20
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: emailButton.text
                            font: emailButton.font
                            color: emailButton.shownText
                        }
                    }
                }
            }
            TextButton {
                objectName: "createAccountButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Create account"
                enabled: !panel.inProgress
                onClicked: panel.createAccount()
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "By continuing, you agree to use Veloria with care and intention."
                font: VeloriaTheme.bodySmall
                color: VeloriaThemeHelpers.veloriaMutedText
            }
        }
    }
}
