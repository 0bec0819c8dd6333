import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// "App management": the phone settings pages, then the apps of the device the
// menu was opened on, each a submenu that acts on the selected phones. The
// list is kept between openings; its submenus exist only while it is open.
FluentMenu {
    id: root
    objectName: "appManageMenu"

    property var mainWindow: null
    property var deviceMenu: null
    // The current device's serial, or empty.
    property string serial: ""
    property bool refreshing: false
    readonly property real menuScale: LanguageManage.getMenuScale()
    // package → true, for this list's query
    property var seenInCache: ({})
    property var seenOnDevice: ({})
    // package → ms of the last launch from this menu, kept while the program runs
    property var launchTimes: ({})
    readonly property int fixedCount: 6

    title: qsTr("App management")
    width: Math.max(180 * menuScale, implicitWidth)
    onAboutToShow: refresh(false)

    ListModel { id: apps; objectName: "appListModel" }
    readonly property alias appModel: apps

    function selectedOrTip() {
        var serials = DeviceListViewModel.getSelectedDevicesSerials()
        if (serials.length === 0 && mainWindow)
            mainWindow.showSelectDeviceTips()
        return serials
    }

    function refresh(force) {
        if (serial.length === 0)
            return
        if (AppManager.isListQueryInProgress(serial)) {
            refreshing = true
            return
        }
        closeAppMenus()
        apps.clear()
        seenInCache = ({})
        seenOnDevice = ({})
        refreshing = true
        AppManager.queryApps(serial, force)
    }

    function sortTime(app) {
        var t = launchTimes[app.packageName]
        return t !== undefined ? t : Number(app.lastUpdateTime || 0)
    }
    function rowOf(packageName) {
        for (var i = 0; i < apps.count; ++i) {
            if (apps.get(i).packageName === packageName)
                return i
        }
        return -1
    }
    function upsert(app) {
        var row = rowOf(app.packageName)
        var entry = { packageName: app.packageName, displayName: app.displayName || app.packageName,
                      lastUpdateTime: Number(app.lastUpdateTime || 0),
                      iconSource: row >= 0 ? apps.get(row).iconSource : "" }
        if (row >= 0) {
            apps.set(row, entry)
            return
        }
        var own = sortTime(entry)
        var at = apps.count
        for (var i = 0; i < apps.count; ++i) {
            if (sortTime(apps.get(i)) < own) {
                at = i
                break
            }
        }
        apps.insert(at, entry)
    }

    function launch(packageName) {
        var serials = selectedOrTip()
        if (serials.length === 0)
            return
        AppManager.launchApp(serials, packageName)
        var times = launchTimes
        times[packageName] = Date.now()
        launchTimes = times
        var row = rowOf(packageName)
        if (row > 0)
            apps.move(row, 0, 1)
        close()
    }
    function onSelected(operation, packageName) {
        var serials = selectedOrTip()
        if (serials.length === 0)
            return
        if (operation === "stop")
            AppManager.stopApp(serials, packageName)
        else if (operation === "clear")
            AppManager.clearData(serials, packageName)
        else if (operation === "uninstall")
            AppManager.uninstallApp(serials, packageName)
        close()
    }
    function extract(packageName) {
        if (serial.length > 0)
            AppManager.extractApk(serial, packageName)
        close()
    }

    function closeAppMenus() {
        for (var i = 0; i < appMenus.count; ++i) {
            var m = appMenus.objectAt(i)
            if (m)
                m.close()
        }
    }

    function operationLabel(operation) {
        var labels = { settings: qsTr("Open settings"), launch: qsTr("Start"), stop: qsTr("Stop"),
                       clear: qsTr("Clear data"), uninstall: qsTr("Uninstall") }
        return labels[operation] || operation
    }

    Instantiator {
        model: [
            { text: QT_TR_NOOP("Settings"), destination: "settings", icon: "\uf00f" },
            { text: QT_TR_NOOP("Connection settings"), destination: "network", icon: "\uee9b" },
            { text: QT_TR_NOOP("Phone Wi-Fi"), destination: "wifi", icon: "\uf5a7" },
            { text: QT_TR_NOOP("Language & input"), destination: "input", icon: "\ueab1" },
            { text: QT_TR_NOOP("Accessibility"), destination: "accessibility", icon: "\ue003" }
        ]
        FluentMenuItem {
            objectName: "appSettings_" + modelData.destination
            text: qsTr(modelData.text)
            iconCode: modelData.icon
            onTriggered: {
                var serials = root.selectedOrTip()
                if (serials.length > 0)
                    AppManager.openSystemSettings(serials, modelData.destination)
            }
        }
        onObjectAdded: function (index, object) { root.insertItem(index, object) }
        onObjectRemoved: function (index, object) { root.removeItem(object) }
    }

    Item {
        id: header
        objectName: "appListHeader"
        width: root.width - root.leftPadding - root.rightPadding
        height: 36 * root.menuScale
        HoverHandler { onHoveredChanged: if (hovered) root.closeAppMenus() }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: FluentTheme.divider
        }
        FluentText {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            font.bold: true
            text: qsTr("App list")
        }
        FluentIconButton {
            id: refreshButton
            objectName: "appListRefresh"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            iconCode: "\ue0bf"
            enabled: !root.refreshing && root.serial.length > 0
            onClicked: root.refresh(true)
            FluentToolTip { visible: refreshButton.hovered; text: qsTr("Refresh") }
            RotationAnimator on rotation {
                running: root.refreshing
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                onRunningChanged: if (!running) refreshButton.rotation = 0
            }
        }
    }

    Instantiator {
        id: appMenus
        model: root.visible ? apps : null
        delegate: FluentMenu {
            id: appMenu
            objectName: "appMenu_" + model.packageName
            property string packageName: model.packageName
            title: model.displayName
            menuIconSource: model.iconSource
            width: 150 * root.menuScale
            primaryAction: function () { root.launch(appMenu.packageName) }
            FluentMenuItem { text: qsTr("Start"); onTriggered: root.launch(appMenu.packageName) }
            FluentMenuItem { text: qsTr("Stop"); onTriggered: root.onSelected("stop", appMenu.packageName) }
            FluentMenuItem { text: qsTr("Extract APK"); onTriggered: root.extract(appMenu.packageName) }
            FluentMenuItem { text: qsTr("Clear data"); onTriggered: root.onSelected("clear", appMenu.packageName) }
            FluentMenuItem { text: qsTr("Uninstall"); onTriggered: root.onSelected("uninstall", appMenu.packageName) }
        }
        onObjectAdded: function (index, object) { root.insertMenu(root.fixedCount + index, object) }
        onObjectRemoved: function (index, object) { root.removeMenu(object) }
    }

    Connections {
        target: AppManager
        function onCachedAppReady(serial, app) {
            if (serial !== root.serial)
                return
            root.seenInCache[app.packageName] = true
            root.upsert(app)
        }
        function onAppReady(serial, app) {
            if (serial !== root.serial)
                return
            root.seenOnDevice[app.packageName] = true
            root.upsert(app)
        }
        function onAppIconReady(serial, packageName, data, success, message) {
            if (serial !== root.serial || !success)
                return
            var row = root.rowOf(packageName)
            if (row >= 0)
                apps.setProperty(row, "iconSource", AppManager.appIconDataUrl(serial, packageName))
        }
        function onAppQueryFinished(serial, success, message, fromServer) {
            if (serial !== root.serial)
                return
            if (success && fromServer) {
                // Apps the cache still listed but the phone no longer has.
                for (var i = apps.count - 1; i >= 0; --i) {
                    if (!root.seenOnDevice[apps.get(i).packageName])
                        apps.remove(i)
                }
            }
            root.refreshing = false
        }
        function onOperationResult(result) {
            if (result.operation === "uninstall" && result.success && result.serial === root.serial) {
                var row = root.rowOf(result.packageName)
                if (row >= 0)
                    apps.remove(row)
            }
        }
        function onOperationFinished(operation, packageName, succeeded, skipped, failed) {
            if (root.deviceMenu)
                root.deviceMenu.reportOutcome(root.operationLabel(operation), succeeded, skipped, failed)
        }
    }
}
