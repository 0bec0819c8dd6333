import QtQuick 2.15
import VarelGroupControl 1.0

// The tool windows the sidebar opens, made hidden with the main window and
// opened by name (the sidebar button's id). A new tool window is its
// document, one declaration and one line of `windows` here, and its button.
Item {
    id: tools

    property var mainWindow: null
    property var shellViewModel: null
    readonly property var config: mainWindow ? mainWindow.config : null

    readonly property var windows: ({
        sendFile: pushFileWindow, installApk: installApkWindow, deviceGroup: deviceGroupWindow,
        faultDetect: faultDetectWindow, scanWifi: scanWifiWindow,
        adbCmd: shellWindow, timedTask: timedTaskWindow, textDistribute: textDistributeWindow,
        collectLogs: collectLogsWindow, fileManager: fileManagerWindow
    })

    function window(name) { return windows[name] || null }

    // Shows a hidden window, hides a shown one; false for an unknown name. A window
    // with a job of its own (`isRunning`) opens only on a selection, unless its job still runs.
    function toggle(name) {
        var w = window(name)
        if (!w)
            return false
        if (w.visible) {
            w.hide()
            return true
        }
        if (w.isRunning === false && DeviceListViewModel.selectedSerials.length === 0) {
            if (mainWindow)
                mainWindow.showSelectDeviceTips()
            return true
        }
        w.show()
        w.raise()
        return true
    }

    // ---- batch windows: file push and APK install, device groups, fault detection, LAN scan

    PushFileWindow { id: pushFileWindow; objectName: "pushFileWindow"; mainWindow: tools.mainWindow }
    PushFileWindow { id: installApkWindow; objectName: "installApkWindow"; mainWindow: tools.mainWindow; installApk: true }
    DeviceGroupWindow { id: deviceGroupWindow; objectName: "deviceGroupWindow"; mainWindow: tools.mainWindow }
    FaultDetectWindow { id: faultDetectWindow; objectName: "faultDetectWindow" }
    ScanWifiWindow {
        id: scanWifiWindow
        objectName: "scanWifiWindow"
        mainWindow: tools.mainWindow
        Component.onCompleted: {
            if (tools.config && tools.config.scanWifiOnStart)
                delayAutoScan()
        }
    }

    // ---- operator windows: shell commands, timed tasks, text distribution

    ShellWindow { id: shellWindow; objectName: "shellWindow"; mainWindow: tools.mainWindow; shellViewModel: tools.shellViewModel }
    TimedTaskWindow { id: timedTaskWindow; objectName: "timedTaskWindow"; shellViewModel: tools.shellViewModel }
    TextDistributeWindow {
        id: textDistributeWindow
        objectName: "textDistributeWindow"
        mainWindow: tools.mainWindow
        config: tools.config
    }

    // ---- phone logs: collecting many phones' logs, and one live log window a phone

    CollectLogsWindow { id: collectLogsWindow; objectName: "collectLogsWindow"; mainWindow: tools.mainWindow }

    // Starts collecting the logs of `serials` (the selection when none are given).
    function collectLogs(serials) {
        var phones = serials && serials.length > 0 ? serials : DeviceListViewModel.selectedSerials
        if (phones.length === 0) {
            if (mainWindow)
                mainWindow.showSelectDeviceTips()
            return false
        }
        return collectLogsWindow.collect(phones)
    }

    // The open live log windows by serial; a second opening raises the window.
    property var logWindows: ({})
    Component { id: logWindowComponent; LogWindow {} }
    function openLog(serial, name) {
        if (!serial || serial.length === 0)
            return null
        var w = logWindows[serial]
        if (!w) {
            w = logWindowComponent.createObject(null, { serial: serial, deviceName: name || "", mainWindow: mainWindow })
            w.objectName = "logWindow_" + serial
            logWindows[serial] = w
            w.closed.connect(function () {
                delete tools.logWindows[serial]
                w.destroy()
            })
        }
        w.show()
        w.raise()
        return w
    }

    // ---- one phone's files (opened for a device through its openFor)

    FileManagerWindow { id: fileManagerWindow; mainWindow: tools.mainWindow }
}
