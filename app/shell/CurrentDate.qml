import QtQuick
import Veloria

// Today's date in the header, e.g. "Tuesday, 4 March"; it turns over at midnight and on return to the app.
Text {
    objectName: "currentDate"
    text: dateState.text
    font: VeloriaTheme.bodySmall
    color: VeloriaTheme.onSurfaceVariant

    CurrentDateState {
        id: dateState
    }
}
