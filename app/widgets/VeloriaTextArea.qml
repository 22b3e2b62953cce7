import QtQuick
import QtQuick.Controls
import Veloria

// A filled, rounded multi-line input with its label above the text, between minLines and maxLines tall
// (scrolling beyond), and a character counter when maxLength is set. A click anywhere in its box puts the
// keyboard in it.
Column {
    id: box
    property alias text: area.text
    property string label: ""
    property int minLines: 3
    property int maxLines: 5
    // At most this many characters (0: no limit), with a counter; a cut never splits a character.
    property int maxLength: 0
    property string hint: ""
    // What a screen reader calls it; the label unless the page shows its name elsewhere.
    property string accessibleName: label
    // One paragraph that wraps: Enter gives accepted() instead of a new line.
    property bool singleParagraph: false
    signal accepted()
    readonly property alias input: area
    spacing: 4

    readonly property real lineHeight: fontMetrics.lineSpacing

    FontMetrics {
        id: fontMetrics
        font: VeloriaTheme.bodyLarge
    }

    Rectangle {
        width: parent.width
        height: labelText.height + 14 + Math.min(Math.max(area.contentHeight, box.minLines * box.lineHeight),
                                                box.maxLines * box.lineHeight) + 14
        radius: 18
        color: VeloriaThemeHelpers.inputFill
        border.width: area.activeFocus ? 1.4 : 1.0
        border.color: area.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
        opacity: box.enabled ? 1 : 0.6

        // Presses beside the text (the label, the margins) focus it too; the text takes its own.
        MouseArea {
            anchors.fill: parent
            enabled: box.enabled
            cursorShape: Qt.IBeamCursor
            onPressed: {
                area.forceActiveFocus()
                area.cursorPosition = area.length
            }
        }

        Text {
            id: labelText
            x: 16
            y: 8
            height: box.label.length > 0 ? implicitHeight : 0
            text: box.label
            font: VeloriaTheme.font("PlusJakarta", 400, 12)
            color: area.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaMutedText
        }

        Flickable {
            id: flick
            x: 16
            y: box.label.length > 0 ? labelText.y + labelText.height + 6 : 14
            width: parent.width - 32
            height: parent.height - y - 12
            contentHeight: area.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: VeloriaScrollBar {}

            Text {
                // TextEdit draws no placeholder of its own.
                visible: area.text.length === 0 && area.preeditText.length === 0
                width: flick.width
                text: box.hint
                wrapMode: Text.WordWrap
                font: area.font
                color: VeloriaThemeHelpers.veloriaMutedText
            }

            TextEdit {
                id: area
                objectName: box.objectName.length > 0 ? box.objectName + "Input" : ""
                width: flick.width
                // At least the box's height, so a press under the last line lands in the text.
                height: Math.max(contentHeight, flick.height)
                wrapMode: TextEdit.Wrap
                font: VeloriaTheme.bodyLarge
                color: VeloriaThemeHelpers.veloriaBodyText
                selectionColor: VeloriaThemeHelpers.accent
                selectedTextColor: "#FFFFFF"
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                Accessible.name: box.accessibleName
                Keys.onReturnPressed: event => {
                    event.accepted = box.singleParagraph
                    if (box.singleParagraph)
                        box.accepted()
                }
                Keys.onEnterPressed: event => {
                    event.accepted = box.singleParagraph
                    if (box.singleParagraph)
                        box.accepted()
                }
                onTextChanged: {
                    if (box.maxLength > 0 && TextLimit.count(text) > box.maxLength) {
                        const position = cursorPosition
                        text = TextLimit.cut(text, box.maxLength)
                        cursorPosition = Math.min(position, text.length)
                    }
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < flick.contentY)
                        flick.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                }
            }
        }
    }

    Text {
        visible: box.maxLength > 0
        anchors.right: parent.right
        anchors.rightMargin: 12
        text: TextLimit.count(area.text) + "/" + box.maxLength
        font: VeloriaTheme.bodySmall
        color: VeloriaThemeHelpers.veloriaMutedText
    }
}
