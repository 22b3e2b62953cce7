import QtQuick
import QtQuick.Dialogs
import Veloria

// shareVerseCard(reference, verseText): draws the card, copies it to the clipboard and offers to save it
// as "veloria-verse.png". Point a page's VeloriaSnackbar at `renderer` for the failure message.
Item {
    id: root
    readonly property alias renderer: cardRenderer

    function shareVerseCard(reference, verseText) {
        cardRenderer.share(reference, verseText)
    }

    VerseCardRenderer {
        id: cardRenderer
        onSaveRequested: saveDialog.open()
    }

    FileDialog {
        id: saveDialog
        title: "Share verse"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PNG image (*.png)"]
        currentFile: "file:///" + cardRenderer.fileName()
        onAccepted: cardRenderer.saveTo(selectedFile)
    }
}
