import QtQuick
import Veloria

// Every way into an account ends here: a spinner while the journey and the notification question are
// settled, then the notification introduction or the shell on Home.
Rectangle {
    id: page
    property bool newAccount: false

    color: VeloriaTheme.background

    AccountEntryState {
        id: entry
        newAccount: page.newAccount
    }

    VeloriaSpinner {
        visible: !entry.ready
        anchors.centerIn: parent
    }

    Loader {
        anchors.fill: parent
        active: entry.ready
        source: entry.showIntroduction ? Navigator.pageUrl("NotificationIntroScreen") : Navigator.pageUrl("AppShell")
    }

    Component.onCompleted: Qt.callLater(entry.start)
}
