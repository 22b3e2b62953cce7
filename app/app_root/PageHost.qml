import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloria

// One page of the module in the app's window frame (UI tests, screenshots).
ApplicationWindow {
    id: host
    required property url page
    property var pageProperties: ({})

    title: "Veloria"
    width: 1280
    height: 820
    color: VeloriaTheme.background
    Material.theme: VeloriaTheme.isDark ? Material.Dark : Material.Light
    Material.accent: VeloriaThemeHelpers.accent
    Material.primary: VeloriaTheme.primary

    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(host.page, host.pageProperties)
    }
}
