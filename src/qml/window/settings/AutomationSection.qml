import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../../component"
import ".."

// The automation interface: on or off, its port, and the token with a
// command line to copy, for scripts and CI jobs that drive this console.
SettingSection {
    id: section
    objectName: "automationSection"

    function copy(text) {
        clipboardWriter.text = text
        clipboardWriter.selectAll()
        clipboardWriter.copy()
        clipboardWriter.text = ""
    }

    title: qsTr("Automation interface")

    SettingRow {
        label: qsTr("Serve scripts and CI jobs")
        hint: Automation.errorText.length > 0 ? Automation.errorText
              : Automation.running ? qsTr("Listening on %1:%2; only requests with the token are served")
                                         .arg(Automation.address).arg(Automation.port)
                                   : qsTr("Off: nothing listens")
        SettingSwitch {
            objectName: "automationSwitch"
            target: Automation
            key: "enabled"
        }
    }
    SettingRow {
        label: qsTr("Port")
        FluentTextField {
            id: portField
            objectName: "automationPortField"
            anchors.verticalCenter: parent.verticalCenter
            width: 80
            text: String(Automation.port)
            validator: IntValidator { bottom: 1; top: 65535 }
            onAccepted: Automation.port = parseInt(text)
            onActiveFocusChanged: if (!activeFocus && acceptableInput) Automation.port = parseInt(text)
        }
    }
    SettingRow {
        label: qsTr("Token")
        hint: qsTr("Anyone with the token can drive every phone; keep it secret")
        FluentText {
            objectName: "automationToken"
            anchors.verticalCenter: parent.verticalCenter
            // Its start only: the whole token goes through the copy button.
            text: Automation.token.length > 0 ? Automation.token.substring(0, 12) + "…"
                                              : qsTr("cannot be made: see the log")
        }
        FitButton {
            objectName: "automationCopyToken"
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            enabled: Automation.token.length > 0
            text: qsTr("Copy")
            onClicked: section.copy(Automation.token)
        }
    }
    SettingRow {
        label: qsTr("Command line")
        hint: qsTr("varelctl on this PC finds the port and the token by itself")
        FitButton {
            objectName: "automationCopyCommand"
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            enabled: Automation.running
            text: qsTr("Copy a test request")
            onClicked: section.copy(Automation.commandLine)
        }
    }

    TextEdit { id: clipboardWriter; visible: false }
}
