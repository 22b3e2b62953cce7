import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// Every saved planner day, latest first; a day opens read-only.
Page {
    id: page
    objectName: "plannerBookletScreen"
    readonly property alias screenState: bookletState
    readonly property color cardColor: VeloriaThemeHelpers.isDark ? "#1B1818" : "#FFFFFF"

    background: Rectangle { color: VeloriaTheme.background }

    PlannerBookletState {
        id: bookletState
        Component.onCompleted: refresh()
    }

    Shortcut { sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: bookletState.refresh() }

    Rectangle {
        id: topBar
        width: parent.width
        height: 64
        color: VeloriaTheme.background
        z: 2
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            PlannerIconButton { glyph: "previous"; tip: "Back"; onClicked: Navigator.pop() }
            Text {
                Layout.fillWidth: true
                text: "Planner Booklet"
                font: VeloriaTheme.font("PlusJakarta", 700, 20)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
        }
    }

    Flickable {
        id: flick
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -80) bookletState.refresh()

        ColumnLayout {
            id: column
            width: Math.min(760, flick.width - 2 * (page.width > 900 ? 40 : 24))
            x: (flick.width - width) / 2
            y: 24
            spacing: 14

            VeloriaSpinner {
                visible: bookletState.loading
                Layout.alignment: Qt.AlignHCenter
            }

            Rectangle {
                objectName: "bookletEmpty"
                visible: !bookletState.loading && bookletState.days.length === 0
                Layout.fillWidth: true
                implicitHeight: emptyColumn.implicitHeight + 48
                radius: 24
                color: page.cardColor
                border.color: VeloriaThemeHelpers.veloriaBorder
                ColumnLayout {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 10
                    PlannerGlyph { Layout.alignment: Qt.AlignHCenter; name: "book"; size: 40 }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "No saved days yet"
                        font: VeloriaTheme.font("PlusJakarta", 700, 18)
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Save today’s planner notes and they will appear here."
                        font: VeloriaTheme.bodyMedium
                        color: VeloriaThemeHelpers.veloriaMutedText
                    }
                }
            }

            Text {
                visible: !bookletState.loading && bookletState.days.length > 0
                text: "Saved Days"
                font: VeloriaTheme.font("Cormorant", 600, 34)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Text {
                visible: !bookletState.loading && bookletState.days.length > 0
                text: "Your daily planner pages are saved here."
                font: VeloriaTheme.bodyMedium
                color: VeloriaThemeHelpers.veloriaMutedText
            }

            Repeater {
                model: bookletState.loading ? [] : bookletState.days
                AbstractButton {
                    id: dayButton
                    objectName: "bookletDay"
                    Layout.fillWidth: true
                    padding: 16
                    Accessible.name: modelData.title
                    onClicked: bookletState.openDay(index)
                    background: Rectangle {
                        radius: 22
                        color: page.cardColor
                        border.color: VeloriaThemeHelpers.veloriaBorder
                        Rectangle {
                            anchors.fill: parent
                            radius: 22
                            color: VeloriaThemeHelpers.veloriaTitleColor
                            opacity: dayButton.hovered ? 0.04 : 0
                        }
                    }
                    contentItem: RowLayout {
                        spacing: 14
                        Rectangle {
                            implicitWidth: 48
                            implicitHeight: 48
                            radius: 14
                            color: VeloriaThemeHelpers.isDark ? "#261D1E" : Qt.rgba(0xB9 / 255, 0x86 / 255, 0x8D / 255, 0.14)
                            PlannerGlyph { anchors.centerIn: parent; name: "book"; size: 26 }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                objectName: "bookletDayTitle"
                                Layout.fillWidth: true
                                text: modelData.title
                                font: VeloriaTheme.font("PlusJakarta", 800, 16)
                                color: VeloriaThemeHelpers.veloriaTitleColor
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "bookletDayPreview"
                                Layout.fillWidth: true
                                text: modelData.preview
                                font: VeloriaTheme.bodyMedium
                                color: VeloriaThemeHelpers.veloriaMutedText
                                lineHeight: 1.4
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                        }
                        PlannerGlyph { name: "chevron"; size: 20; color: VeloriaThemeHelpers.veloriaMutedText }
                    }
                }
            }
        }
    }

    VeloriaSnackbar { source: bookletState }
}
