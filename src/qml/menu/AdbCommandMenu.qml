import QtQuick 2.15
import VarelGroupControl 1.0

// The tool bar's Adb command grid: the shell command table run on the
// selected phones. Its built-in app entries launch through the resolved
// launch activity with a tip, "Open browser" opens the configured page,
// "Screenshot" goes through each phone's controller, the rest are shell commands.
CommandGridMenu {
    id: root

    property var mainWindow: null
    property var shellViewModel: null
    // The phone-side command line of "Open browser".
    property var browserCommand: function () { return "" }

    readonly property var launchTips: ({
        1: qsTr("Opening Douyin"), 2: qsTr("Opening Xiaohongshu"), 3: qsTr("Opening WeChat"),
        4: qsTr("Opening Xianyu"), 5: qsTr("Opening Varel Pelo"), 6: qsTr("Opening Varel Brantoke")
    })

    commands: shellViewModel ? shellViewModel.commandList.map(function (c) {
        return { id: String(c.shellId), text: qsTranslate("ShellViewModel", c.shellName), enabled: true }
    }) : []
    onCommandTriggered: function (commandId) { root.runAdbCommand(commandId) }

    function selectTip() {
        if (mainWindow)
            mainWindow.showSelectDeviceTips()
    }
    function tip(text) {
        if (text && mainWindow)
            mainWindow.showToastInfo(text)
    }

    function runShellOnSelected(args, tag, tipText, parallel) {
        var serials = DeviceListViewModel.selectedSerials
        if (serials.length === 0) {
            selectTip()
            return false
        }
        if (parallel)
            AdbCommandBridge.runAsyncParallel(tag ? tag : "menu-command", serials, args)
        else
            AdbCommandBridge.runAsync(tag ? tag : "menu-command", serials, args)
        tip(tipText)
        return true
    }

    function runLaunchAppOnSelected(pkg, tipText) {
        var serials = DeviceListViewModel.selectedSerials
        if (serials.length === 0) {
            selectTip()
            return false
        }
        AdbCommandBridge.launchAppsParallel("adb-openapp", serials, [pkg])
        tip(tipText)
        return true
    }

    // Returns false when nothing was run (no selection or an unknown id).
    function runAdbCommand(id) {
        var entry = shellViewModel ? shellViewModel.findCmd(Number(id)) : null
        if (!entry)
            return false
        var serials = DeviceListViewModel.selectedSerials
        if (serials.length === 0) {
            selectTip()
            return false
        }
        var args = shellViewModel.shellArguments(entry.shellCmd)
        if (launchTips[entry.shellId] && args.indexOf("-p") > 0)
            return runLaunchAppOnSelected(args[args.indexOf("-p") + 1], launchTips[entry.shellId])
        if (entry.shellId === ShellViewModel.BrowserCommandId)
            return runShellOnSelected(["shell", browserCommand()], "adb-openapp", qsTr("Opening browser"), true)
        if (entry.shellId === ShellViewModel.ScreenshotCommandId) {
            for (var s = 0; s < serials.length; ++s) {
                var d = DeviceListViewModel.getDeviceViewModelBySerial(serials[s])
                if (d && d.deviceControllerViewModel)
                    d.deviceControllerViewModel.screenshot()
            }
            tip(qsTr("Screenshot saved"))
            return true
        }
        return runShellOnSelected(args, entry.shellId < ShellViewModel.FirstUserId ? "adb-swipe" : "menu-command", "", true)
    }
}
