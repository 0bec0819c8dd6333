import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0

// The adb server's menu: start, stop or restart the server, open a console
// in adb's folder, or start the LAN server.
Popup {
    id: menu

    // Carries the commands out (the main window's view model).
    property var viewModel: null
    // A start, stop or restart has been asked for.
    signal operationCompleted()

    function run(id) {
        if (id === "start") {
            viewModel.execAdbCmd("start")
        } else if (id === "stop") {
            viewModel.execAdbCmd("kill")
        } else if (id === "restart") {
            viewModel.execAdbCmd("kill")
            restartTimer.restart()
        } else if (id === "cmd") {
            viewModel.startAdbCmd()
            return
        } else if (id === "lan") {
            viewModel.startAdbLanServer()
            return
        }
        operationCompleted()
    }

    // The server is started again a second after it was killed.
    readonly property Timer restartTimer: Timer {
        interval: 1000
        onTriggered: menu.viewModel.execAdbCmd("start")
    }

    width: 100
    padding: 4
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 6; color: FluentTheme.menuBackground; border.width: 1; border.color: FluentTheme.divider }
    contentItem: Column {
        spacing: 4
        Repeater {
            model: [
                { id: "start", text: qsTr("Start") },
                { id: "stop", text: qsTr("Stop") },
                { id: "restart", text: qsTr("Restart") },
                { id: "cmd", text: Qt.platform.os === "windows" ? qsTr("Cmd") : qsTr("Shell") },
                { id: "lan", text: qsTr("Lan server") }
            ]
            FluentButton {
                width: menu.width - 8
                height: 30
                text: modelData.text
                onClicked: {
                    menu.close()
                    menu.run(modelData.id)
                }
            }
        }
    }
}
