import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloria

// The one window. Shows the start-up view until the backend is ready, then the app root for good.
ApplicationWindow {
    id: window
    title: "Veloria"
    width: 1280
    height: 820
    minimumWidth: 360
    minimumHeight: 480
    color: VeloriaTheme.background
    Material.theme: VeloriaTheme.isDark ? Material.Dark : Material.Light
    Material.accent: VeloriaThemeHelpers.accent
    Material.primary: VeloriaTheme.primary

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
