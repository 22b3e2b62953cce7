import QtQuick
import Veloria

// The header of desktop systems: where the user is, today's date and the way into Word Focus.
Rectangle {
    id: header
    required property NavigationFrameLayout frameLayout
    signal wordFocus()

    objectName: "header"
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
        anchors.leftMargin: header.frameLayout.headerMargin
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            objectName: "headerTitle"
            text: header.frameLayout.headerTitle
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
        visible: header.frameLayout.wordFocusButton
        anchors.right: parent.right
        anchors.rightMargin: header.frameLayout.headerMargin
        anchors.verticalCenter: parent.verticalCenter
        text: "Word Focus"
        leftPadding: 16
        onClicked: header.wordFocus()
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
        visible: !header.frameLayout.wordFocusButton
        anchors.right: parent.right
        anchors.rightMargin: header.frameLayout.headerMargin - 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "hourglass"
        tooltip: "Word Focus"
        onClicked: header.wordFocus()
    }
}

