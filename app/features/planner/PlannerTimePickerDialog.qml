import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// Our own time picker: hour and minute wheels on a 24-hour clock.
Dialog {
    id: dialog
    signal picked(int hour, int minute)
    function openAt(hour, minute) {
        hours.currentIndex = hour
        minutes.currentIndex = minute
        hours.positionViewAtIndex(hour, Tumbler.Center)
        minutes.positionViewAtIndex(minute, Tumbler.Center)
        open()
    }

    objectName: "timePicker"
    modal: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    anchors.centerIn: Overlay.overlay
    padding: 24
    onAccepted: picked(hours.currentIndex, minutes.currentIndex)

    background: Rectangle {
        radius: 28
        color: VeloriaTheme.surface
        border.color: VeloriaThemeHelpers.veloriaBorder
    }

    header: Text {
        text: "Select time"
        topPadding: 24
        leftPadding: 24
        font: VeloriaTheme.font("PlusJakarta", 600, 14)
        color: VeloriaThemeHelpers.veloriaMutedText
    }

    component Wheel: Tumbler {
        implicitWidth: 80
        implicitHeight: 200
        visibleItemCount: 5
        clip: true
        delegate: Component {
            Text {
                required property int index
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: VeloriaTheme.font("PlusJakarta", 600, 28)
                color: VeloriaThemeHelpers.veloriaTitleColor
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: 44
            z: -1
            radius: 12
            color: VeloriaThemeHelpers.bubble
        }
    }

    contentItem: RowLayout {
        spacing: 8
        Wheel { id: hours; objectName: "hourWheel"; model: 24 }
        Text {
            text: ":"
            font: VeloriaTheme.font("PlusJakarta", 600, 28)
            color: VeloriaThemeHelpers.veloriaTitleColor
        }
        Wheel { id: minutes; objectName: "minuteWheel"; model: 60 }
    }

    footer: Item {
        implicitHeight: 68
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 20
            anchors.bottomMargin: 12
            Item { Layout.fillWidth: true }
            TextButton { text: "Cancel"; onClicked: dialog.reject() }
            TextButton {
                objectName: "timePickerOk"
                text: "OK"
                onClicked: dialog.accept()
            }
        }
    }
}
