import QtQuick
import Veloria

// The planner's section card: the shared soft card on the soft card colour, its parts stacked 12 px apart.
SoftCard {
    id: card
    default property alias parts: inner.data
    fill: VeloriaThemeHelpers.veloriaSoftCard
    padding: 24

    Column {
        id: inner
        width: card.width - 2 * card.padding
        spacing: 12
    }
}
