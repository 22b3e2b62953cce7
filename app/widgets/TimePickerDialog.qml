import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloria

// The app's time picker: hour and minute wheels on a 24-hour clock. Desktop ways in besides dragging: the
// mouse wheel over a wheel, Up/Down (Left/Right or Tab between the wheels), a click on an entry, and typing
// the time ("730", "07:30", "1945"); Enter takes it.
VeloriaDialog {
    id: dialog
    signal picked(int hour, int minute)
    property string typed: ""

    function openAt(hour, minute) {
        typed = ""
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
        hours.forceActiveFocus()
    }

    // Digits typed so far as a time: up to two digits are the hour, more put the last two in the minutes.
    function applyTyped() {
        const digits = typed.replace(/[^0-9]/g, "")
        const colon = typed.indexOf(":")
        let hour = -1, minute = -1
        if (colon >= 0) {
            hour = parseInt(typed.slice(0, colon))
            const rest = typed.slice(colon + 1)
            minute = rest.length > 0 ? parseInt(rest) : -1
        } else if (digits.length <= 2) {
            hour = parseInt(digits)
        } else {
            hour = parseInt(digits.slice(0, digits.length - 2))
            minute = parseInt(digits.slice(digits.length - 2))
        }
        if (hour >= 0 && hour < 24)
            hours.currentIndex = hour
        if (minute >= 0 && minute < 60)
            minutes.currentIndex = minute
    }

    objectName: "timePicker"
    title: "Select time"
    width: 300
    rejectText: "Cancel"
    acceptText: "OK"
    acceptName: "timePickerOk"
    onAccepted: picked(hours.currentIndex, minutes.currentIndex)

    component Wheel: Tumbler {
        id: wheel
        property Item next: null
        implicitWidth: 80
        implicitHeight: 200
        visibleItemCount: 5
        clip: true
        focusPolicy: Qt.StrongFocus
        Keys.onUpPressed: currentIndex = (currentIndex + count - 1) % count
        Keys.onDownPressed: currentIndex = (currentIndex + 1) % count
        delegate: Component {
            Text {
                required property int index
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: VeloriaTheme.font("PlusJakarta", 600, 28)
                color: VeloriaThemeHelpers.veloriaTitleColor
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
                // A handler, not a MouseArea: the wheel's own drag handling takes a MouseArea's press.
                TapHandler {
                    onTapped: {
                        wheel.currentIndex = parent.index
                        wheel.forceActiveFocus()
                    }
                }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: 44
            z: -1
            radius: 12
            color: VeloriaThemeHelpers.bubble
            border.width: wheel.activeFocus ? 2 : 0
            border.color: VeloriaThemeHelpers.accent
        }
        WheelHandler {
            // One entry per notch, up turns back.
            onWheel: (event) => {
                const steps = Math.round(event.angleDelta.y / 120) || (event.angleDelta.y > 0 ? 1 : -1)
                wheel.currentIndex = ((wheel.currentIndex - steps) % wheel.count + wheel.count) % wheel.count
            }
        }
    }

    contentItem: FocusScope {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Keys.onPressed: (event) => {
            if (event.text.length === 1 && "0123456789:".indexOf(event.text) >= 0) {
                dialog.typed = (dialog.typed + event.text).slice(-5)
                dialog.applyTyped()
                event.accepted = true
            } else if (event.key === Qt.Key_Backspace) {
                dialog.typed = dialog.typed.slice(0, -1)
                dialog.applyTyped()
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                dialog.accept()
                event.accepted = true
            } else if (event.key === Qt.Key_Left) {
                hours.forceActiveFocus()
                event.accepted = true
            } else if (event.key === Qt.Key_Right) {
                minutes.forceActiveFocus()
                event.accepted = true
            }
        }
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Wheel { id: hours; objectName: "hourWheel"; model: 24; focus: true }
            Text {
                text: ":"
                font: VeloriaTheme.font("PlusJakarta", 600, 28)
                color: VeloriaThemeHelpers.veloriaTitleColor
            }
            Wheel { id: minutes; objectName: "minuteWheel"; model: 60 }
        }
    }
}
