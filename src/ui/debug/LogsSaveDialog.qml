import QtQuick
import QtQuick.Dialogs

// The save dialog of the logs screen, made only when saving: the dialogs
// module then loads on the first save, not on every opening of the screen.
FileDialog {
    title: "Please select an output file:"
    fileMode: FileDialog.SaveFile
}
