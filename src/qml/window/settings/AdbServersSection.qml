import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../../component"
import ".."

// The adb servers whose phones this console lists: this PC's own server first
// (always there), then the servers of other PCs, each with whether it answers
// and how many phones it has. A server is added or changed through the fields
// of the last row; a refused entry says why and leaves the list as it was.
SettingSection {
    id: section
    objectName: "adbServersSection"

    // The row being edited (1...), or 0 while the fields add a new server.
    property int editingRow: 0
    property string error: ""

    function reachText(reach) {
        return reach === 1 ? qsTr("answering") : reach === 0 ? qsTr("not reachable") : qsTr("checking…")
    }
    function submit() {
        var result = section.editingRow > 0 ? AdbServers.editServer(section.editingRow, hostField.text, portField.text)
                                            : AdbServers.addServer(hostField.text, portField.text)
        section.error = result
        if (result.length === 0) {
            section.editingRow = 0
            hostField.text = ""
            portField.text = "5037"
        }
    }

    title: qsTr("Adb servers")

    Repeater {
        model: AdbServers.servers

        SettingRow {
            objectName: "adbServerRow" + index
            label: modelData.local ? qsTr("This PC (%1)").arg(modelData.host + ":" + modelData.port)
                                   : modelData.host + ":" + modelData.port
            note: qsTr("phones: %1").arg(modelData.phones)
            hint: modelData.local ? qsTr("The local adb server; phones on USB or connected here")
                                  : ""

            Rectangle {
                objectName: "reachDot"
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                color: modelData.reachability === 1 ? "#2ea043"
                       : modelData.reachability === 0 ? "#d1242f" : FluentTheme.textDisabled
            }
            FluentText {
                objectName: "reachText"
                height: 32
                width: Math.max(implicitWidth, 84)
                text: section.reachText(modelData.reachability)
                color: modelData.reachability === 0 ? "#d1242f" : FluentTheme.text
            }
            FitButton {
                objectName: "editServerButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: !modelData.local
                height: 28
                text: qsTr("Edit")
                onClicked: {
                    section.editingRow = index
                    section.error = ""
                    hostField.text = modelData.host
                    portField.text = String(modelData.port)
                }
            }
            FitButton {
                objectName: "removeServerButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: !modelData.local
                height: 28
                text: qsTr("Remove")
                onClicked: {
                    section.error = AdbServers.removeServer(index)
                    if (section.editingRow === index)
                        section.editingRow = 0
                }
            }
        }
    }

    SettingRow {
        objectName: "adbServerAddRow"
        label: section.editingRow > 0 ? qsTr("Change server") : qsTr("Add a server")
        hint: section.error.length > 0 ? section.error
                                       : qsTr("On the other PC run: adb -a -P 5037 nodaemon server")

        FluentTextField {
            id: hostField
            objectName: "adbServerHostField"
            anchors.verticalCenter: parent.verticalCenter
            width: 140
            placeholderText: qsTr("host or IP")
            onAccepted: section.submit()
        }
        FluentTextField {
            id: portField
            objectName: "adbServerPortField"
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            text: "5037"
            validator: IntValidator { bottom: 1; top: 65535 }
            onAccepted: section.submit()
        }
        FitButton {
            objectName: "adbServerSubmitButton"
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            text: section.editingRow > 0 ? qsTr("Save") : qsTr("Add")
            enabled: hostField.text.trim().length > 0 && portField.text.length > 0
            onClicked: section.submit()
        }
        FitButton {
            objectName: "adbServerCancelButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: section.editingRow > 0
            height: 28
            text: qsTr("Cancel")
            onClicked: {
                section.editingRow = 0
                section.error = ""
                hostField.text = ""
                portField.text = "5037"
            }
        }
    }
}
