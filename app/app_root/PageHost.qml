import QtQuick
import Veloria

// One page of the module in the app's window frame (UI tests, screenshots).
VeloriaWindow {
    id: host
    required property url page
    property var pageProperties: ({})

    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(host.page, host.pageProperties)
    }
}
