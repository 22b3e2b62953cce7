import QtQuick
import Veloria

// The one window. Shows the start-up view until the backend is ready, then the app root for good.
VeloriaWindow {
    StartupState {
        id: startup
        objectName: "startupState"
    }

    Loader {
        anchors.fill: parent
        sourceComponent: startup.ready ? appRoot : startupView
    }

    Component {
        id: startupView
        StartupView {
            failed: startup.failed
            onRetry: startup.initialize()
        }
    }

    Component {
        id: appRoot
        VeloriaApp {}
    }

    Component.onCompleted: startup.initialize()
}
