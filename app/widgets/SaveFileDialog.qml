import QtQuick
import QtQuick.Dialogs
import Veloria

// The desktop's file dialog for naming a file to save, suggested as `fileName` in the user's Pictures
// folder. `chosen(url)` gets a file: URL whatever form the dialog gave the choice in.
FileDialog {
    id: dialog
    property string fileName: ""
    signal chosen(url file)

    fileMode: FileDialog.SaveFile
    nameFilters: ["PNG image (*.png)"]
    defaultSuffix: "png"
    currentFolder: FileChoice.picturesFolderUrl()
    selectedFile: fileName.length > 0 ? FileChoice.suggestedFile(fileName) : ""
    onAccepted: {
        const file = FileChoice.localUrl(selectedFile, currentFolder)
        if (file.toString().length > 0)
            dialog.chosen(file)
    }
}
