import QtQuick
import Veloria

// "Quick Actions": four tiles into the other sections, two per row when there is room.
Column {
    id: block
    required property HomeScreenState homeState
    spacing: 14
    readonly property real tileWidth: width > 520 ? (width - 12) / 2 : width

    Text {
        text: "Quick Actions"
        font: VeloriaTheme.font("Cormorant", 600, VeloriaTheme.headlineMedium.pixelSize)
        color: VeloriaThemeHelpers.veloriaTitleColor
    }
    Flow {
        width: block.width
        spacing: 12
        Repeater {
            model: block.homeState.quickActions
            delegate: ScaleOnTap {
                id: tile
                required property var modelData
                required property int index
                objectName: "quickAction" + index
                width: block.tileWidth
                height: tileCard.implicitHeight
                Accessible.name: modelData.title
                onTapped: block.homeState.runQuickAction(index)
                PremiumCard {
                    id: tileCard
                    width: tile.width
                    padding: 18
                    Row {
                        width: parent.width
                        spacing: 14
                        HomeIconBubble { iconName: tile.modelData.icon; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            width: parent.width - 60
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                text: tile.modelData.title
                                font: VeloriaTheme.font("PlusJakarta", 700, VeloriaTheme.titleMedium.pixelSize)
                                color: VeloriaThemeHelpers.veloriaBodyText
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                text: tile.modelData.subtitle
                                font: VeloriaTheme.bodySmall
                                color: VeloriaThemeHelpers.veloriaMutedText
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
}
