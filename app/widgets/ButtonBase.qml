import QtQuick
import QtQuick.Templates as T
import Veloria

// What the app's buttons share: a stadium shape, PlusJakarta 14 bold, hover and press washes, focus ring.
// The kinds set fillColor, textColor and borderColor. While `busy` (its action is running) the button shows
// a spinner in place of its text and ignores presses, by mouse and by keyboard.
T.Button {
    id: control
    property bool busy: false
    property color fillColor: "transparent"
    property color textColor: VeloriaTheme.primary
    property color borderColor: "transparent"
    property real borderWidth: 0
    property bool raised: false

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: busy ? 44 : icon.source.toString() !== "" ? 16 : 24
    rightPadding: 24
    spacing: 8
    font: VeloriaTheme.labelLarge
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    // Keys reach these handlers before the button's own, so Space and Enter do nothing while busy.
    Keys.onPressed: (event) => { event.accepted = control.busy && control.isPressKey(event.key) }
    Keys.onReleased: (event) => { event.accepted = control.busy && control.isPressKey(event.key) }
    function isPressKey(key) {
        return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    // A double click is one press: an action that ends before the second click arrives (a quick save)
    // would otherwise run twice. Handling the signal keeps the second click from triggering the button.
    onDoubleClicked: {}

    readonly property color shownText: enabled ? textColor : Qt.rgba(VeloriaTheme.onSurface.r, VeloriaTheme.onSurface.g,
                                                                    VeloriaTheme.onSurface.b, 0.38)

    contentItem: Row {
        spacing: control.spacing
        Image {
            visible: control.icon.source.toString() !== ""
            source: control.icon.source
            sourceSize: Qt.size(18, 18)
            anchors.verticalCenter: parent.verticalCenter
        }
        PlainText {
            text: control.text
            font: control.font
            color: control.shownText
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
        }
    }

    background: Item {
        implicitHeight: 40
        // Eats presses while busy; the button's children get the mouse before the button does.
        MouseArea {
            z: 10
            anchors.fill: parent
            enabled: control.busy
            acceptedButtons: Qt.AllButtons
            cursorShape: Qt.BusyCursor
        }
        // In the background, so it shows whatever content a page gives the button; above the fill. Before
        // the text, or in the middle of a button that draws its own label (and hides it while busy).
        VeloriaSpinner {
            objectName: "buttonSpinner"
            z: 1
            visible: control.busy
            x: control.text.length > 0 ? 16 : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            size: 18
            color: control.shownText
        }
        Rectangle {
            // A soft shadow under raised buttons.
            visible: control.raised && control.enabled
            anchors.fill: parent
            anchors.topMargin: control.down ? 1 : 2
            anchors.bottomMargin: control.down ? -1 : -2
            radius: height / 2
            color: Qt.rgba(0, 0, 0, VeloriaTheme.isDark ? 0.35 : 0.16)
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.enabled ? control.fillColor
                                   : (control.fillColor.a > 0 ? Qt.rgba(VeloriaTheme.onSurface.r, VeloriaTheme.onSurface.g,
                                                                       VeloriaTheme.onSurface.b, 0.12)
                                                              : "transparent")
            border.width: control.borderWidth
            border.color: control.enabled ? control.borderColor : Qt.rgba(VeloriaTheme.onSurface.r, VeloriaTheme.onSurface.g,
                                                                           VeloriaTheme.onSurface.b, 0.12)
        }
        Rectangle {
            // Hover and press wash in the text colour.
            anchors.fill: parent
            radius: height / 2
            color: control.textColor
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
        Rectangle {
            visible: control.visualFocus
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: VeloriaThemeHelpers.accent
        }
    }
}
