import QtQuick
import Veloria

// The Bible section's card: the shared soft card at full width, with a short, unblurred tinted shadow.
SoftCard {
    width: parent ? parent.width : 0
    padding: 22
    shadowColor: Qt.rgba(0.22, 0.05, 0.05, 0.05)
    shadowOffsetY: 3
    shadowBlur: 0
}
