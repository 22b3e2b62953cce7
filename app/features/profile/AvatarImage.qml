import QtQuick
import Veloria

// A round avatar: the picture at `source` when there is one and it loads; otherwise the letter on the bubble
// colour, or the person outline when there is no letter either.
Item {
    id: avatar
    property url source
    property string letter: ""
    property real radius: 52

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: VeloriaThemeHelpers.bubble
        border.width: 1
        border.color: VeloriaThemeHelpers.veloriaBorder
        visible: !picture.ready
    }
    Text {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        visible: !picture.ready && avatar.letter.length > 0
        text: avatar.letter
        font: VeloriaTheme.font("Cormorant", 700, avatar.radius)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    VeloriaIcon {
        anchors.centerIn: parent
        visible: !picture.ready && avatar.letter.length === 0
        width: avatar.radius
        height: avatar.radius
        size: avatar.radius
        name: "person"
        color: VeloriaThemeHelpers.veloriaMutedText
    }

    RoundPicture {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        source: avatar.source
    }
}
