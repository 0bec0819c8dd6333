import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../../component"
import ".."

// Which adb, phone-side server file and companion package this console uses,
// so an operator can check that the real files are the ones in use.
SettingSection {
    id: section
    objectName: "setupSection"

    function shown(path) { return path.length > 0 ? path : qsTr("not found") }

    title: qsTr("Phone connection")

    SettingRow {
        objectName: "setupAdbRow"
        label: qsTr("adb in use")
        hint: section.shown(SetupCheck.adbPath)
    }
    SettingRow {
        objectName: "setupServerRow"
        label: qsTr("Phone-side server file")
        note: qsTr("version %1").arg(SetupCheck.serverVersion)
        hint: SetupCheck.serverPath.length === 0 ? qsTr("not found")
              : SetupCheck.serverIsStandIn ? qsTr("%1 (stand-in: simulated phones only)").arg(SetupCheck.serverPath)
              : SetupCheck.serverPath
    }
    SettingRow {
        objectName: "setupCompanionRow"
        label: qsTr("Companion package")
        hint: section.shown(SetupCheck.companionPath)
    }
    SettingRow {
        label: qsTr("Folder for your own files")
        hint: SetupCheck.operatorFolder
        FluentButton {
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 28
            leftPadding: 4
            rightPadding: 4
            text: qsTr("Open")
            onClicked: NativeDialog.openPath(SetupCheck.operatorFolder)
        }
        FitButton {
            objectName: "setupCheckAgainButton"
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            text: qsTr("Check again")
            onClicked: SetupCheck.run()
        }
    }
}
