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
// other documents call on it. Its tool windows, popups, menus and device
// windows are parts of their own, which the other documents reach directly.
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
    property bool started: false

    readonly property var config: settingWindow.configViewModel
    readonly property alias deviceGridView: deviceGrid
    readonly property alias toast: toast
    readonly property alias mainWindowViewModel: viewModel
    // What the other documents reach directly: the device windows, the tool windows, the popups.
    readonly property var deviceWindowManager: windowManager
    readonly property alias toolWindows: toolWindows
    readonly property alias popups: popups
    readonly property var varelChatWindow: windowManager.globalVarelChatWindow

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

    function getDeviceViewModelBySerial(serial) { return DeviceListViewModel.getDeviceViewModelBySerial(serial) }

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

    onActiveChanged: {
        if (!active || !config.singleWindowAboveMainWindow)
            return
        windowManager.raiseAllVisibleWindows()
        Qt.callLater(windowManager.raiseVarelChatWindow)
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

    // The previous/next buttons of a device window: the neighbouring row of the filtered view.
    function moveSingleWindow(forward, device) {
        if (!device)
            return
        var w = windowManager.getWindow(device.serial)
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
            windowManager.closeWindow(device.serial)
        windowManager.showWindow(next)
    }

    function showPasswordWindowForDevice(device) {
        if (!device) {
            showSelectDeviceTips()
            return
        }
        passwordWindow.openManager(device)
    }

    function openDeviceMenu(device) {
        popups.menuDevice = device
        deviceMenu.openFor(device)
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
        // A language switch re-evaluates every binding: without this the
        // window would jump back to its first size at each one.
        width = width
        height = height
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
                windowManager.showWindow(d)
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
        selectedSerials: function () { return DeviceListViewModel.selectedSerials }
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

    // ---- owned windows, menus and popups

    SettingWindow { id: settingWindow; visible: false }

    // Link configuration, update check and offer, the download window.
    OnlineServices { id: onlineServices; objectName: "onlineServices"; mainWindow: mainWindow }

    // One command table for the shell window, the timed tasks and the Adb command grid.
    ShellViewModel { id: shellViewModel; objectName: "shellViewModel" }
    ToolWindows { id: toolWindows; objectName: "toolWindows"; mainWindow: mainWindow; shellViewModel: shellViewModel }
    // The device windows and the quick message window have no parent window,
    // so they stay up while the main window is hidden.
    WindowManager {
        id: windowManager
        objectName: "windowManager"
        mainWindow: mainWindow
        config: mainWindow.config
    }
    PasswordWindow { id: passwordWindow; objectName: "passwordWindow" }

    FluentToast { id: toast; objectName: "mainToast" }
    MainPopups { id: popups; objectName: "mainPopups"; mainWindow: mainWindow }

    MirrorSettingMenu {
        id: mirrorSettingMenu
        objectName: "mirrorSettingMenu"
        config: mainWindow.config
        grid: deviceGrid
        onManageSingleWindowRequested: windowManager.toggleSingleWindowManager()
        onRotateSingleWindowRequested: windowManager.rotateAllWindows()
    }

    AdbCommandMenu {
        id: adbCommandMenu
        objectName: "adbCommandMenu"
        mainWindow: mainWindow
        shellViewModel: shellViewModel
        browserCommand: function () { return onlineServices.browserShellCommand() }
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
            onFramelessToggled: function (frameless) { windowManager.setAllWindowsFrameless(frameless) }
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
