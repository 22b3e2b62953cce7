import QtQuick
import QtQuick.Dialogs
import Veloria

// The desktop's file dialog for choosing one picture. It opens in the user's Pictures folder and hands the
// choice to `picked(url)` as a file: URL, whatever form the dialog gave it in.
FileDialog {
    id: dialog
    signal picked(url file)

    title: "Choose a photo"
    fileMode: FileDialog.OpenFile
    nameFilters: ["Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"]
    currentFolder: FileChoice.picturesFolderUrl()
    onAccepted: {
        const file = FileChoice.localUrl(selectedFile, currentFolder)
        if (file.toString().length > 0)
            dialog.picked(file)
    }
}
