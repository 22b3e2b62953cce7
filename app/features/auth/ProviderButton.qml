import QtQuick
import Veloria

// The Google button: outlined, full width, the bold mark "G" or a small spinner while the sign-in runs.
OutlinedButton {
    id: button
    property bool loading: false

    implicitHeight: 52
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            Item {
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    visible: !button.loading
                    anchors.centerIn: parent
                    text: "G"
                    font: VeloriaTheme.font("PlusJakarta", 800, 18)
                    color: button.shownText
                }
                VeloriaSpinner {
                    visible: button.loading
                    anchors.centerIn: parent
                    size: 18
                    color: button.shownText
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.shownText
            }
        }
    }
}
