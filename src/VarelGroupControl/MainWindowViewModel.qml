import QtQuick 2.15
import Qt.labs.settings 1.1
import VarelGroupControl 1.0

// State of the main window that outlives the process (sidebar shown, saved
// geometry) and the adb server commands of its tool bar.
Settings {
    id: viewModel
    category: "MainWindow"

    property bool controlManageViewVisble: true
    // "x:y:w:h:maximized"; empty: nothing saved.
    property string mainWindowPosition: ""

    function getScriptsFolderUrl() { return NativeDialog.scriptsFolderUrl() }
    function getScriptsPath() { return NativeDialog.scriptsPath() }
    function execAdbCmd(s) { AdbBridge.execAdbCmd(s) }
    function startAdbCmd() { AdbBridge.openShell() }
    function startAdbLanServer() { AdbBridge.startLanServer(5555) }
}
