import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Veloria

// The chrome around the shell's sections: side bar, header with today's date and the content area on desktop
// systems; a floating bottom bar elsewhere. Children are the stacked sections.
Item {
    id: frame
    property int selectedIndex: 0
    property alias compact: frameLayout.compact
    readonly property alias layout: frameLayout
    default property alias body: content.data

    signal select(int index)
    signal wordFocus()
    signal settings()

    NavigationFrameLayout {
        id: frameLayout
        width: frame.width
        height: frame.height
        selectedIndex: frame.selectedIndex
    }

    // Side bar (desktop).
    Rectangle {
        id: sideBar
        objectName: "sideBar"
        visible: frameLayout.desktop
        width: frameLayout.sideBarWidth
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: VeloriaTheme.surface
        Behavior on color { ColorAnimation { duration: 200 } }

        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 28
            anchors.bottomMargin: 16
            spacing: 12

            Text {
                objectName: "tagLine"
                visible: frameLayout.wide
                Layout.leftMargin: frameLayout.sideBarInset + 12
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
                Layout.leftMargin: frameLayout.sideBarInset
                Layout.rightMargin: frameLayout.sideBarInset
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: frameLayout.labels

                delegate: T.AbstractButton {
                    id: destination
                    required property int index
                    required property string modelData
                    readonly property bool selected: index === frame.selectedIndex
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
                    ToolTip.visible: !frameLayout.wide && hovered
                    ToolTip.text: modelData
                    ToolTip.delay: 500
                    onClicked: frame.select(index)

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
                            x: frameLayout.wide ? 14 : (parent.width - width) / 2
                            name: frameLayout.icons[destination.index]
                            color: destination.tint
                            size: 24
                        }
                        Text {
                            visible: frameLayout.wide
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
                            visible: frameLayout.wide && destination.selected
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
                visible: frameLayout.showPromotion
                Layout.fillWidth: true
                Layout.leftMargin: frameLayout.sideBarInset
                Layout.rightMargin: frameLayout.sideBarInset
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
                        onClicked: frame.wordFocus()
                    }
                }
            }

            // Settings.
            T.AbstractButton {
                id: settingsRow
                objectName: "settingsRow"
                visible: frameLayout.wide
                Layout.fillWidth: true
                Layout.leftMargin: frameLayout.sideBarInset
                Layout.rightMargin: frameLayout.sideBarInset
                implicitHeight: 48
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Settings"
                onClicked: frame.settings()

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
                visible: !frameLayout.wide
                Layout.alignment: Qt.AlignHCenter
                iconName: "settings"
                iconColor: VeloriaTheme.onSurfaceVariant
                tooltip: "Settings"
                onClicked: frame.settings()
            }
        }
    }

    Rectangle {
        id: divider
        visible: frameLayout.desktop
        anchors { left: sideBar.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: VeloriaTheme.divider
    }

    // Header (desktop).
    Rectangle {
        id: header
        objectName: "header"
        visible: frameLayout.desktop
        anchors { left: divider.right; right: parent.right; top: parent.top }
        height: visible ? 76 : 0
        color: VeloriaTheme.surface
        Behavior on color { ColorAnimation { duration: 200 } }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: VeloriaTheme.divider
        }

        Column {
            anchors.left: parent.left
            anchors.leftMargin: frameLayout.headerMargin
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                objectName: "headerTitle"
                text: frameLayout.headerTitle
                font.family: VeloriaTheme.labelSmall.family
                font.pixelSize: VeloriaTheme.labelSmall.pixelSize
                font.weight: VeloriaTheme.labelSmall.weight
                font.letterSpacing: 1.0
                color: VeloriaTheme.onSurfaceVariant
            }
            CurrentDate {}
        }

        OutlinedButton {
            id: wordFocusButton
            objectName: "wordFocusButton"
            visible: frameLayout.wordFocusButton
            anchors.right: parent.right
            anchors.rightMargin: frameLayout.headerMargin
            anchors.verticalCenter: parent.verticalCenter
            text: "Word Focus"
            leftPadding: 16
            onClicked: frame.wordFocus()
            contentItem: Row {
                spacing: 8
                VeloriaIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "hourglass"
                    color: wordFocusButton.shownText
                    size: 18
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: wordFocusButton.text
                    font: wordFocusButton.font
                    color: wordFocusButton.shownText
                }
            }
        }

        IconButton {
            objectName: "wordFocusIconButton"
            visible: !frameLayout.wordFocusButton
            anchors.right: parent.right
            anchors.rightMargin: frameLayout.headerMargin - 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "hourglass"
            tooltip: "Word Focus"
            onClicked: frame.wordFocus()
        }
    }

    // Content.
    Rectangle {
        id: contentFrame
        anchors {
            left: frameLayout.desktop ? divider.right : parent.left
            right: parent.right
            top: frameLayout.desktop ? header.bottom : parent.top
            bottom: frameLayout.desktop ? parent.bottom : bottomBar.top
            margins: frameLayout.desktop ? frameLayout.contentInset : 0
        }
        radius: frameLayout.desktop ? 24 : 0
        color: VeloriaTheme.background
        clip: true

        Item {
            id: content
            anchors.fill: parent
        }
    }

    // Floating bottom bar (other systems).
    Item {
        id: bottomBar
        visible: !frameLayout.desktop
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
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
                    model: frameLayout.labels

                    T.AbstractButton {
                        id: item
                        required property int index
                        required property string modelData
                        readonly property color tint: index === frame.selectedIndex
                                                      ? (VeloriaTheme.isDark ? VeloriaTheme.secondary : VeloriaTheme.primary)
                                                      : VeloriaTheme.onSurfaceVariant
                        objectName: "bottomDestination" + index
                        width: (bar.width - 16) / 6
                        height: bar.height
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                        Accessible.checkable: true
                        Accessible.checked: index === frame.selectedIndex
                        onClicked: frame.select(index)

                        contentItem: Column {
                            spacing: 4
                            topPadding: 12
                            VeloriaIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: frameLayout.icons[item.index]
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
}
