import QtQuick
import QtQuick.Templates as T
import Veloria

// The floating bottom bar of other systems: the six sections.
Item {
    id: bottomBar
    required property NavigationFrameLayout frameLayout
    required property int selectedIndex
    signal select(int index)

    height: visible ? 72 + 8 + 12 : 0

    Rectangle {
        // Soft shadow: black at 8 %, 4 pixels down.
        anchors.fill: bar
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        radius: 30
        color: Qt.rgba(0, 0, 0, 0.08)
    }

    Rectangle {
        id: bar
        objectName: "bottomBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: Math.min(720, parent.width - 24)
        height: 72
        radius: 30
        color: VeloriaTheme.surface

        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8

            Repeater {
                model: bottomBar.frameLayout.labels

                T.AbstractButton {
                    id: item
                    required property int index
                    required property string modelData
                    readonly property color tint: index === bottomBar.selectedIndex
                                                  ? (VeloriaTheme.isDark ? VeloriaTheme.secondary : VeloriaTheme.primary)
                                                  : VeloriaTheme.onSurfaceVariant
                    objectName: "bottomDestination" + index
                    width: (bar.width - 16) / 6
                    height: bar.height
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.checkable: true
                    Accessible.checked: index === bottomBar.selectedIndex
                    onClicked: bottomBar.select(index)

                    contentItem: Column {
                        spacing: 4
                        topPadding: 12
                        VeloriaIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: bottomBar.frameLayout.icons[item.index]
                            color: item.tint
                            size: 24
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: item.modelData
                            font: VeloriaTheme.labelMedium
                            color: item.tint
                        }
                    }
                }
            }
        }
    }
}
