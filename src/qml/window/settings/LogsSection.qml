import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../../component"
import ".."

// How much a live log window keeps, where saved and collected logs go, and
// whether collecting adds each phone's bug report.
SettingSection {
    id: section
    objectName: "logsSection"

    property var configViewModel: null

    title: qsTr("Phone logs")

    SettingRow {
        label: qsTr("Lines a live log keeps")
        hint: qsTr("Older lines make room for new ones (1000 to 2000000)")
        FluentTextField {
            objectName: "logRingLinesField"
            anchors.verticalCenter: parent.verticalCenter
            width: 100
            validator: IntValidator { bottom: 1000; top: 2000000 }
            text: String(section.configViewModel.logRingLines)
            onTextEdited: {
                if (acceptableInput)
                    section.configViewModel.logRingLines = parseInt(text, 10)
            }
        }
    }
    SettingRow {
        label: qsTr("Log folder")
        hint: qsTr("Empty: VarelLogs in the documents folder")
        FluentTextField {
            objectName: "logFolderField"
            anchors.verticalCenter: parent.verticalCenter
            width: 220
            textPixelSize: Math.round(FluentTheme.textSize * 0.8 * 4 / 3)
            text: section.configViewModel.logFolder
            onTextEdited: section.configViewModel.logFolder = text
        }
    }
    SettingRow {
        label: qsTr("Bug report with collected logs")
        hint: qsTr("A real phone takes minutes for each report")
        SettingSwitch { target: section.configViewModel; key: "collectBugReport" }
    }
}
