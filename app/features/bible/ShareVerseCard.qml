import QtQuick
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

    SaveFileDialog {
        id: saveDialog
        objectName: "shareSaveDialog"
        title: "Share verse"
        fileName: cardRenderer.fileName()
        onChosen: (file) => cardRenderer.saveTo(file)
    }
}
