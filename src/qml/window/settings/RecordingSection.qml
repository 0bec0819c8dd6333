import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../../component"
import ".."

// Where screen recordings go and in which container: fragmented MP4 (the
// default) or Matroska, both readable up to their last second after a crash.
SettingSection {
    id: section
    objectName: "recordingSection"

    property var configViewModel: null
    // The settings window's folder choice: (title, start, onChosen).
    property var chooseFolder: null
    property var openFolder: null
    readonly property string shownFolder: configViewModel && configViewModel.recordPath.length > 0
                                          ? configViewModel.recordPath : Recording.folder()
    readonly property var formats: [{ text: qsTr("MP4 (fragmented)"), value: "mp4" },
                                    { text: qsTr("Matroska (MKV)"), value: "mkv" }]

    title: qsTr("Screen recording")

    SettingRow {
        label: qsTr("Recording path")
        hint: section.shownFolder
        FluentButton {
            objectName: "recordPathChangeButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 28
            leftPadding: 4
            rightPadding: 4
            text: qsTr("Change")
            onClicked: if (section.chooseFolder) section.chooseFolder(section.shownFolder, function (path) {
                section.configViewModel.recordPath = path
            })
        }
        FluentButton {
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 28
            leftPadding: 4
            rightPadding: 4
            text: qsTr("Open")
            onClicked: if (section.openFolder) section.openFolder(section.shownFolder)
        }
    }
    SettingRow {
        label: qsTr("Recording format")
        FluentComboBox {
            objectName: "recordFileFormatCombo"
            anchors.verticalCenter: parent.verticalCenter
            width: 160
            model: section.formats
            textRole: "text"
            currentIndex: section.configViewModel && section.configViewModel.recordFileFormat === "mkv" ? 1 : 0
            onActivated: section.configViewModel.recordFileFormat = section.formats[index].value
        }
    }
}
