import QtQuick
import Veloria

// The loading view, replaced by the shell on Home as soon as this page has been built.
VeloriaLoadingScreen {
    message: "Loading your Veloria experience..."

    Component.onCompleted: Qt.callLater(() => Navigator.replace("AppShell", { initialIndex: 0 }))
}
