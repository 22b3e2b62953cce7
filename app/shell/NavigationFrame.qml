import QtQuick
import Veloria

// The chrome around the shell's sections: side bar, header with today's date and the content area on desktop
// systems; a floating bottom bar elsewhere. Children are the stacked sections.
Item {
    id: frame
    property int selectedIndex: 0
    property alias compact: frameState.compact
    readonly property alias layout: frameState
    default property alias body: content.data

    signal select(int index)
    signal wordFocus()
    signal settings()

    NavigationFrameLayout {
        id: frameState
        width: frame.width
        height: frame.height
        selectedIndex: frame.selectedIndex
    }

    NavigationSideBar {
        id: sideBar
        visible: frameState.desktop
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        frameLayout: frameState
        selectedIndex: frame.selectedIndex
        onSelect: (index) => frame.select(index)
        onWordFocus: frame.wordFocus()
        onSettings: frame.settings()
    }

    Rectangle {
        id: divider
        visible: frameState.desktop
        anchors { left: sideBar.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: VeloriaTheme.divider
    }

    NavigationHeader {
        id: header
        visible: frameState.desktop
        anchors { left: divider.right; right: parent.right; top: parent.top }
        frameLayout: frameState
        onWordFocus: frame.wordFocus()
    }

    // Content.
    Rectangle {
        id: contentFrame
        anchors {
            left: frameState.desktop ? divider.right : parent.left
            right: parent.right
            top: frameState.desktop ? header.bottom : parent.top
            bottom: frameState.desktop ? parent.bottom : bottomBar.top
            margins: frameState.desktop ? frameState.contentInset : 0
        }
        radius: frameState.desktop ? 24 : 0
        color: VeloriaTheme.background
        clip: true

        Item {
            id: content
            anchors.fill: parent
        }
    }

    NavigationBottomBar {
        id: bottomBar
        visible: !frameState.desktop
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        frameLayout: frameState
        selectedIndex: frame.selectedIndex
        onSelect: (index) => frame.select(index)
    }
}
