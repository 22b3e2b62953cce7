import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloria

// A circular progress spinner of the given size and colour.
BusyIndicator {
    property color color: VeloriaTheme.primary
    property real size: 36

    running: visible
    padding: 0
    implicitWidth: size
    implicitHeight: size
    Material.accent: color
}
