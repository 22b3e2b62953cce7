import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// Opened by a password-reset link, signed in: the new password twice, then on into the account.
Rectangle {
    id: page
    readonly property alias state: passwordState

    gradient: Gradient {
        GradientStop { position: 0; color: VeloriaTheme.background }
        GradientStop { position: 1; color: VeloriaThemeHelpers.isDark ? VeloriaThemeHelpers.veloriaSoftCard : VeloriaThemeHelpers.softTint }
    }

    NewPasswordScreenState { id: passwordState }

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
                Layout.bottomMargin: 16
                text: "Veloria"
                font: VeloriaTheme.font("Cormorant", 600, 48)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }

            Rectangle {
                Layout.fillWidth: true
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
                        text: "Set a new password"
                        font: VeloriaTheme.font("Cormorant", 600, 30)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Choose the password you will sign in with from now on."
                        wrapMode: Text.WordWrap
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaBodyText
                    }
                    LoginTextField {
                        objectName: "newPasswordField"
                        Layout.fillWidth: true
                        hint: "New password"
                        iconName: "lock"
                        focus: true
                        echoMode: passwordState.passwordHidden ? TextInput.Password : TextInput.Normal
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        text: passwordState.password
                        onTextEdited: passwordState.password = text
                        onAccepted: passwordState.save()
                        trailing: IconButton {
                            anchors.fill: parent
                            iconName: passwordState.passwordHidden ? "visibility" : "visibility_off"
                            iconColor: VeloriaThemeHelpers.veloriaMutedText
                            tooltip: passwordState.passwordHidden ? "Show password" : "Hide password"
                            onClicked: passwordState.togglePasswordHidden()
                        }
                    }
                    LoginTextField {
                        objectName: "repeatPasswordField"
                        Layout.fillWidth: true
                        hint: "Repeat new password"
                        iconName: "lock"
                        echoMode: passwordState.passwordHidden ? TextInput.Password : TextInput.Normal
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        text: passwordState.repeat
                        onTextEdited: passwordState.repeat = text
                        onAccepted: passwordState.save()
                    }
                    ButtonBase {
                        id: saveButton
                        objectName: "savePasswordButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        implicitHeight: 54
                        text: "Save password"
                        font: VeloriaTheme.font("PlusJakarta", 600, 15)
                        enabled: !passwordState.loading
                        onClicked: passwordState.save()
                        background: Rectangle {
                            radius: 18
                            color: saveButton.down ? Qt.darker(VeloriaThemeHelpers.burgundy, 1.2) : VeloriaThemeHelpers.burgundy
                            border.width: saveButton.visualFocus ? 2 : 0
                            border.color: VeloriaThemeHelpers.accent
                        }
                        contentItem: Item {
                            Text {
                                visible: !passwordState.loading
                                anchors.centerIn: parent
                                text: saveButton.text
                                font: saveButton.font
                                color: "#FFFFFF"
                            }
                            VeloriaSpinner {
                                visible: passwordState.loading
                                anchors.centerIn: parent
                                size: 22
                                color: "#FFFFFF"
                            }
                        }
                    }
                }
            }
        }
    }

    VeloriaSnackbar {
        id: messageBar
        source: passwordState
    }
}
