import QtQuick
import Veloria

// The back control of a pushed page. Esc does the same while the control is on screen, so every page with
// a back control also goes back by keyboard. It pops the page unless `popsPage` is false, for pages that
// decide themselves in `onBack` (an editor asking about unsaved text).
IconButton {
    id: control
    objectName: "backButton"
    signal back()
    property bool popsPage: true

    iconName: "arrow_back"
    tooltip: "Back"
    onClicked: control.goBack()

    function goBack() {
        control.back()
        if (control.popsPage)
            Navigator.pop()
    }

    PageShortcut {
        page: control
        sequence: StandardKey.Cancel
        onActivated: control.goBack()
    }
}
