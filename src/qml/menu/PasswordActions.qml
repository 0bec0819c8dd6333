import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The unlock pattern entries for one phone: replay its default profile, or
// open the profile editor.
FluentMenu {
    id: menu
    objectName: "passwordActions"

    property var device: null
    property var mainWindow: null
    readonly property var controller: device ? device.deviceControllerViewModel : null
    signal tipRequested(string msg)

    title: qsTr("Varel password")

    function enterPassword() {
        if (!controller || !controller.executePassword())
            tipRequested(qsTr("Please select device first"))
    }

    FluentMenuItem {
        objectName: "enterPasswordItem"
        text: qsTr("Enter password")
        enabled: menu.controller !== null && menu.controller.defaultPasswordProfileId !== "" && !menu.controller.passwordBusy
        onTriggered: menu.enterPassword()
    }
    FluentMenuItem {
        objectName: "managePasswordsItem"
        text: qsTr("Manage passwords")
        onTriggered: if (menu.mainWindow) menu.mainWindow.showPasswordWindowForDevice(menu.device)
    }
}
