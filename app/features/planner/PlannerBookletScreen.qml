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

    PageShortcut { page: page; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: bookletState.refresh() }

    header: PageHeader { title: "Planner Booklet" }

    // A list view: only the day cards on screen exist, however many days were saved.
    ListView {
        id: list
        objectName: "bookletList"
        readonly property real columnWidth: Math.max(0, Math.min(760, width - 2 * (page.width > 900 ? 40 : 24)))
        readonly property real columnX: (width - columnWidth) / 2
        anchors.fill: parent
        clip: true
        spacing: 14
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: VeloriaScrollBar {}
        onDragEnded: if (verticalOvershoot < -80) bookletState.refresh()
        model: bookletState.loading ? [] : bookletState.days

        header: Column {
            width: list.width
            topPadding: 24
            bottomPadding: 14
            spacing: 14
            VeloriaSpinner {
                visible: bookletState.loading
                anchors.horizontalCenter: parent.horizontalCenter
            }
            PlannerBookletEmpty {
                visible: !bookletState.loading && bookletState.days.length === 0
                x: list.columnX
                width: list.columnWidth
                cardColor: page.cardColor
            }
            Column {
                visible: !bookletState.loading && bookletState.days.length > 0
                x: list.columnX
                width: list.columnWidth
                spacing: 14
                Text {
                    text: "Saved Days"
                    font: VeloriaTheme.font("Cormorant", 600, 34)
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                Text {
                    text: "Your daily planner pages are saved here."
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
            }
        }
        footer: Item { width: list.width; height: 48 }

        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: dayCard.height
            PlannerBookletDayCard {
                id: dayCard
                x: list.columnX
                width: list.columnWidth
                title: row.modelData.title
                preview: row.modelData.preview
                cardColor: page.cardColor
                onClicked: bookletState.openDay(row.index)
            }
        }
    }

    VeloriaSnackbar { source: bookletState }
}
