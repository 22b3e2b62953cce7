import QtQuick
import Veloria

// The signed-in home: the six sections in the navigation frame. A section is created when its tab is first
// selected and then kept, hidden while another tab is shown.
Item {
    id: shell
    property int initialIndex: 0
    // The floating bottom bar instead of the side bar (other systems; tests).
    property bool compactLayout: false
    readonly property alias state: shellState

    AppShellState {
        id: shellState
        initialIndex: shell.initialIndex
    }

    NavigationFrame {
        anchors.fill: parent
        selectedIndex: shellState.index
        compact: shell.compactLayout
        onSelect: (index) => shellState.changeTab(index)
        onWordFocus: shellState.openWordFocus()
        onSettings: shellState.openSettings()

        Repeater {
            model: shellState.tabLabels.length

            Loader {
                required property int index
                objectName: "section" + index
                anchors.fill: parent
                active: (shellState.createdTabs & (1 << index)) !== 0
                visible: shellState.shownIndex === index
                source: Navigator.pageUrl(shellState.slotPage(index))
                onLoaded: {
                    if (item.sectionName !== undefined)
                        item.sectionName = shellState.tabLabels[index]
                }
            }
        }
    }
}
