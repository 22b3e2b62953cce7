import QtQuick
import QtQuick.Templates as T
import Veloria

// A filled multi-line note field: at least minLines high, growing with every line written so the whole
// note can be read and edited; lines 1.5 apart. The page's flickable follows the caret.
T.TextArea {
    id: area
    property string hint: ""
    property int minLines: 1
    property Flickable flickable: null
    readonly property real lineHeightPx: fontMetrics.height * 1.5

    implicitWidth: 280
    implicitHeight: Math.max(minLines * lineHeightPx, contentHeight) + topPadding + bottomPadding
    padding: 16
    wrapMode: TextEdit.Wrap
    font: VeloriaTheme.font("PlusJakarta", 400, 15)
    color: VeloriaThemeHelpers.veloriaBodyText
    selectionColor: VeloriaThemeHelpers.accent
    selectedTextColor: "#FFFFFF"
    Accessible.name: hint

    FontMetrics { id: fontMetrics; font: area.font }
    TextLineHeight { document: area.textDocument; factor: 1.5 }

    // Typing past the bottom of the window scrolls the page so the caret line stays in view.
    onCursorRectangleChanged: if (activeFocus) keepCaretInView()
    onActiveFocusChanged: if (activeFocus) keepCaretInView()
    function keepCaretInView() {
        if (!flickable)
            return
        const caret = mapToItem(flickable.contentItem, cursorRectangle.x, cursorRectangle.y)
        const margin = 24
        if (caret.y - margin < flickable.contentY)
            flickable.contentY = Math.max(flickable.originY, caret.y - margin)
        else if (caret.y + cursorRectangle.height + margin > flickable.contentY + flickable.height)
            flickable.contentY = caret.y + cursorRectangle.height + margin - flickable.height
    }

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
