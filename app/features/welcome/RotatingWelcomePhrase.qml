import QtQuick
import Veloria

// One phrase at a time, changing every 2400 ms: the new phrase fades in sliding up from 14 % of its height
// below while the old one fades out, over 480 ms.
Item {
    id: root
    implicitWidth: 480
    implicitHeight: shown.implicitHeight

    RotatingWelcomePhraseState {
        id: phrase
        onIndexChanged: {
            leaving.text = shown.text
            shown.text = phrase.phrase
            change.restart()
        }
    }

    Text {
        id: leaving
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        lineHeight: 1.05
        font: VeloriaTheme.font("Cormorant", 600, 42)
        color: VeloriaTheme.text
        opacity: 0
    }

    Text {
        id: shown
        objectName: "welcomePhrase"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        lineHeight: 1.05
        font: VeloriaTheme.font("Cormorant", 600, 42)
        color: VeloriaTheme.text
        Component.onCompleted: text = phrase.phrase
    }

    ParallelAnimation {
        id: change
        NumberAnimation { target: shown; property: "opacity"; from: 0; to: 1; duration: 480; easing.type: Easing.OutCubic }
        NumberAnimation { target: shown; property: "y"; from: shown.height * 0.14; to: 0; duration: 480; easing.type: Easing.OutCubic }
        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: 480; easing.type: Easing.InCubic }
    }
}
