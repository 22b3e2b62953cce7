import QtQuick
import Veloria

// The app root: the theme mode for the whole app and the page stack.
Item {
    VeloriaAppState {
        id: root
    }

    NavigatorView {
        anchors.fill: parent
    }
}
