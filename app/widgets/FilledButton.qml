import QtQuick
import Veloria

ButtonBase {
    fillColor: VeloriaTheme.filledButton
    textColor: VeloriaTheme.onFilledButton
}
