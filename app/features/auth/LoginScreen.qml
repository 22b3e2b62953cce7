import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// E-mail sign-in and sign-up, with the Google block.
Rectangle {
    id: page
    property bool startInSignup: false
    readonly property alias state: loginState

    gradient: Gradient {
        GradientStop { position: 0; color: VeloriaTheme.background }
        GradientStop { position: 1; color: VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.veloriaSoftCard : VeloriaThemeHelpers.softTint }
    }

    LoginScreenState {
        id: loginState
        startInSignup: page.startInSignup
    }

    BackButton {
        objectName: "loginBack"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        z: 1
        tooltip: "Back to welcome"
        iconColor: VeloriaThemeHelpers.veloriaTitleColor
        enabled: !loginState.loading
        popsPage: false
        onBack: loginState.backToWelcome()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: VeloriaScrollBar {}

        ColumnLayout {
            id: column
            readonly property real sideMargin: page.width > 700 ? 40 : 24
            width: Math.min(460, flick.width - 2 * sideMargin)
            x: (flick.width - width) / 2
            y: Math.max(32, (flick.contentHeight - implicitHeight) / 2)
            spacing: 8

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Veloria"
                font: VeloriaTheme.font("Cormorant", 600, 48)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 16
                text: "Focus. Faith. Fellowship."
                font.family: VeloriaTheme.bodyMedium.family
                font.pixelSize: VeloriaTheme.bodyMedium.pixelSize
                font.letterSpacing: 0.4
                color: VeloriaThemeHelpers.veloriaMutedText
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight

                SoftShadow {
                    // Light theme only.
                    visible: !VeloriaThemeHelpers.isDark
                    anchors.fill: card
                    radius: 28
                    color: Qt.rgba(0, 0, 0, 0.06)
                    offsetY: 16
                    blur: 30
                }

                Rectangle {
                    id: card
                    width: parent.width
                    implicitHeight: form.implicitHeight + 48
                    radius: 28
                    color: VeloriaThemeHelpers.veloriaSoftCard
                    border.width: 1
                    border.color: VeloriaThemeHelpers.veloriaBorder

                    ColumnLayout {
                        id: form
                        anchors.fill: parent
                        anchors.margins: 24
                        spacing: 14

                        Text {
                            objectName: "heading"
                            text: loginState.isSignup ? "Create your account" : "Welcome back"
                            font: VeloriaTheme.font("Cormorant", 600, 30)
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        Text {
                            Layout.fillWidth: true
                            text: loginState.isSignup ? "Start your Veloria journey with intention."
                                                      : "Continue your journey with focus and faith."
                            wrapMode: Text.WordWrap
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaBodyText
                        }

                        SocialAuthButtons {
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                            signupMode: loginState.isSignup
                            onMessage: (text, durationMs) => messageBar.show(text, durationMs)
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle { Layout.fillWidth: true; height: 1; color: VeloriaThemeHelpers.veloriaBorder }
                            Text {
                                text: "or continue with email"
                                font: VeloriaTheme.bodySmall
                                color: VeloriaThemeHelpers.veloriaMutedText
                            }
                            Rectangle { Layout.fillWidth: true; height: 1; color: VeloriaThemeHelpers.veloriaBorder }
                        }

                        LoginTextField {
                            id: nameField
                            objectName: "nameField"
                            visible: loginState.isSignup
                            Layout.fillWidth: true
                            hint: "Name"
                            iconName: "person"
                            text: loginState.name
                            onTextEdited: loginState.name = text
                            onAccepted: loginState.continueAuth()
                        }
                        LoginTextField {
                            objectName: "emailField"
                            Layout.fillWidth: true
                            hint: "Email"
                            iconName: "mail"
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                            text: loginState.email
                            onTextEdited: loginState.email = text
                            onAccepted: loginState.continueAuth()
                        }
                        LoginTextField {
                            objectName: "passwordField"
                            Layout.fillWidth: true
                            hint: "Password"
                            iconName: "lock"
                            echoMode: loginState.passwordHidden ? TextInput.Password : TextInput.Normal
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            text: loginState.password
                            onTextEdited: loginState.password = text
                            onAccepted: loginState.continueAuth()
                            trailing: IconButton {
                                anchors.fill: parent
                                iconName: loginState.passwordHidden ? "visibility" : "visibility_off"
                                iconColor: VeloriaThemeHelpers.veloriaMutedText
                                tooltip: loginState.passwordHidden ? "Show password" : "Hide password"
                                onClicked: loginState.togglePasswordHidden()
                            }
                        }

                        TextButton {
                            objectName: "forgotPasswordButton"
                            visible: !loginState.isSignup
                            Layout.alignment: Qt.AlignRight
                            text: "Forgot password?"
                            enabled: !loginState.loading
                            onClicked: loginState.resetPassword()
                        }

                        ButtonBase {
                            id: mainButton
                            objectName: "mainButton"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            implicitHeight: 54
                            text: loginState.isSignup ? "Create account" : "Login"
                            fillColor: VeloriaThemeHelpers.burgundy
                            textColor: "#FFFFFF"
                            font: VeloriaTheme.font("PlusJakarta", 600, 15)
                            enabled: !loginState.loading
                            onClicked: loginState.continueAuth()
                            background: Rectangle {
                                radius: 18
                                color: mainButton.down ? Qt.darker(VeloriaThemeHelpers.burgundy, 1.2) : VeloriaThemeHelpers.burgundy
                                opacity: mainButton.enabled || loginState.loading ? 1 : 0.5
                                border.width: mainButton.visualFocus ? 2 : 0
                                border.color: VeloriaThemeHelpers.accent
                            }
                            contentItem: Item {
                                Text {
                                    visible: !loginState.loading
                                    anchors.centerIn: parent
                                    text: mainButton.text
                                    font: mainButton.font
                                    color: "#FFFFFF"
                                }
                                VeloriaSpinner {
                                    visible: loginState.loading
                                    anchors.centerIn: parent
                                    size: 22
                                    color: "#FFFFFF"
                                }
                            }
                        }

                        Row {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: 0
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: loginState.isSignup ? "Already have an account?" : "New to Veloria?"
                                font: VeloriaTheme.bodyMedium
                                color: VeloriaThemeHelpers.veloriaMutedText
                            }
                            TextButton {
                                objectName: "switchModeButton"
                                text: loginState.isSignup ? "Login" : "Create account"
                                enabled: !loginState.loading
                                onClicked: loginState.switchMode()
                            }
                        }
                    }
                }
            }

            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 28
                text: "“Write the vision and make it plain.”"
                font: VeloriaTheme.font("Cormorant", 400, 18)
                color: VeloriaThemeHelpers.veloriaMutedText
            }
        }
    }

    VeloriaSnackbar {
        id: messageBar
        source: loginState
    }
}
