import QtQuick
import Veloria

ButtonBase {
    leftPadding: 12
    rightPadding: 12
    textColor: VeloriaTheme.textButton
}
