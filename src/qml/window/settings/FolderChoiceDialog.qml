import QtQuick 2.15
import QtQuick.Dialogs 1.3

// Qt Quick Dialogs' folder choice; on a desktop without a platform dialog it
// is drawn by Qt itself.
FileDialog {
    signal chosen(url folderUrl)

    modality: Qt.ApplicationModal
    selectExisting: true
    selectFolder: true
    selectMultiple: false
    onAccepted: chosen(fileUrl)
}
