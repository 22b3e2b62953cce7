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
        visible: !canvas.ready
    }
    Text {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        visible: !canvas.ready && avatar.letter.length > 0
        text: avatar.letter
        font: VeloriaTheme.font("Cormorant", 700, avatar.radius)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    VeloriaIcon {
        anchors.centerIn: parent
        visible: !canvas.ready && avatar.letter.length === 0
        width: avatar.radius
        height: avatar.radius
        size: avatar.radius
        name: "person"
        color: VeloriaThemeHelpers.veloriaMutedText
    }

    // Tells the picture's size and whether it loaded; it is never drawn itself.
    Image {
        id: loader
        visible: false
        source: avatar.source
        asynchronous: true
        cache: true
        onStatusChanged: if (status === Image.Ready && canvas.available) canvas.loadImage(avatar.source)
    }

    // Draws the picture clipped to the circle, cropped to fill it. A canvas draws only images it loaded
    // itself by URL (an Image item passed to drawImage draws nothing here).
    Canvas {
        id: canvas
        objectName: "avatarPicture"
        property bool loaded: false
        readonly property bool ready: avatar.source.toString().length > 0 && loader.status === Image.Ready && loaded
        anchors.fill: parent
        // Always on screen (it draws nothing until the picture is in): a canvas that was never shown never
        // becomes available and loads nothing.
        onAvailableChanged: if (available && loader.status === Image.Ready) loadImage(avatar.source)
        onImageLoaded: {
            loaded = isImageLoaded(avatar.source)
            requestPaint()
        }
        onReadyChanged: requestPaint()
        onWidthChanged: requestPaint()
        Connections {
            target: avatar
            function onSourceChanged() {
                canvas.loaded = canvas.isImageLoaded(avatar.source)
                canvas.requestPaint()
            }
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!ready)
                return
            ctx.save()
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI)
            ctx.closePath()
            ctx.clip()
            const w = loader.implicitWidth, h = loader.implicitHeight
            const scale = Math.max(width / w, height / h)
            ctx.drawImage(avatar.source, (width - w * scale) / 2, (height - h * scale) / 2, w * scale, h * scale)
            ctx.restore()
        }
    }
}
