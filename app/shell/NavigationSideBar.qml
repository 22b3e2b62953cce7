import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Veloria

// The side bar of desktop systems: the six sections, the Word Focus promotion and Settings.
Rectangle {
    id: sideBar
    required property NavigationFrameLayout frameLayout
    required property int selectedIndex
    signal select(int index)
    signal wordFocus()
    signal settings()

    objectName: "sideBar"
    width: sideBar.frameLayout.sideBarWidth
    color: VeloriaTheme.surface
    Behavior on color { ColorAnimation { duration: 200 } }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 28
        anchors.bottomMargin: 16
        spacing: 12

        Text {
            objectName: "tagLine"
            visible: sideBar.frameLayout.wide
            Layout.leftMargin: sideBar.frameLayout.sideBarInset + 12
            text: "Faith, Focus, Fellowship"
            font.family: VeloriaTheme.labelSmall.family
            font.pixelSize: VeloriaTheme.labelSmall.pixelSize
            font.weight: VeloriaTheme.labelSmall.weight
            font.letterSpacing: 0.4
            color: VeloriaTheme.onSurfaceVariant
        }

        ListView {
            id: destinations
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: sideBar.frameLayout.sideBarInset
            Layout.rightMargin: sideBar.frameLayout.sideBarInset
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sideBar.frameLayout.labels

            delegate: T.AbstractButton {
                id: destination
                required property int index
                required property string modelData
                readonly property bool selected: index === sideBar.selectedIndex
                readonly property color tint: selected ? VeloriaTheme.onPrimaryContainer : VeloriaTheme.onSurfaceVariant

                objectName: "destination" + index
                width: ListView.view.width
                height: 48
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                checkable: false
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                Accessible.checkable: true
                Accessible.checked: selected
                ToolTip.visible: !sideBar.frameLayout.wide && hovered
                ToolTip.text: modelData
                ToolTip.delay: 500
                onClicked: sideBar.select(index)

                background: Rectangle {
                    radius: 16
                    // Unselected rows fade to the same colour at zero alpha, never through black.
                    color: Qt.rgba(VeloriaTheme.primaryContainer.r, VeloriaTheme.primaryContainer.g,
                                   VeloriaTheme.primaryContainer.b,
                                   destination.selected ? 1 : destination.hovered ? 0.5 : 0)
                    border.width: destination.visualFocus ? 2 : 0
                    border.color: VeloriaThemeHelpers.accent
                    Behavior on color { ColorAnimation { duration: 200 } }
                }

                contentItem: Item {
                    VeloriaIcon {
                        id: destinationIcon
                        anchors.verticalCenter: parent.verticalCenter
                        x: sideBar.frameLayout.wide ? 14 : (parent.width - width) / 2
                        name: sideBar.frameLayout.icons[destination.index]
                        color: destination.tint
                        size: 24
                    }
                    Text {
                        visible: sideBar.frameLayout.wide
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: destinationIcon.right
                        anchors.leftMargin: 14
                        text: destination.modelData
                        font.family: VeloriaTheme.bodyMedium.family
                        font.pixelSize: VeloriaTheme.bodyMedium.pixelSize
                        font.weight: destination.selected ? Font.Bold : Font.Medium
                        color: destination.tint
                    }
                    Rectangle {
                        visible: sideBar.frameLayout.wide && destination.selected
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        width: 6
                        height: 6
                        radius: 3
                        color: destination.tint
                    }
                }
            }
        }

        // Word Focus promotion.
        Rectangle {
            objectName: "wordFocusCard"
            visible: sideBar.frameLayout.showPromotion
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.frameLayout.sideBarInset
            Layout.rightMargin: sideBar.frameLayout.sideBarInset
            implicitHeight: promotion.implicitHeight + 32
            radius: 20
            color: VeloriaTheme.primaryContainer

            ColumnLayout {
                id: promotion
                anchors.fill: parent
                anchors.margins: 16
                spacing: 6

                VeloriaIcon {
                    name: "hourglass"
                    color: VeloriaTheme.onPrimaryContainer
                    size: 22
                }
                Text {
                    Layout.fillWidth: true
                    text: "A little time set apart."
                    wrapMode: Text.WordWrap
                    font: VeloriaTheme.titleSmall
                    color: VeloriaTheme.onPrimaryContainer
                }
                Text {
                    Layout.fillWidth: true
                    text: "Pause the noise. Open the Word."
                    wrapMode: Text.WordWrap
                    font: VeloriaTheme.bodySmall
                    color: VeloriaTheme.onPrimaryContainer
                }
                TextButton {
                    Layout.leftMargin: -12
                    text: "Begin Word Focus →"
                    onClicked: sideBar.wordFocus()
                }
            }
        }

        // Settings.
        T.AbstractButton {
            id: settingsRow
            objectName: "settingsRow"
            visible: sideBar.frameLayout.wide
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.frameLayout.sideBarInset
            Layout.rightMargin: sideBar.frameLayout.sideBarInset
            implicitHeight: 48
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Settings"
            onClicked: sideBar.settings()

            background: Rectangle {
                radius: 16
                color: Qt.rgba(VeloriaTheme.primaryContainer.r, VeloriaTheme.primaryContainer.g,
                               VeloriaTheme.primaryContainer.b, settingsRow.hovered ? 0.5 : 0)
                border.width: settingsRow.visualFocus ? 2 : 0
                border.color: VeloriaThemeHelpers.accent
            }
            contentItem: Row {
                leftPadding: 14
                spacing: 14
                VeloriaIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "settings"
                    color: VeloriaTheme.listIcon
                    size: 24
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Settings"
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaTheme.listText
                }
            }
        }

        IconButton {
            objectName: "settingsButton"
            visible: !sideBar.frameLayout.wide
            Layout.alignment: Qt.AlignHCenter
            iconName: "settings"
            iconColor: VeloriaTheme.onSurfaceVariant
            tooltip: "Settings"
            onClicked: sideBar.settings()
        }
    }
}

