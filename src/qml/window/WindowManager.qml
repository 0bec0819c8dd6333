import QtQuick 2.15
import VarelGroupControl 1.0

// Creates, shows, closes, rotates, decorates and tiles the device windows:
// one window per phone (multi-window mode) or one shared window that shows
// one phone at a time; places the quick message window beside them and
// opens the panel that manages them.
// Windows have no parent window, so they stay up while the main window hides.
QtObject {
    id: manager

    property var mainWindow: null
    property var config: null
    property var singleWindowInstance: null
    property var multiWindowMap: ({})
    property string lastActiveWindowSerial: ""
    property var globalVarelChatWindow: null
    readonly property bool currentFramelessState: config ? config.singleWindowFrameless : false
    readonly property bool currentAlwaysOnTopState: config ? config.singleWindowAlwaysOnTop : false
    readonly property bool multiMode: config ? config.multiSingleWindow : true

    signal windowCountChanged()

    property Component windowComponent: Component { SingleWindowWindow { } }
    property Component chatComponent: Component { VarelChatWindow { objectName: "varelChatWindow" } }
    // The single-window manager panel: made on first use with no parent; a closed panel is forgotten.
    property var singleWindowManager: null
    property Component panelComponent: Component { SingleWindowManagerWindow { } }
    property Timer layoutTimer: Timer {
        interval: 500
        onTriggered: manager.layoutAllWindows("tile")
    }

    onCurrentFramelessStateChanged: applyToAll(function (w) { w.enableFrameless = manager.currentFramelessState })
    onCurrentAlwaysOnTopStateChanged: applyToAll(function (w) { w.alwaysOnTop = manager.currentAlwaysOnTopState })

    function info(msg) { if (mainWindow) mainWindow.showToastInfo(msg) }

    function newWindow() {
        if (windowComponent.status !== Component.Ready) {
            console.warn("[qml] SingleWindowWindow component error:", windowComponent.errorString())
            return null
        }
        var w = windowComponent.createObject(null, { manager: manager, mainWindow: mainWindow, config: config,
                                                     enableFrameless: currentFramelessState,
                                                     alwaysOnTop: currentAlwaysOnTopState })
        if (!w)
            console.warn("[qml] SingleWindowWindow component error:", windowComponent.errorString())
        return w
    }

    function initialize() {
        if (!singleWindowInstance) {
            singleWindowInstance = newWindow()
            if (singleWindowInstance) {
                singleWindowInstance.objectName = "sharedSingleWindow"
                singleWindowInstance.deviceChanged.connect(manager.windowCountChanged)
            }
        }
        if (!globalVarelChatWindow) {
            globalVarelChatWindow = chatComponent.createObject(null, { config: config })
            if (!globalVarelChatWindow)
                console.warn("[qml] VarelChatWindow component error:", chatComponent.errorString())
        }
    }

    function cleanup() {
        for (var serial in multiWindowMap)
            _closeMultiWindow(serial)
        if (singleWindowInstance) {
            singleWindowInstance.setModel(null)
            singleWindowInstance.destroy()
            singleWindowInstance = null
        }
        if (globalVarelChatWindow) {
            globalVarelChatWindow.destroy()
            globalVarelChatWindow = null
        }
    }

    function isUsable(d) {
        return d && d.deviceState !== DeviceViewModel.Offline && d.deviceState !== DeviceViewModel.Unauthorized
    }

    function startIfNeeded(d) {
        if (d.deviceState !== DeviceViewModel.Mirroring)
            DeviceListViewModel.startMirror(d.serial)
    }

    // The window's system close forgets it; activation makes it the last one.
    function windowActivated(w) {
        var d = w.getModel()
        if (d && multiMode && multiWindowMap[d.serial] === w)
            lastActiveWindowSerial = d.serial
        raiseVarelChatWindow()
    }

    function showWindow(device) {
        if (!device)
            return
        if (!multiMode) {
            if (!singleWindowInstance) {
                info(qsTr("Window component loading, please try again"))
                return
            }
            startIfNeeded(device)
            if (singleWindowInstance.getModel() === device) {
                singleWindowInstance.setModel(null)
                clearVarelChatTarget(device.serial)
                return
            }
            singleWindowInstance.setModel(device)
            singleWindowInstance.raise()
            lastActiveWindowSerial = device.serial
            return
        }
        var serial = device.serial
        if (multiWindowMap.hasOwnProperty(serial)) {
            var existing = multiWindowMap[serial]
            if (!existing) {
                delete multiWindowMap[serial]
            } else if (existing.visible) {
                _closeMultiWindow(serial)
                return
            } else {
                startIfNeeded(device)
                existing.setModel(device)
                existing.raise()
                lastActiveWindowSerial = serial
                return
            }
        }
        var w = newWindow()
        if (!w) {
            info(qsTr("Window component loading, please try again"))
            return
        }
        w.objectName = "singleWindow_" + serial
        multiWindowMap[serial] = w
        w.systemCloseRequested.connect(function () { manager._closeMultiWindow(serial) })
        w.deviceChanged.connect(manager.windowCountChanged)
        startIfNeeded(device)
        w.setModel(device)
        lastActiveWindowSerial = serial
    }

    function _closeMultiWindow(serial) {
        var w = multiWindowMap[serial]
        clearVarelChatTarget(serial)
        delete multiWindowMap[serial]
        if (lastActiveWindowSerial === serial)
            lastActiveWindowSerial = ""
        if (!w)
            return
        w.setModel(null)
        w.destroy()
        windowCountChanged()
    }

    function closeWindow(serial) {
        if (multiMode) {
            if (multiWindowMap.hasOwnProperty(serial))
                _closeMultiWindow(serial)
            return
        }
        var shown = singleWindowInstance ? singleWindowInstance.getModel() : null
        if (shown && shown.serial === serial) {
            singleWindowInstance.setModel(null)
            clearVarelChatTarget(serial)
        }
    }

    function getWindow(serial) {
        if (multiMode) {
            var w = multiWindowMap[serial]
            return w && w.getModel() ? w : null
        }
        var shown = singleWindowInstance ? singleWindowInstance.getModel() : null
        return shown && shown.serial === serial ? singleWindowInstance : null
    }

    function forEachWindow(callback) {
        if (multiMode) {
            for (var serial in multiWindowMap) {
                if (multiWindowMap[serial])
                    callback(multiWindowMap[serial], serial)
            }
            return
        }
        var w = singleWindowInstance
        if (w && w.visible && w.getModel())
            callback(w, w.getModel().serial)
    }

    function applyToAll(fn) {
        for (var serial in multiWindowMap) {
            if (multiWindowMap[serial])
                fn(multiWindowMap[serial])
        }
        if (singleWindowInstance)
            fn(singleWindowInstance)
    }

    function getAllWindowsInfo() {
        var list = []
        forEachWindow(function (w, serial) {
            var d = w.getModel()
            if (w.visible && d)
                list.push({ serial: d.serial, window: w, deviceNumber: d.number, deviceName: d.name })
        })
        return WindowLayout.sortedByNumber(list)
    }

    function rotateAllWindows() {
        forEachWindow(function (w) { if (w.visible) w.rotateWindow() })
    }

    function setAllWindowsFrameless(on) { if (config) config.singleWindowFrameless = on }
    function setAllWindowsAlwaysOnTop(on) { if (config) config.singleWindowAlwaysOnTop = on }

    function raiseAllVisibleWindows() {
        forEachWindow(function (w) { if (w.visible) w.raise() })
    }

    function usableSerials() {
        var serials = []
        var n = DeviceListViewModel.rowCount()
        for (var i = 0; i < n; ++i) {
            var d = DeviceListViewModel.data(DeviceListViewModel.index(i, 0), DeviceListViewModel.DeviceViewModelRole)
            if (isUsable(d))
                serials.push(d.serial)
        }
        return serials
    }

    function openAllSingleWindows() { openSelectSingleWindows(usableSerials()) }

    function openSelectSingleWindows(serials) {
        if (!serials || serials.length === 0) {
            info(qsTr("No devices available"))
            return
        }
        _openSelect(serials)
        // The device list marks every phone it asks for; a phone left without a
        // window (single-window mode, or not usable) must not keep a second stream.
        for (var k = 0; k < serials.length; ++k) {
            var marked = DeviceListViewModel.getDeviceViewModelBySerial(serials[k])
            if (marked && marked.singleWindow && !getWindow(marked.serial))
                marked.singleWindow = false
        }
    }

    function _openSelect(serials) {
        if (!multiMode) {
            for (var i = 0; i < serials.length; ++i) {
                var d = DeviceListViewModel.getDeviceViewModelBySerial(serials[i])
                if (isUsable(d)) {
                    if (!singleWindowInstance || singleWindowInstance.getModel() !== d)
                        showWindow(d)
                    info(qsTr("Opened single window"))
                    return
                }
            }
            info(qsTr("No devices available"))
            return
        }
        var opened = 0
        var skipped = 0
        for (var j = 0; j < serials.length; ++j) {
            var device = DeviceListViewModel.getDeviceViewModelBySerial(serials[j])
            if (!isUsable(device))
                continue
            var w = multiWindowMap[device.serial]
            if (w && w.visible && w.getModel() === device) {
                ++skipped
                continue
            }
            showWindow(device)
            ++opened
        }
        if (opened > 0) {
            info(qsTr("Opened %1 windows").arg(opened))
            layoutTimer.restart()
        } else if (skipped > 0) {
            info(qsTr("All windows already open"))
        } else {
            info(qsTr("No devices available"))
        }
    }

    function closeSelectSingleWindows(serials) {
        if (!serials || serials.length === 0) {
            console.warn("[qml] closeSelectSingleWindows: no serials")
            return
        }
        var closed = 0
        for (var i = 0; i < serials.length; ++i) {
            var w = getWindow(serials[i])
            if (w && w.visible) {
                closeWindow(serials[i])
                ++closed
            }
        }
        info(closed > 0 ? qsTr("Closed %1 windows").arg(closed) : qsTr("No windows to close"))
    }

    function closeAllSingleWindows() {
        if (!multiMode) {
            if (singleWindowInstance && singleWindowInstance.getModel())
                closeWindow(singleWindowInstance.getModel().serial)
        } else {
            for (var serial in multiWindowMap)
                _closeMultiWindow(serial)
        }
        info(qsTr("Closed all windows"))
    }

    // A mode switch: nothing of the old mode stays open.
    function closeAllWindows() {
        if (singleWindowInstance) {
            var shown = singleWindowInstance.getModel()
            if (shown)
                clearVarelChatTarget(shown.serial)
            singleWindowInstance.setModel(null)
        }
        for (var serial in multiWindowMap)
            _closeMultiWindow(serial)
        multiWindowMap = {}
        lastActiveWindowSerial = ""
    }

    // Windows whose phone left (its row went, or it dropped off adb) close, so
    // that none keeps a vanished device or a second stream of a phone that is gone.
    function dropVanishedDevices() {
        var gone = []
        forEachWindow(function (w, serial) {
            var d = DeviceListViewModel.getDeviceViewModelBySerial(serial)
            if (!d || d.deviceState === DeviceViewModel.Offline || d.deviceState === DeviceViewModel.Unknown)
                gone.push(serial)
        })
        for (var serial in multiWindowMap) {
            var w = multiWindowMap[serial]
            if (w && !w.getModel() && !DeviceListViewModel.getDeviceViewModelBySerial(serial))
                gone.push(serial)
        }
        for (var i = 0; i < gone.length; ++i)
            closeWindow(gone[i])
        validateVarelChatTarget()
    }

    function layoutAllWindows(type) {
        if (type !== "tile") {
            console.warn("[qml] layoutAllWindows: unknown layout", type)
            return
        }
        var windows = getAllWindowsInfo()
        if (windows.length === 0) {
            info(qsTr("No windows to layout"))
            return
        }
        var areas = WindowLayout.availableAreas(mainWindow)
        if (areas.length === 0) {
            console.warn("[qml] layoutAllWindows: no screen areas")
            return
        }
        var sizes = windows.map(function (e) { return { width: e.window.width, height: e.window.height } })
        var places = WindowLayout.tilePositions(sizes, areas)
        for (var i = 0; i < windows.length && i < places.length; ++i) {
            windows[i].window.x = places[i].x
            windows[i].window.y = places[i].y
            windows[i].window.raise()
        }
        info(qsTr("Tiled %1 windows").arg(windows.length))
    }

    function getActiveWindowCount() {
        if (!multiMode)
            return singleWindowInstance && singleWindowInstance.getModel() ? 1 : 0
        var n = 0
        for (var serial in multiWindowMap) {
            if (multiWindowMap[serial] && multiWindowMap[serial].getModel())
                ++n
        }
        return n
    }

    function getCompatibleSingleWindow() {
        if (!multiMode)
            return singleWindowInstance
        var last = multiWindowMap[lastActiveWindowSerial]
        if (last)
            return last
        for (var serial in multiWindowMap) {
            if (multiWindowMap[serial] && multiWindowMap[serial].visible)
                return multiWindowMap[serial]
        }
        return singleWindowInstance
    }

    function toggleSingleWindowManager() {
        var panel = singleWindowManager
        if (panel) {
            if (panel.visible) {
                panel.close()
            } else {
                panel.show()
                panel.raise()
            }
            return
        }
        panel = panelComponent.createObject(null, { windowManager: manager, config: config })
        if (!panel) {
            console.warn("[qml] Failed to create SingleWindowManagerWindow:", panelComponent.errorString())
            return
        }
        panel.closing.connect(function () {
            if (manager.singleWindowManager === panel) {
                manager.singleWindowManager = null
                panel.destroy()
            }
        })
        singleWindowManager = panel
        panel.show()
        panel.raise()
    }

    // ---- the quick message window

    function showVarelChatForDevice(device) {
        initialize()
        var chat = globalVarelChatWindow
        if (!chat)
            return
        if (device)
            chat.setTargetDevice(device.serial, device.number, device.name)
        chat.show()
        chat.raise()
    }

    function showVarelChatBesideWindow(w) {
        if (!w || !w.visible || !w.getModel() || !globalVarelChatWindow)
            return
        showVarelChatForDevice(w.getModel())
        globalVarelChatWindow.x = w.x + w.width
        globalVarelChatWindow.y = w.y + w.height - globalVarelChatWindow.height
    }

    function clearVarelChatTarget(serial) {
        if (globalVarelChatWindow && globalVarelChatWindow.targetDeviceSerial === serial)
            globalVarelChatWindow.clearTargetDevice()
    }

    function validateVarelChatTarget() {
        var chat = globalVarelChatWindow
        if (chat && chat.hasTargetDevice && !DeviceListViewModel.getDeviceViewModelBySerial(chat.targetDeviceSerial))
            chat.clearTargetDevice()
    }

    function raiseVarelChatWindow() {
        if (globalVarelChatWindow && globalVarelChatWindow.visible)
            globalVarelChatWindow.raise()
    }
}
