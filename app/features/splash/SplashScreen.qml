import QtQuick
import Veloria

// The app icon grows into place on deep burgundy; then the app goes on to the account or the welcome.
Rectangle {
    color: "#380E0E"

    SplashScreenState {
        id: splash
    }

    Image {
        id: icon
        objectName: "splashIcon"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: height * 0.06 * (1 - slide.value)
        width: 210
        height: 210
        fillMode: Image.PreserveAspectFit
        source: "../../assets/icon/app_icon.png"
        sourceSize: Qt.size(420, 420)
        smooth: true
        opacity: 0
        scale: 0.72
    }

    QtObject {
        id: slide
        property real value: 0
    }

    ParallelAnimation {
        id: intro
        // Opacity over the first 55 %, scale and slide over the first 80 % of 1800 ms.
        NumberAnimation { target: icon; property: "opacity"; from: 0; to: 1; duration: splash.animationMs * 0.55; easing.type: Easing.OutQuad }
        NumberAnimation { target: icon; property: "scale"; from: 0.72; to: 1; duration: splash.animationMs * 0.8; easing.type: Easing.OutBack; easing.overshoot: 1.1 }
        NumberAnimation { target: slide; property: "value"; from: 0; to: 1; duration: splash.animationMs * 0.8; easing.type: Easing.OutCubic }
    }

    Component.onCompleted: {
        intro.start()
        splash.start()
    }
}
