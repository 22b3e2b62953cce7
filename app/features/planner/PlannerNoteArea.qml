import QtQuick
import QtQuick.Templates as T
import Veloria

// A filled multi-line note field that grows from minLines to maxLines.
T.TextArea {
    id: area
    property string hint: ""
    property int minLines: 1
    property int maxLines: 2
    readonly property real lineHeightPx: fontMetrics.height * 1.5

    implicitWidth: 280
    implicitHeight: Math.max(minLines, Math.min(maxLines, lineCount)) * lineHeightPx + topPadding + bottomPadding
    padding: 16
    wrapMode: TextEdit.Wrap
    font: VeloriaTheme.font("PlusJakarta", 400, 15)
    color: VeloriaThemeHelpers.veloriaBodyText
    selectionColor: VeloriaThemeHelpers.accent
    selectedTextColor: "#FFFFFF"
    Accessible.name: hint

    FontMetrics { id: fontMetrics; font: area.font }

    background: Rectangle {
        radius: 18
        color: VeloriaThemeHelpers.isDark ? "#252121" : "#F8F5F2"
        border.width: area.activeFocus ? 1.4 : 1.0
        border.color: area.activeFocus ? "#B9868D" : VeloriaThemeHelpers.veloriaBorder

        Text {
            // The template draws no placeholder of its own.
            visible: area.text.length === 0 && area.preeditText.length === 0
            x: area.leftPadding
            y: area.topPadding
            width: area.width - area.leftPadding - area.rightPadding
            text: area.hint
            font: area.font
            color: VeloriaThemeHelpers.veloriaMutedText
            elide: Text.ElideRight
        }
    }
}
