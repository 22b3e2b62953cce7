import QtQuick
import Veloria

// A card on the soft card colour with the border role and rounded corners; children go inside the padding.
Rectangle {
    id: card
    default property alias content: inner.data
    property real padding: 20

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding
    radius: 24
    color: VeloriaThemeHelpers.veloriaSoftCard
    border.width: 1
    border.color: VeloriaThemeHelpers.veloriaBorder

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
