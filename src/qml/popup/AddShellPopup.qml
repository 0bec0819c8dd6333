import QtQuick 2.15
import UIBase 1.0

// A new command for the shell command table: a name and the command text.
// It only reports them; OK is enabled with both filled.
FluentPopup {
    id: popup

    signal accepted(string name, string command)

    panelWidth: 400
    panelHeight: 260

    function openWith(command) {
        nameField.text = ""
        commandArea.text = command === undefined ? "" : String(command)
        open()
        nameField.forceActiveFocus()
    }

    function accept() {
        if (!okButton.enabled)
            return
        var name = nameField.text.trim()
        var command = commandArea.text.trim()
        close()
        accepted(name, command)
    }

    FluentPanel {
        anchors.centerIn: parent
        width: popup.panelWidth
        height: popup.panelHeight
        normalColor: FluentTheme.windowBackground
        shadow: true
        margins: 16

        FluentText {
            id: nameLabel
            height: 28
            text: qsTr("Name")
        }
        FluentTextField {
            id: nameField
            objectName: "addShellNameField"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: nameLabel.bottom
        }
        FluentText {
            id: commandLabel
            anchors.top: nameField.bottom
            anchors.topMargin: 6
            height: 28
            text: qsTr("Command")
        }
        FluentTextArea {
            id: commandArea
            objectName: "addShellCommandArea"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: commandLabel.bottom
            anchors.bottom: buttons.top
            anchors.bottomMargin: 10
            wrapMode: TextEdit.Wrap
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            FluentFilledButton {
                id: okButton
                objectName: "addShellOkButton"
                width: Math.max(110, implicitWidth)
                accent: true
                enabled: nameField.text.trim().length > 0 && commandArea.text.trim().length > 0
                text: qsTr("OK")
                onClicked: popup.accept()
            }
            FluentFilledButton {
                objectName: "addShellCancelButton"
                width: Math.max(110, implicitWidth)
                text: qsTr("Cancel")
                onClicked: popup.close()
            }
        }
    }
}
