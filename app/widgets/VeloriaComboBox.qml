import QtQuick
import QtQuick.Templates as T
import Veloria

// A drop-down choice in the app's input style: a filled, rounded box showing the choice (literally), and a
// themed list of the options under it. Its model is a list of texts or of maps (textRole, valueRole).
T.ComboBox {
    id: control

    implicitWidth: 280
    implicitHeight: 52
    leftPadding: 16
    rightPadding: 44
    font: VeloriaTheme.bodyLarge
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: displayText

    delegate: VeloriaMenuItem {
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole.length > 0 ? modelData[control.textRole] : modelData
        font: control.font
        highlighted: control.highlightedIndex === index
    }

    contentItem: PlainText {
        text: control.displayText
        font: control.font
        color: VeloriaThemeHelpers.veloriaBodyText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: VeloriaIcon {
        x: control.width - width - 14
        anchors.verticalCenter: parent.verticalCenter
        size: 22
        name: "expand_more"
        color: VeloriaThemeHelpers.veloriaMutedText
        rotation: control.popup.visible ? 180 : 0
    }

    background: Rectangle {
        radius: 18
        color: control.hovered && !control.popup.visible ? Qt.darker(VeloriaThemeHelpers.inputFill, 1.03)
                                                         : VeloriaThemeHelpers.inputFill
        border.width: control.activeFocus || control.popup.visible ? 1.4 : 1
        border.color: control.activeFocus || control.popup.visible ? VeloriaThemeHelpers.accent
                                                                   : VeloriaThemeHelpers.veloriaBorder
    }

    popup: T.Popup {
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 360)
        padding: 6

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            interactive: contentHeight > height
        }

        background: PopupBackground {}

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutCubic }
        }
    }
}
