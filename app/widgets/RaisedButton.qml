import QtQuick
import Veloria

ButtonBase {
    raised: true
    fillColor: VeloriaTheme.raisedButton
    textColor: VeloriaTheme.onRaisedButton
}
