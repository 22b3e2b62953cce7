import QtQuick
import Veloria

ButtonBase {
    textColor: VeloriaTheme.outlinedButtonText
    borderColor: VeloriaTheme.outlinedButtonBorder
    borderWidth: 1
}
