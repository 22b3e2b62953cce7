import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloria

// The app's window frame: title, page colour, and the stock controls' Material colours taken from the theme.
ApplicationWindow {
    title: "Veloria"
    width: 1280
    height: 820
    minimumWidth: 360
    minimumHeight: 480
    color: VeloriaTheme.background

    Material.theme: VeloriaTheme.isDark ? Material.Dark : Material.Light
    Material.primary: VeloriaTheme.primary
    Material.accent: VeloriaThemeHelpers.accent
    Material.background: VeloriaTheme.surface
    Material.foreground: VeloriaTheme.onSurface
}
