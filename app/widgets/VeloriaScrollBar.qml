import QtQuick
import QtQuick.Templates as T
import Veloria

// The app's scroll bar: a slim rounded thumb in the muted text colour that widens under the pointer; it shows
// while the page moves or the pointer is over it, and only when there is something to scroll.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 3
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height
    visible: policy !== T.ScrollBar.AlwaysOff
    hoverEnabled: true

    contentItem: Rectangle {
        implicitWidth: control.interactive ? (control.hovered || control.pressed ? 10 : 6) : 4
        implicitHeight: control.interactive ? (control.hovered || control.pressed ? 10 : 6) : 4
        radius: Math.min(width, height) / 2
        color: VeloriaThemeHelpers.veloriaMutedText
        opacity: 0
        Behavior on implicitWidth { NumberAnimation { duration: 100 } }

        states: State {
            name: "shown"
            when: control.size < 1.0 && (control.policy === T.ScrollBar.AlwaysOn
                                         || control.active || control.hovered)
            PropertyChanges { control.contentItem.opacity: control.pressed ? 0.75 : 0.5 }
        }
        transitions: Transition {
            from: "shown"
            SequentialAnimation {
                PauseAnimation { duration: 600 }
                NumberAnimation { property: "opacity"; duration: 250; to: 0 }
            }
        }
    }
}
