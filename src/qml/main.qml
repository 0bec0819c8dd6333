import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "component"
import "device"
import "menu"
import "popup"
import "window"
import "device/GridLogic.js" as GridLogic

// The main window: it lays out the title bar, tool bar, sidebar, live device
// grid and status bar, wires them to the backend, and holds the functions the
// other documents call on it.
FluentFramelessWindow {
    id: mainWindow
    objectName: "mainWindow"

    property bool disableAllTitleRow: false
    property string adText: "<a style='color:##;' href='#'>" + qsTr("Mirror automation script designer")
                            + "</a>　<a style='color:##;' href='#'>" + qsTr("Mirror AI automation") + "</a>"
    property string helpDoc: "<a style='color:##;' href='#'>" + qsTr("Help documentation") + "</a>"
    property string officialGroup: "<a style='color:##;' href='#'>" + qsTr("QQ group") + "</a>"
    property bool enableAd: true
    property bool isMaximized: false
    property rect lastRect: Qt.rect(0, 0, 0, 0)
    property string updateVersion: ""
    property string updateUrl: ""
    property var currentMenuDevice: null
    property bool started: false

    readonly property var config: settingWindow.configViewModel
    readonly property alias deviceGridView: deviceGrid
    readonly property alias toast: toast
    readonly property alias mainWindowViewModel: viewModel

    readonly property int defaultWidth: Math.min(1440, Screen.width - 40)
    readonly property int defaultHeight: Math.min(820, Screen.height - 40)

    title: NativeDialog.appTitle()
    width: defaultWidth
    height: defaultHeight
    minimumWidth: Math.min(900, Screen.width)
    minimumHeight: Math.min(560, Screen.height)
    titleBarHeight: 40
    windowFlags: Qt.Window | Qt.WindowMinMaxButtonsHint | Qt.WindowCloseButtonHint
    visible: true

    MainWindowViewModel { id: viewModel }

    // ---- functions other documents call

    function showSelectDeviceTips() { toast.showInfo(qsTr("Please select device first")) }
    function showOperationCompletedTips() { toast.showInfo(qsTr("Operation completed")) }
    function showToastInfo(msg) { toast.showInfo(msg) }
    function showToastError(msg) { toast.showError(msg) }

    function deviceAt(row) {
        return DeviceListViewModel.data(DeviceListViewModel.index(row, 0), DeviceListViewModel.DeviceViewModelRole)
    }
    function filteredDeviceAt(row) {
        var m = DeviceListGroupFilterModel
        return m.data(m.index(row, 0), DeviceListViewModel.DeviceViewModelRole)
    }

    function getDeviceViewModelBySerial(serial) {
        var n = DeviceListViewModel.rowCount()
        for (var i = 0; i < n; ++i) {
            var d = deviceAt(i)
            if (d && d.serial === serial)
                return d
        }
        return null
    }

    function getSelectDeviceSerial() {
        var serials = []
        var n = DeviceListViewModel.rowCount()
        for (var i = 0; i < n; ++i) {
            var d = deviceAt(i)
            if (d && d.select)
                serials.push(d.serial)
        }
        return serials
    }

    function selectAllDevice(select) { DeviceListViewModel.setAllSelected(DeviceListViewModel.model, select) }
    function selectAll(select) { DeviceListViewModel.setAllSelected(DeviceListGroupFilterModel, select) }
    function selectOne(serial) { DeviceListViewModel.selectOnlyDevice(DeviceListGroupFilterModel, serial) }

    function isSelectedAll(select) {
        var n = DeviceListGroupFilterModel.rowCount()
        if (n === 0)
            return false
        for (var i = 0; i < n; ++i) {
            var d = filteredDeviceAt(i)
            if (d && d.select !== select)
                return false
        }
        return true
    }

    function indexOfDeviceViewModel(device) {
        var n = DeviceListGroupFilterModel.rowCount()
        for (var i = 0; i < n; ++i) {
            if (filteredDeviceAt(i) === device)
                return i
        }
        return -1
    }

    function deviceGridViewPositionView(index) { deviceGrid.positionViewAtIndex(index) }

    function clearAllDeviceControlingState() {
        var n = DeviceListViewModel.rowCount()
        for (var i = 0; i < n; ++i)
            GridLogic.clearControl(deviceAt(i))
    }

    function popupCenterMenu(item, menu) {
        var p = item.mapToItem(mainWindow.contentItem, 0, 0)
        menu.x = p.x - (menu.width - item.width) / 2
        menu.y = p.y + item.height + 4
        menu.open()
    }

    function runShellOnSelected(args, tag, tip, parallel) {
        var serials = getSelectDeviceSerial()
        if (serials.length === 0) {
            showSelectDeviceTips()
            return false
        }
        if (parallel)
            AdbCommandBridge.runAsyncParallel(tag ? tag : "menu-command", serials, args)
        else
            AdbCommandBridge.runAsync(tag ? tag : "menu-command", serials, args)
        if (tip)
            showToastInfo(tip)
        return true
    }

    function runLaunchAppOnSelected(pkg, tip) {
        var serials = getSelectDeviceSerial()
        if (serials.length === 0) {
            showSelectDeviceTips()
            return false
        }
        AdbCommandBridge.launchAppsParallel("adb-openapp", serials, [pkg])
        if (tip)
            showToastInfo(tip)
        return true
    }

    // The Adb command grid shows the shell command table; its built-in app
    // commands launch through the resolved launch activity, with a tip.
    readonly property var adbCommandTips: ({
        1: qsTr("Opening Douyin"), 2: qsTr("Opening Xiaohongshu"), 3: qsTr("Opening WeChat"),
        4: qsTr("Opening Xianyu"), 5: qsTr("Opening Varel Pelo"), 6: qsTr("Opening Varel Brantoke")
    })
    readonly property var adbCommands: shellViewModel.commandList.map(function (c) {
        return { id: String(c.shellId), text: qsTranslate("ShellViewModel", c.shellName), enabled: true }
    })

    // Returns false when nothing was run (no selection or an unknown id).
    function runAdbCommand(id) {
        var entry = shellViewModel.findCmd(Number(id))
        if (!entry)
            return false
        if (getSelectDeviceSerial().length === 0) {
            showSelectDeviceTips()
            return false
        }
        var args = shellViewModel.shellArguments(entry.shellCmd)
        if (adbCommandTips[entry.shellId] && args.indexOf("-p") > 0)
            return runLaunchAppOnSelected(args[args.indexOf("-p") + 1], adbCommandTips[entry.shellId])
        if (entry.shellId === ShellViewModel.BrowserCommandId)
            return runShellOnSelected(["shell", onlineServices.browserShellCommand()], "adb-openapp", qsTr("Opening browser"), true)
        if (entry.shellId === ShellViewModel.ScreenshotCommandId) {
            var serials = getSelectDeviceSerial()
            for (var s = 0; s < serials.length; ++s) {
                var d = getDeviceViewModelBySerial(serials[s])
                if (d && d.deviceControllerViewModel)
                    d.deviceControllerViewModel.screenshot()
            }
            showToastInfo(qsTr("Screenshot saved"))
            return true
        }
        return runShellOnSelected(args, entry.shellId < ShellViewModel.FirstUserId ? "adb-swipe" : "menu-command", "", true)
    }

    // ---- device windows, through the window manager

    function showSingleWindow(device) { windowManager.showWindow(device) }
    function closeSingleWindow(serial) { windowManager.closeWindow(serial) }
    function getDeviceWindow(serial) { return windowManager.getWindow(serial) }
    function forEachWindow(cb) { windowManager.forEachWindow(cb) }
    function getAllWindowsInfo() { return windowManager.getAllWindowsInfo() }
    function rotateAllSingleWindows() { windowManager.rotateAllWindows() }
    function setAllSingleWindowsFrameless(b) { windowManager.setAllWindowsFrameless(b) }
    function raiseAllVisibleWindows() { windowManager.raiseAllVisibleWindows() }
    function closeAllSingleWindows() { windowManager.closeAllSingleWindows() }
    function layoutAllSingleWindows(type) { windowManager.layoutAllWindows(type) }
    function showVarelChatBesideWindow(window) { windowManager.showVarelChatBesideWindow(window) }

    onActiveChanged: {
        if (!active || !config.singleWindowAboveMainWindow)
            return
        raiseAllVisibleWindows()
        Qt.callLater(raiseVarelChatWindow)
    }

    // Single-window mode with "Follow single rotate": the grid takes the shared window's orientation.
    readonly property var followedSingleWindow: config && !config.multiSingleWindow && config.followSingleRotate
                                                ? windowManager.singleWindowInstance : null
    function followSingleRotate() {
        var w = followedSingleWindow
        if (w && w.visible)
            deviceGrid.verticalScreen = w.verticalScreen
    }
    onFollowedSingleWindowChanged: followSingleRotate()
    Connections {
        target: mainWindow.followedSingleWindow
        ignoreUnknownSignals: true
        function onVerticalScreenChanged() { mainWindow.followSingleRotate() }
        function onVisibleChanged() { mainWindow.followSingleRotate() }
    }

    // Made on first use with no parent; a closed panel is forgotten.
    property var singleWindowManager: null
    Component {
        id: singleWindowManagerComponent
        SingleWindowManagerWindow { }
    }
    function toggleSingleWindowManager() {
        if (singleWindowManager) {
            if (singleWindowManager.visible) {
                singleWindowManager.close()
            } else {
                singleWindowManager.show()
                singleWindowManager.raise()
            }
            return
        }
        var panel = singleWindowManagerComponent.createObject(null, { windowManager: windowManager, config: config })
        if (!panel) {
            console.warn("[qml] Failed to create SingleWindowManagerWindow:", singleWindowManagerComponent.errorString())
            return
        }
        panel.closing.connect(function () {
            if (mainWindow.singleWindowManager === panel) {
                mainWindow.singleWindowManager = null
                panel.destroy()
            }
        })
        singleWindowManager = panel
        panel.show()
        panel.raise()
    }

    // The previous/next buttons of a device window: the neighbouring row of the filtered view.
    function moveSingleWindow(forward, device) {
        if (!device)
            return
        var w = getDeviceWindow(device.serial)
        var rows = DeviceListGroupFilterModel.rowCount()
        if (!w || !w.visible || rows <= 1)
            return
        var current = -1
        for (var i = 0; i < rows; ++i) {
            var d = filteredDeviceAt(i)
            if (!d || d.number !== device.number)
                continue
            if (current < 0) {
                current = i
                if (!forward || i !== 0)
                    break
            } else {
                current = i
            }
        }
        if (current < 0)
            return
        var target = Math.max(0, Math.min(rows - 1, current + (forward ? 1 : -1)))
        if (target === current)
            return
        var next = filteredDeviceAt(target)
        if (!next)
            return
        if (config.multiSingleWindow)
            closeSingleWindow(device.serial)
        showSingleWindow(next)
    }

    function showPasswordWindowForDevice(device) {
        if (!device) {
            showSelectDeviceTips()
            return
        }
        passwordWindow.openManager(device)
    }

    function openDeviceMenu(device) {
        currentMenuDevice = device
        deviceMenu.openFor(device)
    }

    // ---- the small input and confirm popups

    property int pendingGroupId: 0
    property int editGroupId: 0
    property var pendingDeleteCallback: null

    function showGroupNameInput(editMode, groupId, currentName) {
        editGroupId = editMode ? groupId : 0
        groupNamePopup.title = editMode ? qsTr("Edit group name") : qsTr("Add group")
        groupNamePopup.openWith(currentName ? currentName : "")
    }
    function applyGroupName(text) {
        if (editGroupId > 0)
            sidebar.setGroupName(editGroupId, text)
        else
            sidebar.addGroup(text)
        editGroupId = 0
    }

    function showGroupDeleteConfirm(groupId, groupName, callback) {
        pendingGroupId = groupId
        pendingDeleteCallback = callback ? callback : null
        groupDeletePopup.message = qsTr("Delete group \"%1\"? This cannot be undone.").arg(groupName)
        groupDeletePopup.open()
    }
    function confirmGroupDelete() {
        var id = pendingGroupId
        var callback = pendingDeleteCallback
        resetGroupDelete()
        if (id <= 0)
            return
        if (callback)
            callback(id)
        else
            GroupViewModel.removeGroup(id)
    }
    function resetGroupDelete() {
        pendingGroupId = 0
        pendingDeleteCallback = null
    }

    function showNumberInput(device) {
        if (device)
            currentMenuDevice = device
        numberPopup.openWith(currentMenuDevice ? currentMenuDevice.number : "")
    }
    function applyNumber(text) {
        var d = currentMenuDevice
        var n = parseInt(text, 10)
        if (!d || isNaN(n) || n === d.number)
            return
        DeviceListViewModel.setNumber(d.serial, n)
        showOperationCompletedTips()
    }

    function showNameInput(device) {
        if (device)
            currentMenuDevice = device
        namePopup.openWith(currentMenuDevice ? currentMenuDevice.name : "")
    }
    function applyName(text) {
        var d = currentMenuDevice
        if (!d || text.length === 0)
            return
        DeviceListViewModel.setName(d.serial, text)
        showToastInfo(qsTr("Name changed to: %1").arg(text))
    }

    function showResolutionPopup() {
        resolutionPopup.selectedCount = DeviceListViewModel.selectedDevicesCount
        resolutionPopup.open()
    }
    function applyResolution(width, height, originalResolution, dpi) {
        if (getSelectDeviceSerial().length === 0) {
            showSelectDeviceTips()
            return
        }
        DeviceListViewModel.setResolutionSelectDevice(width, height, originalResolution, dpi)
        showOperationCompletedTips()
    }

    function sendVarelChatText(text, serial) {
        if (!text || !serial)
            return
        var d = getDeviceViewModelBySerial(serial)
        if (!d || !d.deviceControllerViewModel) {
            showSelectDeviceTips()
            return
        }
        if (config.adbKeyboard)
            d.deviceControllerViewModel.postAdbTextInput(text)
        else
            d.deviceControllerViewModel.clipboardPasteText(text)
        showToastInfo(qsTr("Send success"))
    }

    function groupWindowZoom(plus) { mirrorSettingMenu.stepGroupSize(plus) }
    function singleWindowZoom(plus) { mirrorSettingMenu.stepSingleSize(plus) }
    function scheduleMirrorRestart() { settingWindow.mirrorRestartScheduler.schedule() }

    function triggerSelectAllShortcut() { selectAll(!toolBar.selectAllChecked) }

    function coloured(text) { return GridLogic.colourLinks(text, FluentTheme.textDisabled) }

    function applyLinkConfig(cfg) {
        if (!cfg)
            return
        if (cfg.helpDoc) helpDoc = cfg.helpDoc
        if (cfg.officialGroup) officialGroup = cfg.officialGroup
        if (cfg.adText) adText = cfg.adText
        if (cfg.disableAllTitleRow !== undefined) disableAllTitleRow = !!cfg.disableAllTitleRow
        if (cfg.enableAd !== undefined) enableAd = !!cfg.enableAd
        if (cfg.imageAds !== undefined) {
            var ads = cfg.imageAds || []
            sidebar.clearImageAd()
            for (var i = 0; i < ads.length; ++i)
                sidebar.addImageAd(ads[i])
            var enabled = cfg.enableImageAd === undefined ? true : !!cfg.enableImageAd
            sidebar.setImageAdVisible(enabled && ads.length > 0)
            if (cfg.imageAdInterval !== undefined)
                sidebar.setImageAdInterval(cfg.imageAdInterval)
        }
    }

    // ---- geometry memory

    function screenAreas() {
        var list = []
        var screens = Qt.application.screens
        for (var i = 0; i < screens.length; ++i)
            list.push({ x: screens[i].virtualX, y: screens[i].virtualY, width: screens[i].width, height: screens[i].height })
        return list
    }

    function placeWindow() {
        x = Math.round((Screen.width - width) / 2)
        y = Math.round((Screen.height - height) / 2)
        if (!config.resetLastWindowRect || viewModel.mainWindowPosition.length === 0)
            return
        var geo = GridLogic.parseGeometry(viewModel.mainWindowPosition)
        if (!GridLogic.acceptedOnScreens(geo, screenAreas(), titleBarHeight / 2))
            return
        x = geo.x
        y = geo.y
        if (geo.maximized) {
            width = geo.width
            height = geo.height
            lastRect = Qt.rect(geo.x, geo.y, geo.width, geo.height)
            showMaximized()
        } else {
            width = geo.width
            height = geo.height
        }
    }

    function trackGeometry() {
        if (!started)
            return
        var r = Qt.rect(x, y, width, height)
        if (GridLogic.coversScreen(r, screenAreas()) || visibility === Window.Maximized || visibility === Window.FullScreen)
            return
        lastRect = r
    }
    onXChanged: trackGeometry()
    onYChanged: trackGeometry()
    onWidthChanged: trackGeometry()
    onHeightChanged: trackGeometry()
    onVisibilityChanged: {
        if (visibility === Window.Maximized)
            isMaximized = true
        else if (visibility === Window.Windowed)
            isMaximized = false
    }

    function saveGeometry() {
        if (lastRect.width > 0 && lastRect.height > 0)
            viewModel.mainWindowPosition = GridLogic.formatGeometry(lastRect, isMaximized)
    }

    onClosing: function (close) {
        windowManager.cleanup()
        saveGeometry()
        Qt.quit()
    }
    Component.onDestruction: {
        windowManager.cleanup()
        saveGeometry()
    }

    function applyAdbServerAddress(showTip) {
        if (!config.adbServerIpAddrEnable || config.adbServerIpAddr.length === 0)
            return
        AdbCommandBridge.runAsync("adb-server-addr", [], ["connect", config.adbServerIpAddr + ":5555"])
        if (showTip)
            showToastInfo(qsTr("Connecting to ADB service: ") + config.adbServerIpAddr)
    }

    Component.onCompleted: {
        placeWindow()
        windowManager.initialize()
        started = true
        trackGeometry()
        applyAdbServerAddress(false)
    }

    // ---- signals of the backend

    Connections {
        target: DeviceListViewModel
        function onSignalOpenWifiAdb(success, number, msg) {
            if (success)
                showToastInfo(qsTr("Device ") + number + qsTr(" open wifi adb success"))
            else
                showToastError(qsTr("Device ") + number + qsTr(" open wifi adb failed:") + msg)
        }
        function onCountsChanged() {
            toolBar.refreshSelectBoxes()
            windowManager.dropVanishedDevices()
        }
        function onSignalShowSingleWindow(serial) {
            var d = getDeviceViewModelBySerial(serial)
            if (d)
                showSingleWindow(d)
        }
        function onSignalShowSelectSingleWindows(serials) { windowManager.openSelectSingleWindows(serials) }
        function onSignalCloseSelectSingleWindows(serials) { windowManager.closeSelectSingleWindows(serials) }
        function onSignalShowToastInfo(msg) { showToastInfo(msg) }
        function onSignalShowToastError(msg) { showToastError(msg) }
    }

    Connections {
        target: config
        function onAdbServerIpAddrEnableChanged() { mainWindow.applyAdbServerAddress(true) }
        // The settings window writes stored values back at start while hidden; only a user's change counts.
        function onMultiSingleWindowChanged() {
            if (!settingWindow.visible)
                return
            windowManager.closeAllWindows()
            mainWindow.showToastInfo(qsTr("Window mode changed, please reopen windows"))
        }
    }

    // ---- clipboard of the first selected phone to the computer

    ClipboardSync {
        id: clipboardSync
        objectName: "clipboardSync"
        active: mainWindow.config.autoSyncClipboard
        selectedSerials: function () { return mainWindow.getSelectDeviceSerial() }
    }

    // ---- shortcuts

    Shortcut {
        sequence: "Ctrl+A"
        context: Qt.ApplicationShortcut
        autoRepeat: false
        onActivated: mainWindow.triggerSelectAllShortcut()
    }
    Shortcut { sequences: ["Ctrl+=", "Ctrl++"]; onActivated: mainWindow.groupWindowZoom(true) }
    Shortcut { sequence: "Ctrl+-"; onActivated: mainWindow.groupWindowZoom(false) }

    // ---- owned windows and popups

    SettingWindow { id: settingWindow; visible: false }

    // Link configuration, update check and offer, the download window.
    OnlineServices { id: onlineServices; objectName: "onlineServices"; mainWindow: mainWindow }

    // ---- operator windows: shell commands, timed tasks, text distribution, quick messages

    ShellViewModel { id: shellViewModel; objectName: "shellViewModel" }
    ShellWindow { id: shellWindow; objectName: "shellWindow"; mainWindow: mainWindow; shellViewModel: shellViewModel }
    TimedTaskWindow { id: timedTaskWindow; objectName: "timedTaskWindow"; shellViewModel: shellViewModel }
    TextDistributeWindow {
        id: textDistributeWindow
        objectName: "textDistributeWindow"
        mainWindow: mainWindow
        config: mainWindow.config
    }
    // The device windows and the quick message window have no parent window,
    // so they stay up while the main window is hidden.
    WindowManager {
        id: windowManager
        objectName: "windowManager"
        mainWindow: mainWindow
        config: mainWindow.config
    }
    readonly property var deviceWindowManager: windowManager
    readonly property var varelChatWindow: windowManager.globalVarelChatWindow
    function varelChat() {
        windowManager.initialize()
        return windowManager.globalVarelChatWindow
    }
    PasswordWindow { id: passwordWindow; objectName: "passwordWindow" }

    // The sidebar's operator buttons toggle their windows; false for other ids.
    function toggleOperatorWindow(id) {
        var window = id === "adbCmd" ? shellWindow : id === "timedTask" ? timedTaskWindow
                                                    : id === "textDistribute" ? textDistributeWindow : null
        if (!window)
            return false
        if (window.visible) {
            window.hide()
        } else {
            window.show()
            window.raise()
        }
        return true
    }
    function showVarelChatForDevice(device) {
        varelChat()
        windowManager.showVarelChatForDevice(device)
    }
    function clearVarelChatTarget(serial) { windowManager.clearVarelChatTarget(serial) }
    function raiseVarelChatWindow() { windowManager.raiseVarelChatWindow() }

    FluentToast { id: toast; objectName: "mainToast" }

    // ---- batch windows: file push and APK install, device groups, fault detection, LAN scan

    PushFileWindow { id: pushFileWindow; objectName: "pushFileWindow"; mainWindow: mainWindow }
    PushFileWindow { id: installApkWindow; objectName: "installApkWindow"; mainWindow: mainWindow; installApk: true }
    DeviceGroupWindow { id: deviceGroupWindow; objectName: "deviceGroupWindow"; mainWindow: mainWindow }
    FaultDetectWindow { id: faultDetectWindow; objectName: "faultDetectWindow" }
    ScanWifiWindow {
        id: scanWifiWindow
        objectName: "scanWifiWindow"
        mainWindow: mainWindow
        Component.onCompleted: {
            if (mainWindow.config.scanWifiOnStart)
                delayAutoScan()
        }
    }

    // The batch window behind a sidebar button, or null.
    function batchWindow(id) {
        var windows = { sendFile: pushFileWindow, installApk: installApkWindow, deviceGroup: deviceGroupWindow,
                        faultDetect: faultDetectWindow, scanWifi: scanWifiWindow }
        return windows[id] || null
    }
    // A push or install window opens only on a selection, unless a job of it still runs.
    function toggleBatchWindow(id) {
        var w = batchWindow(id)
        if (!w)
            return
        if (!w.visible && w.isRunning === false && getSelectDeviceSerial().length === 0) {
            showSelectDeviceTips()
            return
        }
        w.visible = !w.visible
        if (w.visible)
            w.raise()
    }

    InputPopup {
        id: groupNamePopup
        objectName: "groupNamePopup"
        title: qsTr("Add group")
        onAccepted: function (text) { mainWindow.applyGroupName(text) }
        onClosed: text = ""
    }

    ConfirmPopup {
        id: groupDeletePopup
        objectName: "groupDeletePopup"
        title: qsTr("Confirm delete")
        okText: qsTr("Delete")
        onConfirmed: mainWindow.confirmGroupDelete()
        onCancelled: mainWindow.resetGroupDelete()
    }

    InputPopup {
        id: numberPopup
        objectName: "numberPopup"
        title: qsTr("Modify number")
        validator: IntValidator { bottom: 0; top: 999999 }
        onAccepted: function (text) { mainWindow.applyNumber(text) }
    }

    InputPopup {
        id: namePopup
        objectName: "namePopup"
        title: qsTr("Modify name")
        onAccepted: function (text) { mainWindow.applyName(text) }
    }

    SetResolutionPopup {
        id: resolutionPopup
        objectName: "resolutionPopup"
        onResolutionChosen: function (width, height, originalResolution, dpi) {
            mainWindow.applyResolution(width, height, originalResolution, dpi)
        }
    }

    MirrorSettingMenu {
        id: mirrorSettingMenu
        objectName: "mirrorSettingMenu"
        config: mainWindow.config
        grid: deviceGrid
        onManageSingleWindowRequested: mainWindow.toggleSingleWindowManager()
        onRotateSingleWindowRequested: mainWindow.rotateAllSingleWindows()
    }

    CommandGridMenu {
        id: adbCommandMenu
        objectName: "adbCommandMenu"
        commands: mainWindow.adbCommands
        onCommandTriggered: function (commandId) { mainWindow.runAdbCommand(commandId) }
    }

    DeviceMenu { id: deviceMenu; mainWindow: mainWindow }
    VarelActionsMenu { id: varelActionsMenu; objectName: "toolBarVarelActionsMenu"; mainWindow: mainWindow }

    AdbServerMenu {
        id: adbMenu
        viewModel: viewModel
        onOperationCompleted: mainWindow.showOperationCompletedTips()
    }

    // ---- layout

    Column {
        anchors.fill: parent

        MainTitleBar {
            id: titleBar
            objectName: "mainTitleBar"
            width: parent.width
            window: mainWindow
            title: mainWindow.title
            links: [
                { text: mainWindow.helpDoc, shown: mainWindow.helpDoc.length > 0 },
                { text: mainWindow.officialGroup, shown: mainWindow.officialGroup.length > 0 },
                { text: mainWindow.adText, shown: mainWindow.enableAd }
            ]
            linksHidden: mainWindow.disableAllTitleRow
        }

        MainToolBar {
            id: toolBar
            sidebarShown: viewModel.controlManageViewVisble
            sidebarWidth: sidebar.width
            isSelectedAll: function (select) { return mainWindow.isSelectedAll(select) }
            onSidebarToggled: function (shown) { viewModel.controlManageViewVisble = shown }
            onMenuRequested: function (id, button) {
                var menus = { mirrorSetting: mirrorSettingMenu, adbCmd: adbCommandMenu, adb: adbMenu,
                              varelActions: varelActionsMenu,
                              adbScript: toolBar.adbScriptMenu, autoJsScript: toolBar.autoJsScriptMenu }
                mainWindow.popupCenterMenu(button, menus[id])
            }
            onSelectTipRequested: mainWindow.showSelectDeviceTips()
            onSelectAllRequested: function (select) { mainWindow.selectAll(select) }
            framelessState: windowManager.currentFramelessState
            onFramelessToggled: function (frameless) { mainWindow.setAllSingleWindowsFrameless(frameless) }
        }

        // Content
        Item {
            width: parent.width
            height: parent.height - titleBar.height - toolBar.height - statusBar.height

            ControlManageView {
                id: sidebar
                objectName: "sidebar"
                mainWindow: mainWindow
                x: 6
                y: 0
                width: LanguageManage.getSidebarWidth()
                height: parent.height - 6
                visible: viewModel.controlManageViewVisble
                onSettingRequested: {
                    settingWindow.visible = !settingWindow.visible
                    if (settingWindow.visible)
                        settingWindow.raise()
                }
            }

            DeviceGridView {
                id: deviceGrid
                objectName: "deviceGrid"
                x: sidebar.visible ? sidebar.x + sidebar.width + 6 : 6
                y: 0
                width: parent.width - x - 6
                height: parent.height - 6
            }
        }

        MainStatusBar {
            id: statusBar
            objectName: "statusBar"
            width: parent.width
            devices: DeviceListViewModel.devicesCount
            connected: DeviceListViewModel.connectedDevicesCount
            mirrored: DeviceListViewModel.mirroredDevicesCount
            selected: DeviceListViewModel.selectedDevicesCount
        }
    }
}
