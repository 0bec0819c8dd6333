import QtQuick 2.15
import QtQuick.Dialogs 1.3

// The system's dialog for choosing existing files, several at once. Kept in a
// document of its own and loaded on first use: where the dialog module is
// missing only the choice by dialog is lost, not the window that uses it.
FileDialog {
    signal chosen(var urls)

    modality: Qt.ApplicationModal
    selectExisting: true
    selectMultiple: true
    selectFolder: false
    onAccepted: chosen(fileUrls)
}
